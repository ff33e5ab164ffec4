// The server scene against a room of the development hall: entered through the hub's
// connect-server notice as the host does, seated by the automatic join, and left by the back
// button, by a lost link, or by a scene change while the kernel holds the connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "RoomTestSupport.h"
#include "engine/ui/Sprite.h"
#include "game_base/IBaseClientView.h"
#include "plaza_services/GameKinds.h"
#include "plazz/PromotLooks.h"
#include "tests/support/ServerSceneStage.h"

namespace {

using serverscene_test::ServerSceneStage;

// A kind without a game client, so that the server scene stays on the screen.
constexpr uint16_t kNiuNiuNovice = roominteg::kNiuNiuNovice;  // kind 2003, 4 chairs, 3 bots

class ServerSceneRoomTest : public roominteg::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        hall = std::make_unique<ServerSceneStage>();
        ASSERT_NE(startRoom(kNiuNiuNovice), nullptr);
        CParameterGlobal::shared()->SetCurrentGameKey(serverscene_test::gameKeyOf(KIND_COWCOW));
    }
    void TearDown() override {
        hall.reset();
        RoomFixture::TearDown();
    }

    static CClientKernel* kernel() { return dynamic_cast<CClientKernel*>(IClientKernel::get()); }
    // The kernel configured for the player's table: the player is seated.
    static bool seatedAtTable() {
        CClientKernel* k = kernel();
        return k && k->IsConfigured() && k->GetUserAttribute().wTableID != INVALID_TABLE &&
               k->GetMeUserItem() != nullptr;
    }
    bool enterAndSit() {
        if (!hall->enter(kNiuNiuNovice)) return false;
        return hall->pumpUntil(seatedAtTable);
    }

    std::unique_ptr<ServerSceneStage> hall;
};

TEST_F(ServerSceneRoomTest, EntersARoomIsSeatedAndLeavesByTheBackButton) {
    ASSERT_TRUE(enterAndSit());
    EXPECT_TRUE(hall->stage().log().contains("ServerScene: seated"));
    // The player's own record changed: the hall's score texts are told, in this order.
    const std::vector<std::string> notes = hall->stage().notes();
    const auto score = std::find(notes.begin(), notes.end(), USER_SCORE);
    ASSERT_NE(score, notes.end());
    ASSERT_NE(score + 1, notes.end());
    EXPECT_EQ(*(score + 1), USER_SCOREROOM);
    EXPECT_EQ(hall->runningClass(), "ServerScene");
    EXPECT_TRUE(hall->scene()->isVisible());  // no game client for this kind yet: the screen stays
    hall->stage().snapshot("/tmp/serverscene-shots/seated.png");

    plat::Sprite* back = hall->stage().spriteWithFrame("btn_back1.png");
    ASSERT_NE(back, nullptr);
    hall->stage().tapNode(back);
    EXPECT_EQ(IClientKernel::get(), nullptr);  // the disconnect ended the game for the player
    hall->stage().advance(0.7);
    EXPECT_EQ(hall->runningClass(), "RoomScene");
    EXPECT_EQ(IServerItem::get(), nullptr);
    EXPECT_TRUE(roominteg::pumpUntil([this] { return host->connectionCount() == 0; }));
}

TEST_F(ServerSceneRoomTest, ALostLinkShowsItsTextAfterReturningToTheRoomList) {
    ASSERT_TRUE(enterAndSit());
    host->drop();
    ASSERT_TRUE(hall->pumpUntil([this] { return hall->runningClass() == "RoomScene" && !hall->stage().inTransition(); }));
    ASSERT_EQ(hall->boxes().size(), 1u);
    EXPECT_NE(hall->stage().label(kRoomLinkLostText), nullptr);
    EXPECT_EQ(IClientKernel::get(), nullptr);
    hall->stage().snapshot("/tmp/serverscene-shots/link-lost.png");
}

TEST_F(ServerSceneRoomTest, LeavingTheSceneWhileTheKernelHoldsTheConnectionDisconnectsIt) {
    ASSERT_TRUE(enterAndSit());
    plat::Director::getInstance()->replaceScene(plat::Scene::create());
    hall->stage().frame();
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(IServerItem::get(), nullptr);
    EXPECT_TRUE(roominteg::pumpUntil([this] { return host->connectionCount() == 0; }));
}

TEST_F(ServerSceneRoomTest, ARefusedLogonShowsTheRoomsTextAndOkDisconnects) {
    logOnAs(roominteg::kDemo01, "wrong password", roominteg::kDemo01Score);
    ASSERT_NE(hall->enter(kNiuNiuNovice), nullptr);
    ASSERT_TRUE(hall->pumpUntil([this] { return hall->boxes().size() == 1; }));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    hall->stage().advance(0.3);  // the box grows in
    plat::Node* ok = hall->stage().byTag(kPopupOk, hall->boxes().front());
    ASSERT_NE(ok, nullptr);
    hall->stage().snapshot("/tmp/serverscene-shots/logon-refused.png");
    hall->stage().tapNode(ok);
    hall->stage().advance(0.3);
    EXPECT_TRUE(hall->boxes().empty());
    ASSERT_NE(IServerItem::get(), nullptr);
    EXPECT_EQ(IServerItem::get()->GetServiceStatus(), ServiceNetworkDown);
}

TEST_F(ServerSceneRoomTest, RestartStandsThePlayerUpAndQueuesForAnotherSeat) {
    ASSERT_TRUE(enterAndSit());
    auto seats = [this] { return hall->stage().log().count("ServerScene: seated"); };
    ASSERT_EQ(seats(), 1u);
    IBaseClientView* view = plat::createNode<IBaseClientView>();
    hall->scene()->addChild(view);
    view->Restart();
    EXPECT_TRUE(hall->pumpUntil([&] { return seats() == 2; }));
    EXPECT_TRUE(seatedAtTable());
}

}  // namespace
