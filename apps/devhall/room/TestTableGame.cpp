/*
 * Plays the rounds by keeping one entry in m_hands for each chair dealt in and moving the frame's
 * status byte between free and play. A round opens in onGameStart, and plays arrive through
 * onGameMessage, from bots as well, since onBotMessage builds the same message a client would
 * send. The last play or the turn timer leads to finishRound, which reports the result and hands
 * the scores to the frame. The frame then calls onRoundEnd, which empties m_hands, so pointers
 * into it must not be used after a round has ended.
 */
#include "apps/devhall/room/TestTableGame.h"

#include <algorithm>
#include <cstring>

namespace devhall {

constexpr const char* kTestRoundLeft = "A player left the table; the round ends without scores.";

// Gives null for a chair that is not in the round, such as one that sat down after the deal;
// callers rely on that to ignore it.
CTestTableGame::Hand* CTestTableGame::handOf(uint16_t chair) {
    for (Hand& hand : m_hands) {
        if (hand.chair == chair) return &hand;
    }
    return nullptr;
}

void CTestTableGame::onGameStart(const std::vector<uint16_t>& chairs) {
    // Counted up before the deals go out, so that onBotMessage can tell a late deal of the former
    // round from a current one.
    ++m_dwRound;
    m_hands.clear();
    for (uint16_t chair : chairs) {
        // The result body in finishRound is sized for this many entries, so the round must not
        // hold more.
        if (m_hands.size() >= TEST_MAX_RESULT_ENTRIES) break;
        // random(100) gives 0 to 99, so the number is 1 to 100 and 0 stays free to mean "none" in
        // the scene.
        m_hands.push_back({chair, 1 + m_frame.random(100), false});
    }
    m_frame.setGameStatus(GAME_STATUS_PLAY);
    m_frame.setTimer(kTurnTimer, m_frame.getTurnTimeoutMs());
    // Copy: a bot's answer comes later, but a send may fail and change nothing here.
    const std::vector<Hand> hands = m_hands;
    for (const Hand& hand : hands) {
        CMD_S_TestDeal deal{};
        deal.dwRound = m_dwRound;
        deal.wChairID = hand.chair;
        deal.dwNumber = hand.number;
        m_frame.sendGameMessage(hand.chair, SUB_S_TEST_DEAL, &deal, sizeof deal);
    }
}

// False is kept for malformed messages. A play that merely comes too late, for instance after the
// timer has played for the chair, returns true and keeps the connection.
bool CTestTableGame::onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    if (sub != SUB_C_TEST_PLAY || size != static_cast<int>(sizeof(CMD_C_TestPlay))) return false;
    CMD_C_TestPlay play{};
    std::memcpy(&play, data, sizeof play);
    Hand* hand = m_frame.getGameStatus() == GAME_STATUS_PLAY ? handOf(chair) : nullptr;
    if (!hand || hand->played || hand->number != play.dwNumber) return true;  // ignored
    markPlayed(*hand);
    // Ending the round clears m_hands, so hand is not touched after this.
    if (std::all_of(m_hands.begin(), m_hands.end(), [](const Hand& h) { return h.played; })) finishRound();
    return true;
}

// Does not check for an earlier play itself; both callers do so first.
void CTestTableGame::markPlayed(Hand& hand) {
    hand.played = true;
    CMD_S_TestPlayed played{};
    played.wChairID = hand.chair;
    m_frame.sendGameMessageAll(SUB_S_TEST_PLAYED, &played, sizeof played);
}

void CTestTableGame::onTimer(int timerID) {
    // With no hands, finishRound would read an entry that does not exist.
    if (timerID != kTurnTimer || m_frame.getGameStatus() != GAME_STATUS_PLAY || m_hands.empty()) return;
    for (Hand& hand : m_hands) {
        if (!hand.played) markPlayed(hand);
    }
    finishRound();
}

void CTestTableGame::onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    if (sub != SUB_S_TEST_DEAL || size != static_cast<int>(sizeof(CMD_S_TestDeal))) return;
    CMD_S_TestDeal deal{};
    std::memcpy(&deal, data, sizeof deal);
    if (deal.dwRound != m_dwRound) return;  // a deal of a round that ended meanwhile
    CMD_C_TestPlay play{};
    play.dwNumber = deal.dwNumber;
    // Going through the normal entry means a bot's play meets the same checks, so one the timer
    // has already played for is ignored.
    onGameMessage(chair, SUB_C_TEST_PLAY, reinterpret_cast<const uint8_t*>(&play), sizeof play);
}

// The record starts zeroed, so a chair outside the running round gets number 0 and not played.
void CTestTableGame::sendGameScene(uint16_t chair) {
    CMD_S_TestScene scene{};
    scene.cbGameStatus = m_frame.getGameStatus();
    scene.dwRound = m_dwRound;
    scene.lCellScore = m_frame.getCellScore();
    scene.wChairCount = m_frame.getChairCount();
    if (scene.cbGameStatus == GAME_STATUS_PLAY) {
        if (const Hand* hand = handOf(chair)) {
            scene.dwNumber = hand->number;
            scene.cbPlayed = hand->played ? 1 : 0;
        }
    }
    m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
}

void CTestTableGame::onUserLeave(uint16_t chair, bool inRound) {
    if (!inRound || m_frame.getGameStatus() != GAME_STATUS_PLAY || !handOf(chair)) return;
    m_frame.dismissRound(kTestRoundLeft);
}

// m_dwRound is left alone, because it must keep rising from round to round.
void CTestTableGame::onRoundEnd() {
    m_hands.clear();
    m_frame.setGameStatus(GAME_STATUS_FREE);
}

// Needs at least one hand. With chair 1 on 77, chair 2 on 77 and chair 0 on 40, chair 1 wins.
void CTestTableGame::finishRound() {
    size_t best = 0;
    for (size_t i = 1; i < m_hands.size(); ++i) {
        const Hand& a = m_hands[i];
        const Hand& b = m_hands[best];
        if (a.number > b.number || (a.number == b.number && a.chair < b.chair)) best = i;
    }
    const uint16_t winner = m_hands[best].chair;
    std::vector<int64_t> changes(m_frame.getChairCount(), 0);
    int64_t pot = 0;
    for (const Hand& hand : m_hands) {
        if (hand.chair == winner) continue;
        // With a cell score of 10, a chair carrying 4 pays 4, and one at or below zero pays
        // nothing. The winner gets exactly the sum paid, so the changes add up to 0.
        const int64_t pay = std::max<int64_t>(0, std::min<int64_t>(m_frame.getCellScore(), m_frame.getChairScore(hand.chair)));
        changes[hand.chair] = -pay;
        pot += pay;
    }
    changes[winner] = pot;

    uint8_t body[sizeof(CMD_S_TestResult) + TEST_MAX_RESULT_ENTRIES * sizeof(tagTestResultEntry)];
    CMD_S_TestResult head{};
    head.dwRound = m_dwRound;
    head.wWinnerChair = winner;
    head.wCount = static_cast<uint16_t>(m_hands.size());
    std::memcpy(body, &head, sizeof head);
    size_t offset = sizeof head;
    for (const Hand& hand : m_hands) {
        tagTestResultEntry entry{};
        entry.wChairID = hand.chair;
        entry.dwNumber = hand.number;
        entry.lScoreChange = static_cast<int32_t>(changes[hand.chair]);
        std::memcpy(body + offset, &entry, sizeof entry);
        offset += sizeof entry;
    }
    // Only the filled part is sent: three hands make 8 + 3 * 10 = 38 bytes. It goes out before
    // concludeRound, which ends the round and its hands.
    m_frame.sendGameMessageAll(SUB_S_TEST_RESULT, body, static_cast<int>(offset));
    m_frame.killTimer(kTurnTimer);
    m_frame.concludeRound(changes);
}

}  // namespace devhall
