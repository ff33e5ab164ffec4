// The room connection and the kernel against a scripted room server on loopback: the logon
// record, the configuration and the users, the queue request and the arrival at a table that
// makes and configures the kernel, scenes and game messages both ways, users joining and
// leaving the table, the server closing the room, and the link dropping while playing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RoomConversationPeer.h"

using namespace roomtest;

namespace {

constexpr uint16_t kServerID = 31;
constexpr uint16_t kTable = 2;
constexpr char kDeviceMD5[] = "5932e079f3593f6d5039b95ed5524a41";  // "device-0001"

class RoomConversationTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        ASSERT_TRUE(server.start());
        room = AddRoom(2003, kServerID, server.port());
        server.setScript([this](IConnection& c, const Received& r) { Answer(c, r); });
    }
    void TearDown() override {
        if (IServerItem* item = IServerItem::get()) {
            item->SetServerItemSink(nullptr);
        }
        DestroySingletons();
        server.stop();
        RoomTest::TearDown();
    }

    // The room server: the logon is answered with the configuration, the player, a user at
    // the table and the finish; the queue request seats the player; the game option is
    // answered with the status and the scene.
    void Answer(IConnection& c, const Received& r) {
        if (r.main == MDM_GR_LOGON && r.sub == SUB_GR_LOGON_USERID) {
            c.send(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS);
            c.send(MDM_GR_CONFIG, SUB_GR_CONFIG_COLUMN);
            const Bytes config = ConfigServer(10, 4, 1, serverRule);
            c.send(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config.data(), static_cast<int>(config.size()));
            c.send(MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH);
            for (const UserSpec& u : {UserSpec{kMyUserID, "me"}, UserSpec{7, "seven", kTable, 0, US_READY},
                                      UserSpec{9, "nine", 5, 0, US_SIT}}) {
                const Bytes enter = UserEnter(u);
                c.send(MDM_GR_USER, SUB_GR_USER_ENTER, enter.data(), static_cast<int>(enter.size()));
            }
            c.send(MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
        } else if (r.main == MDM_GR_USER && r.sub == SUB_GR_USER_QUEUE_REQ) {
            const Bytes seat = UserStatus(kMyUserID, kTable, 1, US_SIT);
            c.send(MDM_GR_USER, SUB_GR_USER_STATUS, seat.data(), static_cast<int>(seat.size()));
        } else if (r.main == MDM_GF_FRAME && r.sub == SUB_GF_GAME_OPTION) {
            const Bytes status = Body().u8(1).u8(0);
            c.send(MDM_GF_FRAME, SUB_GF_GAME_STATUS, status.data(), 2);
            const Bytes scene = Body().u32(0xCAFE).u16(3);
            c.send(MDM_GF_FRAME, SUB_GF_GAME_SCENE, scene.data(), static_cast<int>(scene.size()));
        }
    }

    // Connects as the room scene does and starts the automatic join at logon finish.
    CServerItem* Enter() {
        IServerItem* item = IServerItem::create();
        item->SetServerItemSink(&scene);
        scene.onLogonFinish = [item] { item->PerformAutoJoin(); };
        EXPECT_TRUE(item->ConnectServer(room, 0, 0));
        return static_cast<CServerItem*>(item);
    }
    // Until the player is seated and the scene reached the game client.
    bool Seated() {
        return pumpUntil([this] {
            for (const std::string& call : scene.game.calls) {
                if (call.rfind("scene:", 0) == 0) return true;
            }
            return false;
        });
    }

    ScriptedRoomServer server;
    CGameServerItem* room = nullptr;
    RecordingSceneSink scene;
    uint32_t serverRule = 0;
};

TEST_F(RoomConversationTest, LogonRecordAndASecondConnectWhileConnecting) {
    CServerItem* item = Enter();
    EXPECT_EQ(item->GetServiceStatus(), ServiceConnecting);
    RecordingTextSink text;
    item->SetStringMessageSink(&text);
    EXPECT_FALSE(item->ConnectServer(room, 0, 0));
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0], std::string("prompt:1:") + kRoomNotClosedText);
    item->SetStringMessageSink(nullptr);

    ASSERT_TRUE(pumpUntil([&] { return server.count(MDM_GR_LOGON, SUB_GR_LOGON_USERID) == 1; }));
    const Received logon = server.received().front();
    const Bytes expected = Body()
                               .u8(1).u8(0).u8(2).u8(0)
                               .u32(0)
                               .u32(kMyUserID)
                               .text(kMyPasswordMD5, 33)
                               .u8(0x21).u8(0).u8(0xE8).u8(0x03)
                               .text(kDeviceMD5, 33);
    EXPECT_EQ(logon.body, expected);
    ASSERT_TRUE(pumpUntil([&] { return item->IsService(); }));
}

TEST_F(RoomConversationTest, OneGameFromLogonToTheRoomClosing) {
    CServerItem* item = Enter();
    ASSERT_TRUE(Seated()) << scene.joined() << " | " << scene.game.joined();

    // Logon, configuration and users reached the scene; the kernel was made once.
    EXPECT_EQ(scene.count("createkernel"), 1u);
    EXPECT_TRUE(scene.has("logonsuccess"));
    EXPECT_TRUE(scene.has("configserver"));
    EXPECT_TRUE(scene.has("userenter:7"));
    EXPECT_EQ(item->GetServerAttribute().wChairCount, 4);
    EXPECT_EQ(server.count(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ), 1u);
    EXPECT_EQ(server.count(MDM_GF_FRAME, SUB_GF_GAME_OPTION), 1u);
    for (const Received& r : server.received()) {
        if (r.main == MDM_GF_FRAME && r.sub == SUB_GF_GAME_OPTION) {
            EXPECT_EQ(r.body, Bytes{0});
        }
    }

    // The kernel: set up once, the table's users (the player and user 7, not user 9 of
    // another table), the scene with the game status.
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);
    RecordingGameClient& game = scene.game;
    EXPECT_EQ(game.count("setup"), 1u);
    EXPECT_EQ(game.count("enter:7:0"), 1u);
    EXPECT_EQ(game.count("enter:9:0"), 0u);
    EXPECT_EQ(game.count("scene:1:0:6"), 1u);
    EXPECT_EQ(kernel->GetMeChairID(), 1);
    EXPECT_EQ(kernel->GetUserAttribute().wTableID, kTable);
    EXPECT_EQ(kernel->GetServerAttribute().wServerID, kServerID);
    EXPECT_EQ(kernel->SwitchViewChairID(1, 4), 2);
    EXPECT_TRUE(item->IsGameReady());

    // Game messages both ways.
    const Bytes bet = Body().u16(3).u32(500);
    ASSERT_TRUE(kernel->SendSocketData(MDM_GF_GAME, 4, bet.data(), static_cast<int>(bet.size())));
    ASSERT_TRUE(pumpUntil([&] { return server.count(MDM_GF_GAME, 4) == 1; }));
    EXPECT_EQ(server.received().back().body, bet);
    const Bytes deal = Body().u8(0x11).u8(0x2D).u8(0x3A);
    ASSERT_TRUE(server.push(MDM_GF_GAME, 100, deal));
    ASSERT_TRUE(pumpUntil([&] { return game.count("game:100:3") == 1; }));
    EXPECT_EQ(game.last, deal);

    // Another user joins the table and leaves it, then leaves the room.
    game.calls.clear();
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({8, "eight"})));
    ASSERT_TRUE(pumpUntil([&] { return scene.has("userenter:8"); }));
    // The player does not want user 8 at his table: the sit-down is refused to the server.
    item->SearchUserByUserID(8)->SetUserCompanion(CP_DETEST);
    CParameterGlobal::shared()->m_bLimitDetest = true;
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, kTable, 2, US_SIT)));
    ASSERT_TRUE(pumpUntil([&] { return game.count("enter:8:0") == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return server.count(MDM_GR_USER, SUB_GR_USER_REPULSE_SIT) == 1; }));
    EXPECT_EQ(server.received().back().body, Bytes(Body().u16(kTable).u16(2).u32(kMyUserID).u32(8)));
    CParameterGlobal::shared()->m_bLimitDetest = false;
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(8, 1234)));
    ASSERT_TRUE(pumpUntil([&] { return game.count("score:8:0") == 1; }));
    EXPECT_EQ(kernel->SearchUserByUserID(8)->GetUserScore(), 1234);
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, INVALID_TABLE, INVALID_CHAIR, US_FREE)));
    ASSERT_TRUE(pumpUntil([&] { return game.count("leave:8:0") == 1; }));
    EXPECT_EQ(kernel->SearchUserByUserID(8), nullptr);
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    ASSERT_TRUE(pumpUntil([&] { return scene.has("userdelete:8"); }));
    EXPECT_EQ(game.joined(), "enter:8:0 score:8:0 leave:8:0");

    // A user at another table changes nothing at ours.
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(9, 5, 0, US_PLAYING)));
    ASSERT_TRUE(pumpUntil([&] { return scene.count("userupdate:9") >= 1; }));
    EXPECT_EQ(game.joined(), "enter:8:0 score:8:0 leave:8:0");

    // The server closes the room: the game ends (the player stands up), the scene hears why.
    ASSERT_TRUE(server.push(MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE, SystemMessage(SMT_CLOSE_ROOM, u"Maintenance")));
    ASSERT_TRUE(pumpUntil([&] { return scene.has("serverclose:Maintenance"); }));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(game.count("close"), 1u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server.closed() == 1; }));
    EXPECT_EQ(server.count(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ), 1u);
    EXPECT_EQ(scene.count("serverclose:Maintenance"), 1u);
    EXPECT_EQ(scene.count(std::string("serverclose:") + kRoomLinkLostText), 0u);
}

TEST_F(RoomConversationTest, LinkDropsWhilePlaying) {
    CServerItem* item = Enter();
    ASSERT_TRUE(Seated());
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, kTable, 1, US_PLAYING)));
    ASSERT_TRUE(pumpUntil([&] { return scene.game.count("status:5001:0") == 1; }));
    EXPECT_EQ(IClientKernel::get()->GetMeUserItem()->GetUserStatus(), US_PLAYING);

    server.closeConnection();
    ASSERT_TRUE(pumpUntil([&] { return scene.has(std::string("serverclose:") + kRoomLinkLostText); }));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(scene.game.count("close"), 1u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_FALSE(item->IsGameReady());
    EXPECT_EQ(item->GetPlazaUserManager()->GetActiveUserCount(), 0u);
    pumpFor(50);
    EXPECT_EQ(scene.count(std::string("serverclose:") + kRoomLinkLostText), 1u);

    // The room may be entered again.
    scene.calls.clear();
    scene.game.calls.clear();
    EXPECT_TRUE(item->ConnectServer(room, 0, 0));
    ASSERT_TRUE(Seated());
    EXPECT_EQ(scene.game.count("setup"), 1u);
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kMyUserID);
}

TEST_F(RoomConversationTest, StandingUpInALeavingRoomClosesIt) {
    serverRule = SR_LEAVE_ROOM_ON_STAND;
    CServerItem* item = Enter();
    ASSERT_TRUE(Seated());
    ASSERT_TRUE(server.push(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, INVALID_TABLE, INVALID_CHAIR, US_FREE)));
    ASSERT_TRUE(pumpUntil([&] { return scene.has("serverclose:"); }));
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_EQ(scene.game.count("reset"), 1u);
}

TEST_F(RoomConversationTest, FailedKernelStandsThePlayerUp) {
    scene.kernelAllowed = false;
    CServerItem* item = Enter();
    // Logon finish: the automatic join's kernel fails; the player is not seated yet, so
    // nothing is stood up. Seated by the queue request: the kernel fails again, stand-up.
    ASSERT_TRUE(pumpUntil([&] { return server.count(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ) == 1; }));
    EXPECT_EQ(scene.count("createkernel"), 2u);
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_FALSE(item->IsGameReady());
    EXPECT_EQ(server.count(MDM_GF_FRAME, SUB_GF_GAME_OPTION), 0u);
}

}  // namespace
