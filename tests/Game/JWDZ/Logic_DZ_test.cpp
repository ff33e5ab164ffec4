/*
 * Checks the poker rules of Logic_DZ, from the value of a single card up to the winners of a
 * table. Two references stand behind the larger tests: rankOf computes type and tie order without
 * calling Logic_DZ, while bruteFiveFromSeven is built from SortCardList, GetCardType and
 * CompareCard. FiveFromSeven is therefore shown to equal a selection made with those functions,
 * and their own results are held against rankOf. Table hands pass through sorted before they are
 * typed or compared, because equal values have to lie side by side. Tests that draw their own
 * hands seed the generator with a constant, so a failure can be repeated.
 */
#include "Game/JWDZ/Logic_DZ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

#include "tests/Game/JWDZ/SevenCardSets_DZ.h"

namespace {

using Hand = std::array<uint8_t, 5>;

// Works on a copy, so the caller's hand keeps its order and the tables below may list cards in any
// order. For example 1D 2D 05 15 35 comes back as 2D 1D 35 15 05.
Hand sorted(Hand h) {
    Logic_DZ::SortCardList(h.data(), 5);
    return h;
}

// ---- an independent ranking of five cards -------------------------------------------
// Type as the table numbers it, then the values that break ties, most significant first.
struct Rank {
    int type = 0;
    // Places that a hand does not use stay 0. Two hands of one type have the same number of
    // groups, so the zeros line up and never decide a comparison.
    std::array<int, 5> key{};
    bool operator<(const Rank& o) const { return type != o.type ? type < o.type : key < o.key; }
    bool operator==(const Rank& o) const { return type == o.type && key == o.key; }
};

// Needs no sorted input, because it counts values instead of looking at neighbours. Faces must be
// 1 to 13, since the face is used as an index into the counts.
Rank rankOf(const Hand& h) {
    std::array<int, 15> count{};
    bool flush = true;
    for (uint8_t c : h) {
        const int face = c & 0x0F;
        // An ace is counted at 14 and not at 1, so index 1 stays empty and the group search can
        // stop at 2.
        ++count[face == 1 ? 14 : face];
        if ((c & 0xF0) != (h[0] & 0xF0)) flush = false;
    }
    // Groups ordered by size, then value, both descending.
    std::array<std::pair<int, int>, 5> groups{};
    size_t n = 0;
    // Size is the outer loop, so a small triple comes before a large pair: three fives and two
    // kings give {3,5} and then {2,13}. The key copied from this order is {5,13}, which compares
    // full houses by their three first.
    for (int size = 4; size >= 1; --size)
        for (int v = 14; v >= 2; --v)
            if (count[v] == size) groups[n++] = {size, v};

    int straightTop = 0;
    // Five groups mean five different values, now in descending order, which both straight tests
    // below rely on.
    if (n == 5) {
        // Five different values with a distance of 4 between the ends leave no gap, as in 13 down
        // to 9.
        if (groups[0].second - groups[4].second == 4) straightTop = groups[0].second;
        // With an ace on top and a five next, the other three can only be 4, 3 and 2. The distance
        // is 12 here, so the test above does not find this straight.
        if (groups[0].second == 14 && groups[1].second == 5) straightTop = 5;
    }
    Rank r;
    for (size_t i = 0; i < n; ++i) r.key[i] = groups[i].second;
    // A straight is ranked by its top alone. Without this the ace-to-five hand would keep the key
    // {14,5,4,3,2} and beat a six-high straight, instead of losing to it with 5 against 6.
    if (straightTop != 0) r.key = {straightTop, 0, 0, 0, 0};

    // The order of the tests matters: a full house also has a group of three and a straight flush
    // is also a flush, so the higher type has to be asked for first.
    if (straightTop != 0 && flush) r.type = straightTop == 14 ? 10 : 9;
    else if (groups[0].first == 4) r.type = 8;
    else if (groups[0].first == 3 && groups[1].first == 2) r.type = 7;
    else if (flush) r.type = 6;
    else if (straightTop != 0) r.type = 5;
    else if (groups[0].first == 3) r.type = 4;
    else if (groups[0].first == 2 && groups[1].first == 2) r.type = 3;
    else if (groups[0].first == 2) r.type = 2;
    else r.type = 1;
    return r;
}

// The best five of seven as the rules define it: sort the seven, start from the first
// five, visit the 21 selections in order and keep a later one only when it is higher.
uint8_t bruteFiveFromSeven(const uint8_t hole[2], const uint8_t board[5], uint8_t best[5]) {
    uint8_t seven[7] = {hole[0], hole[1], board[0], board[1], board[2], board[3], board[4]};
    // The sort fixes the meaning of the indices below: a lower index is a higher card, or the same
    // value with a larger card byte.
    Logic_DZ::SortCardList(seven, 7);
    std::memcpy(best, seven, 5);
    uint8_t type = Logic_DZ::GetCardType(best, 5);
    // The first selection visited is 0 to 4, the starting hand itself, which ties and changes
    // nothing.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 4; ++b)
            for (int c = b + 1; c < 5; ++c)
                for (int d = c + 1; d < 6; ++d)
                    for (int e = d + 1; e < 7; ++e) {
                        // The indices rise from a to e, so the five cards are already in sorted
                        // order and can go to CompareCard as they are.
                        const uint8_t sel[5] = {seven[a], seven[b], seven[c], seven[d], seven[e]};
                        // Only a strictly higher hand replaces the best. On a tie the earlier
                        // selection stays, and this decides which suits the result shows when
                        // several selections are worth the same.
                        if (Logic_DZ::CompareCard(sel, best, 5) == DZ_COMPARE_FIRST) {
                            std::memcpy(best, sel, 5);
                            type = Logic_DZ::GetCardType(best, 5);
                        }
                    }
    return type;
}

// Returns a copy, so tests can shuffle it without disturbing the table that Logic_DZ shares with
// everyone.
std::vector<uint8_t> deck() {
    return std::vector<uint8_t>(Logic_DZ::m_cbCardData, Logic_DZ::m_cbCardData + DZ_FULL_COUNT);
}

}  // namespace

TEST(LogicDZ, DeckIsSuitByValue) {
    // The suit is the high half of the byte and the face the low half: s = 2 and v = 13 give index
    // 38, which must hold 0x2D.
    for (int s = 0; s < 4; ++s)
        for (int v = 1; v <= 13; ++v) EXPECT_EQ(Logic_DZ::m_cbCardData[s * 13 + v - 1], (s << 4) | v);
}

TEST(LogicDZ, LogicValueCountsAceAsFourteen) {
    EXPECT_EQ(Logic_DZ::GetCardLogicValue(0x01), 14);
    EXPECT_EQ(Logic_DZ::GetCardLogicValue(0x31), 14);
    EXPECT_EQ(Logic_DZ::GetCardLogicValue(0x2D), 13);
    EXPECT_EQ(Logic_DZ::GetCardLogicValue(0x12), 2);
    // A zero byte stands below the two, so an empty place sorts behind the cards of the deck.
    EXPECT_EQ(Logic_DZ::GetCardLogicValue(0x00), 0);
}

TEST(LogicDZ, SortDescendingByLogicValueThenCardByte) {
    uint8_t cards[] = {0x02, 0x0D, 0x11, 0x2D, 0x01, 0x3A, 0x21};
    Logic_DZ::SortCardList(cards, 7);
    // Value goes before the byte: 0x3A has the largest byte of all, yet as a ten it follows the
    // aces and kings. Among the three aces the byte decides.
    const uint8_t expected[] = {0x21, 0x11, 0x01, 0x2D, 0x0D, 0x3A, 0x02};
    EXPECT_TRUE(std::equal(cards, cards + 7, expected));
}

TEST(LogicDZ, AnalysisGroupsRunsByLogicValue) {
    // The sort puts equal values next to each other as 2D 1D 35 15 05, which gives a run of two
    // and then a run of three.
    const Hand h = sorted({0x1D, 0x2D, 0x05, 0x15, 0x35});
    tagAnalyseResult_DZ r;
    Logic_DZ::AnalysebCardData(h.data(), 5, r);
    EXPECT_EQ(r.cbThreeCount, 1);
    EXPECT_EQ(r.cbDoubleCount, 1);
    EXPECT_EQ(r.cbSignedCount, 0);
    EXPECT_EQ(r.cbThreeLogicVolue[0], 5);
    EXPECT_EQ(r.cbDoubleLogicVolue[0], 13);
    const uint8_t three[] = {0x35, 0x15, 0x05};
    EXPECT_TRUE(std::equal(three, three + 3, r.cbThreeCardData));
}

TEST(LogicDZ, AnalysisNeverWritesPastItsGroups) {
    // Three pairs (room for two) and seven singles (room for five) from seven cards; a run
    // of six equal bytes (more than four) is not a group at all.
    uint8_t pairs[] = {0x3D, 0x2D, 0x3C, 0x2C, 0x3B, 0x2B, 0x02};
    tagAnalyseResult_DZ r;
    Logic_DZ::AnalysebCardData(pairs, 7, r);
    // The pair of jacks finds no room and is dropped, while the two behind it is still recorded as
    // a single.
    EXPECT_EQ(r.cbDoubleCount, 2);
    EXPECT_EQ(r.cbDoubleLogicVolue[1], 12);
    EXPECT_EQ(r.cbSignedCount, 1);

    uint8_t singles[] = {0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07};
    // The result still holds the previous analysis. If its one single were carried over, index 4
    // would show 10 and not 9, so this also checks that a call starts from cleared counts.
    Logic_DZ::AnalysebCardData(singles, 7, r);
    EXPECT_EQ(r.cbSignedCount, 5);
    EXPECT_EQ(r.cbSignedLogicVolue[4], 9);

    // Six zero bytes form one run. The five singles left in the result from the call before must
    // be gone as well for the sum to be 0.
    uint8_t same[6] = {};
    Logic_DZ::AnalysebCardData(same, 6, r);
    EXPECT_EQ(r.cbFourCount + r.cbThreeCount + r.cbDoubleCount + r.cbSignedCount, 0);
}

TEST(LogicDZ, CardTypeTable) {
    struct Case {
        Hand cards;
        uint8_t type;
    };
    // Every type from single to royal flush appears at least once. The near misses matter most: A
    // K 2 3 4 and A 2 3 4 6 contain an ace beside low cards but are no straights.
    const Case cases[] = {
        {{0x01, 0x0D, 0x0C, 0x0B, 0x0A}, CT_KING_TONG_HUA_SHUN_DZ},
        {{0x1D, 0x1C, 0x1B, 0x1A, 0x19}, CT_TONG_HUA_SHUN_DZ},
        {{0x21, 0x25, 0x24, 0x23, 0x22}, CT_TONG_HUA_SHUN_DZ},  // ace to five
        {{0x01, 0x15, 0x24, 0x33, 0x02}, CT_SHUN_ZI_DZ},        // ace to five, mixed suits
        {{0x01, 0x1D, 0x2C, 0x3B, 0x0A}, CT_SHUN_ZI_DZ},
        {{0x01, 0x0D, 0x0C, 0x0B, 0x09}, CT_TONG_HUA_DZ},
        {{0x01, 0x0D, 0x02, 0x03, 0x04}, CT_TONG_HUA_DZ},       // no wrap-around straight
        {{0x02, 0x12, 0x22, 0x32, 0x01}, CT_TIE_ZHI_DZ},
        {{0x02, 0x12, 0x22, 0x31, 0x01}, CT_HU_LU_DZ},
        {{0x02, 0x12, 0x22, 0x31, 0x0D}, CT_THREE_TIAO_DZ},
        {{0x02, 0x12, 0x23, 0x33, 0x0D}, CT_TWO_LONG_DZ},
        {{0x02, 0x12, 0x23, 0x34, 0x0D}, CT_ONE_LONG_DZ},
        {{0x01, 0x1D, 0x2C, 0x3B, 0x09}, CT_SINGLE_DZ},
        {{0x01, 0x12, 0x23, 0x34, 0x06}, CT_SINGLE_DZ},         // no ace-to-six
    };
    for (const Case& c : cases) {
        const Hand h = sorted(c.cards);
        EXPECT_EQ(Logic_DZ::GetCardType(h.data(), 5), c.type) << std::hex << int(c.cards[0]) << " " << int(c.cards[1]);
    }
}

TEST(LogicDZ, OnlyFiveCardsHaveAType) {
    // The first five cards are a royal flush, so the refusals below can only come from the count
    // that is passed.
    const uint8_t six[] = {0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x09};
    EXPECT_EQ(Logic_DZ::GetCardType(six, 4), CT_INVALID_DZ);
    EXPECT_EQ(Logic_DZ::GetCardType(six, 6), CT_INVALID_DZ);
    EXPECT_EQ(Logic_DZ::GetCardType(six, 0), CT_INVALID_DZ);
    const uint8_t other[] = {0x02, 0x13, 0x24, 0x35, 0x06, 0x07};
    // A count other than five makes the comparison a tie whatever the cards are, so a caller
    // cannot tell a wrong count from equal hands.
    EXPECT_EQ(Logic_DZ::CompareCard(six, other, 4), DZ_COMPARE_EQUAL);
    EXPECT_EQ(Logic_DZ::CompareCard(six, other, 6), DZ_COMPARE_EQUAL);
}

// Every five-card hand: the counts the combinatorics give, with the royal flush split off
// the straight flushes and the ace-to-five straights counted as straights.
TEST(LogicDZ, EveryFiveCardHandHasItsType) {
    // Indexed by type number. Slot 0 is no type of a five-card hand and must stay at 0.
    std::array<int, 11> counts{};
    int mismatches = 0;
    const uint8_t* d = Logic_DZ::m_cbCardData;
    // Each index starts after the one before it and leaves room for those that follow, so each of
    // the 2,598,960 hands comes up once.
    for (int a = 0; a < 48; ++a)
        for (int b = a + 1; b < 49; ++b)
            for (int c = b + 1; c < 50; ++c)
                for (int e = c + 1; e < 51; ++e)
                    for (int f = e + 1; f < 52; ++f) {
                        const Hand h = sorted({d[a], d[b], d[c], d[e], d[f]});
                        const uint8_t type = Logic_DZ::GetCardType(h.data(), 5);
                        ++counts[type];
                        // The counter is raised only when the types differ, and every difference
                        // is counted, but only the first four are printed.
                        if (type != rankOf(h).type && ++mismatches < 5) {
                            ADD_FAILURE() << "type " << int(type) << " of " << std::hex << int(h[0]) << " "
                                          << int(h[1]) << " " << int(h[2]) << " " << int(h[3]) << " " << int(h[4]);
                        }
                    }
    // The 40 straight flushes are split into 36 and 4 royals. They are also taken out of the
    // flushes, 5148 - 40 = 5108, and out of the straights, 10240 - 40 = 10200. The ten numbers add
    // up to 2,598,960.
    const std::array<int, 11> expected = {0, 1302540, 1098240, 123552, 54912, 10200, 5108, 3744, 624, 36, 4};
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(mismatches, 0);
}

TEST(LogicDZ, CompareCardTable) {
    struct Case {
        Hand first;
        Hand next;
        uint8_t result;
        const char* what;
    };
    // Several rows have a loser with the higher top card, to show that groups count before single
    // cards: threes full of twos beat twos full of kings. Rows that tie use different suits, which
    // must not decide.
    const Case cases[] = {
        {{0x01, 0x05, 0x04, 0x03, 0x02}, {0x16, 0x15, 0x14, 0x13, 0x12}, DZ_COMPARE_NEXT, "low straight flush below six-high"},
        {{0x01, 0x0D, 0x0C, 0x0B, 0x0A}, {0x31, 0x3D, 0x3C, 0x3B, 0x3A}, DZ_COMPARE_EQUAL, "royal flushes tie"},
        {{0x1D, 0x1C, 0x1B, 0x1A, 0x19}, {0x01, 0x0D, 0x0C, 0x0B, 0x0A}, DZ_COMPARE_NEXT, "royal above king-high"},
        {{0x01, 0x15, 0x24, 0x33, 0x02}, {0x06, 0x15, 0x24, 0x33, 0x02}, DZ_COMPARE_NEXT, "low straight below six-high"},
        {{0x01, 0x15, 0x24, 0x33, 0x02}, {0x11, 0x25, 0x34, 0x03, 0x12}, DZ_COMPARE_EQUAL, "low straights tie"},
        {{0x01, 0x1D, 0x2C, 0x3B, 0x0A}, {0x1D, 0x2C, 0x3B, 0x0A, 0x09}, DZ_COMPARE_FIRST, "ace-high straight above king-high"},
        {{0x0D, 0x1C, 0x2B, 0x3A, 0x09}, {0x1D, 0x2C, 0x3B, 0x0A, 0x29}, DZ_COMPARE_EQUAL, "equal straights tie"},
        {{0x01, 0x0D, 0x0C, 0x0B, 0x09}, {0x11, 0x1D, 0x1C, 0x1B, 0x19}, DZ_COMPARE_EQUAL, "flushes of equal values tie"},
        {{0x01, 0x0D, 0x0C, 0x0B, 0x08}, {0x11, 0x1D, 0x1C, 0x1B, 0x19}, DZ_COMPARE_NEXT, "flush decided by the last card"},
        {{0x0D, 0x1D, 0x2D, 0x02, 0x12}, {0x0D, 0x1D, 0x3D, 0x03, 0x13}, DZ_COMPARE_NEXT, "full houses of equal threes: the pair"},
        {{0x03, 0x13, 0x23, 0x02, 0x12}, {0x0D, 0x1D, 0x32, 0x22, 0x12}, DZ_COMPARE_FIRST, "full house: the three first"},
        {{0x05, 0x15, 0x25, 0x35, 0x02}, {0x05, 0x15, 0x25, 0x35, 0x03}, DZ_COMPARE_NEXT, "four of a kind: the single"},
        {{0x05, 0x15, 0x25, 0x35, 0x0D}, {0x06, 0x16, 0x26, 0x36, 0x02}, DZ_COMPARE_NEXT, "four of a kind: the four first"},
        {{0x09, 0x19, 0x29, 0x0D, 0x03}, {0x09, 0x19, 0x39, 0x0D, 0x02}, DZ_COMPARE_FIRST, "three of a kind: the singles in order"},
        {{0x0D, 0x1D, 0x03, 0x13, 0x02}, {0x0C, 0x1C, 0x0B, 0x1B, 0x01}, DZ_COMPARE_FIRST, "two pairs: higher pair first"},
        {{0x0D, 0x1D, 0x03, 0x13, 0x02}, {0x2D, 0x3D, 0x23, 0x33, 0x04}, DZ_COMPARE_NEXT, "two pairs: then the single"},
        {{0x0D, 0x1D, 0x03, 0x13, 0x02}, {0x2D, 0x3D, 0x23, 0x33, 0x32}, DZ_COMPARE_EQUAL, "two pairs tie"},
        {{0x02, 0x12, 0x01, 0x0D, 0x0C}, {0x22, 0x32, 0x01, 0x0D, 0x0B}, DZ_COMPARE_FIRST, "one pair: the singles in order"},
        {{0x02, 0x12, 0x01, 0x0D, 0x0C}, {0x03, 0x13, 0x04, 0x05, 0x06}, DZ_COMPARE_NEXT, "one pair: the pair first"},
        {{0x01, 0x0D, 0x0C, 0x0B, 0x19}, {0x11, 0x1D, 0x1C, 0x1B, 0x29}, DZ_COMPARE_EQUAL, "high cards tie"},
        {{0x02, 0x13, 0x24, 0x35, 0x07}, {0x01, 0x1D, 0x2C, 0x3B, 0x09}, DZ_COMPARE_NEXT, "high card"},
        {{0x02, 0x12, 0x01, 0x0D, 0x0C}, {0x01, 0x1D, 0x2C, 0x3B, 0x09}, DZ_COMPARE_FIRST, "a higher type wins"},
    };
    for (const Case& c : cases) {
        const Hand a = sorted(c.first);
        const Hand b = sorted(c.next);
        EXPECT_EQ(Logic_DZ::CompareCard(a.data(), b.data(), 5), c.result) << c.what;
        // Swapping the hands must swap the result. 3 - result turns one winner code into the
        // other, which works as long as the two codes add up to 3; a tie is its own reverse and is
        // kept apart.
        const uint8_t reversed = c.result == DZ_COMPARE_EQUAL ? DZ_COMPARE_EQUAL : 3 - c.result;
        EXPECT_EQ(Logic_DZ::CompareCard(b.data(), a.data(), 5), reversed) << c.what << " (reversed)";
    }
}

// The comparison agrees with the independent ranking on random pairs of hands, many of
// them of one type so that the tie rules are reached.
TEST(LogicDZ, CompareCardAgreesWithAnIndependentRanking) {
    std::mt19937 rng(20021);
    std::vector<uint8_t> cards = deck();
    auto draw = [&]() {
        // The deck is shuffled in place and each draw goes on from the last order. Taking the
        // first five cards guarantees that they are distinct.
        std::shuffle(cards.begin(), cards.end(), rng);
        return sorted({cards[0], cards[1], cards[2], cards[3], cards[4]});
    };
    // Pools by type so that equal types meet often.
    std::array<std::vector<Hand>, 11> pools;
    for (int i = 0; i < 300000; ++i) {
        const Hand h = draw();
        const int t = Logic_DZ::GetCardType(h.data(), 5);
        // The cap keeps the common types from filling the pools without limit, while the rare ones
        // take whatever the 300,000 draws bring.
        if (pools[t].size() < 400) pools[t].push_back(h);
    }
    auto expected = [](const Hand& a, const Hand& b) {
        const Rank ra = rankOf(a);
        const Rank rb = rankOf(b);
        if (ra == rb) return DZ_COMPARE_EQUAL;
        return ra < rb ? DZ_COMPARE_NEXT : DZ_COMPARE_FIRST;
    };
    int checked = 0;
    for (const auto& pool : pools) {
        // Written as i + 1 < size because a pool may be empty: size() - 1 would then wrap round to
        // a huge unsigned number.
        for (size_t i = 0; i + 1 < pool.size(); ++i) {
            // Each hand meets at most the 39 after it, which keeps a full pool at 14,820
            // comparisons instead of 79,800.
            for (size_t j = i + 1; j < pool.size() && j < i + 40; ++j) {
                ASSERT_EQ(Logic_DZ::CompareCard(pool[i].data(), pool[j].data(), 5), expected(pool[i], pool[j]));
                ++checked;
            }
        }
    }
    // Pairs from a pool share their type, so these free draws add the comparisons between
    // different types.
    for (int i = 0; i < 50000; ++i) {
        const Hand a = draw();
        const Hand b = draw();
        ASSERT_EQ(Logic_DZ::CompareCard(a.data(), b.data(), 5), expected(a, b));
    }
    // Guards against pools that stayed too small to prove much. Six full pools give 88,920
    // comparisons, so the rarer types have to contribute too.
    EXPECT_GT(checked, 100000);
}

TEST(LogicDZ, FiveFromSevenMatchesTheSelectionOnRandomHands) {
    std::mt19937 rng(7777);
    std::vector<uint8_t> cards = deck();
    std::array<int, 11> seen{};
    for (int i = 0; i < 150000; ++i) {
        std::shuffle(cards.begin(), cards.end(), rng);
        // The first seven cards of the shuffled deck are two hole cards and, right behind them,
        // the board.
        const uint8_t* hole = cards.data();
        const uint8_t* board = cards.data() + 2;
        uint8_t want[5];
        const uint8_t wantType = bruteFiveFromSeven(hole, board, want);
        uint8_t got[5] = {};
        const uint8_t gotType = Logic_DZ::FiveFromSeven(hole, 2, board, 5, got, 5);
        ASSERT_EQ(gotType, wantType) << "hand " << i;
        // Compares the card bytes and not just the type, so the suits chosen and their order must
        // match the selection as well.
        ASSERT_TRUE(std::equal(got, got + 5, want)) << "hand " << i;
        ++seen[gotType];
    }
    // Types 9 and 10 are not demanded: by the seven-card counts further down, a royal flush comes
    // up fewer than five times on average in 150,000 hands.
    for (int t = 1; t <= 8; ++t) EXPECT_GT(seen[t], 0) << "type " << t;
}

namespace {

// The reverse of the logic value: cardOf(14, 2) is 0x21 and cardOf(10, 1) is 0x1A. The suit must
// be 0 to 3 to give a deck card.
uint8_t cardOf(int logic, int suit) { return static_cast<uint8_t>((suit << 4) | (logic == 14 ? 1 : logic)); }

// Expects exactly seven cards and shuffles its own copy, so the split into hole and board varies.
// The ASSERT macros leave only this helper, so callers have to ask for a fatal failure themselves
// to stop.
void expectSameAsSelection(std::vector<uint8_t> seven, std::mt19937& rng) {
    std::shuffle(seven.begin(), seven.end(), rng);
    uint8_t want[5];
    const uint8_t wantType = bruteFiveFromSeven(seven.data(), seven.data() + 2, want);
    uint8_t got[5] = {};
    ASSERT_EQ(Logic_DZ::FiveFromSeven(seven.data(), 2, seven.data() + 2, 5, got, 5), wantType);
    ASSERT_TRUE(std::equal(got, got + 5, want)) << std::hex << int(seven[0]) << " " << int(seven[1]) << " "
                                                << int(seven[2]) << " " << int(seven[3]) << " " << int(seven[4])
                                                << " " << int(seven[5]) << " " << int(seven[6]);
}

}  // namespace

// Every sequence of seven ranks (no rank five times), with suits drawn at random, and
// every set of five to seven ranks of one suit with other cards beside it.
TEST(LogicDZ, FiveFromSevenMatchesTheSelectionForEveryRankSequence) {
    std::mt19937 rng(49205);
    int sequences = 0;
    int v[7];
    // Fills v from the left with values that never rise, so every multiset of ranks is built once
    // and not in all its orders. It is a std::function because a lambda cannot call itself by
    // name.
    std::function<void(int, int)> walk = [&](int depth, int maxLogic) {
        if (depth == 7) {
            // In a list that never rises, equal values at i and i + 4 mean five equal cards, which
            // four suits cannot supply.
            for (int i = 0; i + 4 < 7; ++i)
                if (v[i] == v[i + 4]) return;
            std::vector<uint8_t> seven;
            for (int i = 0; i < 7;) {
                int j = i;
                while (j < 7 && v[j] == v[i]) ++j;
                // Cards of one rank take different entries of the shuffled suits, so no card is
                // repeated. The run has at most four cards after the check above, which keeps k -
                // i within the array.
                std::array<int, 4> suits = {0, 1, 2, 3};
                std::shuffle(suits.begin(), suits.end(), rng);
                for (int k = i; k < j; ++k) seven.push_back(cardOf(v[k], suits[k - i]));
                i = j;
            }
            ++sequences;
            expectSameAsSelection(seven, rng);
            return;
        }
        for (int logic = maxLogic; logic >= 2; --logic) {
            v[depth] = logic;
            walk(depth + 1, logic);
            // Unwinds the whole recursion after the first failure instead of reporting thousands
            // more.
            if (::testing::Test::HasFatalFailure()) return;
        }
    };
    walk(0, 14);
    // Seven ranks out of 13 with repetition give 50,388 multisets. Those with one rank five times
    // or more are 13 * 91 = 1,183, which leaves 49,205.
    EXPECT_EQ(sequences, 49205);

    int suited = 0;
    // Each bit stands for one rank, bit 0 for the two and bit 12 for the ace.
    for (int mask = 0; mask < (1 << 13); ++mask) {
        const int n = __builtin_popcount(mask);
        if (n < 5 || n > 7) continue;
        const int suit = static_cast<int>(rng() % 4);
        std::vector<uint8_t> seven;
        for (int r = 0; r < 13; ++r)
            if (mask & (1 << r)) seven.push_back(cardOf(r + 2, suit));
        while (seven.size() < 7) {
            // Adding 1 to 3 to the suit modulo 4 never gives the same suit again, so the flush
            // keeps exactly n cards. A card that is already present is drawn anew.
            const uint8_t other = cardOf(static_cast<int>(rng() % 13) + 2, (suit + 1 + static_cast<int>(rng() % 3)) % 4);
            if (std::find(seven.begin(), seven.end(), other) == seven.end()) seven.push_back(other);
        }
        ++suited;
        expectSameAsSelection(seven, rng);
        if (HasFatalFailure()) return;
    }
    // The ways to choose five, six and seven ranks out of 13.
    EXPECT_EQ(suited, 1287 + 1716 + 1716);
}

// Every one of the 133,784,560 sets of seven deck cards: the best hands found make the
// counts the combinatorics of seven cards give.
TEST(LogicDZ, EverySevenCardSetHasItsBestType) {
    std::array<int64_t, 11> counts{};
    uint8_t best[5];
    // The two pointers lead to buffers that the helper overwrites for the next set, so a visitor
    // must use them during the call and not keep them.
    dztest::forEverySevenCardSet([&](const uint8_t* hole, const uint8_t* board) {
        ++counts[Logic_DZ::FiveFromSeven(hole, 2, board, 5, best, 5)];
    });
    // The numbers add up to all 133,784,560 sets. The royal flushes can be checked by hand: 4
    // suits times the 1,081 pairs of other cards make 4,324.
    const std::array<int64_t, 11> expected = {0,       23294460, 58627800, 31433400, 6461620, 6180020,
                                              4047644, 3473184,  224848,   37260,    4324};
    EXPECT_EQ(counts, expected);
}

// Rare hands do not come up in a random sample; these build them on purpose.
TEST(LogicDZ, FiveFromSevenMatchesTheSelectionOnRareHands) {
    struct Case {
        uint8_t hole[2];
        uint8_t board[5];
        uint8_t type;
    };
    // In the third row the sorted cards are 11 01 06 05 04 03 02. The selection meets the
    // ace-to-five flush first, and the six-high one, visited last, has to replace it.
    const Case cases[] = {
        {{0x22, 0x33}, {0x01, 0x0D, 0x0C, 0x0B, 0x0A}, CT_KING_TONG_HUA_SHUN_DZ},   // the board's royal
        {{0x09, 0x1D}, {0x01, 0x0D, 0x0C, 0x0B, 0x0A}, CT_KING_TONG_HUA_SHUN_DZ},
        {{0x01, 0x06}, {0x02, 0x03, 0x04, 0x05, 0x11}, CT_TONG_HUA_SHUN_DZ},        // six-high, not the wheel
        {{0x01, 0x36}, {0x02, 0x03, 0x04, 0x05, 0x11}, CT_TONG_HUA_SHUN_DZ},        // the wheel
        {{0x01, 0x16}, {0x12, 0x23, 0x34, 0x05, 0x11}, CT_SHUN_ZI_DZ},              // six-high straight
        {{0x01, 0x11}, {0x21, 0x31, 0x0D, 0x1D, 0x2D}, CT_TIE_ZHI_DZ},
        {{0x0D, 0x1D}, {0x2D, 0x0C, 0x1C, 0x2C, 0x02}, CT_HU_LU_DZ},                // two threes
        {{0x01, 0x31}, {0x3D, 0x2D, 0x1C, 0x0C, 0x02}, CT_TWO_LONG_DZ},             // three pairs
        {{0x01, 0x03}, {0x05, 0x07, 0x09, 0x0B, 0x0D}, CT_TONG_HUA_DZ},             // six of a suit
        {{0x19, 0x18}, {0x17, 0x16, 0x15, 0x14, 0x13}, CT_TONG_HUA_SHUN_DZ},        // seven of a suit
        {{0x09, 0x18}, {0x28, 0x37, 0x06, 0x15, 0x25}, CT_SHUN_ZI_DZ},              // straight over pairs
    };
    for (const Case& c : cases) {
        uint8_t want[5];
        const uint8_t wantType = bruteFiveFromSeven(c.hole, c.board, want);
        uint8_t got[5] = {};
        EXPECT_EQ(Logic_DZ::FiveFromSeven(c.hole, 2, c.board, 5, got, 5), wantType);
        // The type written in the table is checked against the selection too, so a mistake shared
        // by both ways of choosing would still show.
        EXPECT_EQ(wantType, c.type);
        EXPECT_TRUE(std::equal(got, got + 5, want)) << std::hex << int(c.hole[0]);
    }
}

TEST(LogicDZ, FiveFromSevenKeepsTheFirstOfEqualHands) {
    // Two pairs of aces and kings with a queen of either suit: the higher suit sorts first.
    const uint8_t hole[] = {0x31, 0x21};
    const uint8_t board[] = {0x3D, 0x2D, 0x0C, 0x1C, 0x02};
    uint8_t best[5] = {};
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole, 2, board, 5, best, 5), CT_TWO_LONG_DZ);
    // The sorted seven are 31 21 3D 2D 1C 0C 02, so the first five are already the best, and the
    // hand with 0C only ties.
    const uint8_t expected[] = {0x31, 0x21, 0x3D, 0x2D, 0x1C};
    EXPECT_TRUE(std::equal(best, best + 5, expected));

    // A straight on the board that the hole cards only repeat.
    const uint8_t hole2[] = {0x38, 0x37};
    const uint8_t board2[] = {0x09, 0x18, 0x27, 0x06, 0x15};
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole2, 2, board2, 5, best, 5), CT_SHUN_ZI_DZ);
    // Sorted, the seven are 09 38 18 37 27 06 15. The first straight met takes 38 and 37; those
    // with 18 or 27 are equal and do not replace it, so the result differs from the board.
    const uint8_t expected2[] = {0x09, 0x38, 0x37, 0x06, 0x15};
    EXPECT_TRUE(std::equal(best, best + 5, expected2));
}

TEST(LogicDZ, FiveFromSevenWithRepeatedOrForeignCardsFollowsTheSelection) {
    struct Case {
        uint8_t hole[2];
        uint8_t board[5];
    };
    const Case cases[] = {
        {{0x01, 0x01}, {0x01, 0x01, 0x01, 0x02, 0x03}},  // one card five times
        {{0x00, 0x00}, {0x00, 0x00, 0x00, 0x00, 0x00}},  // no cards
        {{0x41, 0x41}, {0x0D, 0x0C, 0x0B, 0x0A, 0x00}},  // card backs
        {{0x0E, 0x1F}, {0x0D, 0x0C, 0x0B, 0x0A, 0x09}},  // faces outside 1..13
        {{0x0D, 0x0D}, {0x0C, 0x0B, 0x0A, 0x09, 0x08}},  // a repeated card
    };
    for (const Case& c : cases) {
        uint8_t want[5];
        // No expected type is written down for these inputs. The rule tested is only that both
        // ways agree, whatever the selection makes of such cards.
        const uint8_t wantType = bruteFiveFromSeven(c.hole, c.board, want);
        uint8_t got[5] = {};
        EXPECT_EQ(Logic_DZ::FiveFromSeven(c.hole, 2, c.board, 5, got, 5), wantType);
        EXPECT_TRUE(std::equal(got, got + 5, want)) << std::hex << int(c.hole[0]);
    }
}

TEST(LogicDZ, FiveFromSevenReadsAndWritesOnlyWhatItIsGiven) {
    const uint8_t hole[] = {0x01, 0x11};
    const uint8_t board[] = {0x21, 0x31, 0x0D, 0x1D, 0x2D};
    // The filling shows whether a refused call touched the output. Each of the three calls below
    // breaks one count and keeps the other two valid.
    uint8_t best[5] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole, 1, board, 5, best, 5), CT_INVALID_DZ);
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole, 2, board, 3, best, 5), CT_INVALID_DZ);
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole, 2, board, 5, best, 4), CT_INVALID_DZ);
    EXPECT_TRUE(std::all_of(best, best + 5, [](uint8_t b) { return b == 0xAA; }));
    // More than two and five cards given: only those are read.
    const uint8_t hole3[] = {0x01, 0x11, 0x02};
    const uint8_t board6[] = {0x21, 0x31, 0x0D, 0x1D, 0x2D, 0x03};
    EXPECT_EQ(Logic_DZ::FiveFromSeven(hole3, 3, board6, 6, best, 5), CT_TIE_ZHI_DZ);
    const uint8_t expected[] = {0x31, 0x21, 0x11, 0x01, 0x2D};
    EXPECT_TRUE(std::equal(best, best + 5, expected));
}

namespace {

struct Table {
    // Rows start as zeros, and a chair left that way counts as having no cards.
    uint8_t cards[DZ_GAME_PLAYER][DZ_MAX_COUNT] = {};
    void seat(int chair, Hand h) {
        h = sorted(h);
        std::copy(h.begin(), h.end(), cards[chair]);
    }
};

std::vector<int> winners(const UserWinList& list) {
    // Entries from cbSameCount on are not winners, so they are left out of the comparison.
    return std::vector<int>(list.wWinerList, list.wWinerList + list.cbSameCount);
}

// Three nine-high straights of the same values in different suits: they tie with one another and
// beat the pair of aces.
const Hand kStraightA = {0x09, 0x18, 0x27, 0x36, 0x05};
const Hand kStraightB = {0x19, 0x28, 0x37, 0x06, 0x15};
const Hand kStraightC = {0x29, 0x38, 0x07, 0x16, 0x25};
const Hand kPair = {0x01, 0x11, 0x0D, 0x0C, 0x0B};

}  // namespace

TEST(LogicDZ, SelectMaxUserWithNoCardsIsFalseAndClearsTheList) {
    Table t;
    UserWinList list;
    // Filled with a nonzero pattern, so the zeros expected below must have been written by the
    // call.
    std::memset(&list, 0x5A, sizeof(list));
    EXPECT_FALSE(Logic_DZ::SelectMaxUser(t.cards, list));
    EXPECT_EQ(list.cbSameCount, 0);
    EXPECT_EQ(list.wWinerList[8], 0);
}

TEST(LogicDZ, SelectMaxUserFindsTheSingleBest) {
    Table t;
    t.seat(1, kPair);
    t.seat(4, kStraightA);
    t.seat(8, kPair);
    UserWinList list;
    ASSERT_TRUE(Logic_DZ::SelectMaxUser(t.cards, list));
    EXPECT_EQ(winners(list), (std::vector<int>{4}));
}

TEST(LogicDZ, SelectMaxUserOrdersTiedWinners) {
    Table t;
    t.seat(2, kStraightA);
    t.seat(3, kPair);
    t.seat(5, kStraightB);
    t.seat(7, kStraightC);
    UserWinList list;
    ASSERT_TRUE(Logic_DZ::SelectMaxUser(t.cards, list));
    EXPECT_EQ(winners(list), (std::vector<int>{2, 5, 7})) << "without amounts: the first best, then chair order";

    struct Case {
        int32_t at2, at5, at7;
        std::vector<int> order;
    };
    // Winners come out by rising amount: 300, 100, 200 for chairs 2, 5, 7 give 5, 7, 2. For 5, 5,
    // 1 chairs 2 and 7 change places and give 7, 5, 2, where a stable sort would give 7, 2, 5.
    const Case cases[] = {
        {300, 100, 200, {5, 7, 2}},
        {100, 200, 300, {2, 5, 7}},
        {300, 200, 100, {7, 5, 2}},
        {5, 5, 1, {7, 5, 2}},    // equal amounts come out as the exchanges leave them
        {1, 5, 5, {2, 5, 7}},
        {5, 5, 5, {2, 5, 7}},
    };
    for (const Case& c : cases) {
        // Indexed by chair and not by place in the winner list. The amounts change the order of
        // the winners, not who wins.
        int32_t add[DZ_GAME_PLAYER] = {};
        add[2] = c.at2;
        add[5] = c.at5;
        add[7] = c.at7;
        ASSERT_TRUE(Logic_DZ::SelectMaxUser(t.cards, list, add));
        EXPECT_EQ(winners(list), c.order) << c.at2 << " " << c.at5 << " " << c.at7;
    }
}

TEST(LogicDZ, SelectMaxUserListsTheFirstBestThenItsEqualsInChairOrder) {
    // The best is searched from the lowest seated chair; a later equal hand does not
    // replace it but is listed after it.
    Table t;
    t.seat(0, kPair);
    // Chair 3 is seated before chair 1, so the expected order can only come from the chair
    // numbers. The pair at chair 0 is the first hand met and has to be replaced.
    t.seat(3, kStraightA);
    t.seat(1, kStraightB);
    t.seat(6, kStraightC);
    UserWinList list;
    ASSERT_TRUE(Logic_DZ::SelectMaxUser(t.cards, list));
    EXPECT_EQ(winners(list), (std::vector<int>{1, 3, 6}));
}

TEST(LogicDZ, RandCardListDealsDistinctDeckCards) {
    Logic_DZ logic;
    uint8_t all[DZ_FULL_COUNT] = {};
    ASSERT_TRUE(logic.RandCardList(all, DZ_FULL_COUNT));
    std::vector<uint8_t> got(all, all + DZ_FULL_COUNT);
    // The deal is in random order, so both sides are sorted. Equality then means that every deck
    // card was dealt exactly once.
    std::sort(got.begin(), got.end());
    std::vector<uint8_t> want = deck();
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    uint8_t some[7] = {};
    ASSERT_TRUE(logic.RandCardList(some, 7));
    // A set drops duplicates, so a size of seven proves seven different cards.
    EXPECT_EQ(std::set<uint8_t>(some, some + 7).size(), 7u);
    for (uint8_t c : some) EXPECT_NE(std::find(want.begin(), want.end(), c), want.end());
}

TEST(LogicDZ, RandCardListRefusesMoreThanTheDeck) {
    Logic_DZ logic;
    // Larger than the 53 cards asked for, so even a wrong write would stay inside the buffer and
    // be seen by the check below.
    uint8_t buffer[60];
    std::memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_FALSE(logic.RandCardList(buffer, 53));
    EXPECT_TRUE(std::all_of(buffer, buffer + 60, [](uint8_t b) { return b == 0xEE; }));
}
