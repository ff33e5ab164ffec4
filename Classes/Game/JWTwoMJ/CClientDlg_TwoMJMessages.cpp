// The game messages of the server: game start, discards, draws, ready declarations, prompts,
// operation results, game over, trustee and the turn clock.
#include <algorithm>
#include <cstring>

#include "Game/JWTwoMJ/CCardControl_TwoMJ.h"
#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "room/ClientKernel.h"
#include "room/UserManager.h"

using namespace twomj;
using Logic = CGameLogic_TwoMJ;

namespace {

// Copies the leading bytes of a message into a zeroed record; false when the message is
// shorter than `needed` bytes (the fields the handler reads).
template <typename T>
bool readRecord(const void* data, int size, int needed, T& record) {
    // Zeroed first, so fields beyond the end of a short message read as 0.
    record = T{};
    if (size < needed || (size > 0 && !data)) return false;
    // Copies no more than the record holds: the tail of a longer message is ignored, and a shorter
    // one fills only its leading fields.
    std::memcpy(&record, data, std::min<size_t>(size_t(size), sizeof(T)));
    return true;
}

constexpr float kDiceSeconds = CClientDlg_TwoMJ::kDiceAnimationSeconds;
// The view's "set_seat_for_you.png" prompt, shown after the play-again button until a hand starts.
constexpr char kWaitPromptName[] = "mj_wait_prompt";

void removeNamed(plat::Node* root, const char* name, int depth) {
    // The depth counts levels below the root's own children. A start of 2 searches children,
    // grandchildren and great-grandchildren, then stops at -1.
    if (!root || depth < 0) return;
    while (plat::Node* found = root->getChildByName(name)) found->removeFromParent();
    for (plat::Node* child : root->getChildren()) removeNamed(child, name, depth - 1);
}

}  // namespace

// The guard to use before a tile byte from the server indexes a count array: a byte that is no
// tile gives an index of MAX_INDEX or more.
bool CClientDlg_TwoMJ::isTile(uint8_t tile) const { return m_GameLogic.SwitchToCardIndex(tile) < Logic::MAX_INDEX; }

IClientUserItem* CClientDlg_TwoMJ::userAtChair(uint16_t chair) const {
    IClientKernel* kernel = IClientKernel::get();
    if (!kernel) return nullptr;
    // A slot number is not taken to be a chair number, so the slots are searched for the user who
    // reports this chair. An empty chair gives null.
    for (unsigned short slot = 0; slot < CGameUserManager::kSlotCount; ++slot) {
        IClientUserItem* user = kernel->GetTableUserItem(slot);
        if (user && user->GetChairID() == chair) return user;
    }
    return nullptr;
}

void CClientDlg_TwoMJ::removePrompts() {
    // resetOperate also opens the hand to touch and allows a discard: the callers decide that.
    const bool touch = m_pGameClientView->isTouchEnabled();
    // Both flags are saved around resetOperate and put back, so removing the buttons leaves the
    // turn as it was. sendMJ then opens the hand where needed, and OnPlayerSendCard closes it.
    const bool may = m_bMayDiscard;
    m_pGameClientView->resetOperate();
    m_pGameClientView->setTouchEnabled(touch);
    m_bMayDiscard = may;
}

void CClientDlg_TwoMJ::createUserHeads() {
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        if (IClientUserItem* user = userAtChair(chair)) m_pGameClientView->CreateUserHead(user->GetGender(), switchChair(chair));
    }
}

// --- 100 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::OnGameStart(const void* data, int size) {
    CMD_S_GameStart start{};
    if (size != int(sizeof(start)) || !readRecord(data, size, size, start)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    // Comes before every switchChair call below, since the banker and the heads are placed by view
    // chair.
    setMyChair();
    removeNamed(view, kWaitPromptName, 2);
    seatUsers();
    view->ShowAuxiliaryMenu(true);
    // A ready declaration belongs to one hand and must not carry over into this one.
    view->setDiscardDeclaresReady(false);
    view->setCellScore(start.lCellScore);
    view->setDice(start.wSiceCount[0], start.wSiceCount[1]);
    view->setBankerView(switchChair(start.wBankerUser));
    view->createCenterCard();
    // These are the view's own counts, one per kind of tile, which later win and kong analyses
    // read. Count and hand card are added together, so a byte that is no tile leaves neither:
    // three equal tiles add 3 to one entry and three cards to the hand.
    uint8_t* counts = view->cardIndex();
    for (uint8_t tile : start.cbCardData) {
        if (!isTile(tile)) continue;
        ++counts[m_GameLogic.SwitchToCardIndex(tile)];
        view->createHandCard(0, tile, false);
    }
    // The opponent's tiles are unknown here, so 0 stands for each hidden one.
    for (int i = 0; i < 13; ++i) view->createHandCard(1, 0, false);
    createUserHeads();
    view->ShowDiceAnimationVelmora(start.wSiceCount);
    // The callback keeps a raw view pointer but is scheduled on that same view, so it depends on
    // no other object staying alive.
    view->scheduleOnce([view](float) { view->ShowSpriteAfterDiceAnimate(); }, kDiceSeconds, "twomj_dice");
    return true;
}

// --- 101 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::OnPlayerSendCard(const void* data, int size) {
    CMD_S_OutCard out{};
    // The two tests together demand the exact size. They are repeated here because replayed
    // messages skip the dispatcher.
    if (size > int(sizeof(out)) || !readRecord(data, size, sizeof(out), out)) return false;
    if (!isTile(out.cbOutCardData)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    const uint16_t v = switchChair(out.wOutCardUser);
    // The local ready state stands only while the discard-declares-ready flag is set too. The
    // restored scene sets both for a ready player, otherwise the next discard from either side
    // would clear it.
    if (view->isLocalReadyDeclared() && !view->isDiscardDeclaresReady()) view->setLocalReadyDeclared(false);
    if (v == 0) removePrompts();
    view->createSendCard(v, out.cbOutCardData);
    view->playCardValueVoice(v, out.cbOutCardData);
    if (v == 0) {
        uint8_t& count = view->cardIndex()[m_GameLogic.SwitchToCardIndex(out.cbOutCardData)];
        // The count is unsigned, so taking one from 0 would wrap to 255 and spoil every later
        // analysis.
        if (count > 0) --count;
        // The right to discard ends with the player's own discard and returns with the next draw,
        // or with a restored turn.
        m_bMayDiscard = false;
    }
    return true;
}

// --- 102 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::sendMJ(const void* data, int size) {
    CMD_S_SendCard send{};
    if (!readRecord(data, size, sizeof(send), send)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    const uint16_t v = switchChair(send.wCurrentUser);
    const uint8_t tile = send.cbCardData;
    // The player's own tile indexes the counts below and must be valid. The opponent's is not
    // checked because it is never used.
    if (v == 0 && !isTile(tile)) return false;
    view->setKongFromPrompt(false);
    m_wPrevChair = m_wNowChair;
    view->setTrusteeAllowed(true);
    // An opponent's draw only adds a hidden card: no counts, prompts or turn flags of the local
    // player change.
    if (v == 1) {
        view->createHandCard(1, 0, true);
        return true;
    }
    removePrompts();
    view->setSelectedCard(tile);
    // Counted before any analysis, since the kong search needs the full hand and winsWithDrawn
    // expects the drawn tile to be in it.
    ++view->cardIndex()[m_GameLogic.SwitchToCardIndex(tile)];
    // A hand declared ready gets no free choice of discard, so touch stays as it was and
    // onReadyDraw decides what happens to the tile.
    if (!view->isLocalReadyDeclared()) {
        view->setTouchEnabled(true);
        m_bMayDiscard = true;
    }
    // Cleared so that no kong found at an earlier draw can be offered again.
    m_GangCardResult = tagGangCardResult{};
    m_GameLogic.AnalyseGangCard(view->cardIndex(), view->weaveItems(0), view->weaveCount(0), m_GangCardResult);
    view->createHandCard(0, tile, true);
    if (view->isLocalReadyDeclared()) {
        onReadyDraw(tile);
    } else {
        onFreeDraw(tile);
    }
    return true;
}

// The analysis takes the winning tile apart from the rest of the hand, so one copy is removed
// first. With a drawn tile held twice, it gets a count of 1 plus the tile itself. Work is done on
// a copy, and the view's counts stay unchanged.
bool CClientDlg_TwoMJ::winsWithDrawn(uint8_t tile) const {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    uint8_t without[Logic::MAX_INDEX];
    std::memcpy(without, view->cardIndex(), sizeof(without));
    uint8_t& count = without[m_GameLogic.SwitchToCardIndex(tile)];
    if (count == 0) return false;
    --count;
    CChiHuRight right;
    return m_GameLogic.AnalyseChiHuCard(without, view->weaveItems(0), view->weaveCount(0), tile, right, true, true) ==
           Logic::WIK_CHI_HU;
}

// Tries the kong on copies and asks whether the result still waits for a tile. With no melds and
// 14 tiles in hand, the four leave 10, and the kong is added as the first meld. The view's hand
// and melds are not touched.
bool CClientDlg_TwoMJ::kongKeepsReady(uint8_t tile) const {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    const uint8_t count = view->weaveCount(0);
    // The trial kong is written at index count, so one meld slot must still be free.
    if (count >= MAX_WEAVE) return false;
    uint8_t hand[Logic::MAX_INDEX];
    std::memcpy(hand, view->cardIndex(), sizeof(hand));
    uint8_t& held = hand[m_GameLogic.SwitchToCardIndex(tile)];
    if (held < 4) return false;
    held = 0;
    tagWeaveItem weaves[MAX_WEAVE];
    std::copy(view->weaveItems(0), view->weaveItems(0) + count, weaves);
    tagWeaveItem& kong = weaves[count];
    kong = tagWeaveItem{};
    kong.cbWeaveKind = Logic::WIK_GANG;
    kong.cbCenterCard = tile;
    kong.wProvideUser = m_wMyChair;
    std::fill(std::begin(kong.cbCardData), std::end(kong.cbCardData), tile);
    // Only the verdict is needed here, so no arrays are passed for the discards or waits.
    return m_GameLogic.AnalyseTingCard(hand, weaves, uint8_t(count + 1), nullptr, nullptr) == Logic::WIK_LISTEN;
}

// Tells whether a kong can be made by adding a fourth tile to a pung already on the table, where
// the hand itself does not hold all four.
bool CClientDlg_TwoMJ::hasDeclaredPung(uint8_t tile) const {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    const tagWeaveItem* weaves = view->weaveItems(0);
    for (uint8_t i = 0; i < view->weaveCount(0); ++i) {
        if (weaves[i].cbWeaveKind == Logic::WIK_PENG && weaves[i].cbCenterCard == tile) return true;
    }
    return false;
}

void CClientDlg_TwoMJ::onReadyDraw(uint8_t tile) {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    // A win comes before kongs and the automatic discard. The tile is kept until the player
    // answers, and this holds under trustee too.
    if (winsWithDrawn(tile)) {
        view->ShowTingHuQi(CGameClientView_TwoMJ::kShowGiveUp | CGameClientView_TwoMJ::kShowHu);
        return;
    }
    // Under trustee no kong is offered, so a draw that does not win goes straight to the discard.
    if (m_GangCardResult.cbCardCount > 0 && !view->isLocalTrustee()) {
        bool offered = false;
        for (uint8_t i = 0; i < m_GangCardResult.cbCardCount && i < 4; ++i) {
            const uint8_t kong = m_GangCardResult.cbCardData[i];
            const bool inHand = view->cardIndex()[m_GameLogic.SwitchToCardIndex(kong)] == 4;
            // Four in hand may be used only if the hand stays ready without them. With fewer in
            // hand, the kong needs a declared pung of the same tile, so a pung on the table plus
            // the drawn fourth is offered.
            if (inHand ? kongKeepsReady(kong) : hasDeclaredPung(kong)) {
                view->createGangBtn(kong);
                offered = true;
            }
        }
        // With a kong button up, the choice is the player's and the drawn tile is not sent. If
        // every candidate was rejected, the code falls through to the discard.
        if (offered) {
            view->ShowTingHuQi(CGameClientView_TwoMJ::kShowGiveUp);
            return;
        }
    }
    // Cleared before sending, so the hand cannot discard a second time on this draw.
    m_bMayDiscard = false;
    // The hand is declared ready already: a discard that declared it again would be refused.
    sendMyCard(0, tile);
}

// Collects everything the draw allows into one set of buttons. A win takes the place of the ready
// offer, while kongs combine with either: a ready hand with a kong shows give up and ready beside
// the kong button. With nothing to offer, no panel opens and the player simply discards.
void CClientDlg_TwoMJ::onFreeDraw(uint8_t tile) {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    int bits = 0;
    if (winsWithDrawn(tile)) {
        bits |= CGameClientView_TwoMJ::kShowGiveUp | CGameClientView_TwoMJ::kShowHu;
    } else if (refreshTingList()) {
        bits |= CGameClientView_TwoMJ::kShowGiveUp | CGameClientView_TwoMJ::kShowTing;
    }
    if (!view->isLocalTrustee() && m_GangCardResult.cbCardCount > 0) {
        for (uint8_t i = 0; i < m_GangCardResult.cbCardCount && i < 4; ++i) view->createGangBtn(m_GangCardResult.cbCardData[i]);
        bits |= CGameClientView_TwoMJ::kShowGiveUp;
    }
    if (bits) view->ShowTingHuQi(bits);
}

bool CClientDlg_TwoMJ::refreshTingList() {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    uint8_t* outs = view->tingDiscards();
    // With a wait array the analysis lists every discard, not only the first.
    uint8_t waits[Logic::MAX_INDEX];
    m_GameLogic.AnalyseTingCard(view->cardIndex(), view->weaveItems(0), view->weaveCount(0), outs, waits);
    // The list lives in the view and is filled in place. An entry of 0 is no tile, so a single
    // nonzero entry means some discard makes the hand ready.
    return std::any_of(outs, outs + Logic::MAX_INDEX, [](uint8_t t) { return t != 0; });
}

// --- 103 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::waitForHu(const void* data, int size) {
    CMD_S_ListenCard listen{};
    // Only the fields before the waits are required, so a message without them is still accepted.
    // Missing waits would read as zeros, which is why the size is tested again below.
    if (!readRecord(data, size, offsetof(CMD_S_ListenCard, cbHuCard), listen)) return false;
    // The waits count only when all 34 came and the first is not the "none" mark.
    const bool waits = size >= int(sizeof(listen)) && listen.cbHuCard[0] != LISTEN_NO_WAITS;
    applyListen(switchChair(listen.wChairID), listen.cbListen == 1, waits ? listen.cbHuCard : nullptr);
    return true;
}

void CClientDlg_TwoMJ::applyListen(uint16_t viewChair, bool declared, const uint8_t* huCards) {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    // The local hand may already be laid down, and then neither the turning nor the voice is
    // repeated. The ready flag below is set in both cases.
    if (declared && !(viewChair == 0 && view->handControl(0)->isHandDown())) {
        view->changeHandCardDown(viewChair);
        view->playOprateVoice(viewChair, "ting");
    }
    if (viewChair != 0) return;
    if (declared) view->setLocalReadyDeclared(true);
    // Independent of the declaration: waits are shown whenever they came, and null leaves the
    // display alone.
    if (huCards) view->ShowKeHuCard(huCards);
}

// --- 104 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::promptForSelect(const void* data, int size) {
    CMD_S_OperateNotify notify{};
    if (!readRecord(data, size, sizeof(notify), notify)) return false;
    // A prompt for the opponent or without actions counts as handled. It is settled before the
    // tile check, so an empty prompt needs no valid tile.
    if (switchChair(notify.wChairID) != 0 || notify.cbActionMask == 0) return true;
    if (!isTile(notify.cbActionCard)) return false;
    showOperatePrompt(notify.cbActionMask, notify.cbActionCard);
    return true;
}

// Each bit of the mask is tested by itself, so several offers can stand together. Mask 24 is 8 +
// 16: a pung button and a kong button, with give up alone on the panel. Mask 96 is 32 + 64: no
// tile buttons, but ready, win and give up.
void CClientDlg_TwoMJ::showOperatePrompt(uint8_t mask, uint8_t tile) {
    CGameClientView_TwoMJ* view = m_pGameClientView;
    view->setSelectedCard(tile);
    // A chow or pung would break up a hand declared ready, so these are left out, while kong and
    // win are still offered.
    if (!view->isDiscardDeclaresReady()) {
        if (mask & Logic::WIK_LEFT) view->createChiBtn(0, tile);
        if (mask & Logic::WIK_CENTER) view->createChiBtn(1, tile);
        if (mask & Logic::WIK_RIGHT) view->createChiBtn(2, tile);
        if (mask & Logic::WIK_PENG) view->createPengBtn(tile);
    }
    if (mask & Logic::WIK_GANG) {
        // Marks the kong as an answer to the server's prompt; the next draw in sendMJ clears the
        // mark.
        view->setKongFromPrompt(true);
        view->createGangBtn(tile);
    }
    int bits = CGameClientView_TwoMJ::kShowGiveUp;
    if (mask & Logic::WIK_LISTEN) bits |= CGameClientView_TwoMJ::kShowTing;
    if (mask & Logic::WIK_CHI_HU) bits |= CGameClientView_TwoMJ::kShowHu;
    view->ShowTingHuQi(bits);
}

// --- 105 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::selectResult(const void* data, int size) {
    CMD_S_OperateResult result{};
    if (size > int(sizeof(result)) || !readRecord(data, size, sizeof(result), result)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    const uint16_t operating = switchChair(result.wOperateUser);
    // Code 0 is a give-up: it forms no meld, and its tile is not checked.
    if (result.cbOperateCode != 0) {
        if (!isTile(result.cbOperateCard)) return false;
        view->playerSellectPrompt(operating, switchChair(result.wProvideUser), result.cbOperateCode,
                                  result.cbOperateCard);
    }
    // After a chow or pung the player discards without drawing, so onFreeDraw never runs and the
    // ready offer must be made here. The tests run left to right, so the list is refreshed only
    // for the local player's undeclared hand.
    if (operating == 0 && !view->isLocalReadyDeclared() && refreshTingList()) view->ShowTingHuQi(CGameClientView_TwoMJ::kShowGiveUp | CGameClientView_TwoMJ::kShowTing);
    return true;
}

// --- 106 -------------------------------------------------------------------------------------

bool CClientDlg_TwoMJ::onGameOver(const void* data, int size) {
    CMD_S_GameEnd end{};
    if (size != int(sizeof(end)) || !readRecord(data, size, size, end)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    // The raw message is kept and this handler runs again from replayDeferred. The score and the
    // game counter below therefore change only when the result is shown. A second message before
    // that replaces the first.
    if (!view->isTableReady()) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_GameOverMessage.assign(bytes, bytes + size);
        m_bHasGameOver = true;
        return true;
    }
    view->ShowAuxiliaryMenu(false);
    // The server orders scores by its own chairs, the view by local player first. With the local
    // player on chair 1, scores of -8 and 8 become 8 and -8, and opponent is 0, the index for the
    // opponent's tiles.
    int32_t scores[GAME_PLAYER] = {};
    uint16_t opponent = 0;
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        const uint16_t v = switchChair(chair);
        scores[v] = end.lGameScore[chair];
        if (v == 1) opponent = chair;
    }
    m_lLastGameScore = scores[0];
    ++m_nGamesOver;
    // The voice belongs to the winner's view chair; a score of 0 has no winner and stays silent.
    if (scores[0] != 0) view->playOprateVoice(scores[0] > 0 ? 0 : 1, "hu");
    // The count comes from the message and is cut to the length of the tile array it describes.
    const uint8_t count = std::min<uint8_t>(end.cbCardCount[opponent], MAX_HAND);
    view->ShowEndCard(end.cbCardData[opponent], count, end.cbProvideCard, scores[1]);
    view->SettleAccounts(switchChair(end.wProvideUser), scores, end.wFanCount, end.cbProvideCard);
    return true;
}

// --- 107 and 300 -----------------------------------------------------------------------------

bool CClientDlg_TwoMJ::onTrustee(const void* data, int size) {
    CMD_S_Trustee trustee{};
    if (size != int(sizeof(trustee)) || !readRecord(data, size, size, trustee)) return false;
    m_pGameClientView->isTrusteeShow(switchChair(trustee.wChairID), trustee.bTrustee != 0);
    return true;
}

bool CClientDlg_TwoMJ::onTimeLimit(const void* data, int size) {
    CMD_S_TimeLimit limit{};
    if (size != int(sizeof(limit)) || !readRecord(data, size, size, limit)) return false;
    CGameClientView_TwoMJ* view = m_pGameClientView;
    // Stops the old clock before the chair is overwritten. Before the first clock the chair is
    // INVALID_CHAIR, and there is nothing to hide.
    if (m_wNowChair < GAME_PLAYER) view->HideClockWhichChairOver(m_wNowChair);
    m_cbClockType = limit.cbClockType;
    const uint16_t v = switchChair(limit.wChairID);
    setNowWhichChairSelect(v);
    // A negative time from the peer shows as 0 rather than a minus sign.
    setTimeLimitCount(std::max<int32_t>(limit.lTimeMs, 0) / 1000);
    // Only exactly 1000 counts: 1500 also shows as 1 second through the whole-number division but
    // does not set this flag.
    m_bLastSecond = limit.lTimeMs == 1000;
    view->ShowClockWhichChairGoOn(v);
    view->ShowTimeLimit(v, m_nTimeLimitCount);
    // Removed before it is scheduled again, so each time limit starts a fresh clock callback.
    view->unscheduleClock();
    view->scheduleClock();
    return true;
}

void CClientDlg_TwoMJ::sendTrustee(bool on) {
    CMD_C_Trustee trustee{};
    trustee.bTrustee = on ? 1 : 0;
    SendData(SUB_C_TRUSTEE, &trustee, sizeof(trustee));
    if (!on && m_pGameClientView) m_pGameClientView->unscheduleClock();
}
