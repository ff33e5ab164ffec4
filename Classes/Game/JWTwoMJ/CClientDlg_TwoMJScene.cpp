// The playing scene: a player who comes back to a running hand finds the table as it was.
#include <algorithm>
#include <cstring>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"

using namespace twomj;
using Logic = CGameLogic_TwoMJ;

namespace {

// The valid tiles of a list, in order (bytes outside the 34 tiles are dropped).
int keepTiles(const CGameLogic_TwoMJ& logic, const uint8_t* tiles, int count, uint8_t* out) {
    // The output needs room for count tiles, since all may be kept. Tiles close up over dropped
    // bytes: five bytes of which two are invalid give three.
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (logic.SwitchToCardIndex(tiles[i]) < Logic::MAX_INDEX) out[kept++] = tiles[i];
    }
    return kept;
}

}  // namespace

bool CClientDlg_TwoMJ::onPlayGoOn(const void* data, int size) {
    CMD_S_StatusPlay scene{};
    if (size != int(sizeof(scene)) || !data) return false;
    std::memcpy(&scene, data, sizeof(scene));
    CGameClientView_TwoMJ* view = m_pGameClientView;
    setMyChair();
    // An unset chair falls back to 0, so both indexes stay within the two-player arrays. Chair 1
    // gives opponent 0.
    const uint16_t me = m_wMyChair < GAME_PLAYER ? m_wMyChair : 0;
    const uint16_t opponent = uint16_t(1 - me);

    // Input stays closed while the table is rebuilt and opens near the end only if the player may
    // discard.
    view->setTouchEnabled(false);
    m_bMayDiscard = false;
    view->setCellScore(scene.lCellScore);
    const int banker = switchChair(scene.wBankerUser);
    view->setBankerView(banker);
    view->ShowBanker(banker);
    if (scene.cbTrial == 1) {
        view->setTryPlay(true, scene.lTrialScore);
        view->showTryPlayImg();
    }
    seatUsers();
    view->ChangeMyGold();

    // The melds first: the wall leaves room for their kongs.
    int kongs = 0;
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        const uint16_t v = switchChair(chair);
        // The count comes from the message and is held to the array size before it drives the
        // copy.
        const uint8_t count = std::min<uint8_t>(scene.cbWeaveCount[chair], MAX_WEAVE);
        std::copy(scene.WeaveItem[chair], scene.WeaveItem[chair] + count, view->weaveItems(v));
        view->weaveCount(v) = count;
        for (uint8_t i = 0; i < count; ++i) {
            // Counts the kongs of both players together, since they share one wall.
            if (scene.WeaveItem[chair][i].cbWeaveKind == Logic::WIK_GANG) ++kongs;
        }
    }
    view->setDice(scene.wSiceCount[0], scene.wSiceCount[1]);
    view->setLeftCardCount(scene.cbLeftCardCount);
    view->createCenterCard();
    view->GoOnCenterCard(scene.cbLeftCardCount, kongs);

    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        uint8_t discards[MAX_DISCARD];
        const int count = keepTiles(m_GameLogic, scene.cbDiscardCard[chair],
                                    std::min<int>(scene.cbDiscardCount[chair], MAX_DISCARD), discards);
        view->offLineSendCard(switchChair(chair), discards, count);
    }

    // The hands, before the prompts and the ready declarations that read them.
    uint8_t hand[MAX_HAND];
    const int handCount = keepTiles(m_GameLogic, scene.cbCardData, MAX_HAND, hand);
    // Counts and visible cards come from the same filtered list, so they agree from the start.
    m_GameLogic.SwitchToCardIndex(hand, uint8_t(handCount), view->cardIndex());
    view->offLineHandCard(0, hand, handCount);
    // The scene gives only the number of the opponent's tiles, so zeros stand for the hidden
    // faces.
    const uint8_t hidden[MAX_HAND] = {};
    view->offLineHandCard(1, hidden, std::min<int>(scene.cbOtherCardCount, MAX_HAND));

    const bool myTurn = scene.wCurrentUser == m_wMyChair;
    if (myTurn && scene.cbActionMask != 0 && isTile(scene.cbActionCard)) {
        showOperatePrompt(scene.cbActionMask, scene.cbActionCard);
    }
    if (scene.cbListen[opponent] == 1) applyListen(1, true, nullptr);
    if (scene.cbListen[me] == 1) {
        // Both ready flags are needed: without this one, OnPlayerSendCard would drop the
        // declaration at the next discard.
        view->setDiscardDeclaresReady(true);
        applyListen(0, true, nullptr);
        view->setLocalReadyDeclared(true);
    }
    // An open offer must be answered before discarding, except ready, which is itself carried out
    // by a discard. Masks 0 and 32 open the hand; 8 or 64 leave it closed.
    if (myTurn && (scene.cbActionMask == 0 || scene.cbActionMask == Logic::WIK_LISTEN)) {
        m_bMayDiscard = true;
        view->setTouchEnabled(true);
    }
    view->showWeaves();

    view->isTrusteeShow(switchChair(opponent), scene.cbTrustee[opponent] != 0);
    view->isTrusteeShow(switchChair(me), scene.cbTrustee[me] != 0);
    createUserHeads();
    // Set only after the hands, melds and discards are in place, so the deferred messages act on a
    // complete table.
    view->setTableReady(true);
    replayDeferred();
    return true;
}
