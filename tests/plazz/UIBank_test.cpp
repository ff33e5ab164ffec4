// The bank panel as a player uses it, without a hall: its pages, every local check with its
// message (nothing is sent), the answers of the bank mission, and what it tells the other
// screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "BankStage.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/NumberText.h"
#include "game_base/ShieldLayer.h"
#include "net/TextConvert.h"
#include "plaza_services/CMD_LogonServer.h"
#include "plazz/NotificationNames.h"
#include "tests/support/MuteServer.h"

namespace {

using testsupport::MuteServer;

// An answer body as the hall sends it.
std::vector<uint8_t> answer(int32_t bank, int32_t score, const std::string& utf8Text, size_t size = 140) {
    // Value-initialised, so fields not set here are zero and the text has zeros behind it. The
    // parameters name the bank amount first and the score second.
    CMD_GP_UserInsureResult result{};
    result.lUserInsure = bank;
    result.lUserScore = score;
    const std::string gbk = utf8_gbk(utf8Text);
    // At most one byte less than the field is copied, so its last byte stays zero and ends even a
    // text that is too long.
    std::memcpy(result.szDescribeString, gbk.data(), std::min(gbk.size(), sizeof result.szDescribeString - 1));
    // The size is free so that tests can build wrong bodies: a smaller one cuts the answer off, a
    // larger one ends in zeros. With 139 the last byte of the 140 is lost, with 141 one zero
    // follows.
    std::vector<uint8_t> body(size, 0);
    std::memcpy(body.data(), &result, std::min(size, sizeof result));
    return body;
}

// The list holds std::string, so the names are compared by their characters and not by the address
// of the constant.
int count(const std::vector<std::string>& notes, const char* name) {
    return static_cast<int>(std::count(notes.begin(), notes.end(), name));
}

// The server takes requests but stays silent, so a test that needs an answer hands one straight to
// the panel's onInsure methods. That keeps each answer's bytes and its moment in the test's hands.
class UIBankTest : public BankStage {
protected:
    void SetUp() override {
        BankStage::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(m_hall.port(), 0);
        useLogonPort(m_hall.port());
        openBank();
        ASSERT_NE(bank(), nullptr);
    }
    // The page's panel shown, the others hidden, and the tab indexes.
    void expectPage(int page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(bank()->currentPage(), page);
        EXPECT_EQ(bank()->depositPanel()->isVisible(), page == UIBank::kDepositPage);
        EXPECT_EQ(bank()->withdrawPanel()->isVisible(), page == UIBank::kWithdrawPage);
        EXPECT_EQ(bank()->overviewPanel()->isVisible(), page == UIBank::kOverviewPage);
        // A page number is also the tag of its tab, so comparing the two finds the one tab that
        // has to show index 1; the other two show 0.
        for (int tag : {UIBank::kDepositTabTag, UIBank::kWithdrawTabTag, UIBank::kOverviewTabTag})
            EXPECT_EQ(bank()->tab(tag)->getSelectedIndex(), tag == page ? 1u : 0u) << "tab " << tag;
    }
    // Built with the fixture, before SetUp runs, so its port can be given to the connect
    // information before the panel opens.
    MuteServer m_hall{MuteServer::Mode::Silent};
};

TEST_F(UIBankTest, TheTabsSwitchPagesAndTheOverviewShowsBothAmounts) {
    expectPage(UIBank::kDepositPage);
    EXPECT_EQ(bank()->mission().port(), m_hall.port()) << "the logon server of the connect information";
    EXPECT_TRUE(plat::test::Stage::isShown(box(UIBank::kDepositBoxName)));
    EXPECT_FALSE(plat::test::Stage::isShown(box(UIBank::kWithdrawBoxName)));
    typeInto(UIBank::kDepositBoxName, "1200");
    EXPECT_TRUE(picture("bank_deposit.png"));

    tap("bank_tab_withdraw");
    expectPage(UIBank::kWithdrawPage);
    EXPECT_EQ(box(UIBank::kPasswordBoxName)->inputFlag(), plat::EditBoxInputFlag::Password);
    typeInto(UIBank::kWithdrawBoxName, "300");
    typeInto(UIBank::kPasswordBoxName, "secret");
    // The mask covers only what is drawn: the typed text must not appear in displayedText, while
    // getText still gives it to the code that sends it.
    EXPECT_EQ(box(UIBank::kPasswordBoxName)->displayedText().find("secret"), std::string::npos);
    EXPECT_TRUE(picture("bank_withdraw.png"));

    tap("bank_tab_overview");
    expectPage(UIBank::kOverviewPage);
    EXPECT_EQ(bank()->scoreLabel()->getString(), pfTtfToAtlas(kScore, 1));
    EXPECT_EQ(bank()->bankScoreLabel()->getString(), pfTtfToAtlas(kBank, 1));
    EXPECT_TRUE(plat::test::Stage::isShown(bank()->scoreLabel()));
    EXPECT_TRUE(picture("bank_overview.png"));

    tap("bank_tab_deposit");
    expectPage(UIBank::kDepositPage);
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "1200") << "pages keep what was typed";

    // No panel belongs to page 7, so the deposit panel that was showing stays visible. OK goes by
    // the stored number, finds no page to act for and starts no operation.
    bank()->SetUILayer(7);  // stored, nothing else changes
    EXPECT_EQ(bank()->currentPage(), 7);
    EXPECT_TRUE(bank()->depositPanel()->isVisible());
    tapOk();
    EXPECT_EQ(bank()->mission().operation(), CGPInsureMission::INSURE_NONE);
}

TEST_F(UIBankTest, EachLocalCheckShowsItsMessageSendsNothingAndKeepsTheBoxes) {
    struct Case {
        int page;
        const char* amount;
        const char* password;
        long long score, bank;
        unsigned char radix;
        const char* key;
    };
    // Several amounts sit right at a limit. 3000000000 does not fit a signed 32-bit number: cut to
    // 32 bits it would be -1294967296 and slip under the bank amount, yet it has to be reported as
    // too much. In the last case 2 stands for 200 and equals the 200 in the bank, so the amount
    // passes and only the missing password is left to report.
    const Case cases[] = {
        {UIBank::kDepositPage, "", "", kScore, kBank, 0, "bank_cash_gold"},
        {UIBank::kDepositPage, "500001", "", kScore, kBank, 0, "error_less_me"},
        {UIBank::kDepositPage, "1", "", -1, kBank, 0, "error_less_me"},
        {UIBank::kDepositPage, "9999999999999999", "", kScore, kBank, 0, "error_less_me"},
        {UIBank::kDepositPage, "5", "", 499, kBank, 2, "error_less_me"},  // 5 stands for 500
        {UIBank::kWithdrawPage, "", "123456", kScore, kBank, 0, "bank_cash_gold"},
        {UIBank::kWithdrawPage, "12a", "123456", kScore, kBank, 0, "error_num"},
        {UIBank::kWithdrawPage, "-5", "123456", kScore, kBank, 0, "error_num"},
        {UIBank::kWithdrawPage, "1 0", "123456", kScore, kBank, 0, "error_num"},
        {UIBank::kWithdrawPage, "200001", "123456", kScore, kBank, 0, "error_less_bank"},
        {UIBank::kWithdrawPage, "3000000000", "123456", kScore, kBank, 0, "error_less_bank"},
        {UIBank::kWithdrawPage, "100", "", kScore, kBank, 0, "error_no_password"},
        {UIBank::kWithdrawPage, "2", "", kScore, 200, 2, "error_no_password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " on page " + std::to_string(c.page));
        // The cases share one open panel, so amounts and decimal places are set before each OK.
        // Two decimal places left over from an earlier case would make the next amount count a
        // hundredfold.
        setUser(c.score, c.bank);
        CParameterGlobal::shared()->SetRadixPoint(c.radix);
        tap(c.page == UIBank::kDepositPage ? "bank_tab_deposit" : "bank_tab_withdraw");
        if (c.page == UIBank::kDepositPage) {
            typeInto(UIBank::kDepositBoxName, c.amount);
        } else {
            typeInto(UIBank::kWithdrawBoxName, c.amount);
            typeInto(UIBank::kPasswordBoxName, c.password);
        }
        tapOk();
        EXPECT_EQ(messageText(), text(c.key));
        EXPECT_FALSE(loadingShown());
        // INSURE_NONE shows that the check stopped the amount before the mission was given
        // anything to do.
        EXPECT_EQ(bank()->mission().operation(), CGPInsureMission::INSURE_NONE);
        // After a local check the typed text stays, so that the player can correct it. A refusal
        // by the hall empties the boxes instead.
        const char* typedBox = c.page == UIBank::kDepositPage ? UIBank::kDepositBoxName : UIBank::kWithdrawBoxName;
        EXPECT_EQ(box(typedBox)->getText(), c.amount);
        if (c.page == UIBank::kWithdrawPage) {
            EXPECT_EQ(box(UIBank::kPasswordBoxName)->getText(), c.password);
        }
        // The std::string on one side makes this a comparison of the text; two plain pointers
        // would be compared by address. The four cases with this message are held against the same
        // picture.
        if (c.key == std::string("error_less_me")) {
            stage().advance(0.3);  // the box has grown in
            EXPECT_TRUE(picture("bank_message.png"));
        }
        closeMessage();
    }
    // Counted once at the end, over the whole loop: a single case that went out to the server
    // would show here.
    EXPECT_EQ(m_hall.connections(), 0);
}

TEST_F(UIBankTest, TheNumericDepositBoxTakesOnlyDigitsAndAPastedLetterIsRefused) {
    // Typing passes through the box's digit filter, which drops the letter. setText goes around
    // that filter, so the second half of the test reaches the panel's own check, which has to
    // refuse 12a by itself.
    typeInto(UIBank::kDepositBoxName, "12a");
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "12");
    box(UIBank::kDepositBoxName)->setText("12a");  // as a paste would
    tapOk();
    EXPECT_EQ(messageText(), text("error_num"));
    closeMessage();
    EXPECT_EQ(bank()->mission().operation(), CGPInsureMission::INSURE_NONE);
}

TEST_F(UIBankTest, AnAmountThatPassesIsSentUnderTheLoadingOverlay) {
    typeInto(UIBank::kDepositBoxName, "0");  // zero passes whenever the score is not negative
    tapOk();
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_TRUE(loadingShown());
    // The silent server gives no answer, so the mission is still seen in its save operation when
    // the test looks.
    EXPECT_EQ(bank()->mission().operation(), CGPInsureMission::INSURE_SAVE);
    EXPECT_TRUE(waitFor([this] { return m_hall.bytesRead() > 0; }, 5));

    tap("bank_tab_withdraw");  // the overlay shields the panel
    EXPECT_EQ(bank()->currentPage(), UIBank::kDepositPage);
}

TEST_F(UIBankTest, SuccessAnswersUpdateTheUserRecordTheAmountsAndTellTheScreens) {
    typeInto(UIBank::kDepositBoxName, "1000");
    // The answer carries the new totals, and the record takes those: the typed 1000 is not added
    // or subtracted by the panel. No request was sent here.
    std::vector<uint8_t> body = answer(201000, 499000, "done");
    bank()->onInsureSaveSuccess(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(user().lUserScore, 499000);
    EXPECT_EQ(user().lUserInsure, 201000);
    EXPECT_EQ(messageText(), text("bank_save_success"));
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "");
    EXPECT_EQ(bank()->scoreLabel()->getString(), pfTtfToAtlas(499000L, 1));
    EXPECT_EQ(bank()->bankScoreLabel()->getString(), pfTtfToAtlas(201000L, 1));
    std::vector<std::string> notes = stage().notes();
    // Opening the panel and typing may have posted notes before, so only the last two are looked
    // at. Their order matters: USER_SCORE first, USER_SCOREROOM after it.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[notes.size() - 2], USER_SCORE);
    EXPECT_EQ(notes.back(), USER_SCOREROOM);
    closeMessage();

    tap("bank_tab_withdraw");
    typeInto(UIBank::kWithdrawBoxName, "500");
    typeInto(UIBank::kPasswordBoxName, "123456");
    // Read without their sign, the 32-bit values would turn up in the record as 4294967294 and
    // 4294967293.
    body = answer(-2, -3, "");  // negative amounts are sign-extended
    bank()->onInsureCashSuccess(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(user().lUserScore, -3);
    EXPECT_EQ(user().lUserInsure, -2);
    EXPECT_EQ(messageText(), text("bank_cash_success"));
    EXPECT_EQ(box(UIBank::kWithdrawBoxName)->getText(), "");
    EXPECT_EQ(box(UIBank::kPasswordBoxName)->getText(), "");
    closeMessage();
}

TEST_F(UIBankTest, RefusalsShowTheHallsTextAndClearThatPagesBoxes) {
    typeInto(UIBank::kDepositBoxName, "1000");
    tap("bank_tab_withdraw");
    typeInto(UIBank::kWithdrawBoxName, "500");
    typeInto(UIBank::kPasswordBoxName, "123456");

    // The amounts 1 and 2 differ from the user's own, so a refusal that wrongly copied them into
    // the record would be noticed below.
    std::vector<uint8_t> body = answer(1, 2, "银行密码错误");
    bank()->onInsureCashError(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(messageText(), "银行密码错误");
    EXPECT_EQ(box(UIBank::kWithdrawBoxName)->getText(), "");
    EXPECT_EQ(box(UIBank::kPasswordBoxName)->getText(), "");
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "1000") << "the other page keeps its box";
    EXPECT_EQ(user().lUserScore, kScore) << "a refusal changes no amount";
    closeMessage();

    body = answer(1, 2, "");
    // The text starts at byte 12 and takes the remaining 128 of the 140 bytes. Filled to the end
    // it has no zero, so a reader that looked for one would run past the vector; the message has
    // to be exactly 128 characters long.
    std::memset(body.data() + 12, 'x', body.size() - 12);  // a text without its zero ends with the body
    bank()->onInsureSaveError(body.data(), static_cast<int>(body.size()));
    EXPECT_EQ(messageText(), std::string(128, 'x'));
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "");
    closeMessage();
}

TEST_F(UIBankTest, AnswersOfAnyOtherSizeChangeNothingAndShowNothing) {
    typeInto(UIBank::kDepositBoxName, "1000");
    // Taken after the typing, so that any increase comes from the answers themselves.
    const size_t before = stage().notes().size();
    // One byte too few, one too many and none at all: the size has to be exactly 140 before any
    // field is read.
    for (size_t size : {size_t(139), size_t(141), size_t(0)}) {
        SCOPED_TRACE(size);
        // The vector gets at least one byte, since data() of an empty one may be null. The length
        // handed over is still 0, so the size alone decides.
        std::vector<uint8_t> body = answer(1, 2, "text", std::max<size_t>(size, 1));
        const int length = static_cast<int>(size);
        bank()->onInsureSaveSuccess(body.data(), length);
        bank()->onInsureCashSuccess(body.data(), length);
        bank()->onInsureSaveError(body.data(), length);
        bank()->onInsureCashError(body.data(), length);
    }
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_EQ(user().lUserScore, kScore);
    EXPECT_EQ(user().lUserInsure, kBank);
    EXPECT_EQ(box(UIBank::kDepositBoxName)->getText(), "1000");
    EXPECT_EQ(stage().notes().size(), before);
}

TEST_F(UIBankTest, BankScoreRedrawsTheAmounts) {
    // The record is changed directly, which the labels do not notice. They follow when BANK_SCORE
    // is posted, and within that call, as no frame runs before the checks.
    user().lUserScore = 1234;
    user().lUserInsure = 5678;
    stage().notifications().postNotification(BANK_SCORE);
    EXPECT_EQ(bank()->scoreLabel()->getString(), pfTtfToAtlas(1234L, 1));
    EXPECT_EQ(bank()->bankScoreLabel()->getString(), pfTtfToAtlas(5678L, 1));
}

TEST_F(UIBankTest, CloseAndOkOnTheOverviewCloseThePanelAndTheRoomListHearsIt) {
    struct Case {
        int page;
        const char* item;
    };
    // Both ways out are covered: the close item on a page that could send, and OK on the overview,
    // which has nothing to send and just closes.
    for (const Case& c : {Case{UIBank::kDepositPage, "bank_close"}, Case{UIBank::kOverviewPage, "bank_ok"}}) {
        SCOPED_TRACE(c.item);
        // SetUp opened the panel for the first case, which closes it; the second case has to open
        // its own.
        if (!bank()) openBank();
        // Without seeing the texture loaded here, its absence at the end would prove nothing.
        ASSERT_NE(stage().textures().textureForKey(UIBank::kTexture), nullptr) << "loaded by the open panel";
        bank()->SetUILayer(c.page);
        // Notes pile up over both cases, so each one compares with the count just before its tap
        // and expects exactly one more.
        const int before = count(stage().notes(), BEGIN_UPDATE_ONLINE);
        tap(c.item);
        EXPECT_EQ(stage().findOf<UIBank>(), nullptr);
        EXPECT_EQ(stage().findOf<ShieldLayer>(), nullptr) << "the touch shield goes with the panel";
        EXPECT_EQ(count(stage().notes(), BEGIN_UPDATE_ONLINE), before + 1);
        releaseBank();
        EXPECT_EQ(stage().notifications().postNotification(BANK_SCORE), 0) << "no observer left behind";
    }
    EXPECT_EQ(stage().frames().spriteFrameByName("bg_coin_save.png"), nullptr) << "the panel's frames are dropped";
    EXPECT_EQ(stage().textures().textureForKey(UIBank::kTexture), nullptr) << "and so is their texture";
}

}  // namespace

namespace {

// The soak of the hall road opens the bank again and again: nothing may be left behind.
TEST_F(UIBankTest, OpeningAndClosingTheBankLeavesNothingBehind) {
    // SetUp's panel is closed before counting, so the numbers describe the scene without a bank,
    // and whatever the first opening leaves loaded is already included.
    tap("bank_close");
    releaseBank();
    stage().frame();
    const size_t textures = stage().textures().textureCount();
    const size_t sceneChildren = scene()->getChildrenCount();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        openBank();
        // An empty amount fails the local check, so OK brings up a message box without a request
        // or a loading overlay that would have to be waited for.
        typeInto(UIBank::kDepositBoxName, "");
        tapOk();  // a message box comes and goes too
        closeMessage();
        // Rounds 0 and 2 go to the overview and leave by OK, round 1 leaves by the close item, so
        // both ways are checked for leftovers.
        tap(round % 2 ? "bank_close" : "bank_tab_overview");
        if (round % 2 == 0) tapOk();
        releaseBank();
        stage().frame();
        EXPECT_EQ(stage().findOf<UIBank>(), nullptr);
        // Compared with the counts from before the loop, not with the previous round, so even a
        // single texture or node left per round shows at once.
        EXPECT_EQ(stage().textures().textureCount(), textures);
        EXPECT_EQ(scene()->getChildrenCount(), sceneChildren);
        EXPECT_EQ(stage().notifications().observerCount(BANK_SCORE), 0);
    }
}

}  // namespace
