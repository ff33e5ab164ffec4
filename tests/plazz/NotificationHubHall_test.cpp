// The hub handlers that read the hall's data: the mode choice, the room to connect to and the
// pay view.
#include <gtest/gtest.h>

#include <cstring>

#include "ShellFixture.h"
#include "game_base/StringData.h"
#include "host/JavaBridge.h"
#include "host/RecordingJavaBridge.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ServerListData.h"
#include "plazz/HostBridge.h"
#include "plazz/MTData.h"
#include "plazz/NotificationNames.h"
#include "plazz/ServerScene.h"

namespace {

// The tests post straight to the notification centre, which runs the handlers inside the call, so
// notices can be counted on the next line. The server list is shared by the whole program and is
// purged before and after each test, so a test sees only the rooms it adds.
class HubHallTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CServerListData::purge();
        hostBridgeReset();
        // One frame brings the first scene up, so later changes start from a running LogonScene.
        frames(1);
    }
    void TearDown() override {
        CServerListData::purge();
        ShellTest::TearDown();
    }

    // The rooms differ only in their server ID, the number by which CONNECT_SERVER finds them.
    static void addServer(uint16_t serverID) {
        tagGameServer server{};
        server.wKindID = 2000;
        server.wServerID = serverID;
        server.wServerPort = 9300;
        std::strcpy(server.szServerName, "room");
        std::strcpy(server.szServerAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&server);
    }
};

TEST_F(HubHallTest, RateModesShowTheirTipsAndStopTheWayBackToTheRoomList) {
    plat::LogCapture capture;
    center()->postNotification(MODE_SELECTED, MTData::create(1));
    EXPECT_EQ(popups(), 1);
    EXPECT_TRUE(capture.contains(StringData::shared()->stringFromKey("none_rate_mode_room")));
    center()->postNotification(BACK_TO_ROOM_LIST, MTData::create());
    // Longer than the 0.5 second transition, so a change of scene would have finished by now.
    seconds(0.7);
    EXPECT_EQ(runningClass(), "LogonScene");
}

TEST_F(HubHallTest, EveryModeButZeroStopsTheWayBackUntilModeZeroIsChosenAgain) {
    addServer(7);  // mode 0 finds a room: no notice of its own
    struct Case {
        unsigned mode;
        int notices;
    };
    // Mode 2 shows a notice while 3 and 100 stay silent, yet all three must block the way back.
    // The block therefore hangs on the mode and not on the notice.
    for (const Case& c : {Case{2, 1}, Case{3, 0}, Case{100, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // The cases share one run, so scene changes and notices are compared with the counts at
        // the start of each case.
        const size_t changes = director()->sceneLog().size();
        const int before = popups();
        center()->postNotification(MODE_SELECTED, MTData::create(c.mode));
        EXPECT_EQ(popups() - before, c.notices);
        center()->postNotification(BACK_TO_ROOM_LIST, MTData::create());
        frames(2);
        EXPECT_EQ(director()->sceneLog().size(), changes);
    }
    // The chosen mode is remembered between notifications; only choosing 0 opens the way again.
    center()->postNotification(MODE_SELECTED, MTData::create(0));
    center()->postNotification(BACK_TO_ROOM_LIST, MTData::create());
    seconds(0.7);
    EXPECT_EQ(runningClass(), "RoomScene");
}

TEST_F(HubHallTest, QuickModeTellsWhenTheListHasNoRoom) {
    plat::LogCapture capture;
    center()->postNotification(MODE_SELECTED, MTData::create(0));
    EXPECT_TRUE(capture.contains(StringData::shared()->stringFromKey("none_quick_mode_room")));
    EXPECT_EQ(popups(), 1);

    // The list is looked at on each choice, so a room added later silences the notice.
    addServer(7);
    center()->postNotification(MODE_SELECTED, MTData::create(0));
    EXPECT_EQ(popups(), 1) << "a room exists: no second notice";
}

TEST_F(HubHallTest, ConnectServerFadesIntoTheServerSceneOfThatRoom) {
    addServer(12);
    center()->postNotification(CONNECT_SERVER, MTData::create(12));
    frames(1);
    ASSERT_FALSE(director()->sceneLog().empty());
    EXPECT_EQ(director()->sceneLog().back().transition, "TransitionFade");
    EXPECT_FLOAT_EQ(director()->sceneLog().back().duration, 0.5f);
    // While the fade runs, the transition is the running scene. The cast to ServerScene can
    // succeed only after its 0.5 seconds.
    seconds(0.6);
    auto* scene = dynamic_cast<ServerScene*>(director()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->room(), CServerListData::shared()->SearchGameServer(12));
}

TEST_F(HubHallTest, ConnectServerToAnUnknownRoomChangesNothing) {
    const size_t changes = director()->sceneLog().size();
    // Three ways to name no room: an ID that is not in the list, no data at all, and a number too
    // large for an ID.
    center()->postNotification(CONNECT_SERVER, MTData::create(99));
    center()->postNotification(CONNECT_SERVER);
    addServer(12);
    // 0x10000 + 12 is 65548, which cut to 16 bits would be 12, the room just added. The number
    // must be refused before it is narrowed.
    center()->postNotification(CONNECT_SERVER, MTData::create(0x10000 + 12));  // no 16-bit server ID
    frames(2);
    EXPECT_EQ(director()->sceneLog().size(), changes);
}

TEST_F(HubHallTest, PayOpensThePayViewWithTheLoggedOnUser) {
    plat::host::CRecordingJavaBridge bridge;
    // While this object lives, calls to the Java side go to the recording bridge, so they can be
    // read back.
    plat::host::CScopedJavaBridge scoped(&bridge);
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    user->dwUserID = 4321;
    std::strcpy(user->szAccounts, "player1");
    std::strcpy(user->szNickName, "Nick");

    center()->postNotification(PAYMENT_PAY, MTData::create(600));
    const auto calls = bridge.reached("jniCjOpenPayView");
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].args.size(), 4u);
    // The amount travels as a number, but the user ID as decimal text.
    EXPECT_EQ(calls[0].args[0].intValue, 600);
    EXPECT_EQ(calls[0].args[1].text, "player1");
    EXPECT_EQ(calls[0].args[2].text, "Nick");
    EXPECT_EQ(calls[0].args[3].text, "4321");
    // The user data is shared by the whole program, so it is reset for the tests that follow.
    CGlobalUserInfo::GetInstance()->ResetUserInfoData();
}

}  // namespace
