// The moves the Landlord table makes for bots and chairs in trustee: the call by hand
// strength and the lowest play that beats the table, bombs kept unless they are the last play.
#include "apps/devhall/room/landlord/LandlordChoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Game/JWFightLL/GameLogic_LL.h"

using namespace devhall;

namespace {

using Cards = std::vector<uint8_t>;

// Takes the hand by value, so the case table stays as written. The order matters to the result:
// the expected plays are compared card by card, and a hand written {0x09, 0x19} is sorted to give
// {0x19, 0x09}.
Cards sortedDesc(Cards cards) {
    CGameLogic_LL logic;
    logic.SortCardList(cards.data(), static_cast<uint8_t>(cards.size()), CGameLogic_LL::ST_ORDER);
    return cards;
}

TEST(LandlordChoice, TheLowestPlayThatBeatsTheTable) {
    struct Case {
        const char* name;
        Cards hand;
        // Empty for a free lead. It goes to the function as written, without the sorting the hand
        // gets, so the rocket is listed big joker first.
        Cards turn;
        // True for a bot's move, false for trustee. The same hand and table can differ by it
        // alone: four fours and a five against a two pass when true and play the fours when false.
        bool keepBombs;
        Cards expected;  // empty: a pass
    } cases[] = {
        {"free lead: a bot keeps its lowest bomb", {0x03, 0x13, 0x23, 0x33, 0x09, 0x19}, {}, true, {0x19, 0x09}},
        {"free lead: trustee leads the lowest group", {0x03, 0x13, 0x23, 0x33, 0x09}, {}, false, {0x33, 0x23, 0x13, 0x03}},
        {"free lead: the lowest pair whole", {0x05, 0x15, 0x09, 0x4F}, {}, true, {0x15, 0x05}},
        {"single: the lowest higher single", {0x05, 0x09, 0x0B, 0x01}, {0x08}, true, {0x09}},
        {"single: nothing higher is a pass", {0x05, 0x06, 0x07}, {0x08}, true, {}},
        {"pair: a triple gives two of its cards", {0x0A, 0x1A, 0x2A, 0x03}, {0x05, 0x15}, true, {0x2A, 0x1A}},
        {"a bomb is kept while other cards remain", {0x04, 0x14, 0x24, 0x34, 0x05}, {0x02}, true, {}},
        {"trustee uses the bomb", {0x04, 0x14, 0x24, 0x34, 0x05}, {0x02}, false, {0x34, 0x24, 0x14, 0x04}},
        {"a bomb that empties the hand is played", {0x04, 0x14, 0x24, 0x34}, {0x02}, true, {0x34, 0x24, 0x14, 0x04}},
        {"a single joker beats a two", {0x4E, 0x4F, 0x03}, {0x02}, true, {0x4E}},
        {"the rocket is kept against a pair", {0x4E, 0x4F, 0x03}, {0x02, 0x12}, true, {}},
        {"nothing beats the rocket", {0x04, 0x14, 0x24, 0x34}, {0x4F, 0x4E}, false, {}},
    };
    for (const Case& c : cases) {
        const Cards hand = sortedDesc(c.hand);
        const Cards play = landlordLowestPlay(hand.data(), static_cast<uint8_t>(hand.size()), c.turn.data(),
                                              static_cast<uint8_t>(c.turn.size()), c.keepBombs);
        EXPECT_EQ(c.expected, play) << c.name;
    }
}

TEST(LandlordChoice, BotsCallByStrengthAndOnlyAboveTheHighestCall) {
    const Cards strong = {0x4E, 0x4F, 0x02, 0x12, 0x22, 0x01, 0x11, 0x0D, 0x0C, 0x0B,
                          0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04};
    const Cards weak = {0x03, 0x13, 0x04, 0x15, 0x26, 0x07, 0x18, 0x29, 0x0A, 0x1B,
                        0x0C, 0x1C, 0x2D, 0x33, 0x34, 0x35, 0x36};
    // Both jokers, three twos and two aces are worth the top call, and a standing call of 2 does
    // not lower it.
    EXPECT_EQ(3, landlordBotCall(strong.data(), 17, 0));
    EXPECT_EQ(3, landlordBotCall(strong.data(), 17, 2));
    EXPECT_EQ(0, landlordBotCall(weak.data(), 17, 0));
    const Cards middling = {0x02, 0x12, 0x01, 0x11, 0x03, 0x13, 0x04, 0x15, 0x26, 0x07,
                            0x18, 0x29, 0x0A, 0x1B, 0x0C, 0x1C, 0x2D};
    // Two twos and two aces without a joker lie between the extremes. The test accepts 1 or 2, so
    // the strength formula can be tuned without breaking it.
    const uint8_t call = landlordBotCall(middling.data(), 17, 0);
    EXPECT_GE(call, 1);
    EXPECT_LE(call, 2);
    // The bot's own answer comes back as the highest call, and since an equal call is not higher,
    // it must decline with 0.
    EXPECT_EQ(0, landlordBotCall(middling.data(), 17, call));  // not above its own wish
}

}  // namespace
