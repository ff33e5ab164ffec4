// The client's logon mission against the development hall's logon server: logon with the
// game list and online counts, refused logons with the hall's text, registration, the
// server list of a kind, and the score refresh from the background connect thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "IntegrationSupport.h"
#include "apps/devhall/logon/LogonTexts.h"
#include "plaza_services/GPLoginMission.h"
#include "plaza_services/ServerListData.h"

using namespace integ;

namespace {

// Shared base of the logon tests, and through inheritance of the refused-logon suite, so they
// agree on when a conversation is over.
class LogonConversation : public HallFixture {
protected:
    // Runs one conversation of the mission until the sink hears its last word.
    static bool finished(const LoginSink& sink) {
        // Looks through the calls the sink has gathered, so a sink that already holds an end word
        // makes this true at once. That is why a second logon or registration in a test gets a
        // fresh sink. "success" is left out because "complete" still follows it.
        return sink.has("complete") || sink.has("registered") || sink.has("listfinish") ||
               sink.hasPrefix("failure:") || sink.hasPrefix("error:") || sink.hasPrefix("score:");
    }
};

// Notes whether the mission's connection was still open when the logon finish was reported.
class CompletionSink : public LoginSink {
public:
    // Holds a reference, so the mission has to outlive the sink; the test declares the mission
    // first for that reason.
    explicit CompletionSink(const CSocketMission& mission) : m_mission(mission) {}
    void onGPLoginComplete() override {
        // Sampled inside the callback, before the base class records "complete". Asking after the
        // pump returns would show a later state and could miss a connection that was still open at
        // the report.
        aliveAtComplete = m_mission.isAlive();
        LoginSink::onGPLoginComplete();
    }
    // Starts as true so that the test's EXPECT_FALSE also fails when the callback does not come.
    bool aliveAtComplete = true;

private:
    const CSocketMission& m_mission;
};

// One mission object holds two conversations here: the logon, which fills the user record and the
// kinds, then the room request, which fills the servers of one kind.
TEST_F(LogonConversation, LogonFillsUserRecordGameListAndOnlineCounts) {
    // Players reported by the room servers: two Fight the Landlord rooms and a Baccarat room.
    context.online.set(7, 12);
    context.online.set(8, 3);
    context.online.set(1, 5);

    CGPLoginMission mission(logonHost(), logonPort());
    CompletionSink sink(mission);
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord(kDemo01.account, kDemo01.password));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // Comparing the whole joined text checks the order of the calls and also that no extra call
    // slipped in between.
    EXPECT_EQ(sink.joined(), "success complete");
    EXPECT_FALSE(sink.aliveAtComplete) << "the connection is closed when the logon finish is reported";

    EXPECT_EQ(user().dwUserID, kDemo01.userID);
    EXPECT_STREQ(user().szAccounts, kDemo01.account);
    // The record keeps the digest of the password, not the typed text that went into the logon
    // record.
    EXPECT_STREQ(user().szPassword, digest(kDemo01.password).c_str());
    EXPECT_EQ(static_cast<long long>(user().lUserScore), kDemo01.score);
    EXPECT_EQ(static_cast<long long>(user().lUserInsure), kDemo01.insure);

    CServerListData* list = CServerListData::shared();
    // Sizes are compared with the hall's configuration instead of fixed numbers, so adding a type
    // or kind there does not break the test.
    EXPECT_EQ(list->GetGameTypeCount(), context.config.types.size());
    EXPECT_EQ(list->GetGameKindCount(), context.config.kinds.size());
    CGameKindItem* landlord = list->SearchGameKind(2000);
    ASSERT_NE(landlord, nullptr);
    EXPECT_STREQ(landlord->m_GameKind.szKindName, "Fight the Landlord");
    EXPECT_STREQ(landlord->m_GameKind.szProcessName, "JWFightLL.exe");
    // A kind's count is the sum over its rooms: 12 in room 7 plus 3 in room 8 gives 15. Room 1
    // adds its 5 to kind 1000, and kind 2005 had no players set, so it stays at 0.
    EXPECT_EQ(landlord->m_GameKind.dwOnLineCount, 15u);
    ASSERT_NE(list->SearchGameKind(1000), nullptr);
    EXPECT_EQ(list->SearchGameKind(1000)->m_GameKind.dwOnLineCount, 5u);
    ASSERT_NE(list->SearchGameKind(2005), nullptr);
    EXPECT_EQ(list->SearchGameKind(2005)->m_GameKind.dwOnLineCount, 0u);
    EXPECT_EQ(CParameterGlobal::shared()->GetRadixPoint(), context.config.radixPoint);

    // The mode screen then asks for the rooms of a kind on a new connection.
    mission.GetServerList(2000);
    // finished() would not do here: the sink still holds "complete" from the logon, so the wait
    // would end before the list arrived.
    ASSERT_TRUE(pumpUntil([&] { return sink.has("listfinish") || sink.hasPrefix("error:"); })) << sink.joined();
    EXPECT_EQ(sink.joined(), "success complete listfinish");
    EXPECT_FALSE(mission.isAlive());
    for (const uint16_t serverID : {7, 8, 9, 25}) {
        CGameServerItem* room = list->SearchGameServer(serverID);
        ASSERT_NE(room, nullptr) << serverID;
        EXPECT_EQ(room->m_GameServer.wKindID, 2000);
        EXPECT_EQ(room->m_GameServer.wServerPort, context.config.findRoom(serverID)->record.wServerPort);
        EXPECT_STREQ(room->m_GameServer.szServerAddr, "127.0.0.1");
    }
    // The room items carry their own counts, 12 and 3, where the kind item above carried the sum
    // of 15.
    EXPECT_EQ(list->SearchGameServer(7)->m_GameServer.dwOnLineCount, 12u);
    EXPECT_EQ(list->SearchGameServer(8)->m_GameServer.dwOnLineCount, 3u);
    EXPECT_EQ(list->SearchGameServer(25)->m_GameServer.cbRoomClass, 3);
    EXPECT_EQ(list->SearchGameServer(1), nullptr) << "only the rooms of the kind asked for";
    // The sink was declared after the mission and is destroyed before it, so the mission must let
    // go of the pointer first.
    mission.setMissionSink(nullptr);
}

// One refused case. The name becomes the suffix of the test's name, so it has to be unique and
// made of characters GoogleTest accepts there.
struct RefusedLogon {
    const char* name;
    const char* account;
    const char* password;
};

class RefusedLogonConversation : public LogonConversation, public ::testing::WithParamInterface<RefusedLogon> {};

TEST_P(RefusedLogonConversation, ShowsTheServersTextAndStoresNoUser) {
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord(GetParam().account, GetParam().password));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // The three cases expect the same text, so the answer does not tell a wrong password from an
    // unknown account.
    EXPECT_EQ(sink.joined(), std::string("failure:") + devhall::logontext::kBadCredentials);
    EXPECT_FALSE(mission.isAlive()) << "a failure closes the connection";
    EXPECT_EQ(user().dwUserID, 0u);
    EXPECT_EQ(CServerListData::shared()->GetGameKindCount(), 0u);
    // Nothing more arrives after the refusal.
    pumpFor(50);
    // The wait above ends at the first failure call, so a second report would go unnoticed without
    // the extra 50 ms of pumping.
    EXPECT_EQ(sink.calls().size(), 1u) << sink.joined();
    mission.setMissionSink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedLogonConversation,
                         ::testing::Values(RefusedLogon{"WrongPassword", "demo01", "654321"},
                                           RefusedLogon{"UnknownAccount", "nobody77", "123456"},
                                           RefusedLogon{"EmptyPassword", "demo02", ""}),
                         [](const ::testing::TestParamInfo<RefusedLogon>& info) { return info.param.name; });

TEST_F(LogonConversation, RegisteredAccountLogsOnAndDuplicateIsRefused) {
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.registerServer(registerRecord("newplayer1", "s3cret-pw"));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // "registered" stands alone: registering does not log the player on, which is why a separate
    // logon follows.
    ASSERT_EQ(sink.joined(), "registered");
    EXPECT_FALSE(mission.isAlive());

    // The store holds the new account with the hall's starting coins.
    devhall::StoreUser stored;
    // The store is asked with the digest, not the typed password. The record it fills also
    // supplies the user id that the later logon must return.
    ASSERT_EQ(context.store.logonByAccount("newplayer1", digest("s3cret-pw"), stored), devhall::StoreResult::Ok);
    EXPECT_EQ(stored.score, 100000);

    // Clears the client's side while the hall's store keeps the account, so the user values
    // checked below must come from the new logon.
    resetGlobals();
    LoginSink logonSink;
    mission.setMissionSink(&logonSink);
    mission.loginAccount(logonRecord("newplayer1", "s3cret-pw"));
    ASSERT_TRUE(pumpUntil([&] { return finished(logonSink); })) << logonSink.joined();
    EXPECT_EQ(logonSink.joined(), "success complete");
    EXPECT_EQ(user().dwUserID, stored.userID);
    EXPECT_STREQ(user().szAccounts, "newplayer1");
    EXPECT_EQ(static_cast<long long>(user().lUserScore), 100000);
    EXPECT_EQ(static_cast<long long>(user().lUserInsure), 0);

    // The same account again, and a demo account: both taken.
    for (const char* taken : {"newplayer1", "demo01"}) {
        // A new sink for each name, because one that already holds a failure would end the second
        // wait at once.
        LoginSink duplicateSink;
        mission.setMissionSink(&duplicateSink);
        mission.registerServer(registerRecord(taken, "other-pw"));
        ASSERT_TRUE(pumpUntil([&] { return finished(duplicateSink); })) << duplicateSink.joined();
        EXPECT_EQ(duplicateSink.joined(), std::string("failure:") + devhall::logontext::kDuplicateAccount) << taken;
        EXPECT_FALSE(mission.isAlive());
    }
    // The refused registration changed nothing: the first password still logs on.
    ASSERT_EQ(context.store.logonByAccount("newplayer1", digest("s3cret-pw"), stored), devhall::StoreResult::Ok);
    mission.setMissionSink(nullptr);
}

TEST_F(LogonConversation, RegistrationOfAMalformedAccountShowsTheServersText) {
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    // The password is the same one that registers successfully in the test above, so the refusal
    // can be put down to the account name.
    mission.registerServer(registerRecord("ab", "s3cret-pw"));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    EXPECT_EQ(sink.joined(), std::string("failure:") + devhall::logontext::kAccountForm);
    mission.setMissionSink(nullptr);
}

TEST_F(LogonConversation, ScoreRefreshFromTheConnectThreadArrivesOnTheMainLoop) {
    // A fatal failure inside a helper returns from the helper alone; this wrapper stops the test
    // as well.
    ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
    // A room server changed the carried coins since the logon.
    devhall::StoreUser after;
    // The amount is a change, not a new total: the carried coins drop by 1234 while the client's
    // record still holds the logon value.
    ASSERT_EQ(context.store.changeScore(kDemo01.userID, -1234, after), devhall::StoreResult::Ok);

    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.userScoreRefresh();
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // Carried coins come first, then the bank. The first is the logon score less 1234; the second
    // is unchanged.
    EXPECT_EQ(sink.joined(), "score:" + std::to_string(kDemo01.score - 1234) + "," + std::to_string(kDemo01.insure));
    EXPECT_EQ(sink.scoreThread(), std::this_thread::get_id()) << "the result is handled on the main loop";
    // Waited for, not checked once, because the connect thread may still be winding down when the
    // score reaches the sink.
    EXPECT_TRUE(pumpUntil([&] { return !mission.isAlive() && !mission.isAsynStartRunning(); }));
    mission.setMissionSink(nullptr);
}

TEST_F(LogonConversation, ScoreRefreshOfAnUnknownUserEndsInAnError) {
    // Nobody logged on: the hall has no answer for user 0 and closes the connection.
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.userScoreRefresh();
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // A close without an answer must reach the sink as an error, otherwise a screen waiting for
    // the score would hear nothing.
    EXPECT_EQ(sink.joined(), "error:" + std::to_string(CGPLoginMission::kErrorConnectionClosed));
    EXPECT_TRUE(pumpUntil([&] { return !mission.isAsynStartRunning(); })) << "a refused request is not retried";
    mission.setMissionSink(nullptr);
}

TEST_F(LogonConversation, LogonByGameIDFillsTheUserRecord) {
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);
    tagGPLoginGameID request{};
    request.dwGameID = kDemo02.userID + 10000;  // the hall's game ids
    // The request carries the password as typed, while the user record checked below holds its
    // digest.
    copyText(request.szPassword, sizeof request.szPassword, kDemo02.password);
    mission.loginGameID(request);
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    EXPECT_EQ(sink.joined(), "success complete");
    EXPECT_EQ(user().dwUserID, kDemo02.userID);
    EXPECT_STREQ(user().szPassword, digest(kDemo02.password).c_str());
    EXPECT_EQ(static_cast<long long>(user().lUserScore), kDemo02.score);

    LoginSink wrongSink;
    mission.setMissionSink(&wrongSink);
    // Just the password changes; the game id stays valid, so the refusal comes from the password.
    copyText(request.szPassword, sizeof request.szPassword, "not-it");
    mission.loginGameID(request);
    ASSERT_TRUE(pumpUntil([&] { return finished(wrongSink); })) << wrongSink.joined();
    EXPECT_EQ(wrongSink.joined(), std::string("failure:") + devhall::logontext::kBadCredentials);
    mission.setMissionSink(nullptr);
}

TEST_F(LogonConversation, ServerUpdatesAndOnlineUpdateRefreshTheGameList) {
    ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
    CServerListData* list = CServerListData::shared();
    CGPLoginMission mission(logonHost(), logonPort());
    LoginSink sink;
    mission.setMissionSink(&sink);

    // The rooms of two kinds, one request each; the hall finishes both.
    for (const uint16_t kind : {2001, 2005}) {
        mission.updateServerInfo(kind);
        // These updates make no sink call, so the wait watches the mission itself: no kind left
        // unanswered and the connection closed before the next kind is asked for.
        ASSERT_TRUE(pumpUntil([&] { return mission.requestedKinds().empty() && !mission.isAlive(); })) << kind;
    }
    for (const uint16_t serverID : {10, 11, 12, 22, 23, 24}) EXPECT_NE(list->SearchGameServer(serverID), nullptr) << serverID;
    // Six rooms were looked up above, so a count of six shows that no room of another kind came
    // along.
    EXPECT_EQ(list->GetGameServerCount(), 6u);
    EXPECT_TRUE(mission.pendingKinds().empty());

    // Players arrive in two of those rooms; the online update asks for every listed room.
    context.online.set(11, 8);
    context.online.set(22, 2);
    mission.updateOnlineInfo();
    // A closed connection alone proves nothing, as it may not have opened yet. Waiting for room 11
    // to show 8 ties the end to the answer.
    ASSERT_TRUE(pumpUntil([&] {
        return !mission.isAlive() && list->SearchGameServer(11)->m_GameServer.dwOnLineCount == 8;
    }));
    EXPECT_EQ(list->SearchGameServer(22)->m_GameServer.dwOnLineCount, 2u);
    // Room 10 had no players set, so it must stay at 0 while its neighbour in the list changes.
    EXPECT_EQ(list->SearchGameServer(10)->m_GameServer.dwOnLineCount, 0u);
    EXPECT_EQ(sink.joined(), "") << "no sink call on these conversations, and no error";
    mission.setMissionSink(nullptr);
}

}  // namespace
