// The bank panel against the development hall's logon server, as a player uses it: deposits
// and withdrawals typed and tapped, with the amounts on the screen, in the user record and in
// the hall's store agreeing after each; the hall's refusals; and a hall that hangs or goes
// away, whose wait the loading overlay ends so that the player can try again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BankStage.h"
#include "apps/devhall/logon/LogonTexts.h"
#include "engine/ui/LabelAtlas.h"
#include "game_base/NumberText.h"
#include "tests/support/LogonHall.h"
#include "tests/support/MuteServer.h"

namespace {

using testsupport::MuteServer;
namespace hallText = devhall::logontext;

class UIBankHallTest : public BankStage {
protected:
    void SetUp() override {
        BankStage::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the hall would be started on a half-built stage.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_hall.start());
        // The port goes in before openBank, so that the panel opens with the connect information
        // already naming this hall.
        useLogonPort(m_hall.port());
        const devhall::StoreUser stored = storedUser();
        // Later checks count from kScore and kBank, so the hall's record has to start at exactly
        // these amounts.
        ASSERT_EQ(stored.score, kScore);
        ASSERT_EQ(stored.insure, kBank);
        openBank();
    }
    void TearDown() override {
        // The client side is taken down first, while the hall it talks to is still running.
        BankStage::TearDown();
        m_hall.stop();
    }

    // Reads the store anew at each call. An unknown user is recorded as a failure and a default
    // record comes back, so the comparisons that follow still run.
    devhall::StoreUser storedUser() {
        devhall::StoreUser stored;
        EXPECT_TRUE(m_hall.context.store.findUser(kUserID, stored));
        return stored;
    }
    bool waitForMessage() { return waitFor([this] { return messageBox() != nullptr; }); }
    // Only sends: the caller waits for the message or the end of the overlay itself. The tab is
    // tapped first because each page has its own boxes.
    void deposit(const std::string& amount) {
        tap("bank_tab_deposit");
        typeInto(UIBank::kDepositBoxName, amount);
        tapOk();
    }
    void withdraw(const std::string& amount, const std::string& password) {
        tap("bank_tab_withdraw");
        typeInto(UIBank::kWithdrawBoxName, amount);
        typeInto(UIBank::kPasswordBoxName, password);
        tapOk();
    }
    // The screen, the user record and the hall's store show the same amounts.
    void expectAmounts(long long score, long long bank) {
        const devhall::StoreUser stored = storedUser();
        EXPECT_EQ(stored.score, score);
        EXPECT_EQ(stored.insure, bank);
        EXPECT_EQ(user().lUserScore, score);
        EXPECT_EQ(user().lUserInsure, bank);
        // The labels hold converted text, so the expected amount takes the same way through
        // pfTtfToAtlas. The parameter named bank hides the method, hence this->.
        EXPECT_EQ(this->bank()->scoreLabel()->getString(), pfTtfToAtlas(static_cast<long>(score), 1));
        EXPECT_EQ(this->bank()->bankScoreLabel()->getString(), pfTtfToAtlas(static_cast<long>(bank), 1));
    }

    testsupport::LogonHall m_hall;
};

TEST_F(UIBankHallTest, ADepositAndAWithdrawalMoveTheCoinsOnTheScreenAndInTheHall) {
    deposit("1200");
    EXPECT_TRUE(loadingShown());
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), text("bank_save_success"));
    EXPECT_FALSE(loadingShown());
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "");
    expectAmounts(kScore - 1200, kBank + 1200);
    closeMessage();

    withdraw("700", kBankPassword);
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), text("bank_cash_success"));
    // Counted from the starting amounts, not from the step before: 1200 in and 700 out leave 500
    // moved.
    expectAmounts(kScore - 500, kBank + 500);
    closeMessage();

    tap("bank_tab_overview");
    EXPECT_TRUE(picture("bank_overview_after_moves.png"));
}

TEST_F(UIBankHallTest, WithTwoDecimalPlacesTypingFiveMovesFiveHundred) {
    // Two decimal places make the typed number count a hundredfold, so the hall has to receive 500
    // for the typed 5.
    CParameterGlobal::shared()->SetRadixPoint(2);
    deposit("5");
    ASSERT_TRUE(waitForMessage());
    EXPECT_EQ(messageText(), text("bank_save_success"));
    expectAmounts(kScore - 500, kBank + 500);
}

TEST_F(UIBankHallTest, TheHallsRefusalsShowItsTextAndLeaveTheAmounts) {
    struct Case {
        bool deposit;
        const char* amount;
        const char* password;
        const char* hallText;
    };
    // Both inputs pass the panel's own checks, so the refusal comes from the hall: the password is
    // filled in but wrong, and a zero deposit is stopped only there. The amounts stay as they
    // were, so the second case starts from the same state.
    for (const Case& c : {Case{false, "100", "999999", hallText::kWrongBankPassword},
                          Case{true, "0", "", hallText::kInvalidAmount}}) {
        SCOPED_TRACE(c.hallText);
        if (c.deposit) {
            deposit(c.amount);
        } else {
            withdraw(c.amount, c.password);
        }
        ASSERT_TRUE(waitForMessage());
        EXPECT_EQ(messageText(), c.hallText);
        EXPECT_FALSE(loadingShown());
        if (c.deposit) {
            EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "");
        } else {
            EXPECT_EQ(box(UIBank::kWithdrawBoxName)->getText(), "");
            EXPECT_EQ(box(UIBank::kPasswordBoxName)->getText(), "");
            stage().advance(0.3);
            EXPECT_TRUE(picture("bank_wrong_password.png"));
        }
        expectAmounts(kScore, kBank);
        closeMessage();
    }
}

TEST_F(UIBankHallTest, AHallThatHangsGoesAwayOrIsDownEndsTheWaitAndTheNextTryReachesTheHall) {
    enum class Hall { Silent, Closing, Down };
    for (Hall hall : {Hall::Silent, Hall::Closing, Hall::Down}) {
        SCOPED_TRACE(hall == Hall::Silent ? "silent" : hall == Hall::Closing ? "closing" : "down");
        // The Down case starts a server too: that yields a port number that was just in use, and
        // dropping the server then leaves nobody behind it.
        auto mute = std::make_unique<MuteServer>(hall == Hall::Silent ? MuteServer::Mode::Silent
                                                                      : MuteServer::Mode::CloseOnRequest);
        const int port = mute->port();
        ASSERT_NE(port, 0);
        if (hall == Hall::Down) mute.reset();  // nothing listens on the port any more
        bank()->mission().setUrl("127.0.0.1", port);
        deposit("1000");
        EXPECT_TRUE(loadingShown());
        // Without a server there are no bytes to wait for. In the other two cases the request has
        // to arrive before stage time moves on, so that the overlay is seen waiting for an answer
        // and not for the sending.
        if (mute) {
            ASSERT_TRUE(waitFor([&] { return mute->bytesRead() > 0; }, 5)) << "the request went out";
        }
        // Stage time goes to one second before the limit and then 1.5 s further, so the second
        // step crosses kAnswerWaitSeconds by half a second.
        stage().advance(UIBank::kAnswerWaitSeconds - 1);
        EXPECT_TRUE(loadingShown()) << "still waiting";
        if (hall == Hall::Silent) {
            EXPECT_TRUE(picture("bank_waiting.png"));
        }
        stage().advance(1.5);
        EXPECT_FALSE(loadingShown()) << "the overlay's alive time ends the wait";
        EXPECT_EQ(messageBox(), nullptr);
        EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "1000") << "the typed amount stays for the next try";
        expectAmounts(kScore, kBank);

        // The hall is back: OK again sends on a connection of its own.
        bank()->mission().setUrl("127.0.0.1", m_hall.port());
        // Nothing is typed again: the 1000 kept in the box is what this OK sends.
        tapOk();
        ASSERT_TRUE(waitForMessage());
        EXPECT_EQ(messageText(), text("bank_save_success"));
        expectAmounts(kScore - 1000, kBank + 1000);
        closeMessage();
        if (mute) {
            // The second try went to the real hall, so the mute server still counts just the
            // connection of the first.
            EXPECT_EQ(mute->connections(), 1);
        }

        withdraw("1000", kBankPassword);  // back to the start for the next case
        ASSERT_TRUE(waitForMessage());
        closeMessage();
        expectAmounts(kScore, kBank);
    }
}

}  // namespace
