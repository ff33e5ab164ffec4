// The table view's buttons and their groups, the result panel, the continue and the reset of
// the table.

#include "Game/JWFightLL/CGameClientView_FightLL.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CLastCardShow.h"
#include "Game/JWFightLL/FightLLViewParts.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Actions.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/AnimationHelpers.h"
#include "game_base/NumberText.h"
#include "game_base/SingleCard.h"
#include "game_base/SoundHelpers.h"
#include "game_base/SystemOperateNode.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "util/IPSearch.h"

using namespace plat;
using namespace fightll_view;

// ---- buttons -------------------------------------------------------------------------------

MenuItem* CGameClientView_FightLL::button(int tag) const {
    // Tags double as indices into m_pButtons. A tag outside the array gives null, which showGroup
    // checks for, while callers with fixed tags use the result directly.
    if (tag < 0 || tag >= static_cast<int>(sizeof(m_pButtons) / sizeof(m_pButtons[0]))) return nullptr;
    return m_pButtons[tag];
}

// Shows or hides a list of buttons and skips tags without one. The array arrives as a pointer, so
// count has to match its real length.
void CGameClientView_FightLL::showGroup(const int tags[], int count, bool show) {
    for (int i = 0; i < count; ++i) {
        if (MenuItem* item = button(tags[i])) item->setVisible(show);
    }
}

// Hides the four turn groups but leaves the enabled states alone; hideAllCardOperateBtn does both.
// A group that gains a button needs its count changed here and in setBtnsStatus.
void CGameClientView_FightLL::hideAllButtons() {
    showGroup(kCallingGroup, 4, false);
    showGroup(kPlayingGroup, 3, false);
    showGroup(kNoBiggerGroup, 1, false);
    showGroup(kDoublingGroup, 2, false);
}

// Enabling these again keeps a button that was greyed out in one turn from staying grey in the
// next.
void CGameClientView_FightLL::hideAllCardOperateBtn() {
    hideAllButtons();
    for (int tag : {kTagCallOne, kTagCallTwo, kTagPlay, kTagHint, kTagPass}) button(tag)->setEnabled(true);
}

// Shows one group for the current phase. It starts by hiding and enabling the buttons, so each
// case only has to switch off what does not apply. With show false it stops after that. The clock
// moves with the group, to a place that suits its width.
void CGameClientView_FightLL::setBtnsStatus(int group, bool show) {
    hideAllCardOperateBtn();
    if (!show) return;
    switch (group) {
    case kGroupCalling:
        showGroup(kCallingGroup, 4, true);
        // A call must beat the highest one so far. With m_nCallScore at 2, both one and two are
        // disabled, and calling three or passing remains.
        if (m_pLogic->m_nCallScore >= 1) button(kTagCallOne)->setEnabled(false);
        if (m_pLogic->m_nCallScore >= 2) button(kTagCallTwo)->setEnabled(false);
        m_pClock->setPosition(628, 260);
        break;
    case kGroupDoubling:
        showGroup(kDoublingGroup, 2, true);
        m_pClock->setPosition(480, 260);
        break;
    case kGroupPlaying:
        // The hand must be complete before the player chooses from it, so a deal still in the air
        // is finished here. This comes before the trustee test and so also happens when no buttons
        // are shown.
        finishDeal();
        if (m_pLogic->m_bLocalTrustee) return;
        if (m_pLogic->m_bNoBiggerCard) {
            showGroup(kNoBiggerGroup, 1, true);
            m_pClock->setPosition(370, 260);
        } else {
            showGroup(kPlayingGroup, 3, true);
            // Play starts disabled, and checkSendCardEnable turns it on if cards raised before the
            // turn already form a valid play.
            button(kTagPlay)->setEnabled(false);
            m_pClock->setPosition(560, 260);
            checkSendCardEnable();
        }
        // Passing needs someone's cards to pass on. If neither side seat has live cards, the local
        // player leads and has to play.
        button(kTagPass)->setEnabled(m_pLogic->m_bLeftCardsLive || m_pLogic->m_bRightCardsLive);
        break;
    default:
        break;
    }
}

// Enables the play button according to the raised cards. Against live cards they have to beat
// them; on a free lead they only have to form a known type. With nothing raised the button is off.
void CGameClientView_FightLL::checkSendCardEnable() {
    const std::vector<uint8_t> raised = m_pCardControl[0]->raisedCards();
    const auto count = static_cast<uint8_t>(raised.size());
    bool enable = false;
    if (count > 0) {
        // Gives the view whose cards must be beaten: 1 for the left seat, 2 for the right, 0 for a
        // free lead. The left seat is taken first if both flags are set.
        const int live = m_pLogic->m_bLeftCardsLive ? 1 : (m_pLogic->m_bRightCardsLive ? 2 : 0);
        if (live != 0) {
            // m_nTurnCardCount is taken as the number of cards in the live play, so it has to be
            // updated together with m_cbShownCardData.
            enable = m_pLogic->CompareCard(m_pLogic->m_cbShownCardData[live], raised.data(),
                                           static_cast<uint8_t>(m_pLogic->m_nTurnCardCount), count);
        } else {
            enable = m_pLogic->GetCardType(raised.data(), count) != CGameLogic_LL::CT_ERROR;
        }
    }
    button(kTagPlay)->setEnabled(enable);
}

// Clears the selection, and with nothing raised the play button has to go off too.
void CGameClientView_FightLL::ReselectCard() {
    m_pCardControl[0]->lowerAll();
    button(kTagPlay)->setEnabled(false);
}

// Raises suggested cards and enables play without calling checkSendCardEnable, so the caller must
// pass a set that is valid for the current turn.
void CGameClientView_FightLL::ShowPrompt(const uint8_t cards[], int count) {
    m_pCardControl[0]->raiseCards(cards, count);
    button(kTagPlay)->setEnabled(true);
}

void CGameClientView_FightLL::ShowAuxiliaryMenu(bool flag) { m_pAuxMenu->setVisible(flag); }

// Handles the table's buttons by the tag of the sender. Sorting and the last round need only the
// view, so they are served before the dialog test; the remaining actions send through m_pDlg and
// are ignored without it.
void CGameClientView_FightLL::backCallback(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    const int tag = item->getTag();
    if (tag == kTagSortNum || tag == kTagSortSize) return sortCallback(sender);
    if (tag == kTagLastRound) return openLastRound();
    if (!m_pDlg) return;
    switch (tag) {
    case kTagCallOne: m_pDlg->sendSelectLL(1); break;
    case kTagCallTwo: m_pDlg->sendSelectLL(2); break;
    case kTagCallThree: m_pDlg->sendSelectLL(3); break;
    // A score of 0 is a pass, the same meaning it has in ShowChairScore.
    case kTagCallPass: m_pDlg->sendSelectLL(0); break;
    case kTagPlay:
        hideAllButtons();
        m_pDlg->sendMyCard();
        break;
    case kTagHint: m_pDlg->onCLickPrompt(); break;
    case kTagNoBigger:
        // The flag is cleared before sending the pass, otherwise the next playing turn would show
        // the no-bigger group again.
        m_pLogic->m_bNoBiggerCard = false;
        m_pNoBiggerBanner->setVisible(false);
        [[fallthrough]];
    case kTagPass:
        // A pass gives up the selection, so raised cards do not carry over into the next turn.
        m_pCardControl[0]->lowerAll();
        hideAllButtons();
        m_pDlg->sendPassMsg();
        break;
    case kTagDouble:
        hideAllButtons();
        m_pDlg->sendAskDouble(true);
        break;
    case kTagNoDouble:
        hideAllButtons();
        m_pDlg->sendAskDouble(false);
        break;
    case kTagTrustee:
    // Both buttons ask for the opposite of the current state. The flag does not change here but in
    // setPlayerTrusteeStatus.
    case kTagCancelTrustee: m_pDlg->sendTrustee(!m_pLogic->m_bLocalTrustee); break;
    default: break;
    }
}

// Switches the hand between order by value and order by groups. The selection is dropped first,
// and the final check updates the play button to match.
void CGameClientView_FightLL::sortCallback(Ref* sender) {
    (void)sender;
    CCardControl_FightLL* hand = m_pCardControl[0];
    hand->lowerAll();
    // Read before setSortType changes it. Of the two sort buttons just one stays visible, so each
    // tap leads to the other mode.
    const bool toGroups = hand->getSortType() == CCardControl_FightLL::kSortByValue;
    button(kTagSortNum)->setVisible(!toGroups);
    button(kTagSortSize)->setVisible(toGroups);
    hand->setSortType(toGroups ? CCardControl_FightLL::kSortByGroups : CCardControl_FightLL::kSortByValue);
    checkSendCardEnable();
}

// Opens a panel with the cards the three seats last showed; if it cannot be created, nothing
// happens.
void CGameClientView_FightLL::openLastRound() {
    CLastCardShow* panel = CLastCardShow::create();
    if (!panel) return;
    panel->createLastCard(m_pLogic->m_cbShownCardData);
    addChild(panel, 300, kTagLastRound);
}

// ---- result --------------------------------------------------------------------------------

void CGameClientView_FightLL::showResultAnimate() {
    // Silences the music for the result sound, then waits two seconds before the burst and the
    // result panel appear together.
    AudioEngine::getInstance()->stopBackgroundMusic();
    pfPlayEffect("sounds/landlord/open_reel.mp3");
    scheduleOnce(
        [this](float) {
            playOnce(this, "result", kCentre, 1.0f, 4);
            showResultInfo();
        },
        2.0f, "ll_result");
}

// Books the round's score and builds the result panel. m_nScores is indexed by view, so entry 0 is
// the local player's.
void CGameClientView_FightLL::showResultInfo() {
    hideAllButtons();
    IClientKernel* kernel = gameKernel();
    // Cleared before the panel appears, since leaveForGold asks the kernel whether a game is
    // running to decide how to leave.
    if (kernel) kernel->SetIsPlaying(false);
    const int32_t mine = m_pLogic->m_nScores[0];
    if (m_pLogic->m_bTrial) {
        // Trial rounds change only the trial value. In other rounds a score of 1000 with a result
        // of -200 becomes 800, both in m_nOwnScore and in the kernel's user record.
        m_pLogic->m_nTrialValue += mine;
    } else {
        m_pLogic->m_nOwnScore += mine;
        if (IClientUserItem* me = kernel ? kernel->GetMeUserItem() : nullptr) me->GetUserInfo()->lScore = m_pLogic->m_nOwnScore;
    }
    // Both refreshes come after the sums above, so the labels can show the new totals.
    updateUserInfo();
    refreshMyGoldInfo();

    // A panel from an earlier round may still be attached, shrunk to nothing by its own animation.
    if (m_pResultPanel) m_pResultPanel->removeFromParent();
    Sprite* panel = frameSprite("bg_ll_result.png");
    panel->setName("ll_result_panel");
    m_pResultPanel = panel;
    m_pResultNode->addChild(panel, 0);
    m_pResultNode->setPosition(kCentre);
    m_pResultNode->setVisible(true);
    // Walks the table chairs and stops at the first empty one. Without a kernel or a dialog the
    // loop does not run, and the panel stays without rows.
    for (unsigned short chair = 0; chair < 3 && kernel && m_pDlg; ++chair) {
        IClientUserItem* user = kernel->GetTableUserItem(chair);
        if (!user) break;
        // Kernel chairs are table seats, while scores and rows go by view, so the chair is
        // converted first.
        const int v = m_pDlg->switchChair(chair);
        if (v < 0 || v > 2) continue;
        // Rows sit at 150, 212 and 274 for views 0, 1 and 2, which puts the local player at the
        // same height in each round.
        const float y = 150.0f + 62.0f * static_cast<float>(v);
        Sprite* avatar = frameSprite(pfDefineSex(user->GetGender()) == 2 ? "avatar_female_big.png" : "avatar_male_big.png");
        avatar->setScale(0.75f);
        avatar->setPosition(86, y);
        panel->addChild(avatar);
        Sprite* idTag = frameSprite("result_id.png");
        idTag->setPosition(150, y);
        panel->addChild(idTag);
        if (LabelAtlas* id = pfCreateLabelAtlas("vm_altas_font/landlords_num_05.png", 1)) {
            id->setString(std::to_string(user->GetGameID()));
            fitWidth(id, 120);  // clear of the role tag
            id->setAnchorPoint(Vec2(0, 0.5f));
            id->setPosition(185, y);
            panel->addChild(id);
        }
        Sprite* role = frameSprite(v == m_pLogic->m_nLandlordViewChair ? "result_landlord.png" : "result_farmer.png");
        role->setPosition(350, y);
        panel->addChild(role);
        const int32_t score = m_pLogic->m_nScores[v];
        // A score of exactly 0 counts as not won, so it gets the losing digits and no plus sign.
        const bool won = score > 0;
        if (LabelAtlas* amount =
                signedNumberLabel(won ? "vm_altas_font/landlords_num_07.png" : "vm_altas_font/landlords_num_06.png")) {
            amount->setString(won ? "+" + pfTtfToAtlas(score, 0) : pfTtfToAtlas(score, 0));
            amount->setAnchorPoint(Vec2(0, 0.5f));
            amount->setPosition(400, y);
            panel->addChild(amount);
        }
    }
    // The panel holds for three seconds, then shrinks over two while its parent drifts up by 60 in
    // the first of them. It is not removed here; that happens on the next reset or the next
    // result.
    panel->runAction(Sequence::create(DelayTime::create(3.0f), ScaleTo::create(2.0f, 0.0f), nullptr));
    m_pResultNode->runAction(Sequence::create(DelayTime::create(3.0f), MoveBy::create(1.0f, Vec2(0, 60)), nullptr));
    pfPlayEffect(mine > 0 ? "sounds/landlord/result_winning.mp3" : "sounds/landlord/result_failure.mp3");
}

// Starts the next round if the player can afford it, and otherwise offers to leave.
void CGameClientView_FightLL::continueCallback(Ref* sender) {
    (void)sender;
    bool enough = false;
    if (m_pLogic->m_bTrial) {
        // The trial limit is a hundred times the base score, so a base of 50 needs 5000. The
        // product is computed in 64 bits, so a large base score cannot overflow it.
        enough = static_cast<int64_t>(m_pLogic->m_nTrialValue) >= 100LL * m_pLogic->m_nBaseScore;
    } else {
        // Stays 0 if the current room is not found in the server list, so any score that is not
        // negative is then enough.
        int64_t minimum = 0;
        if (CGameServerItem* room =
                CServerListData::shared()->SearchGameServer(static_cast<uint16_t>(CParameterGlobal::shared()->GetCurrentServerID()))) {
            minimum = room->m_GameServer.dwMinEnterScore;
        }
        enough = m_pLogic->m_nOwnScore >= minimum;
    }
    // Continue may be pressed while the node is still moving up, so the move is stopped before it
    // is put back at the centre.
    m_pResultNode->stopAllActions();
    m_pResultNode->setPosition(kCentre);
    m_pResultNode->setVisible(false);
    if (!enough) {
        popup("", "您的金币不足,无法进行游戏", 33, 0, this,
              static_cast<SEL_CallFuncN>(&CGameClientView_FightLL::leaveForGold));
        // Returns before the reset, so the finished table stays as it is behind the popup.
        return;
    }
    Restart();
    RestartGameResetData();
    // Has to come after RestartGameResetData, which hides the ready sign as its last step.
    m_pReady->setVisible(true);
}

// Runs when the gold popup is answered. During a game it asks for confirmation, otherwise it
// leaves at once, also when there is no kernel.
void CGameClientView_FightLL::leaveForGold(Node* node) {
    (void)node;
    IClientKernel* kernel = gameKernel();
    if (kernel && kernel->GetIsPlaying()) {
        GameClosePrompt();
    } else {
        SendExitGame();
    }
}

// Brings the table back to its state before a deal, both the logic data and the sprites. The seats
// stay hidden until TurnSendCard shows them again.
void CGameClientView_FightLL::RestartGameResetData() {
    // Not finishDeal, which would fill up the hands that are about to be cleared.
    removeFlyingCards();
    if (m_pResultPanel) {
        m_pResultPanel->removeFromParent();
        // Set to null so that the next showResultInfo does not try to remove a panel that is gone.
        m_pResultPanel = nullptr;
    }
    // Resets the logic before refreshDoubleCount below, so the count is redrawn from fresh data.
    m_pLogic->resetData();
    AudioEngine::getInstance()->stopAllEffects();
    m_pWaitCall->setVisible(false);
    // With 0 for each seat, voices and figures are male until the sexes are set again.
    std::fill(m_nSex, m_nSex + 3, 0);
    HideClockWhichChairOver(0);
    // One loop serves both seats and bottom cards, since there are three of each.
    for (int v = 0; v < 3; ++v) {
        m_pSeat[v]->setVisible(false);
        m_pRoleMark[v]->setVisible(false);
        stopAlarm(v);
        m_pDoubleMark[v]->setVisible(false);
        m_pCardControl[v]->RestartAndReset();
        m_pBottomCard[v]->stopAllActions();
        m_pBottomCard[v]->showReverse();
        m_pBottomCard[v]->setVisible(false);
        m_pCallPrompt[v]->setVisible(false);
    }
    hideAllButtons();
    m_pNoBiggerBanner->setVisible(false);
    refreshDoubleCount();
    m_pReady->setVisible(false);
}
