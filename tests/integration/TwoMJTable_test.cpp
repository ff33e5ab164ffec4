// Whole two-player Mahjong hands against the development hall's table and bot, played through
// the screen: the server scene opens the Mahjong client, the test taps the win button when it
// is offered, gives up every claim, and discards the tile the hall's bot would throw by tapping
// it twice, or declares ready with it through the ready button (the client then plays the hand
// itself). The client's settlement must equal the change of the store's score.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <memory>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "RoomTestSupport.h"
#include "apps/devhall/room/mahjong/MahjongBot.h"
#include "engine/core/Director.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GameKinds.h"
#include "tests/support/ServerSceneStage.h"

namespace {

using serverscene_test::ServerSceneStage;

constexpr uint16_t kTwoMJNovice = 23;
constexpr char kShots[] = "/tmp/twomj-shots";  // kind 2005, cell 100, enter from 1000

class TwoMJTableTest : public roominteg::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        hall = std::make_unique<ServerSceneStage>();
        ASSERT_NE(startRoom(kTwoMJNovice), nullptr);
        std::filesystem::create_directories(kShots);
        CParameterGlobal::shared()->SetCurrentGameKey(serverscene_test::gameKeyOf(KIND_TWOMJ));
    }
    void TearDown() override {
        // The game scene covers the server scene: back to it, so that it goes first.
        if (m_scene && hall->stage().running() != m_scene) {
            plat::Director::getInstance()->popScene();
            hall->stage().frame();
        }
        hall.reset();
        RoomFixture::TearDown();
    }

    // The game client the server scene made for the room's kind.
    CClientDlg_TwoMJ* client() const { return m_scene ? dynamic_cast<CClientDlg_TwoMJ*>(m_scene->clientDlg()) : nullptr; }

    // The visible menu item of the ready / win / give-up menu, or none.
    plat::Node* shown(CGameClientView_TwoMJ* view, int tag) const {
        plat::Node* item = view->tingHuQiMenu()->getChildByTag(tag);
        return item && item->isVisible() && view->tingHuQiMenu()->isVisible() ? item : nullptr;
    }

    // Tiles on the table: both hands, melds and discards, and the wall.
    static int tilesOnTable(CGameClientView_TwoMJ* view) {
        int tiles = view->wallControl()->wallCount();
        for (int v = 0; v < 2; ++v) {
            CCardControl_TwoMJ* control = view->handControl(v);
            tiles += control->handCount() + control->discardCount();
            for (int i = 0; i < view->weaveCount(v); ++i) {
                tiles += view->weaveItems(v)[i].cbWeaveKind == CGameLogic_TwoMJ::WIK_GANG ? 4 : 3;
            }
        }
        return tiles;
    }

    // One move of the player when the table asks for one; true when it tapped something.
    bool play(CClientDlg_TwoMJ* dlg) {
        CGameClientView_TwoMJ* view = dlg->getView();
        if (plat::Node* hu = shown(view, CGameClientView_TwoMJ::kTagHu)) {
            hall->stage().tapNode(hu);
            ++wins;
            return true;
        }
        if (!dlg->getMayDiscard() || !view->isTouchEnabled()) {
            // A claim of the opponent's discard, or a kong while ready: declined.
            plat::Node* giveUp = shown(view, CGameClientView_TwoMJ::kTagGiveUp);
            if (giveUp) hall->stage().tapNode(giveUp);
            return giveUp != nullptr;
        }
        // The player's turn: the opponent waits, every tile of the wall is somewhere (once the
        // opponent's last tile has landed: on a slow machine it may still be on its way).
        int tiles = tilesOnTable(view);
        for (int frame = 0; frame < 120 && tiles != CCardControl_TwoMJ::kWallTiles; ++frame) {
            hall->stage().frame();
            tiles = tilesOnTable(view);
        }
        EXPECT_EQ(tiles, CCardControl_TwoMJ::kWallTiles);
        // The hall bot's choice of discard; declaring ready goes through the ready button,
        // which raises the ready discards, and one tap on one of them.
        const devhall::MahjongBotDiscard choice =
            devhall::chooseMahjongDiscard(CGameLogic_TwoMJ(), view->cardIndex(), view->weaveItems(0), view->weaveCount(0),
                                          !view->isLocalReadyDeclared());
        CCardControl_TwoMJ* hand = view->handControl(0);
        int at = -1;
        for (int i = hand->handCount() - 1; i >= 0 && at < 0; --i) {
            if (hand->handTile(i) == choice.tile) at = i;
        }
        // A ready hand keeps its tiles: it throws the one just drawn (standing last), as its
        // automatic play does; a person taps it when that play has not come yet.
        if (view->isLocalReadyDeclared()) at = hand->handCount() - 1;
        if (at < 0) return false;
        plat::Node* ting = shown(view, CGameClientView_TwoMJ::kTagTing);
        if (choice.declareReady && ting) {
            hall->stage().tapNode(ting);
            hall->stage().frame();
            hall->stage().tapNode(hand->tileSprite(at));
            ++readies;
            return true;
        }
        hall->stage().tapNode(hand->tileSprite(at));
        hall->stage().frame();
        hall->stage().tapNode(hand->tileSprite(at));
        ++discards;
        return true;
    }

    std::unique_ptr<ServerSceneStage> hall;
    ServerScene* m_scene = nullptr;  // held by the scene stack under the game scene
    int wins = 0;
    int discards = 0;
    int readies = 0;
};

TEST_F(TwoMJTableTest, TwoWholeHandsAgainstTheBotSettleAsTheStoreDoes) {
    m_scene = hall->enter(kTwoMJNovice);
    ASSERT_NE(m_scene, nullptr);
    for (int hand = 0; hand < 2; ++hand) {
        SCOPED_TRACE(hand);
        // A new hand: the table's scene, the ready, the game start.
        ASSERT_TRUE(hall->pumpUntil(
            [this, hand] {
                return client() && client()->getView()->isTableReady() && client()->getGamesOver() == hand &&
                       IClientKernel::get() && IClientKernel::get()->GetIsPlaying();
            },
            10000))
            << "client " << (client() != nullptr) << " kernel " << (IClientKernel::get() != nullptr) << " ready "
            << (client() && client()->getView()->isTableReady()) << " over " << (client() ? client()->getGamesOver() : -1)
            << " playing " << (IClientKernel::get() && IClientKernel::get()->GetIsPlaying()) << " running "
            << hall->runningClass();
        CClientDlg_TwoMJ* dlg = client();
        const int64_t before = storedScore(roominteg::kDemo01);
        hall->stage().advance(4.2);  // the dice, then the deal
        EXPECT_EQ(hall->stage().byName("mj_wait_prompt"), nullptr);  // seated: no "arranging your seat"
        if (hand == 0) hall->stage().snapshot(std::string(kShots) + "/hall-deal.png");

        // Bounded: a hand of 64 tiles ends long before 400 moves or 60 s.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int moves = 0;
        while (dlg->getGamesOver() == hand && moves < 400 && std::chrono::steady_clock::now() < end) {
            hall->pumpUntil([&] { return dlg->getGamesOver() > hand || dlg->getMayDiscard() ||
                                         shown(dlg->getView(), CGameClientView_TwoMJ::kTagGiveUp); },
                            2000);
            if (play(dlg)) ++moves;
            hall->stage().frame();
        }
        ASSERT_EQ(dlg->getGamesOver(), hand + 1)
            << moves << " moves; may " << dlg->getMayDiscard() << " touch " << dlg->getView()->isTouchEnabled()
            << " hand " << dlg->getView()->handControl(0)->handCount() << " ready "
            << dlg->getView()->isLocalReadyDeclared() << " give-up "
            << (shown(dlg->getView(), CGameClientView_TwoMJ::kTagGiveUp) != nullptr) << " clock "
            << dlg->getNowWhichChairSelect();
        hall->stage().advance(3.0);
        hall->stage().snapshot(std::string(kShots) + "/hall-settlement-" + std::to_string(hand + 1) + ".png");
        ASSERT_TRUE(roominteg::pumpUntil(
            [&] { return storedScore(roominteg::kDemo01) != before || dlg->getLastGameScore() == 0; }));
        EXPECT_EQ(storedScore(roominteg::kDemo01) - before, dlg->getLastGameScore());

        // Play again.
        plat::Node* again = hall->stage().byName("mj_continue");
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->isVisible());
        hall->stage().tapNode(again);
    }
    EXPECT_GT(discards, 0);
    std::printf("two Mahjong hands: %d discards tapped, %d ready declarations, %d wins tapped\n", discards, readies,
                wins);
}

}  // namespace
