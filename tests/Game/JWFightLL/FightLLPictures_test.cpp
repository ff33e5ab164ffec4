// Pictures of the Fight the Landlord table in each phase a player sees, written to the
// build's picture folder for a person to look at: the deal done with the calling buttons,
// the landlord's turn with raised cards and the plays of the others, the last-round panel
// and the result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "engine/ui/MenuItem.h"
#include "tests/Game/JWFightLL/FightLLTableStage.h"

namespace fightll::test {
namespace {

class FightLLPictures : public FightLLTableStage {
protected:
    void picture(const std::string& name) {
        std::filesystem::create_directories(PLAZA_PICTURES_DIR);
        const std::string path = std::string(PLAZA_PICTURES_DIR) + "/landlord_" + name + ".png";
        EXPECT_TRUE(stage().snapshot(path)) << path;
    }
    void dealAndCall() {
        const auto cards = seventeenCards();
        hand()->setMyHandCard(cards.data(), 17, false);
        logic.m_nBaseScore = 100;
        logic.m_nOwnScore = 125000;
        view->setBottomScore();
        view->refreshMyGoldInfo();
        view->TurnSendCard();
        stage().advance(3);
        view->ShowChairScore(2, 1);
        view->ShowSelectLLScore(0);
        logic.m_nCallScore = 1;
        view->setBtnsStatus(CGameClientView_FightLL::kGroupCalling, true);
        view->ShowTimeClock(0, 15);
    }
    void becomeLandlordAndPlay() {
        logic.m_nLandlordViewChair = 0;
        logic.m_nMultiple = 3;
        view->refreshDoubleCount();
        view->ShowSelectLLScore(CGameClientView_FightLL::kHideCallPrompt);
        view->showLandLordFlag(0);
        const uint8_t bottom[3] = {0x21, 0x33, 0x2A};
        view->ShowLLGetCard(bottom);
        stage().advance(1);
        view->ShowAuxiliaryMenu(true);
        // The right player led a pair of fives; the left player passed.
        const uint8_t pair[] = {0x15, 0x25};
        std::copy(pair, pair + 2, logic.m_cbShownCardData[2]);
        logic.m_bRightCardsLive = true;
        logic.m_nTurnCardCount = 2;
        view->getCardControl(2)->createSendCard(2, 0, pair, 2, false);
        view->playerSellectPrompt(2, 2, 0x15);
        view->playerSellectPrompt(1, 0, 0);
        view->setBtnsStatus(CGameClientView_FightLL::kGroupPlaying, true);
        view->ShowTimeClock(0, 12);
    }
};

TEST_F(FightLLPictures, EachPhaseOfAHand) {
    dealAndCall();
    picture("1_calling");
    becomeLandlordAndPlay();
    stage().tap(inSlice(9));
    stage().tap(inSlice(10));
    stage().advance(0.5);
    picture("2_playing");
    view->button(CGameClientView_FightLL::kTagLastRound)->activate();
    stage().frame();
    picture("3_last_round");
    stage().tapNode(stage().byName("ll_last_round_close"));
    const uint8_t straight[] = {0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07, 0x06};
    view->getCardControl(1)->createSendCard(1, 0, straight, 7, false);
    view->playerSellectPrompt(1, 6, 0x0C);
    stage().advance(0.1);
    picture("4_straight");
    logic.m_nScores[0] = 600;
    logic.m_nScores[1] = -300;
    logic.m_nScores[2] = -300;
    view->showResultAnimate();
    stage().advance(2.5);
    picture("5_result");
    stage().advance(5);
    picture("6_continue");
}

}  // namespace
}  // namespace fightll::test
