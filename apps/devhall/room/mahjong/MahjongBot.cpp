/*
 * Picks a bot's moves from the tile counts and the offered operations, keeping no state between
 * calls. The discard choice scores each held kind with keepValue and takes the lowest, after a
 * ready analysis has narrowed the candidates where declaring is allowed. Claims follow a fixed
 * order of preference.
 */
#include "apps/devhall/room/mahjong/MahjongBot.h"

namespace devhall {

namespace {

using Logic = CGameLogic_TwoMJ;

bool isHonourIndex(int i) { return i >= 27; }
bool isTerminalIndex(int i) { return i < 27 && (i % 9 == 0 || i % 9 == 8); }

int heldAt(const uint8_t index[Logic::MAX_INDEX], int i, int offset) {
    const int j = i + offset;
    // The j < 0 test is needed besides the suit comparison: for i = 0 and offset -1, -1 / 9 is 0
    // in C++ and would match the first suit.
    if (isHonourIndex(i) || j < 0 || j / 9 != i / 9 || j >= 27) return 0;  // neighbours within one suit
    return index[j] > 0 ? 1 : 0;
}

// Higher keeps the tile; the lowest is thrown.
int keepValue(const uint8_t index[Logic::MAX_INDEX], int i) {
    // A lone 5 scores 2, a pair of 5s scores 6 + 2 = 8, and a single 5 between a 4 and a 6 also
    // scores 6 + 2 = 8.
    int value = index[i] >= 2 ? 6 * (index[i] - 1) : 0;
    value += 3 * (heldAt(index, i, -1) + heldAt(index, i, 1));
    value += heldAt(index, i, -2) + heldAt(index, i, 2);
    if (!isHonourIndex(i)) value += isTerminalIndex(i) ? 1 : 2;  // middle tiles join more melds
    return value;
}

}  // namespace

MahjongBotDiscard chooseMahjongDiscard(const CGameLogic_TwoMJ& logic, const uint8_t index[Logic::MAX_INDEX],
                                       const tagWeaveItem weaves[], uint8_t weaveCount, bool canDeclareReady) {
    MahjongBotDiscard choice;
    int best = 1 << 30;
    uint8_t outs[Logic::MAX_INDEX] = {};
    uint8_t waits[Logic::MAX_INDEX] = {};  // with a wait list the analysis gives every discard
    const bool ready = canDeclareReady &&
                       logic.AnalyseTingCard(index, weaves, weaveCount, outs, waits) == Logic::WIK_LISTEN;
    for (int i = 0; i < Logic::MAX_INDEX; ++i) {
        if (index[i] == 0) continue;
        if (ready && outs[i] == 0) continue;  // only discards that keep the hand ready
        const int value = keepValue(index, i);
        // The strict comparison settles ties for the lowest tile index, so equal hands give equal
        // discards.
        if (value < best) {
            best = value;
            choice.tile = logic.SwitchToCardData(static_cast<uint8_t>(i));
        }
    }
    choice.declareReady = ready && choice.tile != 0;
    return choice;
}

uint8_t chooseMahjongClaim(uint8_t mask) {
    for (uint8_t code : {Logic::WIK_CHI_HU, Logic::WIK_GANG, Logic::WIK_PENG}) {
        // A mask that offers only chows matches none of these and falls through to WIK_NULL.
        if (mask & code) return code;
    }
    return Logic::WIK_NULL;
}

int mahjongClaimRank(uint8_t code) {
    switch (code) {
        case Logic::WIK_CHI_HU: return 4;
        case Logic::WIK_GANG: return 3;
        case Logic::WIK_PENG: return 2;
        case Logic::WIK_LEFT:
        case Logic::WIK_CENTER:
        case Logic::WIK_RIGHT: return 1;
        default: return 0;
    }
}

}  // namespace devhall
