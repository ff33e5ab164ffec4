/*
 * Links the room kernel to the Fight the Landlord table: incoming records change the rule state in
 * m_pLogic and the view, and the player's choices go back as packed records. OnEventSceneMessage
 * rebuilds a table joined midway and OnEventGameMessage applies what follows; both stop without a
 * view, and the handlers behind them rely on that check. Server chairs pass through switchChair
 * before they select a view position. Plays and passes leave live flags, shown cards and hint
 * cards in the logic object, from which applyTurn judges whether the local player can answer and
 * onCLickPrompt picks a suggestion.
 */
#include "Game/JWFightLL/CClientDlg_FightLL.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/Sprite.h"  // before the view, whose inline getters need it
#include "Game/JWFightLL/CMD_FightLL.h"
#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "Game/JWFightLL/CGameClientView_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/TextureCache.h"
#include "game_base/SoundHelpers.h"
#include "plaza_services/GlobalUnits.h"
#include "room/CMD_GameServer.h"
#include "room/ClientKernel.h"

using namespace fightll;

namespace {

constexpr float kSceneFadeSeconds = 0.5f;
constexpr int kBackgroundMusicCount = 4;

// The packed record of exactly its size, or false.
template <typename Record>
bool readExact(const void* data, int size, Record& record) {
    // The size must match to the byte, so a record that is shorter or longer is refused and the
    // caller's record stays unwritten.
    if (!data || size != static_cast<int>(sizeof(Record))) return false;
    // Copying instead of casting the pointer keeps the read valid when the network buffer is not
    // aligned for the record.
    std::memcpy(&record, data, sizeof(Record));
    return true;
}

// Counts come from the server or from shared state, and they size copies into arrays of MAX_COUNT,
// so callers test them here first.
bool validCount(int count) { return count >= 0 && count <= MAX_COUNT; }

}  // namespace

// The kernel is stored before init because init already builds a view that receives this dialog. A
// failed init is answered with delete, since the object has not yet been handed to the autorelease
// pool.
CClientDlg_FightLL* CClientDlg_FightLL::create(IClientKernel* kernel) {
    auto* dlg = new CClientDlg_FightLL();
    dlg->m_pKernel = kernel;
    if (dlg->init()) {
        dlg->autorelease();
        return dlg;
    }
    delete dlg;
    return nullptr;
}

CClientDlg_FightLL::CClientDlg_FightLL() : m_pLogic(std::make_unique<CGameLogic_LL>()) { m_pLogic->resetData(); }

// Passing null gives up the dialog's hold on the view. Members are destroyed after this body, so
// the logic object, whose raw pointer the view was given, still exists at this point.
CClientDlg_FightLL::~CClientDlg_FightLL() { plat::assignRetained(m_pView, static_cast<CGameClientView_FightLL*>(nullptr)); }

bool CClientDlg_FightLL::init() {
    if (!plat::Node::init()) return false;
    StartGameClient();
    // StartGameClient returns nothing, so a view that could not be created shows only as a null
    // m_pView, and that makes create fail.
    return m_pView != nullptr;
}

void CClientDlg_FightLL::StartGameClient() {
    CGameClientView_FightLL* view = CGameClientView_FightLL::create(this, m_pLogic.get());
    if (!view) return;
    // This first view stays hidden; it gives m_pView a target until SetupGameClient replaces it
    // with the view of the pushed scene.
    view->setVisible(false);
    addChild(view);
    plat::assignRetained(m_pView, view);
}

void CClientDlg_FightLL::onExit() {
    plat::Node::onExit();
    plat::TextureCache::getInstance()->removeUnusedTextures();
}

// Falls back to the global kernel when none was given to create. The result can still be null,
// which is why callers test it before use.
IClientKernel* CClientDlg_FightLL::kernel() const { return m_pKernel ? m_pKernel : IClientKernel::get(); }

// ---- the kernel's sink ------------------------------------------------------------------------

bool CClientDlg_FightLL::SetupGameClient() {
    plat::Scene* scene = CGameClientView_FightLL::scene(this, m_pLogic.get());
    if (!scene) return false;
    CGameClientView_FightLL* view = nullptr;
    // The scene factory returns the scene and not the view, so the view is found among the scene's
    // direct children by its type; one nested deeper would not be found.
    for (plat::Node* child : scene->getChildren())
        if ((view = dynamic_cast<CGameClientView_FightLL*>(child))) break;
    if (!view) return false;
    // From here on messages go to the view in the new scene. The switch comes before pushScene, so
    // m_pView already points to it when the fade begins.
    plat::assignRetained(m_pView, view);
    plat::Director::getInstance()->pushScene(plat::TransitionFade::create(kSceneFadeSeconds, scene));
    return true;
}

void CClientDlg_FightLL::CloseGameClient() {
    if (m_pView) m_pView->SendExitGame();
}

bool CClientDlg_FightLL::OnEventLookonMode(void*, int) { return true; }

bool CClientDlg_FightLL::OnEventGameMessage(int sub, void* data, int size) {
    if (!m_pView) return false;
    switch (sub) {
        case SUB_S_TRUSTEE: return onTrusteeGet(data, size);
        case SUB_S_SEND_CARD:
            // The playing flag is raised before the record is checked, so it changes even when
            // onSendCard then rejects the data. The end of the game lowers it in the same way.
            if (IClientKernel* k = kernel()) k->SetIsPlaying(true);
            return onSendCard(data, size);
        case SUB_S_LAND_SCORE: return onBeLandlord(data, size);
        case SUB_S_GAME_START: return onGameStart(data, size);
        case SUB_S_OUT_CARD: return onPlayerSendCard(data, size);
        case SUB_S_PASS_CARD: return otherPlayerGiveUp(data, size);
        case SUB_S_GAME_END:
            if (IClientKernel* k = kernel()) k->SetIsPlaying(false);
            return onGameOver(data, size);
        case SUB_S_DOUBLE: return onUserDouble(data, size);
        case SUB_S_TIME_LIMIT: return onTimeLimit(data, size);
        // An unknown sub-command is ignored and still counts as handled, whereas an unknown status
        // in OnEventSceneMessage is reported as a failure.
        default: return true;
    }
}

bool CClientDlg_FightLL::OnEventSceneMessage(unsigned char gameStatus, bool, void* data, int size) {
    if (!m_pView) return false;
    switch (gameStatus) {
        case GS_FREE: return onEntryFree(data, size);
        case GS_CALLING: return onEntryCallScore(data, size);
        case GS_DOUBLING: return onEntryCallDouble(data, size);
        case GS_PLAYING: return onEntryPlaying(data, size);
        default: return false;
    }
}

// ---- chairs -------------------------------------------------------------------------------------

int CClientDlg_FightLL::switchChair(int chair) const {
    // Turns a server chair into a view chair: 0 local, 1 left, 2 right, or -1 for a chair outside
    // the table. The result is used as an array index, so callers holding a chair from a message
    // must test for -1.
    if (chair < 0 || chair >= GAME_PLAYER) return -1;
    IClientKernel* k = kernel();
    int me = k ? k->GetMeChairID() : 0;
    // Without a usable own chair the view is laid out as if the local player sat on chair 0.
    if (me < 0 || me >= GAME_PLAYER) me = 0;
    // Adding GAME_PLAYER keeps the remainder from going negative. With own chair 2, chair 0 gives
    // (0 - 2 + 3) % 3 = 1 and lands on the right (2), while chair 1 gives 2 and lands on the left
    // (1).
    switch ((chair - me + GAME_PLAYER) % GAME_PLAYER) {
        case 0: return 0;
        case 1: return 2;
        default: return 1;
    }
}

int CClientDlg_FightLL::getNowWhichChairSelect() const { return m_pLogic->m_nCurrentViewChair; }

void CClientDlg_FightLL::setMyChair() {
    if (m_pView) m_pView->setSeatInfo();
}

// ---- commands -------------------------------------------------------------------------------------

bool CClientDlg_FightLL::send(int sub, const void* data, int size) {
    IClientKernel* k = kernel();
    return k && k->SendSocketData(MDM_GF_GAME, sub, data, size);
}

bool CClientDlg_FightLL::sendSelectLL(int score) {
    // The range is tested before the score is narrowed to a byte; otherwise 256 would be sent as
    // 0.
    if (score < 0 || score > 3) return false;
    CMD_C_LandScore record{static_cast<uint8_t>(score)};
    return send(SUB_C_LAND_SCORE, &record, sizeof record);
}

bool CClientDlg_FightLL::sendMyCard() {
    if (!m_pView) return false;
    // Taking the raised cards also marks them as sent in the hand, so this call changes the hand
    // and is not a plain query.
    const std::vector<uint8_t> cards = m_pView->getCardControl(0)->takeRaisedForSending();
    // The player has decided, so the next press of the hint starts a new round of suggestions.
    // This happens even if no card was raised and nothing is sent.
    m_pLogic->m_bHintCycle = false;
    if (cards.empty() || cards.size() > MAX_COUNT) return false;
    CMD_C_OutCard record = {};
    record.cbCardCount = static_cast<uint8_t>(cards.size());
    std::memcpy(record.cbCardData, cards.data(), cards.size());
    // The whole record goes out with zeros behind the last card. Incoming plays differ:
    // onPlayerSendCard accepts them cut off after the last card.
    return send(SUB_C_OUT_CARD, &record, sizeof record);
}

bool CClientDlg_FightLL::sendPassMsg() { return send(SUB_C_PASS_CARD, nullptr, 0); }

bool CClientDlg_FightLL::sendTrustee(bool on) {
    IClientKernel* k = kernel();
    CMD_C_Trustee record = {};
    record.wChairID = k ? k->GetMeChairID() : 0;
    record.cbTrustee = on ? 1 : 0;
    return send(SUB_C_TRUSTEE, &record, sizeof record);
}

bool CClientDlg_FightLL::sendAskDouble(bool yes) {
    CMD_C_Double record{static_cast<uint8_t>(yes ? 1 : 0)};
    return send(SUB_C_DOUBLE, &record, sizeof record);
}

bool CClientDlg_FightLL::sendLeaveRoom() {
    IClientKernel* k = kernel();
    // This is a request to the room and not a game command, so it cannot go through send, which
    // fixes the main command to MDM_GF_GAME.
    return k && k->SendSocketData(MDM_GR_USER, SUB_GR_USER_LEAVE_REQ, nullptr, 0);
}

bool CClientDlg_FightLL::sendForceLeave() {
    IClientKernel* k = kernel();
    return k && k->SendSocketData(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ, nullptr, 0);
}

// ---- the hint -------------------------------------------------------------------------------------

void CClientDlg_FightLL::onCLickPrompt() {
    if (!m_pView) return;
    CCardControl_FightLL* hand = m_pView->getCardControl(0);
    std::vector<uint8_t> cards = hand->handCards();
    if (cards.empty() || cards.size() > MAX_COUNT) return;
    CGameLogic_LL& logic = *m_pLogic;

    // The left player's cards take precedence when both flags are set. A value of -1 means neither
    // neighbour has a play to beat, so the local player leads freely.
    const int live = logic.m_bLeftCardsLive ? 1 : (logic.m_bRightCardsLive ? 2 : -1);
    if (live < 0) {
        // On a free lead the remembered cards are wiped, so the search below runs against a count
        // of 0 and not against an earlier round.
        std::memset(logic.m_cbShownCardData, 0, sizeof logic.m_cbShownCardData);
        std::memset(logic.m_cbHintCardData, 0, sizeof logic.m_cbHintCardData);
        logic.m_nTurnCardCount = 0;
        logic.m_nHintCount = 0;
    }

    uint8_t sortedHand[MAX_COUNT] = {};
    std::memcpy(sortedHand, cards.data(), cards.size());
    // The hand arrives in display order, so a copy is sorted for the search; the order on the
    // screen is not touched.
    logic.SortCardList(sortedHand, static_cast<uint8_t>(cards.size()), CGameLogic_LL::ST_ORDER);
    const int hintCount = validCount(logic.m_nHintCount) ? logic.m_nHintCount : 0;
    tagOutCardResult_LL result = {};
    const bool found = logic.judgeSendCard(sortedHand, static_cast<uint8_t>(cards.size()), logic.m_cbHintCardData,
                                           static_cast<uint8_t>(hintCount), result) &&
                       result.cbCardCount > 0;
    if (found) logic.m_bHintCycle = true;

    // Nothing was found and no suggestion came before it in this cycle, so the hint itself passes
    // for the player. Once a suggestion has been made, a failed search only restarts the walk.
    if (!found && !logic.m_bHintCycle) {
        hand->lowerAll();
        hand->ShowCardList();
        sendPassMsg();
        return;
    }

    // The old suggestion was the input of the search above, so it may be cleared only now.
    std::memset(logic.m_cbHintCardData, 0, sizeof logic.m_cbHintCardData);
    if (found) {
        std::memcpy(logic.m_cbHintCardData, result.cbResultCard, result.cbCardCount);
        logic.m_nHintCount = result.cbCardCount;
    } else {
        const int turnCount = validCount(logic.m_nTurnCardCount) ? logic.m_nTurnCardCount : 0;
        // The walk starts over from the play on the table. If the search gave first one pair and
        // then a higher one and now finds nothing, this press shows no cards and the next one
        // searches from the table's play again.
        if (live > 0) std::memcpy(logic.m_cbHintCardData, logic.m_cbShownCardData[live], turnCount);
        logic.m_nHintCount = live > 0 ? turnCount : 0;
    }

    m_pView->ReselectCard();
    // The count is 0 when nothing was found, so the content of the result is then not offered as a
    // selection.
    m_pView->ShowPrompt(result.cbResultCard, found ? result.cbCardCount : 0);
}

// ---- game messages -------------------------------------------------------------------------------

bool CClientDlg_FightLL::onTrusteeGet(const void* data, int size) {
    CMD_S_Trustee record;
    if (!readExact(data, size, record)) return false;
    const int v = switchChair(record.wChairID);
    if (v < 0) return false;
    m_pView->setPlayerTrusteeStatus(v, record.cbTrustee != 0);
    // Once the local player is on trustee his buttons go away; switching it off does not bring
    // them back here.
    if (v == 0 && record.cbTrustee) m_pView->hideAllCardOperateBtn();
    return true;
}

// Starts a new hand. The reset runs before the record is checked, so a malformed deal still clears
// the table, although it returns false.
bool CClientDlg_FightLL::onSendCard(const void* data, int size) {
    CGameLogic_LL& logic = *m_pLogic;
    // The room's base score comes only with the scene: it outlives the reset of a new hand.
    const int32_t baseScore = logic.m_nBaseScore;
    // The deal is prepared in a fixed order: the reset comes first, and the hand slots are filled
    // only after it, before TurnSendCard starts to show the cards.
    m_pView->RestartGameResetData();
    logic.m_nBaseScore = baseScore;
    std::memset(logic.m_cbShownCardData, 0, sizeof logic.m_cbShownCardData);
    std::memset(logic.m_cbHintCardData, 0, sizeof logic.m_cbHintCardData);
    logic.m_nTurnCardCount = 0;
    logic.m_nHintCount = 0;
    m_pView->setSeatInfo();

    CMD_S_SendCard record;
    if (!readExact(data, size, record)) return false;
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        uint8_t cards[HAND_COUNT];
        for (int i = 0; i < HAND_COUNT; ++i) {
            const uint8_t card = record.cbCardData[chair][i];
            // A zero byte marks a card that the server does not disclose; it is replaced by the
            // card back so that the slot still holds something to draw.
            cards[i] = card == 0 ? CCardControl_FightLL::kCardBack : card;
        }
        m_pView->getCardControl(switchChair(chair))->setMyHandCard(cards, HAND_COUNT, false);
    }
    m_pView->updateUserInfo();
    m_pView->TurnSendCard();
    // Set for the new hand and cleared by the first farmer play; if it survives until the end,
    // onGameOver can show the landlord's spring.
    logic.m_bNoFarmerPlayed = true;
    return true;
}

bool CClientDlg_FightLL::onBeLandlord(const void* data, int size) {
    CMD_S_LandScore record;
    if (!readExact(data, size, record)) return false;
    const int caller = switchChair(record.wCallChair);
    if (caller < 0 || record.cbCallScore > 3) return false;
    // The landlord chair is translated only when the calling is decided. Otherwise the 0 is a
    // filler that lets the check below pass, and the method returns before using it.
    const int landlord = record.cbDecided == 1 ? switchChair(record.wLandlordChair) : 0;
    if (landlord < 0) return false;

    CGameLogic_LL& logic = *m_pLogic;
    m_pView->ShowChairScore(caller, record.cbCallScore);
    // The highest call so far: a pass after a call keeps it.
    if (record.cbCallScore > logic.m_nCallScore) logic.m_nCallScore = record.cbCallScore;
    // Until the decision the message reports only one player's call; the steps below belong to the
    // last one, which also carries the landlord and the bottom cards.
    if (record.cbDecided != 1) return true;

    logic.m_nLandlordViewChair = landlord;
    logic.m_nMultiple = record.cbCallScore;
    m_pView->refreshDoubleCount();
    m_pView->ShowSelectLLScore(CGameClientView_FightLL::kHideCallPrompt);
    std::memcpy(logic.m_cbBottomCardData, record.cbBottomCard, BOTTOM_COUNT);
    uint8_t joining[BOTTOM_COUNT];
    for (int i = 0; i < BOTTOM_COUNT; ++i)
        joining[i] = landlord == 0 ? record.cbBottomCard[i] : CCardControl_FightLL::kCardBack;
    // Only the local landlord gets the faces in his hand; for a neighbour three backs join. The
    // faces are shown to the whole table separately, through ShowLLGetCard.
    m_pView->getCardControl(landlord)->createLLGetCard(joining);
    m_pView->showLandLordFlag(landlord);
    m_pView->ShowLLGetCard(logic.m_cbBottomCardData);
    // Doubling is open to the local player only as a farmer against a landlord who called 3. With
    // a call of 2, or with the local player as landlord, the flag stays false and applyTurn offers
    // no doubling buttons.
    logic.m_bDoubleAllowed = record.cbCallScore == 3 && landlord != 0;
    if (logic.m_bDoubleAllowed) m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupDoubling, true);
    return true;
}

bool CClientDlg_FightLL::onGameStart(const void* data, int size) {
    CMD_S_GameStart record;
    // The record is checked for its size alone; the content is not used for starting the music.
    if (!readExact(data, size, record)) return false;
    playBackgroundMusic();
    return true;
}

void CClientDlg_FightLL::playBackgroundMusic() {
    plat::AudioEngine* audio = plat::AudioEngine::getInstance();
    // Music that is already playing is left alone, so a new hand does not restart the track.
    if (!gGlobalUnits.m_bIsPlaySound || audio->isBackgroundMusicPlaying()) return;
    char path[64];
    // The remainder picks one of bgm_0 to bgm_3, so kBackgroundMusicCount has to match files
    // numbered from 0.
    std::snprintf(path, sizeof path, "sounds/landlord/bgm_%d.mp3", std::rand() % kBackgroundMusicCount);
    pfPreloadAndPlayBackgroundMusic(path, true);
}

bool CClientDlg_FightLL::onPlayerSendCard(const void* data, int size) {
    // A play has variable length, so the head is read first and its count then decides how many
    // bytes must follow. For a play of 5 cards the message needs OUT_CARD_HEAD + 5 bytes; further
    // bytes are ignored.
    if (!data || size < static_cast<int>(OUT_CARD_HEAD)) return false;
    CMD_S_OutCard record = {};
    std::memcpy(&record, data, OUT_CARD_HEAD);
    const int n = record.cbCardCount;
    if (n < 1 || n > MAX_COUNT || size < static_cast<int>(OUT_CARD_HEAD) + n) return false;
    const int v = switchChair(record.wOutChair);
    if (v < 0) return false;
    std::memcpy(record.cbCardData, static_cast<const uint8_t*>(data) + OUT_CARD_HEAD, n);

    CGameLogic_LL& logic = *m_pLogic;
    // The row is cleared before the copy so that a single card after a play of five does not leave
    // four old cards behind it.
    std::memset(logic.m_cbShownCardData[v], 0, MAX_COUNT);
    std::memcpy(logic.m_cbShownCardData[v], record.cbCardData, n);
    // A new play also becomes the starting point of the hint walk, replacing the last suggestion.
    std::memset(logic.m_cbHintCardData, 0, MAX_COUNT);
    std::memcpy(logic.m_cbHintCardData, record.cbCardData, n);
    if (v != 0) {
        // The count to beat is taken from the neighbours only. The local player's own play leaves
        // it as it was and marks both neighbours as live, until their passes clear the flags
        // again.
        logic.m_nTurnCardCount = n;
        logic.m_nHintCount = n;
        (v == 1 ? logic.m_bLeftCardsLive : logic.m_bRightCardsLive) = true;
    } else {
        logic.m_bLeftCardsLive = true;
        logic.m_bRightCardsLive = true;
    }
    if (v == logic.m_nLandlordViewChair) {
        // Computed before the second flag is set. At the landlord's first play
        // m_bLandlordHasPlayed is still false, so this becomes true; at his second it becomes
        // false and stays so for later plays.
        logic.m_bLandlordPlayedOnce = !logic.m_bLandlordHasPlayed;
        logic.m_bLandlordHasPlayed = true;
    } else {
        logic.m_bNoFarmerPlayed = false;
    }
    m_pView->playerSellectPrompt(v, logic.GetCardType(record.cbCardData, static_cast<uint8_t>(n)),
                                 record.cbCardData[0]);
    m_pView->getCardControl(v)->createSendCard(v, logic.m_nLandlordViewChair, record.cbCardData, n, false);
    return true;
}

bool CClientDlg_FightLL::otherPlayerGiveUp(const void* data, int size) {
    CMD_S_PassCard record;
    if (!readExact(data, size, record)) return false;
    const int v = switchChair(record.wPassChair);
    if (v < 0) return false;
    CGameLogic_LL& logic = *m_pLogic;
    std::memset(logic.m_cbShownCardData[v], 0, MAX_COUNT);
    // A pass uses the same prompt call as a play, with type 0 and card 0 in place of a real
    // combination.
    m_pView->playerSellectPrompt(v, 0, 0);
    if (v == 1) {
        logic.m_bLeftCardsLive = false;
    } else if (v == 2) {
        logic.m_bRightCardsLive = false;
        // With the left player already out, the right player's pass ends the round, so the cards
        // to beat and the hint are forgotten. If the left player passes second, both flags are
        // down too, and onCLickPrompt does this wiping.
        if (!logic.m_bLeftCardsLive) {
            std::memset(logic.m_cbShownCardData, 0, sizeof logic.m_cbShownCardData);
            std::memset(logic.m_cbHintCardData, 0, sizeof logic.m_cbHintCardData);
            logic.m_nTurnCardCount = 0;
            logic.m_nHintCount = 0;
        }
    } else {
        // The local player's own pass sets both neighbours live again and ends his hint walk, so
        // the next press of the hint counts as a first one.
        logic.m_bLeftCardsLive = true;
        logic.m_bRightCardsLive = true;
        logic.m_bHintCycle = false;
    }
    return true;
}

bool CClientDlg_FightLL::onGameOver(const void* data, int size) {
    CMD_S_GameEnd record;
    if (!readExact(data, size, record)) return false;
    int total = 0;
    for (uint8_t count : record.cbCardCount) {
        // Each count is limited on its own and then the sum, because three counts that are valid
        // singly can together exceed the deck, and the cards of the three hands lie one after
        // another in a single array.
        if (!validCount(count)) return false;
        total += count;
    }
    if (total > FULL_COUNT) return false;

    CGameLogic_LL& logic = *m_pLogic;
    const int landlord = logic.m_nLandlordViewChair;
    m_pView->ShowAuxiliaryMenu(false);
    if (m_pView->clock()) m_pView->clock()->setPosition(480, 240);
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        const int v = switchChair(chair);
        // Scores arrive by server chair and are stored by view chair. The landlord's spring test
        // after the loop reads them, so the loop has to finish first.
        logic.m_nScores[v] = record.lGameScore[chair];
        m_pView->stopAlarm(v);
        m_pView->setPlayerTrusteeStatus(v, false);
        // A winning farmer gets the spring mark if the landlord made exactly one play in the whole
        // hand.
        if (v != landlord && record.lGameScore[chair] > 0 && logic.m_bLandlordPlayedOnce) m_pView->showSpring(v, true);
    }
    if (logic.m_bNoFarmerPlayed && logic.m_nScores[landlord] > 0) m_pView->showSpring(landlord, false);
    int offset = 0;
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        const int v = switchChair(chair);
        const int count = record.cbCardCount[chair];
        // The local player's remaining cards are already visible in his hand, so only the
        // neighbours' are laid open.
        if (v != 0 && count > 0)
            m_pView->getCardControl(v)->createSendCard(v, landlord, record.cbCardData + offset, count, true);
        // The offset moves on for skipped hands too. With counts 0, 5 and 7 the slices start at 0,
        // 0 and 5, even if the second chair is the local one.
        offset += count;
    }
    for (int v = 0; v < GAME_PLAYER; ++v) m_pView->showSendCardType(v, "");
    m_pView->showResultAnimate();
    return true;
}

bool CClientDlg_FightLL::onUserDouble(const void* data, int size) {
    CMD_S_Double record;
    if (!readExact(data, size, record)) return false;
    const int v = switchChair(record.wChairID);
    if (v < 0) return false;
    if (record.cbDouble) m_pView->ShowMulripleFlag(v);
    // The local player's answer has been accepted, whether yes or no, so the question is taken
    // away.
    if (v == 0) m_pView->hideAllCardOperateBtn();
    return true;
}

bool CClientDlg_FightLL::onTimeLimit(const void* data, int size) {
    CMD_S_TimeLimit record;
    if (!readExact(data, size, record)) return false;
    // applyTurn does not check the chair again and uses the view chair as an index, so an invalid
    // one has to stop here.
    if (switchChair(record.wChairID) < 0) return false;
    applyTurn(record.cbPhase, record.wChairID, record.nTimeLeftMs);
    return true;
}

void CClientDlg_FightLL::applyTurn(int phase, int chair, int32_t timeLeftMs) {
    CGameLogic_LL& logic = *m_pLogic;
    const int v = switchChair(chair);
    // This needs the previous player's view chair, so m_nCurrentViewChair is replaced only near
    // the end of the method.
    m_pView->HideClockWhichChairOver(logic.m_nCurrentViewChair);
    logic.m_nPhase = phase;
    if (phase == PHASE_CALLING) {
        m_pView->ShowSelectLLScore(v);
        m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupCalling, v == 0);
    } else if (phase == PHASE_DOUBLING) {
        if (logic.m_bDoubleAllowed) m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupDoubling, true);
    } else if (phase == PHASE_PLAYING) {
        m_pView->playRoleAnimation(v, "think");
        m_pView->ShowAuxiliaryMenu(true);
        // Another's turn: no button of the local player's (a play the server made for him, an
        // answer to the doubling) stays up.
        if (v != 0) m_pView->hideAllCardOperateBtn();
        if (v == 0) {
            m_pView->checkSendCardEnable();
            // The same choice as in onCLickPrompt: left before right, and -1 for a free lead.
            const int live = logic.m_bLeftCardsLive ? 1 : (logic.m_bRightCardsLive ? 2 : -1);
            const int turnCount = validCount(logic.m_nTurnCardCount) ? logic.m_nTurnCardCount : 0;
            std::vector<uint8_t> hand = m_pView->getCardControl(0)->handCards();
            if (live > 0 && turnCount > 0 && hand.size() <= MAX_COUNT) {
                uint8_t cards[MAX_COUNT] = {};
                uint8_t turn[MAX_COUNT] = {};
                std::memcpy(cards, hand.data(), hand.size());
                std::memcpy(turn, logic.m_cbShownCardData[live], turnCount);
                logic.SortCardList(cards, static_cast<uint8_t>(hand.size()), CGameLogic_LL::ST_ORDER);
                logic.SortCardList(turn, static_cast<uint8_t>(turnCount), CGameLogic_LL::ST_ORDER);
                tagOutCardResult_LL result = {};
                // The comparison uses the play as shown on the table and not m_cbHintCardData,
                // which moves on with each suggestion and would make the hand look too weak.
                logic.m_bNoBiggerCard = !logic.judgeSendCard(cards, static_cast<uint8_t>(hand.size()), turn,
                                                             static_cast<uint8_t>(turnCount), result);
            } else {
                // A free lead: whatever was said of an earlier turn no longer holds.
                logic.m_bNoBiggerCard = false;
            }
            m_pView->ShowNoBiggerCard(logic.m_bNoBiggerCard);
            m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupPlaying, true);
        }
        // Normally the old play of the chair now on turn is removed. After a rocket it is the
        // other way round: that chair's cards stay and the others' go. DeleteSendCard clears the
        // flag, but the branch has been chosen by then, so the loop still reaches both chairs.
        if (logic.m_bRocketJustPlayed) {
            for (int w = 0; w < GAME_PLAYER; ++w)
                if (w != v) m_pView->getCardControl(w)->DeleteSendCard();
        } else {
            m_pView->getCardControl(v)->DeleteSendCard();
        }
    }
    logic.m_nCurrentViewChair = v;
    // Whole seconds are shown and the rest is cut off: 14999 ms becomes 14, and less than one
    // second becomes 0.
    const int seconds = timeLeftMs / 1000;
    m_pView->ShowTimeClock(v, seconds);
    logic.m_nSecondsLeft = seconds;
}

// ---- scene messages ------------------------------------------------------------------------------

std::unique_ptr<tagSceneSummary_LL> CClientDlg_FightLL::switchStruct(const void* data, int size,
                                                                      unsigned char status) {
    if (!data) return nullptr;
    auto summary = std::make_unique<tagSceneSummary_LL>();
    // Fields that a status does not carry remain zero; a free table, for example, yields three
    // hand counts of 0.
    std::memset(summary.get(), 0, sizeof *summary);
    switch (status) {
        case GS_FREE: {
            CMD_S_StatusFree s;
            // Only this status accepts a longer message; the other three require the exact size.
            if (size < static_cast<int>(sizeof s)) return nullptr;
            std::memcpy(&s, data, sizeof s);
            summary->dwBaseScore = s.dwBaseScore;
            summary->cbUnread = s.cbReserved[0];
            summary->cbTrial = s.cbTrial;
            summary->dwTrialValue = s.dwTrialValue;
            break;
        }
        case GS_CALLING: {
            CMD_S_StatusCall s;
            if (!readExact(data, size, s)) return nullptr;
            summary->dwBaseScore = s.dwBaseScore;
            summary->cbUnread = s.cbReserved[0];
            summary->cbTrial = s.cbTrial;
            summary->dwTrialValue = s.dwTrialValue;
            std::memcpy(summary->cbHandCardData, s.cbHandCardData, MAX_COUNT);
            // During the calling nobody has the bottom cards yet, so the record carries no counts
            // and each hand is taken as the dealt size. The counts are single bytes, which is why
            // memset can fill them.
            std::memset(summary->cbHandCardCount, HAND_COUNT, GAME_PLAYER);
            std::memcpy(summary->cbTrustee, s.cbTrustee, GAME_PLAYER);
            break;
        }
        case GS_DOUBLING: {
            CMD_S_StatusDouble s;
            if (!readExact(data, size, s)) return nullptr;
            summary->dwBaseScore = s.dwBaseScore;
            summary->cbUnread = s.cbReserved;
            summary->cbTrial = s.cbTrial;
            summary->dwTrialValue = s.dwTrialValue;
            std::memcpy(summary->cbHandCardData, s.cbHandCardData, MAX_COUNT);
            std::memcpy(summary->cbHandCardCount, s.cbCardCount, GAME_PLAYER);
            std::memcpy(summary->cbTrustee, s.cbTrustee, GAME_PLAYER);
            break;
        }
        case GS_PLAYING: {
            CMD_S_StatusPlay s;
            if (!readExact(data, size, s)) return nullptr;
            summary->dwBaseScore = s.dwBaseScore;
            summary->cbUnread = s.cbReserved[15];
            summary->cbTrial = s.cbTrial;
            summary->dwTrialValue = s.dwTrialValue;
            std::memcpy(summary->cbHandCardData, s.cbHandCardData, MAX_COUNT);
            std::memcpy(summary->cbHandCardCount, s.cbCardCount, GAME_PLAYER);
            std::memcpy(summary->cbTrustee, s.cbTrustee, GAME_PLAYER);
            break;
        }
        default: return nullptr;
    }
    // Checked once for the four layouts, since initGameInfo uses these counts as loop limits and
    // as sizes for the hand slots.
    for (uint8_t count : summary->cbHandCardCount)
        if (!validCount(count)) return nullptr;
    return summary;
}

// Takes over the summary and applies what the scene messages have in common. A null summary
// changes nothing. With free set it stops after scores and seats, as no hand has been dealt.
void CClientDlg_FightLL::initGameInfo(std::unique_ptr<tagSceneSummary_LL> summary, bool free) {
    if (!summary) return;
    CGameLogic_LL& logic = *m_pLogic;
    if (summary->cbTrial == 1) {
        logic.m_bTrial = true;
        logic.m_nTrialValue = static_cast<int32_t>(summary->dwTrialValue);
        m_pView->showTryPlayImg();
    }
    logic.m_nBaseScore = static_cast<int32_t>(summary->dwBaseScore);
    m_pView->setBottomScore();
    m_pView->setSeatInfo();
    if (free) return;

    if (IClientKernel* k = kernel()) k->SetIsPlaying(true);
    if (m_pView->waitPrompt()) m_pView->waitPrompt()->setVisible(false);
    if (m_pView->readyMarker()) m_pView->readyMarker()->setVisible(false);
    // Finds the server chair that is shown at view chair 0, because the counts are ordered by
    // server chair. With own chair 1, switchChair(0) gives 1 and switchChair(1) gives 0, so the
    // result is 1.
    const int me = switchChair(0) == 0 ? 0 : (switchChair(1) == 0 ? 1 : 2);
    const int myCount = summary->cbHandCardCount[me];
    CCardControl_FightLL* local = m_pView->getCardControl(0);
    // The bottom argument must be false here: a hand that is down to 3 cards would otherwise be
    // written into slots 17 to 19 instead of 0 to 2.
    local->setMyHandCard(summary->cbHandCardData, myCount, false);
    // One call shows one card, so the call is repeated until the restored hand is complete; the
    // slots have to be filled before.
    for (int i = 0; i < myCount; ++i) local->createHandCard(CCardControl_FightLL::kKindLocal);
    uint8_t backs[MAX_COUNT];
    std::memset(backs, CCardControl_FightLL::kCardBack, sizeof backs);
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        const int v = switchChair(chair);
        if (v == 0) continue;
        const int count = summary->cbHandCardCount[chair];
        CCardControl_FightLL* side = m_pView->getCardControl(v);
        // The neighbours' hands are known by number only, so their slots are filled with backs.
        side->setMyHandCard(backs, count, false);
        const int kind = v == 1 ? CCardControl_FightLL::kKindLeftBacks : CCardControl_FightLL::kKindRightBacks;
        for (int i = 0; i < count; ++i) side->createHandCard(kind);
    }
    for (int chair = 0; chair < GAME_PLAYER; ++chair)
        m_pView->setPlayerTrusteeStatus(switchChair(chair), summary->cbTrustee[chair] != 0);
    m_pView->updateUserInfo();
}

bool CClientDlg_FightLL::onEntryFree(const void* data, int size) {
    auto summary = switchStruct(data, size, GS_FREE);
    if (!summary) return false;
    initGameInfo(std::move(summary), true);
    // A player seated at a waiting table is ready for the next hand (the hall deals when all are).
    IClientKernel* k = kernel();
    // A spectator holds no seat in the hand and therefore does not report ready.
    if (k && !k->IsLookonMode()) k->SendUserReady(nullptr, 0);
    return true;
}

bool CClientDlg_FightLL::onEntryCallScore(const void* data, int size) {
    CMD_S_StatusCall s;
    if (!readExact(data, size, s) || switchChair(s.wCurrentChair) < 0) return false;
    initGameInfo(switchStruct(data, size, GS_CALLING), false);
    CGameLogic_LL& logic = *m_pLogic;
    logic.m_nCallScore = s.cbHighestScore;
    m_pView->showReverseLandlordCards();
    // After a call of 3 nothing higher can be called, so the calling buttons come up only while
    // the highest call is 2 or less.
    if (switchChair(s.wCurrentChair) == 0 && s.cbHighestScore <= 2)
        m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupCalling, true);
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        const uint8_t score = s.cbCallScore[chair];
        // Only real calls from 1 to 3 are shown again; with any other value the chair gets no
        // mark.
        if (score >= 1 && score <= 3) m_pView->ShowChairScore(switchChair(chair), score);
    }
    return true;
}

bool CClientDlg_FightLL::onEntryCallDouble(const void* data, int size) {
    CMD_S_StatusDouble s;
    if (!readExact(data, size, s)) return false;
    const int landlord = switchChair(s.wLandlordChair);
    if (landlord < 0) return false;
    // The record is checked and the summary built before the view is touched, so a rejected
    // message leaves the table as it was.
    auto summary = switchStruct(data, size, GS_DOUBLING);
    if (!summary) return false;
    initGameInfo(std::move(summary), false);
    CGameLogic_LL& logic = *m_pLogic;
    // On a return to the table the server says whether doubling is open; in a running hand
    // onBeLandlord derives it from the call and the landlord's seat.
    logic.m_bDoubleAllowed = s.cbMayDouble != 0;
    m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupDoubling, logic.m_bDoubleAllowed);
    logic.m_nLandlordViewChair = landlord;
    m_pView->showLandLordFlag(landlord);
    logic.m_nMultiple = s.cbMultiple;
    m_pView->refreshDoubleCount();
    std::memcpy(logic.m_cbBottomCardData, s.cbBottomCard, BOTTOM_COUNT);
    m_pView->AfterOffLineCenterCardShow(logic.m_cbBottomCardData);
    for (int chair = 0; chair < GAME_PLAYER; ++chair)
        if (s.cbDoubled[chair]) m_pView->ShowMulripleFlag(switchChair(chair));
    return true;
}

bool CClientDlg_FightLL::onEntryPlaying(const void* data, int size) {
    CMD_S_StatusPlay s;
    if (!readExact(data, size, s)) return false;
    const int landlord = switchChair(s.wLandlordChair);
    const int current = switchChair(s.wCurrentChair);
    const int n = s.cbTurnCardCount;
    // With no play on the table the turn chair has no meaning, so 0 is put in and the check below
    // does not reject the message for it.
    const int last = n > 0 ? switchChair(s.wTurnChair) : 0;
    if (landlord < 0 || current < 0 || last < 0 || !validCount(n)) return false;
    auto summary = switchStruct(data, size, GS_PLAYING);
    if (!summary) return false;
    initGameInfo(std::move(summary), false);

    CGameLogic_LL& logic = *m_pLogic;
    if (current == 0) m_pView->setBtnsStatus(CGameClientView_FightLL::kGroupPlaying, true);
    m_pView->ShowAuxiliaryMenu(true);
    logic.m_nLandlordViewChair = landlord;
    // What the counts tell of the hand so far (a client that comes back starts from nothing).
    logic.m_bNoFarmerPlayed = true;
    for (int chair = 0; chair < GAME_PLAYER; ++chair) {
        const int count = s.cbCardCount[chair];
        if (switchChair(chair) == landlord) {
            // With 17 dealt and 3 bottom cards the landlord starts on 20, so a smaller count means
            // he has played. A farmer starts on 17, and any other count shows that a farmer has
            // played.
            logic.m_bLandlordHasPlayed = count < HAND_COUNT + BOTTOM_COUNT;
            if (count != HAND_COUNT + BOTTOM_COUNT - 1) logic.m_bLandlordPlayedOnce = false;
        } else if (count != HAND_COUNT) {
            logic.m_bNoFarmerPlayed = false;
        }
    }
    for (int chair = 0; chair < GAME_PLAYER; ++chair)
        if (s.cbDoubled[chair]) m_pView->ShowMulripleFlag(switchChair(chair));
    m_pView->getCardControl(1)->showSurplusCount(1);
    m_pView->getCardControl(2)->showSurplusCount(2);
    m_pView->showLandLordFlag(landlord);
    std::memcpy(logic.m_cbBottomCardData, s.cbBottomCard, BOTTOM_COUNT);
    m_pView->AfterOffLineCenterCardShow(logic.m_cbBottomCardData);
    if (n > 0) {
        std::memset(logic.m_cbShownCardData[last], 0, MAX_COUNT);
        std::memcpy(logic.m_cbShownCardData[last], s.cbTurnCardData, n);
        std::memset(logic.m_cbHintCardData, 0, MAX_COUNT);
        std::memcpy(logic.m_cbHintCardData, s.cbTurnCardData, n);
        // Rebuilds what onPlayerSendCard would have recorded, so that the hint and the turn check
        // treat the restored play like one just received.
        if (last == 1) logic.m_bLeftCardsLive = true;
        if (last == 2) logic.m_bRightCardsLive = true;
        logic.m_nTurnCardCount = n;
        logic.m_nHintCount = n;
        m_pView->getCardControl(last)->offLineSendCard(last, landlord, s.cbTurnCardData, n);
    }
    // The call and the doublings are multiplied: a call of 3 with a multiplier of 2 gives 6.
    logic.m_nMultiple = s.cbLandScore * s.wMultiplier;
    m_pView->refreshDoubleCount();
    // This comes last because it reads the live flags, the turn count and the shown cards restored
    // above to tell whether the local player can beat the play.
    applyTurn(s.cbPhase, s.wCurrentChair, s.nTimeLeftMs);
    return true;
}
