/*
 * Runs a two-chair Mahjong hand as a loop of turns kept in m_phase and m_wCurrentUser. A draw
 * opens a Discard turn; the discard either leads straight to the opponent's draw or opens a
 * Respond turn in which he may claim it. A claimed meld leads back to a discard, a kong to a
 * replacement draw, and a win or an empty wall to finish, which reports the hand and concludes the
 * round. Client messages, the turn timer and the bots all drive these same steps. Hands are held
 * as counts by tile index and expanded to tile codes only for sending.
 */
#include "apps/devhall/room/mahjong/MahjongTableGame.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "apps/devhall/room/mahjong/MahjongBot.h"
#include "apps/devhall/room/mahjong/MahjongFan.h"

namespace devhall {

using namespace twomj;
using Logic = CGameLogic_TwoMJ;

namespace {

constexpr const char* kRoundLeft = "A player left the table; the hand ends without scores.";

// The size must match exactly, so a short or overlong message is refused. The bytes are copied
// instead of cast, because the buffer need not be aligned for T.
template <class T>
bool readExact(const uint8_t* data, int size, T& out) {
    if (size != static_cast<int>(sizeof(T)) || !data) return false;
    std::memcpy(&out, data, sizeof(T));
    return true;
}

// The tile codes a client may name. Checked before the code is converted to an index into a seat's
// counts.
bool isPlayedTile(uint8_t tile) { return (tile >= 0x01 && tile <= 0x09) || (tile >= 0x31 && tile <= 0x37); }

// code & (code - 1) clears the lowest set bit: 4 & 3 is 0 and passes, 6 & 5 leaves 4 and fails. A
// client thus cannot answer a prompt with several operations at once.
bool isSingleOperation(uint8_t code) { return code != 0 && (code & (code - 1)) == 0; }

}  // namespace

// Melds are compared as raw bytes, so every byte of each record counts, and so does the order in
// which melds and discards were added.
bool CMahjongTableGame::Seat::operator==(const Seat& o) const {
    const auto weaveBytes = [](const std::vector<tagWeaveItem>& w) {
        std::vector<uint8_t> bytes(w.size() * sizeof(tagWeaveItem));
        // data() of an empty vector may be null, which memcpy does not accept even for zero bytes.
        if (!w.empty()) std::memcpy(bytes.data(), w.data(), bytes.size());
        return bytes;
    };
    return index == o.index && weaveBytes(weaves) == weaveBytes(o.weaves) && discards == o.discards &&
           listen == o.listen && trustee == o.trustee;
}

// Compares the seats, the turn and the wall. The dice, the banker and the first-hand flag are left
// out, so two tables that differ only in these count as the same.
bool CMahjongTableGame::sameTableAs(const CMahjongTableGame& o) const {
    return m_seats[0] == o.m_seats[0] && m_seats[1] == o.m_seats[1] && m_phase == o.m_phase &&
           m_wCurrentUser == o.m_wCurrentUser && m_cbDrawnTile == o.m_cbDrawnTile &&
           m_cbActionMask == o.m_cbActionMask && m_cbRespondMask == o.m_cbRespondMask &&
           m_wOutCardUser == o.m_wOutCardUser && m_cbOutCardData == o.m_cbOutCardData &&
           m_wall.remaining() == o.m_wall.remaining();
}

CMahjongTableGame::CMahjongTableGame(ITableFrame& frame, WallSource wallSource)
    : m_frame(frame), m_wallSource(std::move(wallSource)) {}

uint8_t CMahjongTableGame::handCount(uint16_t chair) const { return m_logic.GetCardCount(m_seats[chair].index.data()); }

std::vector<uint8_t> CMahjongTableGame::handTiles(uint16_t chair) const {
    uint8_t tiles[MAX_HAND] = {};
    const uint8_t n = m_logic.SwitchToCardData(m_seats[chair].index.data(), tiles, MAX_HAND);
    return std::vector<uint8_t>(tiles, tiles + n);
}

// Works on any record with these fields: the start message and the play scene share it, so a
// client that gets the scene reads the same stake, dice and banker as one that saw the start.
template <class Record>
void CMahjongTableGame::fillHandHead(Record& record) const {
    record.lCellScore = m_frame.getCellScore();
    record.wSiceCount[0] = m_wSice[0];
    record.wSiceCount[1] = m_wSice[1];
    record.wBankerUser = m_wBankerUser;
}

// --- the hand's course -------------------------------------------------------------------

void CMahjongTableGame::onGameStart(const std::vector<uint16_t>& chairs) {
    if (chairs.size() != GAME_PLAYER) {  // a two-player game needs both chairs
        m_frame.dismissRound("");
        return;
    }
    std::vector<uint8_t> tiles;
    if (m_wallSource) tiles = m_wallSource();
    // A supplied wall is used only when it has the full number of tiles; without a source, or with
    // a wrong count, the tiles are shuffled with the frame's random numbers.
    if (tiles.size() != static_cast<size_t>(WALL_TILES)) {
        tiles = CMahjongWall::shuffled([this](uint32_t bound) { return m_frame.random(bound); });
    }
    m_wall.reset(std::move(tiles));
    m_wSice[0] = static_cast<uint16_t>(1 + m_frame.random(6));
    m_wSice[1] = static_cast<uint16_t>(1 + m_frame.random(6));
    // Drawn by lot only for the first hand. Later hands keep m_wBankerUser, which settleWin sets
    // to the winner and a drawn hand leaves alone.
    if (m_bFirstHand) m_wBankerUser = static_cast<uint16_t>(m_frame.random(GAME_PLAYER));
    m_bFirstHand = false;
    for (Seat& seat : m_seats) {
        // The trustee state outlives the hand; everything else in the seat starts afresh.
        const bool trustee = seat.trustee;
        seat = Seat{};
        seat.trustee = trustee;
    }
    // Thirteen tiles each, dealt one at a time in turn from the banker, 26 in all. The banker's
    // fourteenth comes from drawFor at the end, so that it is announced and analysed like any
    // other draw.
    for (int round = 0; round < 13; ++round) {
        for (uint16_t n = 0; n < GAME_PLAYER; ++n) {
            const uint16_t chair = static_cast<uint16_t>((m_wBankerUser + n) % GAME_PLAYER);
            ++m_seats[chair].index[m_logic.SwitchToCardIndex(m_wall.drawHead())];
        }
    }
    m_wOutCardUser = INVALID_CHAIR;
    m_cbOutCardData = 0;
    m_phase = Phase::Discard;  // until the banker's draw sets the turn
    m_frame.setGameStatus(GS_MJ_PLAY);
    // One message per chair, since each carries that chair's own hand. They go out before the
    // first draw, so the hand a client receives here has 13 tiles and the draw adds to it.
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        CMD_S_GameStart start{};
        fillHandHead(start);
        start.wCurrentUser = m_wBankerUser;
        const std::vector<uint8_t> hand = handTiles(chair);
        std::copy(hand.begin(), hand.end(), start.cbCardData);
        start.cbLeftCardCount = m_wall.left();
        m_frame.sendGameMessage(chair, SUB_S_GAME_START, &start, sizeof start);
    }
    drawFor(m_wBankerUser, false);
}

// Opens a Discard turn for the chair with a new tile, or ends the hand as a draw when the wall is
// empty. Kongs take their replacement from the tail, ordinary turns draw from the head.
void CMahjongTableGame::drawFor(uint16_t chair, bool fromTail) {
    if (m_wall.empty()) {
        settleDraw();
        return;
    }
    const uint8_t tile = fromTail ? m_wall.drawTail() : m_wall.drawHead();
    Seat& seat = m_seats[chair];
    ++seat.index[m_logic.SwitchToCardIndex(tile)];
    m_phase = Phase::Discard;
    m_wCurrentUser = chair;
    m_cbDrawnTile = tile;
    m_cbRespondMask = 0;
    // Needs the tile already counted in the hand and stored in m_cbDrawnTile, because the win
    // check takes that very tile out again.
    m_cbActionMask = drawMaskFor(chair);
    for (uint16_t to = 0; to < GAME_PLAYER; ++to) {
        CMD_S_SendCard send{};
        send.cbCardData = to == chair ? tile : 0;  // the other chair sees only that a tile was drawn
        send.cbActionMask = to == chair ? m_cbActionMask : 0;
        send.cbLeftCardCount = m_wall.left();
        send.cbTail = fromTail ? 1 : 0;
        send.wCurrentUser = chair;
        m_frame.sendGameMessage(to, SUB_S_SEND_CARD, &send, sizeof send);
    }
    armTurn(chair, CLOCK_DISCARD);
}

uint8_t CMahjongTableGame::drawMaskFor(uint16_t chair) const {
    const Seat& seat = m_seats[chair];
    uint8_t mask = 0;
    if (m_cbDrawnTile != 0) {
        // The win analysis takes the winning tile separately from the hand, so the drawn tile is
        // removed from a copy first: 14 tiles become 13 plus one.
        std::array<uint8_t, Logic::MAX_INDEX> without = seat.index;
        --without[m_logic.SwitchToCardIndex(m_cbDrawnTile)];
        CChiHuRight right;
        if (m_logic.AnalyseChiHuCard(without.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()),
                                     m_cbDrawnTile, right, true, false) == Logic::WIK_CHI_HU) {
            mask |= Logic::WIK_CHI_HU;
        }
    }
    tagGangCardResult kongs{};
    // With an empty wall there is no replacement tile, so no kong is offered. canSelfKong then
    // filters the listed ones by free meld slots and by the limits on a ready hand.
    if (!m_wall.empty() && m_logic.AnalyseGangCard(seat.index.data(), seat.weaves.data(),
                                                   static_cast<uint8_t>(seat.weaves.size()), kongs)) {
        for (uint8_t i = 0; i < kongs.cbCardCount; ++i) {
            if (canSelfKong(chair, kongs.cbCardData[i])) mask |= Logic::WIK_GANG;
        }
    }
    // A hand that has declared is not offered the declaration again.
    if (!seat.listen) {
        uint8_t outs[Logic::MAX_INDEX] = {};
        if (m_logic.AnalyseTingCard(seat.index.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()),
                                    outs, nullptr) == Logic::WIK_LISTEN) {
            mask |= Logic::WIK_LISTEN;
        }
    }
    return mask;
}

void CMahjongTableGame::armTurn(uint16_t chair, uint8_t clockType) {
    // A chair in trustee is moved for after the short delay, while the clock sent to the clients
    // still shows the full turn time.
    const int delay = m_seats[chair].trustee ? kTrusteeDelayMs : m_frame.getTurnTimeoutMs();
    CMD_S_TimeLimit limit{};
    limit.cbClockType = clockType;
    limit.wChairID = chair;
    limit.lTimeMs = m_frame.getTurnTimeoutMs();
    m_frame.sendGameMessageAll(SUB_S_TIME_LIMIT, &limit, sizeof limit);
    m_frame.setTimer(kTurnTimer, delay);
}

// Makes no checks of its own: the caller must know that the tile is in the hand, or the count
// would wrap below zero, and that a declared hand really is ready.
void CMahjongTableGame::discard(uint16_t chair, uint8_t tile, bool declareReady) {
    Seat& seat = m_seats[chair];
    --seat.index[m_logic.SwitchToCardIndex(tile)];
    seat.discards.push_back(tile);
    m_wOutCardUser = chair;
    m_cbOutCardData = tile;
    m_cbDrawnTile = 0;
    m_cbActionMask = 0;
    CMD_S_OutCard out{};
    out.wOutCardUser = chair;
    out.cbOutCardData = tile;
    m_frame.sendGameMessageAll(SUB_S_OUT_CARD, &out, sizeof out);
    // Comes after the tile has left the hand, because sendListen works out the waits from the hand
    // as it stands now.
    if (declareReady) {
        seat.listen = true;
        sendListen(chair);
    }
    const uint16_t next = other(chair);
    m_cbRespondMask = respondMaskFor(next, tile);
    // With nothing to claim the opponent draws at once and no prompt is sent.
    if (m_cbRespondMask == 0) {
        drawFor(next, false);
        return;
    }
    // During Respond the current user is the chair that answers, not the one that discarded, so
    // the timer, the client checks and the bot all look at the same field. The offered operations
    // go to that chair alone.
    m_phase = Phase::Respond;
    m_wCurrentUser = next;
    CMD_S_OperateNotify notify{};
    notify.wChairID = next;
    notify.cbActionMask = m_cbRespondMask;
    notify.cbActionCard = tile;
    m_frame.sendGameMessage(next, SUB_S_OPERATE_NOTIFY, &notify, sizeof notify);
    armTurn(next, CLOCK_OPERATE);
}

// Expects the hand after its discard, one tile short of complete, and asks the analysis only for
// the waits. Each chair gets its own version of the record.
void CMahjongTableGame::sendListen(uint16_t chair) {
    const Seat& seat = m_seats[chair];
    uint8_t waits[Logic::MAX_INDEX] = {};
    m_logic.AnalyseTingCard(seat.index.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()), nullptr,
                            waits);
    for (uint16_t to = 0; to < GAME_PLAYER; ++to) {
        CMD_S_ListenCard listen{};
        listen.wChairID = chair;
        listen.cbListen = 1;
        if (to == chair) {
            std::memcpy(listen.cbHuCard, waits, sizeof waits);
        } else {
            listen.cbHuCard[0] = LISTEN_NO_WAITS;  // the opponent's waits are not told
        }
        m_frame.sendGameMessage(to, SUB_S_LISTEN_CARD, &listen, sizeof listen);
    }
}

// Collects what the chair may do with the other's discard, which is not yet in its hand. Several
// bits may be set together; the client then chooses one.
uint8_t CMahjongTableGame::respondMaskFor(uint16_t chair, uint8_t tile) const {
    const Seat& seat = m_seats[chair];
    uint8_t mask = 0;
    if (winsWith(chair, tile, false, nullptr)) mask |= Logic::WIK_CHI_HU;
    if (seat.listen) return mask;  // a ready hand is locked
    const uint8_t i = m_logic.SwitchToCardIndex(tile);
    if (seat.index[i] >= 2) mask |= Logic::WIK_PENG;
    // The discard is the fourth tile. A kong also needs a tile left in the wall as replacement and
    // room for one more meld.
    if (seat.index[i] >= 3 && !m_wall.empty() && seat.weaves.size() < MAX_WEAVE) mask |= Logic::WIK_GANG;
    if (i < 27) {  // chows within the suit
        const int face = i % 9;
        const auto has = [&](int offset) {
            // The face check keeps a chow from running into the next suit: face 8 plus 1 would be
            // index i + 1, the first tile of the following suit.
            const int f = face + offset;
            return f >= 0 && f < 9 && seat.index[i + offset] > 0;
        };
        // The names tell where the discard sits in the chow. For a discarded 3, holding 4 and 5
        // gives WIK_LEFT, 2 and 4 WIK_CENTER, 1 and 2 WIK_RIGHT.
        if (has(1) && has(2)) mask |= Logic::WIK_LEFT;
        if (has(-1) && has(1)) mask |= Logic::WIK_CENTER;
        if (has(-2) && has(-1)) mask |= Logic::WIK_RIGHT;
    }
    // When the melds are full, no further one can be laid down and only the win remains.
    if (seat.weaves.size() >= MAX_WEAVE) mask &= Logic::WIK_CHI_HU;
    return mask;
}

bool CMahjongTableGame::winsWith(uint16_t chair, uint8_t tile, bool selfDrawn, CChiHuRight* right) const {
    const Seat& seat = m_seats[chair];
    std::array<uint8_t, Logic::MAX_INDEX> hand = seat.index;
    // A self-drawn tile is already counted in the hand and must come out before the analysis,
    // which adds it itself; a discard is not in the hand yet. A tile that is not held cannot be a
    // self-drawn win.
    if (selfDrawn) {
        uint8_t& count = hand[m_logic.SwitchToCardIndex(tile)];
        if (count == 0) return false;
        --count;
    }
    CChiHuRight local;
    // The patterns go to the caller's object when one is given; with null only the yes or no
    // matters.
    return m_logic.AnalyseChiHuCard(hand.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()), tile,
                                    right ? *right : local, selfDrawn, false) == Logic::WIK_CHI_HU;
}

// Plays the kong out on copies of hand and melds and asks whether the rest still waits for a tile.
// The seat itself is not touched.
bool CMahjongTableGame::kongKeepsReady(uint16_t chair, uint8_t tile) const {
    const Seat& seat = m_seats[chair];
    std::array<uint8_t, Logic::MAX_INDEX> hand = seat.index;
    std::vector<tagWeaveItem> weaves = seat.weaves;
    const uint8_t i = m_logic.SwitchToCardIndex(tile);
    // Four in hand make a new concealed meld, taking 14 tiles to 10. Otherwise the single tile
    // joins an existing pung, taking 11 tiles to 10. Both leave 3n + 1 tiles, the size of a
    // waiting hand.
    if (hand[i] == 4) {
        tagWeaveItem kong{};
        kong.cbWeaveKind = Logic::WIK_GANG;
        kong.cbCenterCard = tile;
        m_logic.GetWeaveCard(Logic::WIK_GANG, tile, kong.cbCardData);
        weaves.push_back(kong);
        hand[i] = 0;
    } else {
        hand[i] = static_cast<uint8_t>(hand[i] - 1);
        for (tagWeaveItem& w : weaves) {
            if (w.cbWeaveKind == Logic::WIK_PENG && w.cbCenterCard == tile) w.cbWeaveKind = Logic::WIK_GANG;
        }
    }
    uint8_t waits[Logic::MAX_INDEX] = {};
    return m_logic.AnalyseTingCard(hand.data(), weaves.data(), static_cast<uint8_t>(weaves.size()), nullptr,
                                   waits) == Logic::WIK_LISTEN;
}

bool CMahjongTableGame::canSelfKong(uint16_t chair, uint8_t tile) const {
    const Seat& seat = m_seats[chair];
    if (m_wall.empty() || !isPlayedTile(tile)) return false;
    tagGangCardResult kongs{};
    m_logic.AnalyseGangCard(seat.index.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()), kongs);
    const bool listed = std::find(kongs.cbCardData, kongs.cbCardData + kongs.cbCardCount, tile) !=
                        kongs.cbCardData + kongs.cbCardCount;
    // Only a concealed kong needs a free meld slot; a tile added to a pung upgrades a meld that is
    // already there.
    const bool concealed = seat.index[m_logic.SwitchToCardIndex(tile)] == 4;
    if (!listed || (concealed && seat.weaves.size() >= MAX_WEAVE)) return false;
    // A ready hand declares a kong only with its drawn tile and only when it stays ready.
    return !seat.listen || (tile == m_cbDrawnTile && kongKeepsReady(chair, tile));
}

bool CMahjongTableGame::selfKong(uint16_t chair, uint8_t tile) {
    if (!canSelfKong(chair, tile)) return false;
    Seat& seat = m_seats[chair];
    // Refers into the tile counts, not the melds, so it stays valid when a meld is pushed below.
    uint8_t& count = seat.index[m_logic.SwitchToCardIndex(tile)];
    if (count == 4) {
        tagWeaveItem kong{};
        kong.cbWeaveKind = Logic::WIK_GANG;
        kong.cbCenterCard = tile;
        kong.cbPublicCard = 0;
        kong.wProvideUser = chair;
        m_logic.GetWeaveCard(Logic::WIK_GANG, tile, kong.cbCardData);
        seat.weaves.push_back(kong);
        count = 0;
    } else {
        // The pung keeps its provider and becomes a kong in place. Its fourth tile goes into the
        // last slot, which a pung leaves unused.
        for (tagWeaveItem& w : seat.weaves) {
            if (w.cbWeaveKind != Logic::WIK_PENG || w.cbCenterCard != tile) continue;
            w.cbWeaveKind = Logic::WIK_GANG;
            w.cbCardData[3] = tile;
            break;
        }
        --count;
    }
    // The kong is announced before the replacement draw, so clients see the meld before the new
    // tile. The opponent gets no turn in between.
    sendOperateResult(chair, chair, Logic::WIK_GANG, tile);
    drawFor(chair, true);
    return true;
}

// Takes the opponent's discard into a new meld. The caller must have checked that the operation
// was offered, since the tiles are taken from the hand without a further test.
void CMahjongTableGame::claim(uint16_t chair, uint8_t code, uint8_t tile) {
    const uint16_t provider = other(chair);
    Seat& seat = m_seats[chair];
    tagWeaveItem meld{};
    meld.cbWeaveKind = code;
    meld.cbCenterCard = tile;
    meld.cbPublicCard = 1;
    meld.wProvideUser = provider;
    const uint8_t n = m_logic.GetWeaveCard(code, tile, meld.cbCardData);
    // The meld's tile list includes the discard, which never was in the hand, so exactly one copy
    // of it is skipped. A pung lists three tiles and takes two from the hand, a kong lists four
    // and takes three.
    bool claimedOne = false;
    for (uint8_t k = 0; k < n; ++k) {
        if (meld.cbCardData[k] == tile && !claimedOne) {
            claimedOne = true;  // the discard itself
            continue;
        }
        --seat.index[m_logic.SwitchToCardIndex(meld.cbCardData[k])];
    }
    seat.weaves.push_back(meld);
    std::vector<uint8_t>& discards = m_seats[provider].discards;
    if (!discards.empty()) discards.pop_back();  // the claimed tile leaves the discard area
    m_wOutCardUser = INVALID_CHAIR;
    m_cbOutCardData = 0;
    m_cbRespondMask = 0;
    sendOperateResult(chair, provider, code, tile);
    // A kong leaves the hand a tile short: 13 - 3 = 10, where a pung or chow leaves 11 and can
    // discard at once.
    if (code == Logic::WIK_GANG) {
        drawFor(chair, true);
        return;
    }
    m_phase = Phase::Discard;
    m_wCurrentUser = chair;
    // No tile was drawn in this turn. Zero makes onOperate refuse a self-drawn win and makes
    // playFor pick a tile from the hand.
    m_cbDrawnTile = 0;
    m_cbActionMask = 0;
    armTurn(chair, CLOCK_DISCARD);
}

void CMahjongTableGame::sendOperateResult(uint16_t chair, uint16_t provider, uint8_t code, uint8_t tile) {
    CMD_S_OperateResult result{};
    result.wOperateUser = chair;
    result.wProvideUser = provider;
    result.cbOperateCode = code;
    result.cbOperateCard = tile;
    m_frame.sendGameMessageAll(SUB_S_OPERATE_RESULT, &result, sizeof result);
}

// --- settlement ----------------------------------------------------------------------------

void CMahjongTableGame::settleWin(uint16_t winner, uint16_t provider, uint8_t tile, bool selfDrawn) {
    CChiHuRight right;
    // Run again only to fill in the patterns; the callers have already established the win. It
    // must come before the discard is added to the hand below, as it expects that tile outside it.
    winsWith(winner, tile, selfDrawn, &right);
    const uint16_t fan = mahjongFanOf(right, selfDrawn);
    const uint16_t loser = other(winner);
    const int64_t amount = static_cast<int64_t>(m_frame.getCellScore()) * fan;
    // The loser pays at most what he carries, and nothing when that is negative. At cell score 100
    // and 8 fan the price is 800; with 500 left he pays 500, and the winner receives the same 500,
    // so the changes sum to zero.
    const int64_t pay = std::max<int64_t>(0, std::min<int64_t>(amount, m_frame.getChairScore(loser)));
    std::vector<int64_t> changes(m_frame.getChairCount(), 0);
    changes[winner] = pay;
    changes[loser] = -pay;
    if (!selfDrawn) {  // the discard moves into the winner's hand, shown with it
        ++m_seats[winner].index[m_logic.SwitchToCardIndex(tile)];
        if (!m_seats[provider].discards.empty()) m_seats[provider].discards.pop_back();
    }
    CMD_S_GameEnd end{};
    end.wProvideUser = provider;
    end.cbProvideCard = tile;
    uint32_t rights[2] = {};  // aligned words, copied into the packed record
    right.GetRightData(rights, 2);
    std::memcpy(end.dwChiHuRight, rights, sizeof rights);
    end.wWinUser = winner;
    end.wFanCount = fan;
    // The winner deals the next hand.
    m_wBankerUser = winner;
    finish(end, changes);
}

// The wall ran out: nobody wins or pays, and the banker stays for the next hand.
void CMahjongTableGame::settleDraw() {
    CMD_S_GameEnd end{};
    end.wProvideUser = INVALID_CHAIR;
    end.wWinUser = INVALID_CHAIR;
    finish(end, std::vector<int64_t>(m_frame.getChairCount(), 0));
}

void CMahjongTableGame::finish(CMD_S_GameEnd& end, const std::vector<int64_t>& changes) {
    for (uint16_t chair = 0; chair < GAME_PLAYER; ++chair) {
        const int64_t change = chair < changes.size() ? changes[chair] : 0;
        // The record has 32-bit scores, so only the figure shown to clients is clamped;
        // concludeRound gets the full 64-bit changes. Both hands are sent open.
        end.lGameScore[chair] = static_cast<int32_t>(std::clamp<int64_t>(
            change, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        const std::vector<uint8_t> hand = handTiles(chair);
        end.cbCardCount[chair] = static_cast<uint8_t>(hand.size());
        std::copy(hand.begin(), hand.end(), end.cbCardData[chair]);
    }
    // The phase goes idle and the timer stops before the round is concluded, so a timer call that
    // still arrives finds no turn to play.
    m_phase = Phase::Idle;
    m_frame.killTimer(kTurnTimer);
    m_frame.sendGameMessageAll(SUB_S_GAME_END, &end, sizeof end);
    m_frame.concludeRound(changes);
}

// --- client messages -----------------------------------------------------------------------

bool CMahjongTableGame::onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    // False is returned only for an unknown command or a wrong size. A well-formed move that the
    // rules refuse changes nothing and still returns true.
    switch (sub) {
        case SUB_C_OUT_CARD: {
            CMD_C_OutCard out{};
            if (!readExact(data, size, out)) return false;
            onOutCard(chair, out);
            return true;
        }
        case SUB_C_OPERATE_CARD: {
            CMD_C_OperateCard op{};
            if (!readExact(data, size, op)) return false;
            onOperate(chair, op);
            return true;
        }
        case SUB_C_TRUSTEE: {
            CMD_C_Trustee trustee{};
            if (!readExact(data, size, trustee)) return false;
            onTrustee(chair, trustee.bTrustee != 0);
            return true;
        }
        default:
            return false;
    }
}

bool CMahjongTableGame::onOutCard(uint16_t chair, const CMD_C_OutCard& out) {
    if (!inRound(chair) || m_phase != Phase::Discard || chair != m_wCurrentUser) return false;
    const uint8_t tile = out.cbCardData;
    if (!isPlayedTile(tile) || out.cbListen > 1) return false;
    Seat& seat = m_seats[chair];
    const uint8_t i = m_logic.SwitchToCardIndex(tile);
    // A chair may discard only while it holds 3n + 2 tiles, such as 14, or 11 after one meld; the
    // discard then leaves a hand of 3n + 1.
    if (seat.index[i] == 0 || handCount(chair) % 3 != 2) return false;
    if (seat.listen && tile != m_cbDrawnTile) return false;  // a ready hand throws what it draws
    // A ready hand's client repeats the ready flag on each automatic discard: it declares nothing new.
    const bool declares = out.cbListen == 1 && !seat.listen;
    if (declares) {
        // The declaration is tested on a copy without the discard. If that hand waits for nothing
        // the whole move is refused, before any state has changed.
        std::array<uint8_t, Logic::MAX_INDEX> after = seat.index;
        --after[i];
        uint8_t waits[Logic::MAX_INDEX] = {};
        if (m_logic.AnalyseTingCard(after.data(), seat.weaves.data(), static_cast<uint8_t>(seat.weaves.size()),
                                    nullptr, waits) != Logic::WIK_LISTEN) {
            return false;
        }
    }
    discard(chair, tile, declares);
    return true;
}

bool CMahjongTableGame::onOperate(uint16_t chair, const CMD_C_OperateCard& op) {
    if (!inRound(chair) || chair != m_wCurrentUser) return false;
    const uint8_t code = op.cbOperateCode;
    if (m_phase == Phase::Discard) {
        if (code == Logic::WIK_NULL) return true;  // declines its options; the discard follows
        if (code == Logic::WIK_CHI_HU) {
            // After a claimed pung or chow there is no drawn tile, so no self-drawn win is
            // possible until the next draw.
            if (m_cbDrawnTile == 0 || !winsWith(chair, m_cbDrawnTile, true, nullptr)) return false;
            settleWin(chair, chair, m_cbDrawnTile, true);
            return true;
        }
        if (code == Logic::WIK_GANG) return selfKong(chair, op.cbOperateCard);
        return false;
    }
    // Responding to the last discard: only what was offered, about that tile.
    if (code == Logic::WIK_NULL) {
        // The responding chair is also the next to draw, so declining simply starts its own turn.
        drawFor(chair, false);
        return true;
    }
    // The tile must match as well, so an answer meant for an earlier discard is not applied to
    // this one.
    if (!isSingleOperation(code) || (code & m_cbRespondMask) == 0 || op.cbOperateCard != m_cbOutCardData) return false;
    const uint16_t provider = other(chair);
    const uint8_t tile = m_cbOutCardData;
    if (code == Logic::WIK_CHI_HU) {
        if (!winsWith(chair, tile, false, nullptr)) return false;
        settleWin(chair, provider, tile, false);
        return true;
    }
    claim(chair, code, tile);
    return true;
}

void CMahjongTableGame::onTrustee(uint16_t chair, bool on) {
    if (chair >= GAME_PLAYER || m_seats[chair].trustee == on) return;
    m_seats[chair].trustee = on;
    CMD_S_Trustee trustee{};
    trustee.bTrustee = on ? 1 : 0;
    trustee.wChairID = chair;
    m_frame.sendGameMessageAll(SUB_S_TRUSTEE, &trustee, sizeof trustee);
    // When it is this chair's turn the timer starts anew: with the short delay when trustee is
    // switched on, with a full turn when it is switched off.
    if (m_phase != Phase::Idle && chair == m_wCurrentUser) {
        m_frame.setTimer(kTurnTimer, on ? kTrusteeDelayMs : m_frame.getTurnTimeoutMs());
    }
}

// --- played for the chair ------------------------------------------------------------------

void CMahjongTableGame::onTimer(int timerID) {
    // Ignores a timer that fires when no turn is open. A timed-out turn is played once for the
    // chair and does not put it in trustee.
    if (timerID != kTurnTimer || m_phase == Phase::Idle || m_wCurrentUser >= GAME_PLAYER) return;
    playFor(m_wCurrentUser);
}

// The cautious move for a trustee or timed-out chair: it never claims, wins or declares ready. It
// throws the tile it just drew, which also suits a ready hand, and consults the bot's choice only
// after a claim, when there is no drawn tile.
void CMahjongTableGame::playFor(uint16_t chair) {
    if (m_phase == Phase::Respond) {
        drawFor(chair, false);  // never claims
        return;
    }
    const Seat& seat = m_seats[chair];
    uint8_t tile = m_cbDrawnTile;
    if (tile == 0) {
        tile = chooseMahjongDiscard(m_logic, seat.index.data(), seat.weaves.data(),
                                    static_cast<uint8_t>(seat.weaves.size()), false)
                   .tile;
    }
    discard(chair, tile, false);
}

void CMahjongTableGame::playBot(uint16_t chair) {
    if (!inRound(chair) || chair != m_wCurrentUser) return;
    const Seat& seat = m_seats[chair];
    if (m_phase == Phase::Respond) {
        const CMD_C_OperateCard op{chooseMahjongClaim(m_cbRespondMask), m_cbOutCardData};
        // If the claim is refused, the bot passes and draws, so the hand goes on.
        if (!onOperate(chair, op)) drawFor(chair, false);
        return;
    }
    // The mask was worked out for this very draw, and a claim clears it, so the win needs no
    // second check. A kong offered on the bot's own draw is not taken.
    if (m_cbActionMask & Logic::WIK_CHI_HU) {
        settleWin(chair, chair, m_cbDrawnTile, true);
        return;
    }
    if (seat.listen && m_cbDrawnTile != 0) {  // a ready hand throws what it draws
        discard(chair, m_cbDrawnTile, false);
        return;
    }
    // Declaring may be allowed here: a seat that has already declared returned above, since it
    // cannot claim a meld and so always has a drawn tile.
    const MahjongBotDiscard choice = chooseMahjongDiscard(m_logic, seat.index.data(), seat.weaves.data(),
                                                          static_cast<uint8_t>(seat.weaves.size()), true);
    const CMD_C_OutCard out{choice.tile, static_cast<uint8_t>(choice.declareReady ? 1 : 0)};
    if (!onOutCard(chair, out)) playFor(chair);  // never stalls
}

void CMahjongTableGame::onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) {
    // The bot moves when a message hands it the turn: its draw, a prompt, or its own claim.
    if (sub == SUB_S_SEND_CARD) {
        // Draws are sent to both chairs, so the bot must check that the turn is its own. The
        // prompt needs no such check, because only the responding chair receives it.
        CMD_S_SendCard send{};
        if (!readExact(data, size, send) || send.wCurrentUser != chair) return;
    } else if (sub == SUB_S_OPERATE_RESULT) {
        CMD_S_OperateResult result{};
        if (!readExact(data, size, result) || result.wOperateUser != chair || result.cbOperateCode == Logic::WIK_GANG) {
            return;  // after a kong the replacement draw hands over the turn
        }
    } else if (sub != SUB_S_OPERATE_NOTIFY) {
        return;
    }
    playBot(chair);
}

// --- the scene -----------------------------------------------------------------------------

void CMahjongTableGame::sendGameScene(uint16_t chair) {
    if (chair >= GAME_PLAYER) return;
    if (m_phase == Phase::Idle) {
        CMD_S_StatusFree free{};
        free.lCellScore = m_frame.getCellScore();
        m_frame.sendFrameMessage(chair, 101, &free, sizeof free);
        return;
    }
    CMD_S_StatusPlay scene{};
    fillHandHead(scene);
    scene.wCurrentUser = m_wCurrentUser;
    // Only the chair to move learns its options and the tile they concern; for the other both stay
    // zero.
    if (chair == m_wCurrentUser) {
        scene.cbActionMask = m_phase == Phase::Respond ? m_cbRespondMask : m_cbActionMask;
        scene.cbActionCard = m_phase == Phase::Respond ? m_cbOutCardData : m_cbDrawnTile;
    }
    scene.cbLeftCardCount = m_wall.left();
    scene.wOutCardUser = m_wOutCardUser;
    scene.cbOutCardData = m_cbOutCardData;
    for (uint16_t c = 0; c < GAME_PLAYER; ++c) {
        const Seat& seat = m_seats[c];
        scene.cbListen[c] = seat.listen ? 1 : 0;
        scene.cbTrustee[c] = seat.trustee ? 1 : 0;
        // The last discards when more lie than a scene carries.
        const size_t n = std::min<size_t>(seat.discards.size(), MAX_DISCARD);
        // Copies from the tail, so the newest discards survive the cut and keep their order.
        std::copy(seat.discards.end() - static_cast<std::ptrdiff_t>(n), seat.discards.end(), scene.cbDiscardCard[c]);
        scene.cbDiscardCount[c] = static_cast<uint8_t>(n);
        scene.cbWeaveCount[c] = static_cast<uint8_t>(seat.weaves.size());
        std::copy(seat.weaves.begin(), seat.weaves.end(), scene.WeaveItem[c]);
    }
    // Of the opponent's hand only the size is told, never the tiles.
    scene.cbOtherCardCount = handCount(other(chair));
    const std::vector<uint8_t> hand = handTiles(chair);
    scene.cbCardCount = static_cast<uint8_t>(hand.size());
    std::copy(hand.begin(), hand.end(), scene.cbCardData);
    m_frame.sendFrameMessage(chair, 101, &scene, sizeof scene);
}

void CMahjongTableGame::onUserLeave(uint16_t chair, bool inRoundNow) {
    // Someone who is not playing the hand may leave without ending it.
    if (!inRoundNow || !inRound(chair)) return;
    m_frame.dismissRound(kRoundLeft);
}

void CMahjongTableGame::onRoundEnd() {
    // Clears the turn so that nobody is to move. The seats stay until onGameStart resets them, and
    // the banker and the trustee flags carry over to the next hand.
    m_phase = Phase::Idle;
    m_wCurrentUser = INVALID_CHAIR;
    m_cbDrawnTile = 0;
    m_cbActionMask = 0;
    m_cbRespondMask = 0;
    m_frame.setGameStatus(GAME_STATUS_FREE);
}

}  // namespace devhall
