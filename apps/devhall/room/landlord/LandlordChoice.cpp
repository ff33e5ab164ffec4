/*
 * Chooses calls and plays from card lists alone, keeping no state between calls. The call adds up
 * weights for strong cards and maps the sum to a score. The play comes from the rules' own search,
 * is checked again with the rules' type and compare functions, and is then filtered by the wish to
 * keep bombs.
 */
#include "apps/devhall/room/landlord/LandlordChoice.h"

#include <algorithm>

#include "Game/JWFightLL/GameLogic_LL.h"

namespace devhall {

namespace {

// One shared rules object, built on first use; the language makes that construction thread-safe.
const CGameLogic_LL& rules() {
    static const CGameLogic_LL logic;
    return logic;
}

bool isBombType(uint8_t type) { return type == CGameLogic_LL::CT_BOMB_CARD || type == CGameLogic_LL::CT_MISSILE_CARD; }

}  // namespace

uint8_t landlordBotCall(const uint8_t cards[], uint8_t count, uint8_t highest) {
    // Jokers, twos and bombs win tricks; aces help a little.
    int values[18] = {};
    for (uint8_t i = 0; i < count; ++i) ++values[rules().GetCardLogicValue(cards[i])];
    // Both jokers, one two and one ace give 4 + 3 + 2 + 1 = 10, and the joker pair adds 2 below,
    // so 12 wishes for a call of 3.
    int strength = values[17] * 4 + values[16] * 3 + values[15] * 2 + values[14];
    // Comes on top of the single weights: four twos count 8 + 4 = 12.
    for (int v = 3; v <= 15; ++v) strength += values[v] == 4 ? 4 : 0;
    if (values[16] && values[17]) strength += 2;
    const uint8_t wish = strength >= 12 ? 3 : strength >= 9 ? 2 : strength >= 6 ? 1 : 0;
    // A wish that does not top the highest call becomes 0: a wish of 2 against a highest of 2 does
    // not call.
    return wish > highest ? wish : 0;
}

std::vector<uint8_t> landlordLowestPlay(const uint8_t hand[], uint8_t handCount, const uint8_t turn[],
                                        uint8_t turnCount, bool keepBombs) {
    // Keeps the copies below within their arrays and makes handCount - 1 a valid index.
    if (handCount == 0 || handCount > CGameLogic_LL::MAX_COUNT) return {};
    uint8_t sortedTurn[CGameLogic_LL::MAX_COUNT] = {};
    const uint8_t tc = std::min<uint8_t>(turnCount, CGameLogic_LL::MAX_COUNT);
    std::copy(turn, turn + tc, sortedTurn);
    rules().SortCardList(sortedTurn, tc, CGameLogic_LL::ST_ORDER);

    tagOutCardResult_LL found{};
    std::vector<uint8_t> play;
    if (rules().judgeSendCard(hand, handCount, sortedTurn, tc, found) && found.cbCardCount > 0 &&
        found.cbCardCount <= CGameLogic_LL::MAX_COUNT) {
        play.assign(found.cbResultCard, found.cbResultCard + found.cbCardCount);
        rules().SortCardList(play.data(), static_cast<uint8_t>(play.size()), CGameLogic_LL::ST_ORDER);
        const uint8_t type = rules().GetCardType(play.data(), static_cast<uint8_t>(play.size()));
        const bool beats = tc == 0 ? type != CGameLogic_LL::CT_ERROR
                                   : rules().CompareCard(sortedTurn, play.data(), tc, static_cast<uint8_t>(play.size()));
        if (!beats) play.clear();
        // Never true for a cleared play, because handCount is at least 1 here.
        const bool needed = play.size() == handCount;
        if (keepBombs && isBombType(type) && !needed) {
            play.clear();
            if (tc == 0) {
                // A free lead keeps the bomb too: the lowest group of the other cards.
                uint8_t rest[CGameLogic_LL::MAX_COUNT];
                std::copy(hand, hand + handCount, rest);
                if (rules().RemoveCard(found.cbResultCard, found.cbCardCount, rest, handCount)) {
                    // The recursion ends because each call holds fewer cards; rest is not empty,
                    // since a bomb that is the whole hand was kept above.
                    return landlordLowestPlay(rest, static_cast<uint8_t>(handCount - found.cbCardCount), nullptr, 0, true);
                }
            }
        }
    }
    if (play.empty() && tc == 0) {
        // A free lead is never passed: the lowest card is always a play.
        uint8_t sorted[CGameLogic_LL::MAX_COUNT];
        std::copy(hand, hand + handCount, sorted);
        rules().SortCardList(sorted, handCount, CGameLogic_LL::ST_ORDER);
        // The sort puts high cards first, so the last one is the lowest.
        play.push_back(sorted[handCount - 1]);
    }
    return play;
}

}  // namespace devhall
