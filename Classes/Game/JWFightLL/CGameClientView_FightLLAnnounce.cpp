// The table view's announcements: calls, plays and passes, marks, animations, voices, the deal
// and the bottom cards.

#include "Game/JWFightLL/CGameClientView_FightLL.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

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

// ---- announcements -------------------------------------------------------------------------

void CGameClientView_FightLL::playLandLordEffect(int view, const std::string& word, int n) {
    // The range test comes before the index, so a view outside 0 to 2 gets the male voice instead
    // of reading past m_nSex. Only the value 2 selects the female one.
    const char* who = (view >= 0 && view < 3 && m_nSex[view] == 2) ? "woman" : "man";
    std::string path = std::string("sounds/landlord/") + who + word;
    // An n of -1 means the clip has no number. View 1 with m_nSex[1] == 2, word "_point_" and n 2
    // gives "sounds/landlord/woman_point_2.mp3".
    if (n != -1) path += std::to_string(n);
    pfPlayEffect(path + ".mp3");
}

// Speaks and shows one seat's call. The score doubles as the index into kFrames, with 0 standing
// for a pass, so values outside 0 to 3 are dropped before anything is played.
void CGameClientView_FightLL::ShowChairScore(int view, int score) {
    if (view < 0 || view > 2 || score < 0 || score > 3) return;
    static const char* const kFrames[] = {"font_pass_call.png", "font_score_one.png", "font_score_two.png",
                                          "font_score_three.png"};
    playLandLordEffect(view, "_point_", score);
    m_pCallPrompt[view]->setSpriteFrameByName(kFrames[score]);
    m_pCallPrompt[view]->setVisible(true);
}

// Any view other than kHideCallPrompt shows the same waiting prompt; the seat number itself is not
// used.
void CGameClientView_FightLL::ShowSelectLLScore(int view) { m_pWaitCall->setVisible(view != kHideCallPrompt); }

// Ends the calling phase on screen. The call prompts give way to the role marks at once, while the
// waiting prompt stays for three more seconds. A landlordView that matches no seat would mark all
// three as farmers.
void CGameClientView_FightLL::showLandLordFlag(int landlordView) {
    scheduleOnce([this](float) { m_pWaitCall->setVisible(false); }, 3.0f, "ll_hide_wait");
    for (int v = 0; v < 3; ++v) {
        m_pCallPrompt[v]->setVisible(false);
        m_pRoleMark[v]->setSpriteFrameByName(v == landlordView ? "mark_landlord.png" : "mark_farmer.png");
        m_pRoleMark[v]->setVisible(true);
    }
    // Cards the local player raised during the calling go back down, so play starts with nothing
    // selected.
    m_pCardControl[0]->lowerAll();
}

// Marks a seat as doubled and plays the burst over its mark. Only seat 0 goes on to addDoubleOnce;
// for the other two seats this is display only.
void CGameClientView_FightLL::ShowMulripleFlag(int view) {
    if (view < 0 || view > 2) return;
    m_pDoubleMark[view]->setVisible(true);
    playOnce(this, "doubled", m_pDoubleMark[view]->getPosition(), 0.8f, 4);
    if (view == 0) addDoubleOnce();
}

// Shows or clears the trustee mark of a seat. For the local seat it also sets m_bLocalTrustee,
// which setBtnsStatus, ShowNoBiggerCard and the trustee buttons in backCallback read.
void CGameClientView_FightLL::setPlayerTrusteeStatus(int view, bool flag) {
    if (view < 0 || view > 2) return;
    Sprite* mark = m_pTrusteeMark[view];
    // The old loop is stopped first, so a repeated call with flag set does not run two animations
    // on the same mark.
    mark->stopAllActions();
    mark->setVisible(flag);
    if (flag) mark->runAction(RepeatForever::create(pfCreateAnimate("auto", kFrameDelay, 1)));
    if (view != 0) return;
    m_pLogic->m_bLocalTrustee = flag;
    m_pTrusteeBanner->setVisible(flag);
    button(kTagTrustee)->setVisible(!flag);
    button(kTagCancelTrustee)->setVisible(flag);
    // Turning trustee off does not bring the play buttons back; they return with the next
    // setBtnsStatus call.
    if (flag) hideAllButtons();
}

// Sets the flag that makes setBtnsStatus choose between the no-bigger group and the normal playing
// group, so it has to run before the buttons of that turn are shown. Under trustee a request to
// show is ignored, but a request to clear still goes through.
void CGameClientView_FightLL::ShowNoBiggerCard(bool flag) {
    if (flag && m_pLogic->m_bLocalTrustee) return;
    m_pLogic->m_bNoBiggerCard = flag;
    m_pNoBiggerBanner->setVisible(flag);
}

void CGameClientView_FightLL::showSpring(int view, bool anti) {
    playOnce(this, anti ? "anti_spring" : "spring", Vec2(480, 400), 1.0f, kAnimationZ);
    playLandLordEffect(view, anti ? "_spring_farmer" : "_spring_landlord", -1);
}

// Animates the figure of a side seat; the local seat 0 returns at once. "send" plays one time and
// then changes to an idle loop, while other actions loop directly with a cycle of 1.6 seconds.
// View 2 with sex 2 and "idle" uses the frames named "right_girl_idle".
void CGameClientView_FightLL::playRoleAnimation(int view, const std::string& action) {
    if (view != 1 && view != 2) return;
    const bool girl = m_nSex[view] == 2;
    const std::string prefix = view == 1 ? (girl ? "left_girl_" : "left_boy_") : (girl ? "right_girl_" : "right_boy_");
    Sprite* role = m_pRoleSprite[view];
    // The running idle loop must end here, or it would keep changing frames against the new
    // animation.
    role->stopAllActions();
    role->setSpriteFrameByName(numberedFrame(prefix + action, 1));
    role->setVisible(true);
    // The figure takes the place of the plain avatar, so the two are not shown together.
    m_pAvatar[view]->setVisible(false);
    if (action == "send") {
        m_pLogic->m_roleAnimationQueue.push_back(prefix);
        role->runAction(Sequence::create(pfCreateAnimate(prefix + "send", kFrameDelay, 1), DelayTime::create(0.4f),
                                         DelayTime::create(0.4f), CallFuncN::create([this](Node* node) {
                                             auto& queue = m_pLogic->m_roleAnimationQueue;
                                             if (queue.empty()) return;
                                             const std::string oldest = queue.front();
                                             queue.pop_front();
                                             node->runAction(RepeatForever::create(
                                                 pfCreateAnimateDuration(oldest + "idle", 1.6f, 1)));
                                         }),
                                         nullptr));
        return;
    }
    role->runAction(RepeatForever::create(pfCreateAnimateDuration(prefix + action, 1.6f, 1)));
}

void CGameClientView_FightLL::showSendCardType(int view, const std::string& image) {
    if (view >= 0 && view < 3) m_pCardControl[view]->showSendCardType(view, image);
}

// Plays the effect in the middle of the table for the card types that have one. Passes and the
// plainer types fall to the default and show nothing. The spoken name of the type is not played
// here but in playerSellectPrompt.
void CGameClientView_FightLL::showCardTypeAnimation(int type) {
    switch (type) {
    case CGameLogic_LL::CT_SINGLE_LINE:
        playOnce(this, "straight", Vec2(480, 380), 1.14f, kAnimationZ);
        break;
    case CGameLogic_LL::CT_THREE_LINE:
        playOnce(this, "airplane", Vec2(480, 320), 1.43f, kAnimationZ);
        pfPlayEffect("sounds/landlord/plane.mp3");
        break;
    case CGameLogic_LL::CT_BOMB_CARD:
        playOnce(this, "bomb", Vec2(480, 380), 1.14f, kAnimationZ);
        pfPlayEffect("sounds/landlord/bomb.mp3");
        break;
    case CGameLogic_LL::CT_MISSILE_CARD:
        playOnce(this, "rocket", Vec2(480, 403), 1.14f, kAnimationZ);
        break;
    default:
        break;
    }
}

// Announces one seat's turn, where type 0 is a pass and other values are CT_ card types. It moves
// the figure, picks a voice, then shows the table effect and the type image. firstCard matters
// only for singles, pairs and triples, whose voice clips name the face.
void CGameClientView_FightLL::playerSellectPrompt(int view, int type, uint8_t firstCard) {
    if (view < 0 || view > 2) return;
    playRoleAnimation(view, type == 0 ? "idle" : "send");
    // The low four bits hold the face. A firstCard of 0x23 gives 3, so a single from a male seat
    // plays "man_card_1_3.mp3".
    const int face = firstCard & 0x0F;
    // Cards still shown by another seat mean this play answers them; an empty table means it
    // leads, and then the "_follow" voice would make no sense.
    bool follows = false;
    for (int other = 0; other < 3; ++other) {
        if (other != view && m_pLogic->m_cbShownCardData[other][0] != 0) follows = true;
    }
    auto voiceOrFollow = [&](const std::string& word) {
        // The coin is tossed only when following, so a lead always names its face and an answer
        // does so about half the time.
        if (follows && coinFlip()) {
            playLandLordEffect(view, "_follow", -1);
        } else {
            playLandLordEffect(view, word, face);
        }
    };
    // Indexed directly by type at the end of the method, so the order of these names has to match
    // the CT_ values, with the pass image at 0.
    static const char* const kImages[] = {
        "font_pass.png",      "cp_one_card.png",     "cp_pair_card.png",          "cp_three_card.png",
        "cp_three_plus_one.png", "cp_three_plus_pair.png", "cp_straight.png",      "cp_straight_pair.png",
        "cp_four_plus_two.png", "cp_four_plus_two_pair.png", "cp_plane.png",       "cp_straight_pair_big.png",
        "cp_bomb.png",        "cp_bomb_king.png"};
    // Keeps the kImages index inside the table; it must stay ahead of the lookup at the end.
    if (type < 0 || type > CGameLogic_LL::CT_MISSILE_CARD) return;
    switch (type) {
    case 0:
        if (view == 0) m_pNoBiggerBanner->setVisible(false);
        // After a rocket the passes are silent, so the two forced passes below do not talk over
        // the rocket's own voice.
        if (!m_pLogic->m_bRocketJustPlayed) playLandLordEffect(view, "_pass_", coinFlip() ? 2 : 1);
        break;
    case CGameLogic_LL::CT_SINGLE: voiceOrFollow("_card_1_"); break;
    case CGameLogic_LL::CT_DOUBLE: voiceOrFollow("_card_2_"); break;
    case CGameLogic_LL::CT_THREE: voiceOrFollow("_card_3_"); break;
    case CGameLogic_LL::CT_THREE_TAKE_ONE: playLandLordEffect(view, "_cp_three_plus_one", -1); break;
    case CGameLogic_LL::CT_THREE_TAKE_TWO:
        playLandLordEffect(view, coinFlip() ? "_cp_three_plus_pair" : "_cp_three_plus_two", -1);
        break;
    case CGameLogic_LL::CT_SINGLE_LINE: playLandLordEffect(view, "_cp_straight", -1); break;
    case CGameLogic_LL::CT_DOUBLE_LINE:
    case CGameLogic_LL::CT_DOUBLE_LINE_LONG: playLandLordEffect(view, "_cp_straight_pair", -1); break;
    case CGameLogic_LL::CT_FOUR_TAKE_ONE:
    case CGameLogic_LL::CT_FOUR_TAKE_TWO: playLandLordEffect(view, "_cp_four_plus_two", -1); break;
    case CGameLogic_LL::CT_THREE_LINE: playLandLordEffect(view, "_cp_plane", -1); break;
    case CGameLogic_LL::CT_BOMB_CARD:
        playLandLordEffect(view, "_cp_bomb", -1);
        addDoubleOnce();
        break;
    case CGameLogic_LL::CT_MISSILE_CARD:
        playLandLordEffect(view, "_cp_bomb_king", -1);
        addDoubleOnce();
        // Set before the loop below, because the nested calls read it to stay silent.
        m_pLogic->m_bRocketJustPlayed = true;
        // When the local player holds the lead after a rocket, clearing both flags makes
        // checkSendCardEnable judge the next selection as a free lead and makes setBtnsStatus
        // disable the pass button.
        if (view == 0) m_pLogic->m_bLeftCardsLive = m_pLogic->m_bRightCardsLive = false;
        // Nobody can answer a rocket, so the other two seats are shown as passing right away. The
        // nested calls use type 0, which does not reach this loop again, so the recursion is one
        // level deep.
        for (int other = 0; other < 3; ++other) {
            if (other != view) playerSellectPrompt(other, 0, 0);
        }
        break;
    default: break;
    }
    showCardTypeAnimation(type);
    showSendCardType(view, kImages[type]);
}

// ---- deal and bottom cards -----------------------------------------------------------------

void CGameClientView_FightLL::TurnSendCard() {
    // Starts a new deal: old call prompts go, music starts if sound is on, the seats appear and
    // the deck is sent out.
    for (Sprite* prompt : m_pCallPrompt) prompt->setVisible(false);
    if (gGlobalUnits.m_bIsPlaySound) {
        // Both ends of the range are included, so the track is one of bgm_0 to bgm_3.
        const int track = std::uniform_int_distribution<int>(0, 3)(chance());
        char music[64];
        std::snprintf(music, sizeof music, "sounds/landlord/bgm_%d.mp3", track);
        pfPreloadAndPlayBackgroundMusic(music, true);
    }
    for (Node* seat : m_pSeat) seat->setVisible(true);
    finishDeal();  // a deal still flying from before
    // Must follow finishDeal, which clears this flag through removeFlyingCards when an earlier
    // deal was running.
    m_bDealing = true;
    // The whole deal is queued at once; each card waits for its own delay, so no timer drives the
    // sequence.
    for (int i = 0; i < kDeckSize; ++i) dealOne(i);
}

// Drops the cards in the air without adding them to a hand. The reset uses it alone, while
// finishDeal completes the hands afterwards.
void CGameClientView_FightLL::removeFlyingCards() {
    m_bDealing = false;
    // Gathered first and removed in a second loop, because removing a child changes the list being
    // walked.
    std::vector<Node*> flying;
    for (Node* child : getChildren()) {
        if (child->getName() == "ll_dealing") flying.push_back(child);
    }
    for (Node* card : flying) card->removeFromParent();
}

// Jumps to the end of a running deal. It does nothing when no deal is running, so callers may call
// it on each turn. Each hand is topped up from the number already landed to kDealtCount, and the
// bottom cards are placed where their flight would have ended.
void CGameClientView_FightLL::finishDeal() {
    if (!m_bDealing) return;
    removeFlyingCards();
    for (int v = 0; v < 3; ++v) {
        const int kind = v == 0 ? CCardControl_FightLL::kKindLocal
                         : v == 1 ? CCardControl_FightLL::kKindLeftBacks
                                  : CCardControl_FightLL::kKindRightBacks;
        while (m_pCardControl[v]->dealtCount() < CCardControl_FightLL::kDealtCount) m_pCardControl[v]->createHandCard(kind);
    }
    for (int i = 0; i < 3; ++i) {
        m_pBottomCard[i]->stopAllActions();
        m_pBottomCard[i]->setPosition(kBottomPos[i]);
        // A bottom card whose delay had not passed is still hidden at the centre, so it needs
        // showing as well as moving.
        m_pBottomCard[i]->setVisible(true);
    }
}

// Queues the flight of one card. The index sets both the start time and the target: index 4 starts
// after four steps and goes to seat 1, since 4 % 3 is 1. The last three indices are not dealt to a
// seat but move the bottom cards.
void CGameClientView_FightLL::dealOne(int index) {
    const float start = static_cast<float>(index) * kDealStep;
    if (index >= kDeckSize - 3) {
        // Subtracting kDeckSize - 3 maps the last three indices to slots 0, 1 and 2.
        SingleCard* bottom = m_pBottomCard[index - (kDeckSize - 3)];
        bottom->stopAllActions();
        bottom->showReverse();
        bottom->setVisible(false);
        bottom->setPosition(kCentre);
        bottom->runAction(Sequence::create(DelayTime::create(start), Show::create(),
                                           MoveTo::create(kDealFlight, kBottomPos[index - (kDeckSize - 3)]),
                                           nullptr));
        return;
    }
    Sprite* flying = CCardControl_FightLL::createCardSprite(CCardControl_FightLL::kCardBack);
    flying->setName("ll_dealing");
    flying->setScale(0.6f);
    flying->setPosition(kCentre);
    // Hidden until its delay has passed, otherwise the whole deck would lie at the centre from the
    // start.
    flying->setVisible(false);
    addChild(flying, 20 - index / 3);  // each card under the one before it
    const int view = index % 3;
    flying->runAction(Sequence::create(
        DelayTime::create(start), Show::create(), CallFunc::create([index] {
            // One sound for each round of three cards, at the card for seat 0.
            if (index % 3 == 0) pfPlayEffect("sounds/landlord/send_card.mp3");
        }),
        MoveTo::create(kDealFlight, kDealTarget[view]), CallFuncN::create([this, view](Node* node) {
            // The card joins the hand only on landing, so dealtCount tells finishDeal how many are
            // still to be added.
            m_pCardControl[view]->createHandCard(view == 0 ? CCardControl_FightLL::kKindLocal
                                                 : view == 1 ? CCardControl_FightLL::kKindLeftBacks
                                                             : CCardControl_FightLL::kKindRightBacks);
            node->removeFromParent();
            // Seat 2 receives the last card of each round, so its full hand marks the end of the
            // deal.
            if (view == 2 && m_pCardControl[2]->dealtCount() >= CCardControl_FightLL::kDealtCount) m_bDealing = false;
        }),
        nullptr));
}

// Puts the bottom cards face down in their slots at once, stopping any flight still under way.
void CGameClientView_FightLL::showReverseLandlordCards() {
    for (SingleCard* card : m_pBottomCard) {
        card->stopAllActions();
        card->showReverse();
        card->setVisible(true);
    }
    for (int i = 0; i < 3; ++i) m_pBottomCard[i]->setPosition(kBottomPos[i]);
}

// Shows the known bottom cards face up without a flight. ShowLLGetCard also uses it as its first
// step.
void CGameClientView_FightLL::AfterOffLineCenterCardShow(const uint8_t bottom[3]) {
    for (int i = 0; i < 3; ++i) {
        m_pBottomCard[i]->stopAllActions();
        m_pBottomCard[i]->setPosition(kBottomPos[i]);
        m_pBottomCard[i]->setCardData(bottom[i]);
        m_pBottomCard[i]->showExact();
        m_pBottomCard[i]->setVisible(true);
    }
}

// Reveals the bottom cards, then flies copies of them to the landlord. The originals stay in their
// slots, so the cards remain visible there for the round.
void CGameClientView_FightLL::ShowLLGetCard(const uint8_t bottom[3]) {
    // A local array is needed because the callback runs half a second later. The lambda copies
    // this array whole, whereas capturing the parameter would copy only a pointer to the caller's
    // memory.
    uint8_t cards[3] = {bottom[0], bottom[1], bottom[2]};
    AfterOffLineCenterCardShow(cards);
    // Clamped because it indexes kDealTarget and m_pCardControl; a negative value, for instance,
    // becomes seat 0.
    const int landlord = std::max(0, std::min(2, static_cast<int>(m_pLogic->m_nLandlordViewChair)));
    for (int i = 0; i < 3; ++i) {
        Sprite* copy = CCardControl_FightLL::createCardSprite(cards[i]);
        copy->setScale(kBottomScale);
        copy->setPosition(kBottomPos[i]);
        addChild(copy, 21);
        const bool last = i == 2;
        copy->runAction(Sequence::create(
            MoveTo::create(0.5f, kDealTarget[landlord]), CallFuncN::create([this, landlord, cards, last](Node* node) {
                node->removeFromParent();
                // Only the third copy hands over the cards, and it passes all three together, so
                // the hand is extended once and not three times.
                if (!last) return;
                m_pCardControl[landlord]->createLLGetCard(cards);
                // The counts of both side seats are refreshed, whichever seat is the landlord.
                m_pCardControl[1]->showSurplusCount(1);
                m_pCardControl[2]->showSurplusCount(2);
            }),
            nullptr));
    }
}
