// The client's room connection and game-frame kernel against the hall's room servers on
// loopback: logon with a demo account's digest, configuration and users, the automatic join
// seating the player with bots, the kernel made once and configured, the scene, a round of
// the test table game with the scores in every record; several players at one table; a
// player joining and leaving the table; a refused logon; the room closing; the link
// dropping while playing.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "RoomTestSupport.h"
#include "apps/devhall/room/RoomServer.h"
#include "apps/devhall/room/RoomTexts.h"

using namespace roominteg;
namespace roomtext = devhall::roomtext;

namespace {

size_t kernelUserCount(IClientKernel* kernel) {
    size_t n = 0;
    for (unsigned short slot = 0; slot < 300; ++slot) n += kernel->GetTableUserItem(slot) ? 1 : 0;
    return n;
}

// --- one player with bots: a round, in a room that keeps scores and in a trial room ------------

struct RoundCase {
    const char* name;
    uint16_t serverID;
    bool stored;  // the store keeps the round's score change
    uint16_t tables;
    uint16_t chairs;
    size_t seated;  // the player and the bots the table brings
};

class RoomRoundTest : public RoomFixture, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoomRoundTest, LogonSeatsThePlayerWithBotsAndARoundUpdatesTheScores) {
    const RoundCase c = GetParam();
    CGameServerItem* room = startRoom(c.serverID);
    ASSERT_NE(room, nullptr);
    CServerItem* item = enter(room);
    EXPECT_EQ(item->GetServiceStatus(), ServiceConnecting);
    TestGameClient& game = scene.game;

    // Logon, configuration, the player's own record first, finish; then the automatic join.
    ASSERT_TRUE(pumpUntil([&] { return scene.has("logonfinish"); })) << scene.joined();
    EXPECT_EQ(scene.joined().rfind("logonsuccess configcolumn configserver configproperty configright configfinish "
                                   "userenter:1001 logonfinish",
                                   0),
              0u)
        << scene.joined();
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kDemo01);
    EXPECT_STREQ(item->GetMeUserItem()->GetNickName(), "demo01");
    EXPECT_EQ(item->GetMeUserItem()->GetUserScore(), kDemo01Score);
    EXPECT_EQ(item->GetMeUserItem()->GetGameID(), kDemo01 + 10000);
    EXPECT_EQ(item->GetServerAttribute().wServerID, c.serverID);
    EXPECT_EQ(item->GetServerAttribute().wTableCount, c.tables);
    EXPECT_EQ(item->GetServerAttribute().wChairCount, c.chairs);
    EXPECT_TRUE(item->IsService());

    // Seated at the first table with its bots; the kernel was made once, set up once.
    ASSERT_TRUE(seated()) << scene.joined() << " | " << game.joined();
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= c.seated; })) << game.joined();
    EXPECT_EQ(scene.count("createkernel"), 1u);
    EXPECT_EQ(game.count("setup"), 1u);
    EXPECT_EQ(game.count("enter:1001"), 1u);
    EXPECT_EQ(game.count("wait:0"), 1u);
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);
    EXPECT_TRUE(item->IsGameReady());
    EXPECT_EQ(kernel->GetMeChairID(), 0);
    EXPECT_EQ(kernel->GetUserAttribute().dwUserID, kDemo01);
    EXPECT_EQ(kernel->GetUserAttribute().wTableID, 0);
    EXPECT_EQ(kernel->GetServerAttribute().wServerID, c.serverID);
    EXPECT_EQ(kernel->GetServerAttribute().wChairCount, c.chairs);
    EXPECT_FALSE(kernel->IsLookonMode());
    EXPECT_EQ(kernelUserCount(kernel), c.seated);
    for (unsigned short slot = 0; slot < 300; ++slot) {
        IClientUserItem* user = kernel->GetTableUserItem(slot);
        if (!user || user->GetUserID() == kDemo01) continue;
        EXPECT_NE(user->GetUserID() & kBotUserBit, 0u) << user->GetUserID();
        EXPECT_EQ(user->GetTableID(), 0);
    }

    // The game status and the scene of a free table.
    EXPECT_EQ(game.count("scene:0:0:16"), 1u) << game.joined();
    EXPECT_EQ(kernel->GetGameStatus(), devhall::GAME_STATUS_FREE);
    EXPECT_EQ(game.scene.wChairCount, c.chairs);
    EXPECT_EQ(game.scene.lCellScore, room->m_GameServer.lCellScore);
    EXPECT_EQ(game.scene.dwRound, 0u);

    // The round: ready, every chair playing, the deal to the player's chair, a play of every
    // chair, the result, then the scores and everyone seated again.
    ASSERT_TRUE(pumpUntil([&] { return !game.results.empty(); })) << game.joined();
    ASSERT_TRUE(pumpUntil([&] {
        IClientUserItem* me = kernel->GetMeUserItem();
        return game.has("score:1001") && me && me->GetUserStatus() == US_SIT;
    })) << game.joined();
    EXPECT_EQ(game.count("status:1001:" + std::to_string(US_PLAYING)), 1u);
    EXPECT_EQ(game.count("deal:0"), 1u);
    EXPECT_EQ(game.countPrefix("played:"), c.seated);
    EXPECT_EQ(game.count("played:0"), 1u);
    EXPECT_EQ(game.count("bad-deal") + game.count("bad-played") + game.count("bad-result"), 0u);
    const TestResult& result = game.results.front();
    EXPECT_EQ(result.round, 1u);
    ASSERT_EQ(result.entries.size(), c.seated);
    EXPECT_EQ(result.sum(), 0);
    const int64_t change = result.changeOf(0);
    const int32_t cell = room->m_GameServer.lCellScore;
    EXPECT_EQ(change, result.winner == 0 ? static_cast<int64_t>(c.seated - 1) * cell : -cell);
    for (const tagTestResultEntry& entry : result.entries) {
        if (entry.wChairID == 0) {
            EXPECT_EQ(entry.dwNumber, game.deal.dwNumber);
        }
    }

    // Every record of the player has the new score: the kernel's, the room's, the global
    // user data; the store only outside a trial room.
    const int64_t expected = kDemo01Score + change;
    EXPECT_EQ(kernel->GetMeUserItem()->GetUserScore(), expected);
    EXPECT_EQ(item->GetMeUserItem()->GetUserScore(), expected);
    EXPECT_EQ(globalUser().lUserScore, expected);
    EXPECT_EQ(storedScore(kDemo01), c.stored ? expected : kDemo01Score);
    EXPECT_EQ(kernel->GetMeUserItem()->GetUserWinCount() + kernel->GetMeUserItem()->GetUserLostCount(), 1u);
    // The bots' scores reached the kernel too.
    for (const tagTestResultEntry& entry : result.entries) {
        if (entry.wChairID == 0) continue;
        bool found = false;
        for (unsigned short slot = 0; slot < 300; ++slot) {
            IClientUserItem* user = kernel->GetTableUserItem(slot);
            if (user && user->GetChairID() == entry.wChairID) {
                found = true;
                EXPECT_EQ(user->GetUserWinCount() + user->GetUserLostCount(), 1u) << entry.wChairID;
            }
        }
        EXPECT_TRUE(found) << entry.wChairID;
    }
    EXPECT_EQ(game.count("setup"), 1u);
    EXPECT_EQ(scene.count("createkernel"), 1u);
    EXPECT_EQ(scene.countPrefix("serverclose:"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rooms, RoomRoundTest,
                         ::testing::Values(RoundCase{"NiuNiuNovice", kNiuNiuNovice, true, 20, 4, 4},
                                           RoundCase{"NiuNiuTrial", kNiuNiuTrial, false, 20, 4, 4},
                                           // kind 1000 asks for any seat with a sit request
                                           RoundCase{"BaccaratTrial", kBaccaratTrial, false, 1, 100, 5}),
                         [](const ::testing::TestParamInfo<RoundCase>& info) { return std::string(info.param.name); });

// --- several players at one table -------------------------------------------------------------

class RoomTableTest : public RoomFixture {};

// The room connection and the kernel are process singletons reading the one logged-on user
// of the process: demo02 and rich01 join as scripted players over the client's packet engine.
TEST_F(RoomTableTest, ThreePlayersAndABotPlayOneRoundAtOneTable) {
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    TestGameClient& game = scene.game;
    game.autoReady = false;  // the round waits for everyone
    enter(room);
    ASSERT_TRUE(seated()) << scene.joined() << " | " << game.joined();
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= 4; })) << game.joined();
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);

    ScriptedPlayer demo02(kDemo02);
    ScriptedPlayer rich01(kRich01);
    for (ScriptedPlayer* player : {&demo02, &rich01}) {
        ASSERT_TRUE(player->logon(host->port())) << player->userID();
        ASSERT_TRUE(player->send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        ASSERT_TRUE(pumpUntil([&] { return player->seat().wTableID == 0; })) << player->userID();
        ASSERT_TRUE(pumpUntil([&] { return game.has("enter:" + std::to_string(player->userID())); })) << game.joined();
    }
    // Each took a bot's chair: the kernel saw two bots leave and holds four users.
    EXPECT_EQ(game.countPrefix("leave:"), 2u) << game.joined();
    EXPECT_EQ(kernelUserCount(kernel), 4u);
    const uint16_t demo02Chair = demo02.seat().wChairID;
    const uint16_t rich01Chair = rich01.seat().wChairID;
    EXPECT_NE(demo02Chair, rich01Chair);
    EXPECT_NE(demo02Chair, 0);
    ASSERT_NE(kernel->SearchUserByUserID(kDemo02), nullptr);
    EXPECT_EQ(kernel->SearchUserByUserID(kDemo02)->GetChairID(), demo02Chair);
    EXPECT_EQ(kernel->SearchUserByUserID(kRich01)->GetChairID(), rich01Chair);
    EXPECT_EQ(game.results.size(), 0u);

    // Everyone gets ready; the players play their deals.
    ASSERT_TRUE(demo02.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_TRUE(rich01.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(pumpUntil([&] {
        demo02.playDeals();
        rich01.playDeals();
        return !game.results.empty() && !demo02.results().empty() && !rich01.results().empty() &&
               game.has("score:1001") && game.has("score:1002") && game.has("score:1003");
    })) << game.joined();

    // One round, the same result at every player, the scores in the kernel and the store.
    const TestResult& result = game.results.front();
    ASSERT_EQ(result.entries.size(), 4u);
    EXPECT_EQ(result.sum(), 0);
    for (const TestResult& other : {demo02.results().front(), rich01.results().front()}) {
        EXPECT_EQ(other.round, result.round);
        EXPECT_EQ(other.winner, result.winner);
        ASSERT_EQ(other.entries.size(), result.entries.size());
        for (size_t i = 0; i < other.entries.size(); ++i) {
            EXPECT_EQ(other.entries[i].wChairID, result.entries[i].wChairID);
            EXPECT_EQ(other.entries[i].lScoreChange, result.entries[i].lScoreChange);
        }
    }
    EXPECT_EQ(game.countPrefix("played:"), 4u);
    const struct {
        uint32_t userID;
        uint16_t chair;
        int64_t before;
    } players[] = {{kDemo01, 0, kDemo01Score}, {kDemo02, demo02Chair, kDemo02Score}, {kRich01, rich01Chair, kRich01Score}};
    for (const auto& p : players) {
        const int64_t expected = p.before + result.changeOf(p.chair);
        EXPECT_EQ(storedScore(p.userID), expected) << p.userID;
        ASSERT_NE(kernel->SearchUserByUserID(p.userID), nullptr) << p.userID;
        EXPECT_EQ(kernel->SearchUserByUserID(p.userID)->GetUserScore(), expected) << p.userID;
        ASSERT_NE(IServerItem::get()->SearchUserByUserID(p.userID), nullptr) << p.userID;
        EXPECT_EQ(IServerItem::get()->SearchUserByUserID(p.userID)->GetUserScore(), expected) << p.userID;
    }
    EXPECT_EQ(globalUser().lUserScore, kDemo01Score + result.changeOf(0));
}

TEST_F(RoomTableTest, APlayerJoiningAndLeavingTheTableIsReportedToTheKernel) {
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    TestGameClient& game = scene.game;
    game.autoReady = false;
    CServerItem* item = enter(room);
    ASSERT_TRUE(seated());
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= 4; })) << game.joined();
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);

    ScriptedPlayer demo02(kDemo02);
    ASSERT_TRUE(demo02.logon(host->port()));
    ASSERT_TRUE(pumpUntil([&] { return scene.has("userenter:1002"); })) << scene.joined();
    EXPECT_FALSE(game.has("enter:1002"));  // in the room, not at the table yet

    ASSERT_TRUE(demo02.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(pumpUntil([&] { return game.has("enter:1002"); })) << game.joined();
    ASSERT_NE(kernel->SearchUserByUserID(kDemo02), nullptr);
    EXPECT_EQ(kernel->SearchUserByUserID(kDemo02)->GetTableID(), 0);
    EXPECT_EQ(kernel->SearchUserByUserID(kDemo02)->GetUserStatus(), US_SIT);
    EXPECT_STREQ(kernel->SearchUserByUserID(kDemo02)->GetNickName(), "demo02");

    // demo02 stands up: it leaves the table (the kernel forgets it) but stays in the room.
    ASSERT_TRUE(demo02.send(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ));
    ASSERT_TRUE(pumpUntil([&] { return game.has("leave:1002"); })) << game.joined();
    EXPECT_EQ(kernel->SearchUserByUserID(kDemo02), nullptr);
    ASSERT_NE(item->SearchUserByUserID(kDemo02), nullptr);
    EXPECT_EQ(item->SearchUserByUserID(kDemo02)->GetTableID(), INVALID_TABLE);
    EXPECT_EQ(item->SearchUserByUserID(kDemo02)->GetUserStatus(), US_FREE);

    // demo02 leaves the room: the scene hears it, the kernel nothing more.
    demo02.disconnect();
    ASSERT_TRUE(pumpUntil([&] { return scene.has("userdelete:1002"); })) << scene.joined();
    EXPECT_EQ(item->SearchUserByUserID(kDemo02), nullptr);
    EXPECT_EQ(game.count("leave:1002"), 1u);
    EXPECT_EQ(game.count("enter:1002"), 1u);
    EXPECT_EQ(kernelUserCount(kernel), 3u);  // the player and the two bots still seated
    EXPECT_TRUE(item->IsService());
}

// A player of the round who stands up ends it without scores: the others' game hears the
// table's message and the leaver, and everyone is seated again. (A dropped link does not:
// the dropped player stays in the round, offline.)
TEST_F(RoomTableTest, APlayerStandingUpMidRoundEndsItWithoutScores) {
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    TestGameClient& game = scene.game;
    game.autoReady = false;
    game.autoPlay = false;
    enter(room);
    ASSERT_TRUE(seated());
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= 4; })) << game.joined();
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);

    ScriptedPlayer demo02(kDemo02);
    ASSERT_TRUE(demo02.logon(host->port()));
    ASSERT_TRUE(demo02.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(pumpUntil([&] { return game.has("enter:1002"); })) << game.joined();
    ASSERT_TRUE(demo02.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_TRUE(game.ready());
    ASSERT_TRUE(pumpUntil([&] { return game.has("deal:0") && demo02.has(MDM_GF_GAME, SUB_S_TEST_DEAL); })) << game.joined();

    ASSERT_TRUE(demo02.send(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ));
    ASSERT_TRUE(pumpUntil([&] {
        return game.has("leave:1002") && game.countPrefix("table:") == 1 && kernel->GetMeUserItem() &&
               kernel->GetMeUserItem()->GetUserStatus() == US_SIT;
    })) << game.joined();
    EXPECT_EQ(game.count("table:A player left the table; the round ends without scores."), 1u) << game.joined();
    pumpFor(50);
    EXPECT_TRUE(game.results.empty());
    EXPECT_EQ(game.countPrefix("score:"), 0u) << game.joined();
    EXPECT_EQ(kernel->GetMeUserItem()->GetUserScore(), kDemo01Score);
    EXPECT_EQ(storedScore(kDemo01), kDemo01Score);
    EXPECT_EQ(storedScore(kDemo02), kDemo02Score);
    EXPECT_EQ(kernel->SearchUserByUserID(kDemo02), nullptr);
    EXPECT_EQ(scene.countPrefix("serverclose:"), 0u);
}

// The game client leaving ends the kernel and stands the player up; the room connection stays
// and the automatic join makes a new kernel at a new table.
TEST_F(RoomTableTest, LeavingTheGameStandsThePlayerUpAndTheAutoJoinSeatsHimAgain) {
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    TestGameClient& game = scene.game;
    game.autoReady = false;
    CServerItem* item = enter(room);
    ASSERT_TRUE(seated());
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= 4; })) << game.joined();

    ASSERT_TRUE(IClientKernel::get()->Intermit(0));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(game.count("close"), 1u);
    EXPECT_FALSE(item->IsGameReady());
    // The server stood the player up; the table closed and its bots left the room.
    ASSERT_TRUE(pumpUntil([&] {
        IClientUserItem* me = item->GetMeUserItem();
        return me && me->GetTableID() == INVALID_TABLE && scene.countPrefix("userdelete:") == 3;
    })) << scene.joined();
    EXPECT_EQ(item->GetMeUserItem()->GetUserStatus(), US_FREE);
    EXPECT_EQ(item->GetPlazaUserManager()->GetActiveUserCount(), 1u);
    EXPECT_TRUE(item->IsService());
    EXPECT_EQ(host->room().playerCount(), 1u);

    game.calls.clear();
    ASSERT_TRUE(item->PerformAutoJoin());
    ASSERT_TRUE(seated()) << scene.joined() << " | " << game.joined();
    ASSERT_TRUE(pumpUntil([&] { return game.countPrefix("enter:") >= 4; })) << game.joined();
    EXPECT_EQ(scene.count("createkernel"), 2u);
    EXPECT_EQ(game.count("setup"), 1u);  // once for the new kernel
    ASSERT_NE(IClientKernel::get(), nullptr);
    EXPECT_EQ(IClientKernel::get()->GetMeChairID(), 0);
    EXPECT_EQ(kernelUserCount(IClientKernel::get()), 4u);
    EXPECT_TRUE(item->IsGameReady());
    EXPECT_EQ(scene.countPrefix("serverclose:"), 0u);
}

// --- refusals, closing, the link ---------------------------------------------------------------

struct RefusalCase {
    const char* name;
    uint32_t userID;
    const char* password;
};

class RoomRefusalTest : public RoomFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RoomRefusalTest, ARefusedLogonShowsTheServersText) {
    const RefusalCase c = GetParam();
    logOnAs(c.userID, c.password, kDemo01Score);
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    CServerItem* item = enter(room);
    ASSERT_TRUE(pumpUntil([&] { return scene.countPrefix("serverclose:") > 0; })) << scene.joined();
    EXPECT_EQ(scene.joined(), std::string("logonfailure:2:") + roomtext::kBadCredentials + " serverclose:" +
                                  kRoomLinkLostText);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(host->room().playerCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Logons, RoomRefusalTest,
                         ::testing::Values(RefusalCase{"WrongDigest", kDemo01, "654321"},
                                           RefusalCase{"UnknownUser", 4242, "123456"}),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

class RoomEndTest : public RoomFixture {
protected:
    // Seated with bots, in a round the player has not played yet.
    void playUntilDealt() {
        scene.game.autoPlay = false;
        CGameServerItem* room = startRoom(kNiuNiuNovice);
        ASSERT_NE(room, nullptr);
        item = enter(room);
        item->SetStringMessageSink(&text);
        ASSERT_TRUE(pumpUntil([&] {
            IClientKernel* kernel = IClientKernel::get();
            return scene.game.has("deal:0") && kernel && kernel->GetMeUserItem() &&
                   kernel->GetMeUserItem()->GetUserStatus() == US_PLAYING;
        })) << scene.game.joined();
    }
    CServerItem* item = nullptr;
    TextSink text;
};

TEST_F(RoomEndTest, TheRoomClosingEndsTheGameWithItsTextAndRefusesLaterLogons) {
    ASSERT_NO_FATAL_FAILURE(playUntilDealt());
    TestGameClient& game = scene.game;

    host->closeRoom();
    const std::string closed = std::string("serverclose:") + roomtext::kRoomClosed;
    ASSERT_TRUE(pumpUntil([&] { return scene.has(closed); })) << scene.joined();
    // The table's message reached the game before the kernel ended.
    const std::string table = std::string("table:") + roomtext::kTableClosed;
    ASSERT_TRUE(game.has(table)) << game.joined();
    EXPECT_EQ(game.count("close"), 1u);
    EXPECT_LT(std::find(game.calls.begin(), game.calls.end(), table) - game.calls.begin(),
              std::find(game.calls.begin(), game.calls.end(), "close") - game.calls.begin());
    EXPECT_TRUE(game.results.empty());
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_FALSE(item->IsGameReady());
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(text.calls, std::vector<std::string>{std::string("prompt:1:") + roomtext::kRoomClosed});
    // The server closes the link afterwards; that is no second report.
    ASSERT_TRUE(pumpUntil([&] { return host->connectionCount() == 0; }));
    pumpFor(50);
    EXPECT_EQ(scene.countPrefix("serverclose:"), 1u) << scene.joined();
    EXPECT_EQ(storedScore(kDemo01), kDemo01Score);  // the round ended without scores

    // A closed room refuses a new logon with its text.
    scene.calls.clear();
    ASSERT_TRUE(item->ConnectServer(CServerListData::shared()->SearchGameServer(kNiuNiuNovice), 0, 0));
    ASSERT_TRUE(pumpUntil([&] { return scene.countPrefix("serverclose:") > 0; })) << scene.joined();
    EXPECT_EQ(scene.calls.front(), std::string("logonfailure:1:") + roomtext::kRoomClosing);
    EXPECT_EQ(scene.count("createkernel"), 0u);
}

TEST_F(RoomEndTest, TheLinkDroppingWhilePlayingIsReportedAndTheRoomCanBeEnteredAgain) {
    ASSERT_NO_FATAL_FAILURE(playUntilDealt());
    TestGameClient& game = scene.game;

    host->drop();
    const std::string lost = std::string("serverclose:") + kRoomLinkLostText;
    ASSERT_TRUE(pumpUntil([&] { return scene.has(lost); })) << scene.joined();
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(game.count("close"), 1u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    EXPECT_FALSE(item->IsGameReady());
    EXPECT_EQ(item->GetPlazaUserManager()->GetActiveUserCount(), 0u);
    EXPECT_TRUE(text.calls.empty());
    pumpFor(50);
    EXPECT_EQ(scene.countPrefix("serverclose:"), 1u) << scene.joined();

    // The room comes back on another port: the player enters and is seated again.
    host.reset();
    game.autoPlay = true;
    CGameServerItem* room = startRoom(kNiuNiuNovice);
    ASSERT_NE(room, nullptr);
    scene.calls.clear();
    game.calls.clear();
    ASSERT_TRUE(item->ConnectServer(room, 0, 0));
    ASSERT_TRUE(seated()) << scene.joined();
    EXPECT_EQ(scene.count("createkernel"), 1u);
    EXPECT_EQ(game.count("setup"), 1u);
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kDemo01);
}

// The hall stopping a room server (its closing then its network) while the player sits.
TEST_F(RoomEndTest, TheRoomServerStoppingClosesTheRoomForThePlayer) {
    const devhall::HallRoom* configured = context.config.findRoom(kNiuNiuNovice);
    ASSERT_NE(configured, nullptr);
    devhall::CRoomServer::Options options;
    options.port = 0;
    options.room = settings;
    auto server = std::make_unique<devhall::CRoomServer>(context, *configured, options);
    std::string error;
    ASSERT_TRUE(server->start(error)) << error;
    CGameServerItem* room = listRoom(configured->record, server->port());
    item = enter(room);
    ASSERT_TRUE(seated()) << scene.joined();
    ASSERT_TRUE(pumpUntil([&] { return server->playerCount() == 1; }));

    server->stop();
    const std::string closed = std::string("serverclose:") + roomtext::kRoomClosed;
    ASSERT_TRUE(pumpUntil([&] { return scene.has(closed); })) << scene.joined();
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(scene.game.count("close"), 1u);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    pumpFor(50);
    EXPECT_EQ(scene.countPrefix("serverclose:"), 1u) << scene.joined();
    EXPECT_EQ(context.online.get(kNiuNiuNovice), 0u);
}

}  // namespace
