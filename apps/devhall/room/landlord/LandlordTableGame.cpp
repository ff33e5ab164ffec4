/*
 * Runs a three-chair hand through calling, an optional doubling step and playing, with the frame's
 * status byte deciding which moves count. startTurn opens each step: it raises the turn serial,
 * announces the time limit to the table and sets the single turn timer. That announcement, handed
 * back through onBotMessage, is what makes bots move, while the timer moves for a chair that stays
 * silent or is in trustee. Clients, bots and timer all end in onCall, onDouble, onPlay or onPass,
 * which check the move before changing anything. finishHand settles the scores, and onRoundEnd
 * returns the table to free.
 */
#include "apps/devhall/room/landlord/LandlordTableGame.h"

#include <algorithm>
#include <cstring>

#include "apps/devhall/room/landlord/LandlordChoice.h"

namespace devhall {

using namespace fightll;

namespace {

constexpr int kFarmerCloseToWinning = 3;  // cards left that make a bot use its bombs

// Turn order is 0, 1, 2 and then 0 again.
uint16_t nextChair(uint16_t chair) { return static_cast<uint16_t>((chair + 1) % GAME_PLAYER); }

}  // namespace

CLandlordTableGame::CLandlordTableGame(ITableFrame& frame)
    : CLandlordTableGame(frame, std::make_unique<CSecureLandlordDeals>()) {}

// Takes ownership of the deal source, which must not be null because deal() uses it unchecked.
CLandlordTableGame::CLandlordTableGame(ITableFrame& frame, std::unique_ptr<ILandlordDealSource> deals)
    : m_frame(frame), m_deals(std::move(deals)) {}

// --- the hand's course ----------------------------------------------------------------------------

void CLandlordTableGame::onGameStart(const std::vector<uint16_t>& chairs) {
    if (chairs.size() != GAME_PLAYER) {
        m_frame.dismissRound(kNeedsThree);  // the shape asks for three; never deal to an empty chair
        return;
    }
    // Cleared here and not in deal(), which also runs again within a round when nobody calls and
    // must then keep each chair's trustee setting.
    for (Seat& seat : m_seats) seat.trustee = false;
    deal();
}

// Sets up a fresh hand, at the start of a round or after three calls of 0. The turn serial is
// deliberately not among the fields reset: it goes on counting, so a bot message from the earlier
// deal does not match the new turn.
void CLandlordTableGame::deal() {
    const LandlordDeal next = m_deals->nextDeal();
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        Seat& seat = m_seats[chair];
        const bool trustee = seat.trustee;
        seat = Seat{};
        seat.trustee = trustee;
        // Each chair takes its own run of 17 cards: chair 1 gets indexes 17 to 33.
        std::copy(next.cards.begin() + chair * HAND_COUNT, next.cards.begin() + (chair + 1) * HAND_COUNT, seat.cards);
        seat.count = HAND_COUNT;
        m_rules.SortCardList(seat.cards, seat.count, CGameLogic_LL::ST_ORDER);
    }
    std::copy(next.cards.begin() + 51, next.cards.end(), m_cbBottom);
    // The remainder keeps the first caller a valid chair whatever the source returns.
    m_wFirstCaller = next.firstChair % GAME_PLAYER;
    m_wLandlord = INVALID;
    m_cbLandScore = 0;
    m_wMultiplier = 1;
    m_wTurnChair = INVALID;
    m_cbTurnCount = 0;
    std::memset(m_cbTurnCards, 0, sizeof m_cbTurnCards);
    m_frame.setGameStatus(GS_CALLING);

    for (uint16_t to = 0; to < GAME_PLAYER; ++to) {
        // A new zeroed record for each receiver, with only that chair's row filled, so no client
        // is sent another player's cards.
        CMD_S_SendCard record{};
        record.wFirstChair = m_wFirstCaller;
        std::copy(m_seats[to].cards, m_seats[to].cards + HAND_COUNT, record.cbCardData[to]);
        m_frame.sendGameMessage(to, SUB_S_SEND_CARD, &record, sizeof record);
    }
    // Comes after the cards, so that clients hold their hands when the first turn is announced.
    startTurn(PHASE_CALLING, m_wFirstCaller);
}

// The phase, chair and serial are stored before the announcement, because onBotMessage compares
// the returning message with them.
void CLandlordTableGame::startTurn(uint8_t phase, uint16_t chair) {
    m_cbPhase = phase;
    m_wCurrentChair = chair;
    ++m_cbTurnSerial;
    const int timeout = m_frame.getTurnTimeoutMs();
    m_turnDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    CMD_S_TimeLimit record{};
    record.cbTurnSerial = m_cbTurnSerial;
    record.cbPhase = phase;
    record.wChairID = chair;
    record.nTimeLeftMs = timeout;
    m_frame.sendGameMessageAll(SUB_S_TIME_LIMIT, &record, sizeof record);
    // Doubling waits for both farmers at once, so one chair's trustee setting must not shorten the
    // time of the other.
    const bool trustee = phase == PHASE_DOUBLING ? false : m_seats[chair].trustee;
    // The minimum keeps the trustee delay from outlasting a shorter room timeout. Setting the
    // timer also replaces the one of the previous turn.
    m_frame.setTimer(kTurnTimer, trustee ? std::min(timeout, kTrusteeDelayMs) : timeout);
}

// The steady clock is not moved by changes to the system time. A deadline already passed gives 0,
// not a negative time.
int32_t CLandlordTableGame::timeLeftMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_turnDeadline - std::chrono::steady_clock::now());
    return static_cast<int32_t>(std::max<int64_t>(0, left.count()));
}

uint8_t CLandlordTableGame::highestCall() const {
    uint8_t highest = 0;
    for (const Seat& seat : m_seats) {
        // 0xFF marks a chair that has not called yet; counted as a score it would beat every real
        // call.
        if (seat.callScore != 0xFF) highest = std::max(highest, seat.callScore);
    }
    return highest;
}

// With chair 1 calling first, the calls 1, 0 and 2 come from chairs 1, 2 and 0. After chair 0 the
// next chair is the first caller again, so the round of calls is done and chair 0 becomes landlord
// with 2.
void CLandlordTableGame::onCall(uint16_t chair, uint8_t score) {
    if (m_frame.getGameStatus() != GS_CALLING || chair != m_wCurrentChair) return;
    const uint8_t highest = highestCall();
    // A call must be 0 or top the highest so far. A refused call leaves the turn and its timer
    // running, so the chair can still call properly.
    if (score > 3 || (score != 0 && score <= highest)) return;  // refused
    m_seats[chair].callScore = score;
    const uint16_t next = nextChair(chair);
    const bool roundDone = next == m_wFirstCaller;
    // A call of 3 cannot be topped, so it decides at once without asking the remaining chairs.
    const bool decided = score == 3 || (roundDone && std::max(highest, score) > 0);

    CMD_S_LandScore record{};
    record.wCallChair = chair;
    record.cbCallScore = score;
    record.cbHighestScore = std::max(highest, score);
    if (decided) {
        uint16_t landlord = chair;
        for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
            // Calls above 0 strictly rise, so exactly one chair holds the highest score.
            if (m_seats[c].callScore != 0xFF && m_seats[c].callScore == record.cbHighestScore) landlord = c;
        }
        record.wNextChair = INVALID;
        record.cbDecided = 1;
        record.wLandlordChair = landlord;
        std::copy(m_cbBottom, m_cbBottom + BOTTOM_COUNT, record.cbBottomCard);
        // Sent before decideLandlord, whose own messages open the next phase, so clients learn the
        // landlord and the bottom cards first.
        m_frame.sendGameMessageAll(SUB_S_LAND_SCORE, &record, sizeof record);
        decideLandlord(landlord);
        return;
    }
    record.wNextChair = roundDone ? INVALID : next;
    record.wLandlordChair = INVALID;
    m_frame.sendGameMessageAll(SUB_S_LAND_SCORE, &record, sizeof record);
    if (roundDone) {
        deal();  // nobody called
    } else {
        startTurn(PHASE_CALLING, next);
    }
}

// Expects the winning call in the landlord's seat and the bottom cards still in m_cbBottom. The
// landlord's hand grows from 17 to 20 cards and is sorted again, because the play search and the
// fallback in moveFor rely on sorted cards.
void CLandlordTableGame::decideLandlord(uint16_t landlord) {
    m_wLandlord = landlord;
    m_cbLandScore = m_seats[landlord].callScore;
    Seat& seat = m_seats[landlord];
    std::copy(m_cbBottom, m_cbBottom + BOTTOM_COUNT, seat.cards + seat.count);
    seat.count = static_cast<uint8_t>(seat.count + BOTTOM_COUNT);
    m_rules.SortCardList(seat.cards, seat.count, CGameLogic_LL::ST_ORDER);
    if (m_cbLandScore < 3) {
        startPlaying();
        return;
    }
    // A landlord won with 3 points lets the farmers double; a farmer in trustee does not.
    m_frame.setGameStatus(GS_DOUBLING);
    // Marking the landlord as answered lets onDouble wait for all seats without a special case,
    // and makes it refuse an answer from the landlord.
    for (uint16_t c = 0; c < GAME_PLAYER; ++c) m_seats[c].doubleAnswered = c == landlord || m_seats[c].trustee;
    // With both farmers in trustee there is no answer to wait for, so the doubling step is
    // skipped.
    if (m_seats[nextChair(landlord)].doubleAnswered && m_seats[nextChair(nextChair(landlord))].doubleAnswered) {
        startPlaying();
        return;
    }
    // The named chair only stands for the step; onDouble takes the farmers' answers in either
    // order.
    startTurn(PHASE_DOUBLING, nextChair(landlord));
}

void CLandlordTableGame::onDouble(uint16_t chair, bool yes) {
    // The first answer counts; a second one from the same chair is dropped, also when the timer
    // has given it.
    if (m_frame.getGameStatus() != GS_DOUBLING || m_seats[chair].doubleAnswered) return;
    m_seats[chair].doubleAnswered = true;
    m_seats[chair].doubled = yes;
    CMD_S_Double record{};
    record.wChairID = chair;
    record.cbDouble = yes ? 1 : 0;
    m_frame.sendGameMessageAll(SUB_S_DOUBLE, &record, sizeof record);
    if (std::all_of(std::begin(m_seats), std::end(m_seats), [](const Seat& s) { return s.doubleAnswered; })) startPlaying();
}

// Reached straight from decideLandlord or after the last doubling answer. The start message goes
// out before startTurn, so clients know the landlord when the first playing turn is announced.
void CLandlordTableGame::startPlaying() {
    m_frame.setGameStatus(GS_PLAYING);
    CMD_S_GameStart record{};
    record.wLandlordChair = m_wLandlord;
    record.cbLandScore = m_cbLandScore;
    record.wCurrentChair = m_wLandlord;
    m_frame.sendGameMessageAll(SUB_S_GAME_START, &record, sizeof record);
    m_wTurnChair = m_wLandlord;  // the landlord leads freely
    m_cbTurnCount = 0;
    startTurn(PHASE_PLAYING, m_wLandlord);
}

// All checks come before the first change, so false means the hand, turn and timer are as they
// were. moveFor depends on this when it tries a pass after a refused play.
bool CLandlordTableGame::onPlay(uint16_t chair, const uint8_t cards[], uint8_t count) {
    if (m_frame.getGameStatus() != GS_PLAYING || chair != m_wCurrentChair) return false;
    if (count == 0 || count > MAX_COUNT) return false;
    Seat& seat = m_seats[chair];
    uint8_t play[MAX_COUNT];
    std::copy(cards, cards + count, play);
    m_rules.SortCardList(play, count, CGameLogic_LL::ST_ORDER);
    for (uint8_t i = 0; i < count; ++i) {
        // After sorting, equal cards lie side by side, so comparing neighbours finds a card listed
        // twice.
        if (!m_rules.IsValidCard(play[i]) || (i > 0 && play[i] == play[i - 1])) return false;
    }
    const uint8_t type = m_rules.GetCardType(play, count);
    if (type == CGameLogic_LL::CT_ERROR) return false;
    // On a free lead there is nothing to beat, and a valid card type is enough.
    if (!freeLead() && !m_rules.CompareCard(m_cbTurnCards, play, m_cbTurnCount, count)) return false;
    // Cards are removed from a copy, so a play with a card the chair does not hold cannot damage
    // the real hand.
    uint8_t rest[MAX_COUNT];
    std::copy(seat.cards, seat.cards + seat.count, rest);
    if (!m_rules.RemoveCard(play, count, rest, seat.count)) return false;  // not held

    // With 20 cards held and 5 played, the 15 left move to the front, the count becomes 15 and the
    // slots behind them are zeroed.
    std::copy(rest, rest + seat.count - count, seat.cards);
    seat.count = static_cast<uint8_t>(seat.count - count);
    std::fill(seat.cards + seat.count, seat.cards + MAX_COUNT, 0);
    // finishHand reads this count to detect a spring.
    ++seat.plays;
    // Each bomb or rocket doubles the stake for the whole hand, so two of them make it four times
    // as high.
    if (type == CGameLogic_LL::CT_BOMB_CARD || type == CGameLogic_LL::CT_MISSILE_CARD) m_wMultiplier *= 2;
    m_wTurnChair = chair;
    m_cbTurnCount = count;
    std::memset(m_cbTurnCards, 0, sizeof m_cbTurnCards);
    std::copy(play, play + count, m_cbTurnCards);

    const uint16_t next = nextChair(chair);
    CMD_S_OutCard record{};
    record.cbCardCount = count;
    // An invalid next chair tells the clients that this play ended the hand.
    record.wNextChair = seat.count == 0 ? INVALID : next;
    record.wOutChair = chair;
    std::copy(play, play + count, record.cbCardData);
    // Only the head and the cards actually played are sent, not the whole card array.
    m_frame.sendGameMessageAll(SUB_S_OUT_CARD, &record, static_cast<int>(OUT_CARD_HEAD + count));
    if (seat.count == 0) {
        finishHand(chair);
    } else {
        startTurn(PHASE_PLAYING, next);
    }
    return true;
}

// A pass needs something to pass on, so it is refused on a free lead. If chair 0 played last, a
// pass by chair 1 leads to chair 2, and a pass by chair 2 leads back to chair 0, which opens a new
// turn.
bool CLandlordTableGame::onPass(uint16_t chair) {
    if (m_frame.getGameStatus() != GS_PLAYING || chair != m_wCurrentChair || freeLead()) return false;
    const uint16_t next = nextChair(chair);
    CMD_S_PassCard record{};
    record.cbNewTurn = next == m_wTurnChair ? 1 : 0;
    record.wPassChair = chair;
    record.wNextChair = next;
    m_frame.sendGameMessageAll(SUB_S_PASS_CARD, &record, sizeof record);
    if (record.cbNewTurn) {
        m_cbTurnCount = 0;  // two passes: the last player leads freely
        std::memset(m_cbTurnCards, 0, sizeof m_cbTurnCards);
    }
    startTurn(PHASE_PLAYING, next);
    return true;
}

// Called by onPlay as soon as a hand is empty, while the seats still hold the cards, play counts
// and doubling answers that the result needs.
void CLandlordTableGame::finishHand(uint16_t winner) {
    m_frame.killTimer(kTurnTimer);
    const bool landlordWins = winner == m_wLandlord;
    uint8_t spring = 0;
    // Spring 1 means the landlord won before either farmer played a card; spring 2 means a farmer
    // won after the landlord's opening play stayed his only one.
    if (landlordWins) {
        bool farmerPlayed = false;
        for (uint16_t c = 0; c < GAME_PLAYER; ++c) farmerPlayed |= c != m_wLandlord && m_seats[c].plays > 0;
        if (!farmerPlayed) spring = 1;
    } else if (m_seats[m_wLandlord].plays == 1) {
        spring = 2;
    }
    if (spring) m_wMultiplier *= 2;

    // Each farmer's stake against the landlord; a loser pays at most what he carries.
    std::vector<int64_t> changes(m_frame.getChairCount(), 0);
    // Widened to 64 bits before multiplying. A cell score of 10, a call of 3 and one bomb give 10
    // * 3 * 2 = 60, and a farmer who doubled stands for 120.
    const int64_t unit = int64_t(m_frame.getCellScore()) * m_cbLandScore * m_wMultiplier;
    // Both farmers are paid from this one amount, the lower chair first. If the landlord carries
    // 100 and owes 60 and 120, the first gets 60 and the second the remaining 40.
    int64_t landlordCanPay = std::max<int64_t>(0, m_frame.getChairScore(m_wLandlord));
    for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
        if (c == m_wLandlord) continue;
        int64_t stake = unit * (m_seats[c].doubled ? 2 : 1);
        if (landlordWins) {
            stake = std::min(stake, std::max<int64_t>(0, m_frame.getChairScore(c)));
        } else {
            stake = std::min(stake, landlordCanPay);
            landlordCanPay -= stake;
        }
        const int64_t farmerChange = landlordWins ? -stake : stake;
        if (c < changes.size()) changes[c] = farmerChange;
        // The landlord's entry takes the opposite of each farmer's change, so the changes add up
        // to 0.
        if (m_wLandlord < changes.size()) changes[m_wLandlord] -= farmerChange;
    }

    CMD_S_GameEnd record{};
    // Includes bombs and spring but not a farmer's own doubling, which differs from chair to
    // chair.
    record.wMultiple = static_cast<uint16_t>(m_cbLandScore * m_wMultiplier);
    record.cbSpring = spring;
    size_t at = 0;
    for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
        record.lGameScore[c] = static_cast<int32_t>(c < changes.size() ? changes[c] : 0);
        record.cbCardCount[c] = m_seats[c].count;
        // The cards left are packed in chair order without gaps, and the counts tell where each
        // hand starts: with counts 0, 5 and 3, chair 2 starts at index 5.
        std::copy(m_seats[c].cards, m_seats[c].cards + m_seats[c].count, record.cbCardData + at);
        at += m_seats[c].count;
    }
    // Must precede concludeRound, which leads to onRoundEnd and the free state.
    m_frame.sendGameMessageAll(SUB_S_GAME_END, &record, sizeof record);
    m_frame.concludeRound(changes);
}

// Runs after a scored and after a dismissed hand. The invalid current chair makes onTimer return
// early, and the cleared trustee flags keep the setting from reaching the next round.
void CLandlordTableGame::onRoundEnd() {
    m_frame.setGameStatus(GS_FREE);
    m_cbPhase = 0;
    m_wCurrentChair = INVALID;
    for (Seat& seat : m_seats) seat.trustee = false;
}

void CLandlordTableGame::onUserLeave(uint16_t chair, bool inRound) {
    // A leaver who was not in the round, or who goes between rounds, does not disturb the table.
    if (!inRound || m_frame.getGameStatus() == GS_FREE || chair >= GAME_PLAYER) return;
    m_frame.dismissRound(kHandLeft);
}

// --- trustee, timeouts and bots --------------------------------------------------------------------

void CLandlordTableGame::setTrustee(uint16_t chair, bool on) {
    // Asking for the state already set sends nothing to the table.
    if (m_seats[chair].trustee == on) return;
    m_seats[chair].trustee = on;
    CMD_S_Trustee record{};
    record.wChairID = chair;
    record.cbTrustee = on ? 1 : 0;
    m_frame.sendGameMessageAll(SUB_S_TRUSTEE, &record, sizeof record);
    // If it is this chair's turn, its wait is cut to the trustee delay. Doubling is left out
    // because its timer serves both farmers.
    if (on && chair == m_wCurrentChair && m_cbPhase != PHASE_DOUBLING) {
        m_frame.setTimer(kTurnTimer, std::min(m_frame.getTurnTimeoutMs(), kTrusteeDelayMs));
    }
}

// Only picks the cards; an empty result means a pass, and the caller makes the move.
std::vector<uint8_t> CLandlordTableGame::autoPlay(uint16_t chair, bool keepBombs) const {
    const Seat& seat = m_seats[chair];
    if (freeLead()) return landlordLowestPlay(seat.cards, seat.count, nullptr, 0, keepBombs);
    return landlordLowestPlay(seat.cards, seat.count, m_cbTurnCards, m_cbTurnCount, keepBombs);
}

// Makes the cautious move for a chair: a call of 0, no doubling, or the lowest play that beats the
// turn.
void CLandlordTableGame::moveFor(uint16_t chair) {
    switch (m_frame.getGameStatus()) {
        case GS_CALLING:
            onCall(chair, 0);
            break;
        case GS_DOUBLING:
            // The status is tested on every step because the last answer starts the playing phase
            // from inside onDouble.
            for (uint16_t c = 0; c < GAME_PLAYER && m_frame.getGameStatus() == GS_DOUBLING; ++c) {
                if (!m_seats[c].doubleAnswered) onDouble(c, false);
            }
            break;
        case GS_PLAYING: {
            const std::vector<uint8_t> play = autoPlay(chair, false);
            // An empty or refused play turns into a pass.
            if (play.empty() || !onPlay(chair, play.data(), static_cast<uint8_t>(play.size()))) {
                if (!onPass(chair)) {
                    // Cannot happen with a sound search; never stall the hand.
                    const uint8_t lowest = m_seats[chair].cards[m_seats[chair].count - 1];
                    onPlay(chair, &lowest, 1);
                }
            }
            break;
        }
        default:
            break;
    }
}

void CLandlordTableGame::onTimer(int timerID) {
    // Also guards the seat index, since the current chair is invalid between rounds.
    if (timerID != kTurnTimer || m_frame.getGameStatus() == GS_FREE || m_wCurrentChair >= GAME_PLAYER) return;
    const uint16_t chair = m_wCurrentChair;
    // Only a missed playing turn puts a player in trustee; a missed call or doubling answer does
    // not. The move follows at once below.
    if (m_frame.getGameStatus() == GS_PLAYING && !m_frame.isBotChair(chair)) setTrustee(chair, true);
    // Bots normally move from onBotMessage, so for them the timer is a fallback. Doubling goes to
    // moveFor even when a bot is named, because the other farmer may still owe an answer.
    if (m_frame.isBotChair(chair) && m_frame.getGameStatus() != GS_DOUBLING) {
        botMove(chair);
    } else {
        moveFor(chair);
    }
}

void CLandlordTableGame::botMove(uint16_t chair) {
    Seat& seat = m_seats[chair];
    switch (m_frame.getGameStatus()) {
        case GS_CALLING:
            if (chair == m_wCurrentChair) onCall(chair, landlordBotCall(seat.cards, seat.count, highestCall()));
            break;
        case GS_DOUBLING:
            // With a highest call of 2 passed in, the result is 3 or 0, so a bot doubles only with
            // a hand it would have called 3 on.
            if (!seat.doubleAnswered) onDouble(chair, landlordBotCall(seat.cards, seat.count, 2) == 3);
            break;
        case GS_PLAYING: {
            if (chair != m_wCurrentChair) break;
            // A farmer lets his partner's cards stand and passes, rather than beating his own
            // side.
            const bool partnerLeads = chair != m_wLandlord && m_wTurnChair != m_wLandlord && !freeLead();
            if (partnerLeads && m_cbTurnCount > 0 && onPass(chair)) break;
            // Bombs stay in hand unless an opponent is about to go out.
            bool opponentClose = false;
            for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
                // The landlord plays against both farmers, a farmer only against the landlord.
                const bool opponent = chair == m_wLandlord ? c != chair : c == m_wLandlord;
                opponentClose |= opponent && m_seats[c].count <= kFarmerCloseToWinning;
            }
            const std::vector<uint8_t> play = autoPlay(chair, !opponentClose);
            if (play.empty() || !onPlay(chair, play.data(), static_cast<uint8_t>(play.size()))) moveFor(chair);
            break;
        }
        default:
            break;
    }
}

// The time limit announcement is the one message that bots act on; the others sent to their chairs
// are dropped here.
void CLandlordTableGame::onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    if (sub != SUB_S_TIME_LIMIT || size != static_cast<int>(sizeof(CMD_S_TimeLimit)) || chair >= GAME_PLAYER) return;
    CMD_S_TimeLimit turn{};
    std::memcpy(&turn, data, sizeof turn);
    if (turn.cbTurnSerial != m_cbTurnSerial || turn.cbPhase != m_cbPhase) return;  // a turn that has passed
    // In the doubling phase the message names just one farmer, so a bot reacts whichever chair is
    // named; onDouble's own check stops repeated answers.
    if (turn.cbPhase == PHASE_DOUBLING || turn.wChairID == chair) botMove(chair);
}

// --- the clients' messages -------------------------------------------------------------------------

bool CLandlordTableGame::onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    // The chair check protects every seat index used further on.
    if (chair >= GAME_PLAYER || size < 0 || (size > 0 && !data)) return false;
    // False closes the connection, so it is returned for a wrong size or an unknown sub. A move
    // the rules refuse, such as one out of turn, still returns true.
    switch (sub) {
        case SUB_C_LAND_SCORE:
            if (size != static_cast<int>(sizeof(CMD_C_LandScore))) return false;
            onCall(chair, data[0]);
            return true;
        case SUB_C_OUT_CARD: {
            if (size != static_cast<int>(sizeof(CMD_C_OutCard))) return false;
            CMD_C_OutCard record{};
            std::memcpy(&record, data, sizeof record);
            onPlay(chair, record.cbCardData, record.cbCardCount);  // a refused play changes nothing
            return true;
        }
        case SUB_C_PASS_CARD:
            if (size != 0) return false;
            onPass(chair);
            return true;
        case SUB_C_TRUSTEE: {
            if (size != static_cast<int>(sizeof(CMD_C_Trustee))) return false;
            CMD_C_Trustee record{};
            std::memcpy(&record, data, sizeof record);
            // Trustee exists only during a hand; a request between rounds is accepted but has no
            // effect.
            if (m_frame.getGameStatus() != GS_FREE) setTrustee(chair, record.cbTrustee != 0);
            return true;
        }
        case SUB_C_DOUBLE:
            if (size != static_cast<int>(sizeof(CMD_C_Double))) return false;
            if (chair != m_wLandlord) onDouble(chair, data[0] != 0);
            return true;
        default:
            return false;
    }
}

// --- scenes ---------------------------------------------------------------------------------------

// What a player holds in a trial room (the client checks it before the next hand); 0 elsewhere.
uint32_t CLandlordTableGame::trialValue(uint16_t chair) const {
    if (!m_frame.isTrialRoom()) return 0;
    const int64_t score = m_frame.getChairScore(chair);
    // Negative holdings show as 0, and larger ones stop at the biggest 32-bit value instead of
    // wrapping round.
    return score <= 0 ? 0 : static_cast<uint32_t>(std::min<int64_t>(score, UINT32_MAX));
}

// Rebuilds the view of one chair for the current status. The chair's own cards are copied from its
// seat, so a player who comes back can go on from there.
void CLandlordTableGame::sendGameScene(uint16_t chair) {
    if (chair >= GAME_PLAYER) return;
    // Raised to at least 0 before the cast, as a negative value would become a huge unsigned one.
    const uint32_t base = static_cast<uint32_t>(std::max(0, m_frame.getCellScore()));
    const Seat& mine = m_seats[chair];
    switch (m_frame.getGameStatus()) {
        case GS_CALLING: {
            CMD_S_StatusCall scene{};
            scene.cbHighestScore = highestCall();
            scene.dwBaseScore = base;
            scene.wCurrentChair = m_wCurrentChair;
            for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
                // Chairs that have not called yet are sent as 0xFF, which keeps them apart from a
                // call of 0.
                scene.cbCallScore[c] = m_seats[c].callScore;
                scene.cbTrustee[c] = m_seats[c].trustee;
            }
            std::copy(mine.cards, mine.cards + mine.count, scene.cbHandCardData);
            scene.cbTrial = m_frame.isTrialRoom() ? 1 : 0;
            scene.dwTrialValue = trialValue(chair);
            m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
            return;
        }
        case GS_DOUBLING: {
            CMD_S_StatusDouble scene{};
            fillDecidedScene(scene, chair);
            scene.cbMultiple = m_cbLandScore;
            // False for the landlord and for farmers already in trustee, because decideLandlord
            // marked them as answered.
            scene.cbMayDouble = !mine.doubleAnswered;
            scene.cbTrial = m_frame.isTrialRoom() ? 1 : 0;
            scene.dwTrialValue = trialValue(chair);
            m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
            return;
        }
        case GS_PLAYING: {
            CMD_S_StatusPlay scene{};
            fillDecidedScene(scene, chair);
            scene.wMultiplier = m_wMultiplier;
            scene.cbLandScore = m_cbLandScore;
            scene.wTurnChair = m_wTurnChair;
            scene.wCurrentChair = m_wCurrentChair;
            // On a free lead the turn fields stay zero, so the client shows nothing to beat.
            if (!freeLead()) {
                scene.cbTurnCardCount = m_cbTurnCount;
                std::copy(m_cbTurnCards, m_cbTurnCards + m_cbTurnCount, scene.cbTurnCardData);
            }
            // The time really left, not the full limit, since the scene may be asked for in the
            // middle of a turn.
            scene.nTimeLeftMs = timeLeftMs();
            scene.cbPhase = PHASE_PLAYING;
            scene.cbTrial = m_frame.isTrialRoom() ? 1 : 0;
            scene.dwTrialValue = trialValue(chair);
            m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
            return;
        }
        default: {
            CMD_S_StatusFree scene{};
            scene.dwBaseScore = base;
            scene.cbTrial = m_frame.isTrialRoom() ? 1 : 0;
            scene.dwTrialValue = trialValue(chair);
            m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
            return;
        }
    }
}

}  // namespace devhall
