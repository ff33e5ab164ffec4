// The client's bank and profile missions against the development hall's logon server, after
// a real logon: deposits and withdrawals with every refusal and the amounts afterwards, the
// profile query, a change and its refusal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "IntegrationSupport.h"
#include "apps/devhall/logon/LogonTexts.h"
#include "net/TextConvert.h"
#include "plaza_services/GPIndividualMission.h"
#include "plaza_services/GPInsureMission.h"

using namespace integ;
namespace text = devhall::logontext;

namespace {

// What the bank screen reads of an answer, and which sink operation it came through.
struct BankAnswer {
    std::string call;  // "save-ok", "save-error", "take-ok", "take-error"
    // Byte count as the mission reported it, kept so the test can check it against the result
    // struct.
    int size = 0;
    long long insure = 0;
    long long score = 0;
    std::string text;  // UTF-8
};

// Funnels the four callbacks of the insure mission into one list, each tagged with a short name,
// so a test can check which callback came, what it carried and how many there were.
class BankSink : public IGPInsureMissionSink {
public:
    void onInsureSaveSuccess(void* data, int size) override { add("save-ok", data, size); }
    void onInsureSaveError(void* data, int size) override { add("save-error", data, size); }
    void onInsureCashSuccess(void* data, int size) override { add("take-ok", data, size); }
    void onInsureCashError(void* data, int size) override { add("take-error", data, size); }

    std::vector<BankAnswer> answers;

private:
    void add(const char* call, void* data, int size) {
        BankAnswer answer;
        answer.call = call;
        answer.size = size;
        // Only an answer of exactly the struct's size is decoded. Another size is still recorded,
        // with zero amounts and an empty text, so the wait ends and the size check reports it.
        if (size == static_cast<int>(sizeof(CMD_GP_UserInsureResult))) {
            CMD_GP_UserInsureResult result;
            // Copied out of the untyped buffer, which assumes nothing about its alignment and
            // leaves no pointer into it once the callback returns.
            std::memcpy(&result, data, sizeof result);
            answer.insure = result.lUserInsure;
            answer.score = result.lUserScore;
            // strnlen stops at the field's width, since a completely filled field may carry no
            // terminator. The text arrives as GBK and is converted so it compares with the UTF-8
            // literals.
            answer.text = gbk_utf8(std::string(result.szDescribeString,
                                               strnlen(result.szDescribeString, sizeof result.szDescribeString)));
        }
        answers.push_back(answer);
    }
};

// Starts each test logged on as demo01, with the amounts of a fresh store, so the bank tests don't
// depend on each other.
class BankConversation : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
    }
};

// One step of the bank screen, in order: each step starts from the amounts the one before
// left behind (demo01: 500000 carried, 200000 in the bank, bank password 123456).
struct BankStep {
    const char* what;
    // True moves the amount from the bank to the carried score, false the other way.
    bool take;
    long long amount;
    const char* bankPassword;  // take only
    const char* call;
    const char* text;
    // A refused step repeats the amounts of the row before it; together with insure the sum stays
    // 700000 in every row.
    long long score;   // after the step
    long long insure;  // after the step
};

// Sends every row through one mission and one sink, then compares the answer with the hall's
// store, so a wrong answer and a wrong booking both show up.
TEST_F(BankConversation, SaveAndTakeWithEveryRefusal) {
    // The limits are probed one unit too far: 500001 against 500000 carried, 700001 against 700000
    // in the bank. Accepted rows move the amounts: saving 120000 gives 380000 and 320000, saving
    // the other 380000 gives 0 and 700000, taking 250000 gives 250000 and 450000, and taking
    // 450000 gives 700000 and 0.
    const BankStep steps[] = {
        {"save a negative amount", false, -500, nullptr, "save-error", text::kInvalidAmount, 500000, 200000},
        {"save nothing", false, 0, nullptr, "save-error", text::kInvalidAmount, 500000, 200000},
        {"save more than carried", false, 500001, nullptr, "save-error", text::kNotEnoughScore, 500000, 200000},
        {"save part", false, 120000, nullptr, "save-ok", text::kSaveDone, 380000, 320000},
        {"save all carried", false, 380000, nullptr, "save-ok", text::kSaveDone, 0, 700000},
        {"take more than in the bank", true, 700001, "123456", "take-error", text::kNotEnoughInsure, 0, 700000},
        {"take with the wrong bank password", true, 1000, "654321", "take-error", text::kWrongBankPassword, 0,
         700000},
        {"take with an empty bank password", true, 1000, "", "take-error", text::kWrongBankPassword,
         0, 700000},
        {"take a negative amount", true, -1, "123456", "take-error", text::kInvalidAmount, 0, 700000},
        {"take nothing", true, 0, "123456", "take-error", text::kInvalidAmount, 0, 700000},
        {"take part", true, 250000, "123456", "take-ok", text::kTakeDone, 250000, 450000},
        {"take all", true, 450000, "123456", "take-ok", text::kTakeDone, 700000, 0},
        {"save after the bank is empty", false, 700000, nullptr, "save-ok", text::kSaveDone, 0, 700000},
    };

    CGPInsureMission mission(logonHost(), logonPort());
    BankSink sink;
    mission.setMissionSink(&sink);
    for (const BankStep& step : steps) {
        SCOPED_TRACE(step.what);
        // Emptied before the request, so that front() and the count at the end of the loop belong
        // to this step alone.
        sink.answers.clear();
        if (step.take) {
            mission.take(step.amount, step.bankPassword);
        } else {
            mission.save(step.amount);
        }
        ASSERT_TRUE(pumpUntil([&] { return !sink.answers.empty(); }));
        // A reference into the vector, not used after the next pump, where a further answer could
        // move the elements.
        const BankAnswer& answer = sink.answers.front();
        EXPECT_EQ(answer.call, step.call);
        EXPECT_EQ(answer.size, static_cast<int>(sizeof(CMD_GP_UserInsureResult)));
        EXPECT_EQ(answer.text, step.text);
        EXPECT_EQ(answer.score, step.score);
        EXPECT_EQ(answer.insure, step.insure);
        // The next step reuses this mission, so its conversation has to be over first.
        EXPECT_TRUE(pumpUntil([&] { return !mission.isAlive(); })) << "every answer ends the conversation";

        // The store agrees with what the answer says.
        devhall::StoreUser stored;
        // The server works on this same context in the same process, so the store can be read
        // directly.
        ASSERT_TRUE(context.store.findUser(kDemo01.userID, stored));
        EXPECT_EQ(stored.score, step.score);
        EXPECT_EQ(stored.insure, step.insure);
        // Checked after the conversation has ended, so a second callback arriving up to that point
        // is counted too.
        EXPECT_EQ(sink.answers.size(), 1u);
    }
    // The sink is declared after the mission and therefore destroyed before it; detaching keeps
    // the mission from holding a dangling pointer.
    mission.setMissionSink(nullptr);

    // The score refresh of the screens reads the same amounts back.
    CGPLoginMission refresh(logonHost(), logonPort());
    LoginSink refreshSink;
    refresh.setMissionSink(&refreshSink);
    refresh.userScoreRefresh();
    // An error also ends the wait, so a failed refresh shows up in the comparison below without
    // running into the timeout.
    ASSERT_TRUE(pumpUntil([&] { return refreshSink.hasPrefix("score:") || refreshSink.hasPrefix("error:"); }));
    // The last step left 0 carried and 700000 in the bank. Comparing the joined calls also proves
    // that nothing else was reported.
    EXPECT_EQ(refreshSink.joined(), "score:0,700000");
    refresh.setMissionSink(nullptr);
}

// Spoils the password digest in the client's record after a good logon, then saves an amount
// demo01 could afford: the refusal must come from the account check, and the stored amounts must
// stay as they were.
TEST_F(BankConversation, ALogonNoLongerValidIsRefusedWithItsText) {
    // The user record's digest no longer matches the account (the password changed elsewhere).
    copyText(user().szPassword, sizeof user().szPassword, digest("not-the-password"));
    CGPInsureMission mission(logonHost(), logonPort());
    BankSink sink;
    mission.setMissionSink(&sink);
    mission.save(1000);
    ASSERT_TRUE(pumpUntil([&] { return !sink.answers.empty(); }));
    EXPECT_EQ(sink.answers.front().call, "save-error");
    EXPECT_EQ(sink.answers.front().text, text::kBankLogon);
    devhall::StoreUser stored;
    ASSERT_TRUE(context.store.findUser(kDemo01.userID, stored));
    EXPECT_EQ(stored.score, kDemo01.score);
    EXPECT_EQ(stored.insure, kDemo01.insure);
    mission.setMissionSink(nullptr);
}

// --- profile ------------------------------------------------------------------------------------

class ProfileSink : public IGPIndividualMissionSink {
public:
    // The operation number goes into the recorded string, so one comparison covers the callback,
    // the operation and, for the two below, the text.
    void onGPIndividualInfo(int operation) override { calls.push_back("info:" + std::to_string(operation)); }
    void onGPIndividualSuccess(int operation, const char* text) override {
        calls.push_back("success:" + std::to_string(operation) + ":" + text);
    }
    void onGPIndividualFailure(int operation, const char* text) override {
        calls.push_back("failure:" + std::to_string(operation) + ":" + text);
    }
    std::vector<std::string> calls;
};

// Logs on as demo02 and gives the profile tests one helper that turns a request into a single
// comparable string.
class ProfileConversation : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(logOn(kDemo02));
    }
    // Runs one request and returns the sink's single call.
    std::string run(CGPIndividualMission& mission, const std::function<void()>& request) {
        // Local to the call, so it is detached below before it goes out of scope, while the
        // mission lives on for the next request.
        ProfileSink sink;
        mission.setMissionSink(&sink);
        request();
        const bool answered = pumpUntil([&] { return !sink.calls.empty(); });
        mission.setMissionSink(nullptr);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void.
        EXPECT_TRUE(answered);
        EXPECT_TRUE(pumpUntil([&] { return !mission.isAlive(); })) << "every answer ends the conversation";
        // A timeout gives an empty string, which matches none of the expected results.
        return sink.calls.empty() ? std::string() : sink.calls.front();
    }
};

// Follows the profile through a query, an accepted change, a second query into an emptied record
// and a change with a nickname too short to send, checking the client's record and the store on
// the way.
TEST_F(ProfileConversation, QueryChangeAndQueryAgain) {
    CGPIndividualMission mission(logonHost(), logonPort());
    // In the recorded strings operation 1 is the query and 2 the change.
    EXPECT_EQ(run(mission, [&] { mission.query(); }), "info:1");
    // A new account's nickname is its account name.
    devhall::StoreUser stored;
    ASSERT_TRUE(context.store.findUser(kDemo02.userID, stored));
    EXPECT_STREQ(user().szNickName, stored.profile.text[DTP_GP_UI_NICKNAME].c_str());

    tagModifyIndividual change{};
    change.cbGender = 2;
    copyText(change.szNickName, sizeof change.szNickName, "Lucky Dragon");
    copyText(change.szUnderWrite, sizeof change.szUnderWrite, "Always one more hand");
    copyText(change.szQQ, sizeof change.szQQ, "10086");
    copyText(change.szDwellingPlace, sizeof change.szDwellingPlace, "北京市 海淀区");
    EXPECT_EQ(run(mission, [&] { mission.modify(change); }), std::string("success:2:") + text::kProfileDone);
    // The client's own record must hold the new values as soon as the change succeeds, without
    // another query.
    EXPECT_EQ(user().cbGender, 2);
    EXPECT_STREQ(user().szNickName, "Lucky Dragon");
    EXPECT_STREQ(user().szUnderWrite, "Always one more hand");
    EXPECT_STREQ(user().szQQ, "10086");
    EXPECT_STREQ(user().szDwellingPlace, "北京市 海淀区");

    // The hall kept the change: a fresh record gets it back from the query.
    copyText(user().szNickName, sizeof user().szNickName, "");
    copyText(user().szUnderWrite, sizeof user().szUnderWrite, "");
    copyText(user().szQQ, sizeof user().szQQ, "");
    copyText(user().szDwellingPlace, sizeof user().szDwellingPlace, "");
    // The four texts were emptied just before, so whatever is in the record afterwards came from
    // the hall's answer.
    EXPECT_EQ(run(mission, [&] { mission.query(); }), "info:1");
    EXPECT_STREQ(user().szNickName, "Lucky Dragon");
    EXPECT_STREQ(user().szUnderWrite, "Always one more hand");
    EXPECT_STREQ(user().szQQ, "10086");
    EXPECT_STREQ(user().szDwellingPlace, "北京市 海淀区");
    ASSERT_TRUE(context.store.findUser(kDemo02.userID, stored));
    // Read from the store because the client's gender was not reset above and would prove nothing.
    EXPECT_EQ(stored.gender, 2);

    // A nickname of five characters is not sent: the stored one stays.
    tagModifyIndividual shortName{};
    shortName.cbGender = 1;
    copyText(shortName.szNickName, sizeof shortName.szNickName, "Tiger");
    // Leaving the nickname out does not fail the request: the rest still goes through, as the
    // gender changing from 2 to 1 shows below.
    EXPECT_EQ(run(mission, [&] { mission.modify(shortName); }), std::string("success:2:") + text::kProfileDone);
    EXPECT_STREQ(user().szNickName, "Lucky Dragon");
    ASSERT_TRUE(context.store.findUser(kDemo02.userID, stored));
    EXPECT_EQ(stored.profile.text[DTP_GP_UI_NICKNAME], "Lucky Dragon");
    EXPECT_EQ(stored.gender, 1);
}

// A profile text of the change, of the user record, and its describe type.
struct ProfileField {
    // Serves as index into the stored profile texts and also picks the fill letter.
    int type;
    // Points into the change record, so filling through it fills the request.
    char* change;
    // Size of the whole array, terminator included.
    size_t width;
    // Points into the live user record, so each read shows what the last mission left there.
    const char* record;
};

// Overfills a change and checks that client and hall agree on every field, whether it was sent or
// left out, without fixing which fields fit.
TEST_F(ProfileConversation, ChangeTooLargeForOnePacketKeepsClientAndHallInStep) {
    CGPIndividualMission mission(logonHost(), logonPort());
    EXPECT_EQ(run(mission, [&] { mission.query(); }), "info:1");

    // Every text at the full width of its field: more than one request body holds.
    tagModifyIndividual change{};
    change.cbGender = 1;
    const tagGlobalUserData& u = user();
    const ProfileField fields[] = {
        {DTP_GP_UI_NICKNAME, change.szNickName, sizeof change.szNickName, u.szNickName},
        {DTP_GP_UI_UNDER_WRITE, change.szUnderWrite, sizeof change.szUnderWrite, u.szUnderWrite},
        {DTP_GP_UI_USER_NOTE, change.szUserNote, sizeof change.szUserNote, u.szUserNote},
        {DTP_GP_UI_COMPELLATION, change.szCompellation, sizeof change.szCompellation, u.szCompellation},
        {DTP_GP_UI_SEAT_PHONE, change.szSeatPhone, sizeof change.szSeatPhone, u.szSeatPhone},
        {DTP_GP_UI_MOBILE_PHONE, change.szMobilePhone, sizeof change.szMobilePhone, u.szMobilePhone},
        {DTP_GP_UI_QQ, change.szQQ, sizeof change.szQQ, u.szQQ},
        {DTP_GP_UI_EMAIL, change.szEMail, sizeof change.szEMail, u.szEMail},
        {DTP_GP_UI_DWELLING_PLACE, change.szDwellingPlace, sizeof change.szDwellingPlace, u.szDwellingPlace},
    };
    for (const ProfileField& field : fields) {
        // One character less than the width leaves room for the terminator. Each type gets its own
        // letter, type 3 for example a run of 'd', so a text that lands in the wrong field is
        // noticed.
        copyText(field.change, field.width, std::string(field.width - 1, static_cast<char>('a' + field.type)));
    }
    EXPECT_EQ(run(mission, [&] { mission.modify(change); }), std::string("success:2:") + text::kProfileDone);

    // What went out is stored on both sides; what did not fit is unchanged on both.
    devhall::StoreUser stored;
    ASSERT_TRUE(context.store.findUser(kDemo02.userID, stored));
    int written = 0;
    for (const ProfileField& field : fields) {
        SCOPED_TRACE(field.type);
        // Holds for fields left out as well: both sides must then still have the old text.
        EXPECT_EQ(std::string(field.record), stored.profile.text[field.type]);
        // Counts the fields whose complete new text reached the store.
        if (stored.profile.text[field.type] == field.change) ++written;
    }
    EXPECT_GT(written, 0);
    // Nine fields were filled, so together with the check above at least one was sent and at least
    // one was not.
    EXPECT_LT(written, 9) << "the whole change cannot fit one request";

    // A query brings the same texts back.
    EXPECT_EQ(run(mission, [&] { mission.query(); }), "info:1");
    for (const ProfileField& field : fields) {
        SCOPED_TRACE(field.type);
        // The store was read before this query, so the comparison shows that the query left every
        // text as it was.
        EXPECT_EQ(std::string(field.record), stored.profile.text[field.type]);
    }
}

// Sends a valid change with a digest the hall will not accept, and expects its refusal text while
// the nickname stays unchanged on both sides.
TEST_F(ProfileConversation, RefusedChangeShowsTheServersTextAndChangesNothing) {
    CGPIndividualMission mission(logonHost(), logonPort());
    // Taken as a copy, since the record's buffer is what a wrongly applied change would overwrite.
    const std::string nickName = user().szNickName;
    copyText(user().szPassword, sizeof user().szPassword, digest("not-the-password"));

    tagModifyIndividual change{};
    change.cbGender = 2;
    copyText(change.szNickName, sizeof change.szNickName, "Someone Else");
    EXPECT_EQ(run(mission, [&] { mission.modify(change); }), std::string("failure:2:") + text::kBankLogon);
    EXPECT_EQ(std::string(user().szNickName), nickName) << "a refusal writes nothing";
    devhall::StoreUser stored;
    ASSERT_TRUE(context.store.findUser(kDemo02.userID, stored));
    EXPECT_NE(stored.profile.text[DTP_GP_UI_NICKNAME], "Someone Else");
}

}  // namespace
