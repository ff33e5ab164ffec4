// Exhaustive checks over every single-suit hand of the game (counts 0..4 of 0x01..0x09):
// the decomposition against an independent splitter, the win verdict against the
// decomposition, and the ready analysis against a brute-force oracle that asks
// AnalyseChiHuCard about every tile. Random mixed hands (honours, declared melds) with a
// fixed seed cover the rest.
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "TwoMJTestSupport.h"

namespace {

using twomj_test::Hand;
using twomj_test::HandOf;
using twomj_test::Weave;

// One const object serves every helper and test here. Only const member functions can be called on
// it, so no test can leave a setting behind for the next one.
const CGameLogic_TwoMJ kLogic;
constexpr int kIndexes = CGameLogic_TwoMJ::MAX_INDEX;

// A decomposition as (pair index, sorted list of (kind, lowest index)).
using Split = std::pair<int, std::vector<std::pair<int, int>>>;

// Brings an item into the form that Splits produces, so both can be compared as sets. Slots before
// skipDeclared and slots of kind 0 are left out, and sorting removes the order in which the melds
// were found. A chow from the hand is listed as WIK_LEFT with its lowest tile as centre, so the
// centre's index is the lowest index that Splits stores.
Split Canonical(const tagAnalyseItem& item, int skipDeclared) {
    Split split;
    split.first = kLogic.SwitchToCardIndex(item.cbCardEye);
    for (int m = skipDeclared; m < 4; ++m) {
        if (item.cbWeaveKind[m] == 0) continue;
        split.second.emplace_back(item.cbWeaveKind[m], kLogic.SwitchToCardIndex(item.cbCenterCard[m]));
    }
    std::sort(split.second.begin(), split.second.end());
    return split;
}

// Independent splitter: every cover of the counts by one pair, pungs and chows (chows
// from faces 1..7 of the first two suits), lowest index first.
void Splits(std::array<int, kIndexes>& c, int from, int pair, std::vector<std::pair<int, int>>& melds,
            std::set<Split>& out) {
    // The lowest tile left must belong to the pair, to a pung or to a chow that starts at it,
    // because nothing lower remains. Trying those three at each step therefore reaches every
    // cover. Each branch undoes its change to c and melds before the next one starts, so the
    // caller gets both back unchanged.
    int i = from;
    while (i < kIndexes && c[i] == 0) ++i;
    // At the end all tiles are used, and a cover without a pair is dropped. The set absorbs a
    // split reached in several orders: 111 123 can be built pung first or chow first, and sorting
    // makes both the same entry.
    if (i == kIndexes) {
        if (pair >= 0) {
            Split s{pair, melds};
            std::sort(s.second.begin(), s.second.end());
            out.insert(s);
        }
        return;
    }
    // The test on pair keeps a cover to one pair. The recursion goes on from i, not i + 1, since
    // copies of i may remain, as in 11 123.
    if (pair < 0 && c[i] >= 2) {
        c[i] -= 2;
        Splits(c, i, i, melds, out);
        c[i] += 2;
    }
    if (c[i] >= 3) {
        c[i] -= 3;
        melds.emplace_back(CGameLogic_TwoMJ::WIK_PENG, i);
        Splits(c, i, pair, melds, out);
        melds.pop_back();
        c[i] += 3;
    }
    // Index 6 (face 7) is the last start in the first suit and index 15 in the second. Without the
    // test on i % 9, index 7 would join faces 8 and 9 to the first tile of the next suit.
    if (i <= 16 && i % 9 <= 6 && c[i + 1] > 0 && c[i + 2] > 0) {
        --c[i], --c[i + 1], --c[i + 2];
        melds.emplace_back(CGameLogic_TwoMJ::WIK_LEFT, i);
        Splits(c, i, pair, melds, out);
        melds.pop_back();
        ++c[i], ++c[i + 1], ++c[i + 2];
    }
}

// Multiplies before dividing: after step j the value is itself a binomial coefficient, so the
// division leaves no remainder. Binomial(4, 2) goes 1, 3, 6.
long Binomial(int n, int k) {
    long r = 1;
    for (int j = 1; j <= k; ++j) r = r * (n - k + j) / j;
    return r;
}

// Items the decomposition lists for one split: identical chow candidates chosen in every
// possible way (the list holds min(c[i], c[i+1], c[i+2]) chows at i).
long Multiplicity(const Split& split, const uint8_t hand[]) {
    // In 11122334666777 the split 11 123 234 666 777 has min(3, 2, 2) = 2 chow candidates at face
    // 1 and uses one, and has one candidate at face 2 and uses it. It is therefore listed 2 * 1 =
    // 2 times. Pungs add no factor because the list holds at most one for an index.
    long m = 1;
    std::map<int, int> chows;
    for (const auto& meld : split.second) {
        if (meld.first == CGameLogic_TwoMJ::WIK_LEFT) ++chows[meld.second];
    }
    for (const auto& [i, used] : chows) {
        const int available = std::min({int(hand[i]), int(hand[i + 1]), int(hand[i + 2])});
        m *= Binomial(available, used);
    }
    return m;
}

// Stands for seven pairs, with four equal tiles counting as two pairs. The total is not looked at
// and a hand without tiles passes too, so callers must make sure that 14 tiles are in play.
bool AllEven(const uint8_t hand[]) {
    for (int i = 0; i < kIndexes; ++i) {
        if (hand[i] % 2 != 0) return false;
    }
    return true;
}

// Fits only items without declared melds, whose tiles would not be in the hand. A fatal gtest
// assertion needs a void function, and its failure ends this helper, not the caller.
void ExpectItemRebuildsHand(const tagAnalyseItem& item, const uint8_t hand[]) {
    int counts[kIndexes] = {};
    counts[kLogic.SwitchToCardIndex(item.cbCardEye)] += 2;
    for (int m = 0; m < 4; ++m) {
        uint8_t tiles[4];
        const uint8_t n = kLogic.GetWeaveCard(item.cbWeaveKind[m], item.cbCenterCard[m], tiles);
        ASSERT_TRUE(std::equal(tiles, tiles + n, item.cbCardData[m]));
        for (uint8_t t = 0; t < n; ++t) ++counts[kLogic.SwitchToCardIndex(tiles[t])];
    }
    for (int i = 0; i < kIndexes; ++i) ASSERT_EQ(counts[i], hand[i]) << "index " << i;
}

// Each hand is checked in three ways: the yes or no answer, the number of items, and the set of
// distinct splits.
TEST(TwoMJExhaustive, DecompositionOfEverySingleSuitHandOfFourteenTiles) {
    long hands = 0, complete = 0, items = 0;
    twomj_test::ForEachCounts(9, 4, 14, false, [&](const std::vector<int>& c) {
        uint8_t hand[kIndexes] = {};
        for (int k = 0; k < 9; ++k) hand[k] = static_cast<uint8_t>(c[k]);
        ++hands;

        std::vector<tagAnalyseItem> found;
        const bool ok = kLogic.AnalyseCard(hand, nullptr, 0, found);
        std::array<int, kIndexes> counts{};
        std::copy(hand, hand + kIndexes, counts.begin());
        std::vector<std::pair<int, int>> melds;
        std::set<Split> expected;
        Splits(counts, 0, -1, melds, expected);

        ASSERT_EQ(ok, !expected.empty());
        long expectedItems = 0;
        for (const Split& s : expected) expectedItems += Multiplicity(s, hand);
        // The size shows a missing or extra copy of a split, which the set comparison below cannot
        // see. The set comparison shows a wrong split, which the size cannot see.
        ASSERT_EQ(static_cast<long>(found.size()), expectedItems);
        std::set<Split> seen;
        for (const tagAnalyseItem& item : found) {
            ExpectItemRebuildsHand(item, hand);
            seen.insert(Canonical(item, 0));
        }
        ASSERT_EQ(seen, expected);
        complete += ok;
        items += static_cast<long>(found.size());
    });
    // Nine counts of 0..4 that sum to 14, by inclusion and exclusion: C(22, 8) - 9 * C(17, 8) + 36
    // * C(12, 8) = 319770 - 218790 + 17820 = 118800.
    EXPECT_EQ(hands, 118800);
    // The published count of complete single-suit hands (four melds and a pair, at most
    // four of a tile).
    EXPECT_EQ(complete, 13259);
    // The totals go into the test report only; nothing is asserted on them here.
    RecordProperty("complete_hands", std::to_string(complete));
    RecordProperty("items", std::to_string(items));
}

// Each complete 14-tile hand is split into 13 tiles and a winning tile in every possible way, and
// the verdict must be the same whichever tile came last.
TEST(TwoMJExhaustive, WinVerdictMatchesTheDecompositionForEveryTileOfEverySingleSuitHand) {
    twomj_test::ForEachCounts(9, 4, 14, false, [&](const std::vector<int>& c) {
        uint8_t full[kIndexes] = {};
        for (int k = 0; k < 9; ++k) full[k] = static_cast<uint8_t>(c[k]);
        std::vector<tagAnalyseItem> items;
        // The second term is needed because seven pairs need not split into melds: 11 22 44 55 77
        // 88 99 has no four melds and a pair, yet it wins.
        const bool wins = kLogic.AnalyseCard(full, nullptr, 0, items) || AllEven(full);
        for (int t = 0; t < 9; ++t) {
            if (full[t] == 0) continue;
            uint8_t hand[kIndexes];
            std::copy(full, full + kIndexes, hand);
            --hand[t];
            CChiHuRight right;
            const uint8_t tile = kLogic.SwitchToCardData(static_cast<uint8_t>(t));
            ASSERT_EQ(kLogic.AnalyseChiHuCard(hand, nullptr, 0, tile, right, false, true) == CGameLogic_TwoMJ::WIK_CHI_HU,
                      wins);
            ASSERT_EQ(right.IsEmpty(), !wins);
            if (wins) {
                // The check was asked for the verdict only (last argument true), so the right
                // holds the plain win and no pattern, which makes an exact comparison possible.
                ASSERT_TRUE(right == CHR_CHI_HU);
            }
        }
    });
}

TEST(TwoMJExhaustive, WinVerdictMatchesTheDecompositionOnHandsOfAnyCounts) {
    // Bad input too: every suit, counts up to 7, declared melds from none to four.
    std::mt19937 rng(15);
    // Counted so that the test cannot pass on losing hands alone.
    int winning = 0;
    for (int round = 0; round < 100000; ++round) {
        uint8_t hand[kIndexes] = {};
        const uint8_t declared = static_cast<uint8_t>(rng() % 5);
        // Mostly the size the declared melds leave (13 - 3w), sometimes any size.
        const int tiles = rng() % 4 ? 13 - 3 * declared : static_cast<int>(rng() % 14);
        // spread is 1..12 and base at most 34 - spread, so the highest index drawn is base +
        // spread - 1 = 33, the last one. The narrow range makes melds likely.
        const int spread = 1 + static_cast<int>(rng() % 12);
        const int base = static_cast<int>(rng() % (35 - spread));
        for (int t = 0; t < tiles; ++t) {
            const int i = base + static_cast<int>(rng() % spread);
            // A draw on a tile already held seven times is dropped, so the hand can end up smaller
            // than tiles. The winning tile can still raise a count to eight.
            if (hand[i] < 7) ++hand[i];
        }
        const uint8_t tileIndex = static_cast<uint8_t>(base + rng() % spread);
        // Only the first declared entries are passed as declared melds; the array is the same in
        // every round.
        const tagWeaveItem weaves[4] = {Weave(CGameLogic_TwoMJ::WIK_PENG, 0x35, 1), Weave(CGameLogic_TwoMJ::WIK_GANG, 0x36, 0),
                                        Weave(CGameLogic_TwoMJ::WIK_LEFT, 0x01, 1), Weave(CGameLogic_TwoMJ::WIK_PENG, 0x37, 1)};
        uint8_t full[kIndexes];
        std::copy(hand, hand + kIndexes, full);
        ++full[tileIndex];
        int total = 0;
        for (int i = 0; i < kIndexes; ++i) total += full[i];
        std::vector<tagAnalyseItem> items;
        // Seven pairs takes a hand with nothing declared and exactly 14 tiles. Without the check
        // of the total, a hand of a single pair would count as seven pairs.
        const bool wins = kLogic.AnalyseCard(full, weaves, declared, items) ||
                          (declared == 0 && total == CGameLogic_TwoMJ::MAX_COUNT && AllEven(full));
        winning += wins;
        CChiHuRight right;
        const uint8_t tile = kLogic.SwitchToCardData(tileIndex);
        // Asked twice, with the self-drawn and win-only flags both set and then both clear: the
        // flags may change the rights recorded but never the verdict.
        ASSERT_EQ(kLogic.AnalyseChiHuCard(hand, weaves, declared, tile, right, true, true) == CGameLogic_TwoMJ::WIK_CHI_HU,
                  wins)
            << "round " << round;
        ASSERT_EQ(kLogic.AnalyseChiHuCard(hand, weaves, declared, tile, right, false, false) == CGameLogic_TwoMJ::WIK_CHI_HU,
                  wins)
            << "round " << round;
    }
    EXPECT_GT(winning, 5000);  // enough winning hands to mean something
}

// --- ready analysis ----------------------------------------------------------------------

struct Declared {
    std::vector<tagWeaveItem> weaves;
};

// Counts the copies of one tile the player can see in the hand and the declared melds; each
// comparison adds 0 or 1. One 9 in hand beside a declared pung of 9 gives 4, so no 9 is left to
// wait for.
int Held(const uint8_t hand[], const std::vector<tagWeaveItem>& weaves, int index) {
    int held = hand[index];
    for (const tagWeaveItem& w : weaves) {
        uint8_t tiles[4];
        const uint8_t n = kLogic.GetWeaveCard(w.cbWeaveKind, w.cbCenterCard, tiles);
        for (uint8_t t = 0; t < n; ++t) held += kLogic.SwitchToCardIndex(tiles[t]) == index;
    }
    return held;
}

// The tiles a hand of 3m + 1 tiles waits for: every played tile of which a copy is left,
// asked one by one.
std::array<uint8_t, kIndexes> OracleWaits(const uint8_t hand[], const uint8_t heldFrom[],
                                          const std::vector<tagWeaveItem>& weaves) {
    // hand is what the win check sees, while heldFrom is what the copies are counted from. They
    // differ after a discard: the discarded tile has left hand but must still count as used.
    std::array<uint8_t, kIndexes> waits{};
    for (uint8_t j : twomj_test::PlayedIndexes()) {
        if (Held(heldFrom, weaves, j) >= 4) continue;
        CChiHuRight right;
        const uint8_t tile = kLogic.SwitchToCardData(j);
        if (kLogic.AnalyseChiHuCard(hand, weaves.data(), static_cast<uint8_t>(weaves.size()), tile, right, true, false) ==
            CGameLogic_TwoMJ::WIK_CHI_HU) {
            waits[j] = tile;
        }
    }
    return waits;
}

// A slot holds the tile's value, or 0 when the tile is not marked.
bool Any(const std::array<uint8_t, kIndexes>& a) {
    return std::any_of(a.begin(), a.end(), [](uint8_t v) { return v != 0; });
}

// Compares AnalyseTingCard with the oracle for one hand (3m + 1 or 3m + 2 tiles).
void ExpectTingMatchesOracle(const uint8_t hand[], const std::vector<tagWeaveItem>& weaves) {
    const uint8_t count = static_cast<uint8_t>(weaves.size());
    int total = 0;
    for (int i = 0; i < kIndexes; ++i) total += hand[i];

    std::array<uint8_t, kIndexes> waits{}, discards{};
    // Full hands hold 13 - 3w tiles (13, 10, 7, 4 or 1), all with remainder 1, and one tile more
    // when a discard is due. With remainder 0 both arrays stay zero and WIK_NULL is expected.
    if (total % 3 == 1) {
        waits = OracleWaits(hand, hand, weaves);
    } else if (total % 3 == 2) {
        for (uint8_t i : twomj_test::PlayedIndexes()) {
            if (hand[i] == 0) continue;
            uint8_t less[kIndexes];
            std::copy(hand, hand + kIndexes, less);
            --less[i];
            // The full hand goes in as heldFrom, not less, so that the discard does not free a
            // copy.
            const auto w = OracleWaits(less, hand, weaves);
            if (!Any(w)) continue;
            discards[i] = kLogic.SwitchToCardData(i);
            // The waits of all discards are merged. OR is enough because slot j is either 0 or the
            // same tile value each time.
            for (int j = 0; j < kIndexes; ++j) waits[j] |= w[j];
        }
    }
    const bool ready = Any(waits);

    std::array<uint8_t, kIndexes> out, hu;
    // The filler shows any slot the call leaves unwritten: both arrays must be written in full,
    // also for a hand that is not ready.
    out.fill(0xAA);
    hu.fill(0xAA);
    const uint8_t result = kLogic.AnalyseTingCard(hand, weaves.data(), count, out.data(), hu.data());
    ASSERT_EQ(result, ready ? CGameLogic_TwoMJ::WIK_LISTEN : CGameLogic_TwoMJ::WIK_NULL);
    ASSERT_EQ(hu, waits);
    ASSERT_EQ(out, discards);

    // Without a wait array the first success ends the search: the verdict is the same and
    // only the first discard is marked.
    out.fill(0xAA);
    ASSERT_EQ(kLogic.AnalyseTingCard(hand, weaves.data(), count, out.data(), nullptr), result);
    // Discards are tried in rising index order, so the one marked must be the lowest that leaves a
    // ready hand. A waiting hand has no discards, and first stays zero.
    std::array<uint8_t, kIndexes> first{};
    for (int i = 0; i < kIndexes; ++i) {
        if (discards[i] != 0) {
            first[i] = discards[i];
            break;
        }
    }
    ASSERT_EQ(out, first);
    ASSERT_EQ(kLogic.AnalyseTingCard(hand, weaves.data(), count, nullptr, nullptr), result);
}

TEST(TwoMJExhaustive, ReadyAnalysisOfEverySingleSuitHandOfThirteenTiles) {
    long hands = 0, ready = 0, nineWaits = 0;
    twomj_test::ForEachCounts(9, 4, 13, false, [&](const std::vector<int>& c) {
        uint8_t hand[kIndexes] = {};
        for (int k = 0; k < 9; ++k) hand[k] = static_cast<uint8_t>(c[k]);
        ++hands;
        ExpectTingMatchesOracle(hand, {});
        uint8_t hu[kIndexes];
        // Asks for the waits alone, without a discard array, which ExpectTingMatchesOracle does
        // not try.
        if (kLogic.AnalyseTingCard(hand, nullptr, 0, nullptr, hu) == CGameLogic_TwoMJ::WIK_LISTEN) {
            ++ready;
            nineWaits += std::count_if(hu, hu + kIndexes, [](uint8_t v) { return v != 0; }) == 9;
        }
    });
    EXPECT_GT(ready, 0);
    // Only the nine-gates hand 1112345678999 waits on all nine tiles of the suit.
    EXPECT_EQ(nineWaits, 1);
    RecordProperty("single_suit_ready_hands", std::to_string(ready));
    RecordProperty("nine_wait_hands", std::to_string(nineWaits));
}

// Random hands drawn from the game's 64 tiles with up to four declared melds, half of them
// built one tile away from a win so that many are ready.
class RandomHands {
public:
    explicit RandomHands(uint32_t seed) : m_rng(seed) {}

    // left holds the copies still in the wall. Everything drawn is taken from it, so hand and
    // melds together never hold more than four of a tile. The result has 13 - 3w tiles, or 14 - 3w
    // with discardHand.
    void Next(uint8_t hand[], std::vector<tagWeaveItem>& weaves, bool discardHand) {
        std::array<int, kIndexes> left{};
        for (uint8_t i : twomj_test::PlayedIndexes()) left[i] = 4;
        std::fill(hand, hand + kIndexes, 0);
        weaves.clear();
        const int declared = static_cast<int>(m_rng() % 5);
        const bool nearWin = m_rng() % 2 == 0;
        for (int w = 0; w < declared; ++w) weaves.push_back(DrawMeld(left, true));
        const int inHand = 14 - 3 * declared;
        if (nearWin) {
            // The hand's own melds are drawn without kongs, so each adds three tiles. With two
            // declared melds that makes 2 * 3 + 2 = 8 tiles, the same as 14 - 3 * 2 in the other
            // branch.
            for (int m = 0; m < 4 - declared; ++m) AddTiles(hand, DrawMeld(left, false));
            const int pair = DrawPair(left);
            hand[pair] += 2;
        } else {
            for (int t = 0; t < inHand; ++t) ++hand[DrawTile(left)];
        }
        // 14 - 3w tiles now: drop one for a waiting hand; swap one for a discard hand.
        RemoveRandom(hand, left);
        if (discardHand) ++hand[DrawTile(left)];
    }

private:
    // Draws again until a kind has a copy left, so the choice is even over the kinds left, not
    // over the tiles. The loop ends because a deal takes far fewer than the 64 tiles.
    int DrawTile(std::array<int, kIndexes>& left) {
        for (;;) {
            const int i = twomj_test::PlayedIndexes()[m_rng() % 16];
            if (left[i] > 0) {
                --left[i];
                return i;
            }
        }
    }
    int DrawPair(std::array<int, kIndexes>& left) {
        for (;;) {
            const int i = twomj_test::PlayedIndexes()[m_rng() % 16];
            if (left[i] >= 2) {
                left[i] -= 2;
                return i;
            }
        }
    }
    // Kinds 1 and 2 both mean a pung, 0 a chow, and 3 a kong, which is drawn only for declared
    // melds. When the tiles are not there, the kind is drawn afresh; left changes only on success.
    tagWeaveItem DrawMeld(std::array<int, kIndexes>& left, bool declared) {
        for (;;) {
            const int kind = static_cast<int>(m_rng() % (declared ? 4 : 3));
            if (kind == 0 || kind == 3) {  // chow (kind 3: a kong when declared)
                if (kind == 0) {
                    const int i = static_cast<int>(m_rng() % 7);
                    if (left[i] && left[i + 1] && left[i + 2]) {
                        --left[i], --left[i + 1], --left[i + 2];
                        const uint8_t kinds[3] = {CGameLogic_TwoMJ::WIK_LEFT, CGameLogic_TwoMJ::WIK_CENTER,
                                                  CGameLogic_TwoMJ::WIK_RIGHT};
                        // The same chow can be named by its left, centre or right tile, and the
                        // kind must agree with the offset. For i = 2 (3 4 5), named = 1 gives
                        // WIK_CENTER with the 4.
                        const int named = static_cast<int>(m_rng() % 3);
                        return Weave(kinds[named], kLogic.SwitchToCardData(static_cast<uint8_t>(i + named)), 1);
                    }
                    continue;
                }
                const int i = twomj_test::PlayedIndexes()[m_rng() % 16];
                if (left[i] == 4) {
                    left[i] = 0;
                    return Weave(CGameLogic_TwoMJ::WIK_GANG, kLogic.SwitchToCardData(static_cast<uint8_t>(i)),
                                 static_cast<uint8_t>(m_rng() % 2));
                }
                continue;
            }
            const int i = twomj_test::PlayedIndexes()[m_rng() % 16];
            if (left[i] >= 3) {
                left[i] -= 3;
                return Weave(CGameLogic_TwoMJ::WIK_PENG, kLogic.SwitchToCardData(static_cast<uint8_t>(i)), 1);
            }
        }
    }
    // left stays as it is: DrawMeld has already taken these tiles from it.
    void AddTiles(uint8_t hand[], const tagWeaveItem& meld) {
        uint8_t tiles[4];
        const uint8_t n = kLogic.GetWeaveCard(meld.cbWeaveKind, meld.cbCenterCard, tiles);
        for (uint8_t t = 0; t < n; ++t) ++hand[kLogic.SwitchToCardIndex(tiles[t])];
    }
    void RemoveRandom(uint8_t hand[], std::array<int, kIndexes>& left) {
        for (;;) {
            const int i = twomj_test::PlayedIndexes()[m_rng() % 16];
            if (hand[i] > 0) {
                --hand[i];
                ++left[i];  // back to the wall
                return;
            }
        }
    }
    std::mt19937 m_rng;
};

TEST(TwoMJExhaustive, ReadyAnalysisOfRandomHandsWithHonoursAndDeclaredMelds) {
    RandomHands source(2005);
    uint8_t hand[kIndexes];
    std::vector<tagWeaveItem> weaves;
    for (int round = 0; round < 6000; ++round) {
        source.Next(hand, weaves, false);
        ExpectTingMatchesOracle(hand, weaves);
        // A fatal failure inside the helper returns only from the helper, so the loop has to look
        // for it. The round number then identifies the hand, since the seed is fixed.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "waiting hand, round " << round;
            return;
        }
    }
    // Continues the same random sequence, so another round count above would also change these
    // hands. Each one costs an oracle pass for every distinct tile it can discard.
    for (int round = 0; round < 1500; ++round) {
        source.Next(hand, weaves, true);
        ExpectTingMatchesOracle(hand, weaves);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "discard hand, round " << round;
            return;
        }
    }
}

TEST(TwoMJExhaustive, ReadyAnalysisOfSingleSuitDiscardHands) {
    // Every 14-tile single-suit hand is too many for the oracle; take every 7th in order.
    long seen = 0;
    twomj_test::ForEachCounts(9, 4, 14, false, [&](const std::vector<int>& c) {
        // Keeps hands 0, 7, 14 and so on, which is 16972 of the 118800.
        if (seen++ % 7 != 0) return;
        uint8_t hand[kIndexes] = {};
        for (int k = 0; k < 9; ++k) hand[k] = static_cast<uint8_t>(c[k]);
        ExpectTingMatchesOracle(hand, {});
    });
}

// --- textbook waits -------------------------------------------------------------------------

struct WaitCase {
    const char* shape;
    const char* padding;  // honour pungs (or pairs) that complete the hand
    const char* waits;
};

TEST(TwoMJWaits, TextbookSingleSuitShapes) {
    // The waits are complete lists. 2345678 waits on 2 (22 345 678), 5 (234 55 678) and 8 (234 567
    // 88); 3334 waits on 2 (33 234), 4 (333 44) and 5 (33 345). Shape and padding together give 13
    // tiles.
    const WaitCase cases[] = {
        {"1112345678999", "", "123456789"},  // nine gates: every tile of the suit
        {"2223444", "EEESSS", "12345"},
        {"2345678", "EEESSS", "258"},
        {"3456789", "EEESSS", "369"},
        {"3334", "EEESSSWWW", "245"},
        {"1112", "EEESSSWWW", "23"},
        {"4445", "EEESSSWWW", "356"},
        {"5556", "EEESSSWWW", "467"},
        {"5557", "EEESSSWWW", "67"},
        {"1113", "EEESSSWWW", "23"},
        {"2345", "EEESSSWWW", "25"},
        {"3456", "EEESSSWWW", "36"},
        {"13", "EEESSSWWWZZ", "2"},
        {"12", "EEESSSWWWZZ", "3"},
        {"1", "EEESSSWWWNNN", "1"},
        {"1133557799", "EEB", "B"},  // seven pairs, single wait
    };
    for (const WaitCase& c : cases) {
        const Hand hand = HandOf(std::string(c.shape) + c.padding);
        uint8_t hu[kIndexes];
        ASSERT_EQ(kLogic.AnalyseTingCard(hand.index, nullptr, 0, nullptr, hu), CGameLogic_TwoMJ::WIK_LISTEN) << c.shape;
        std::array<uint8_t, kIndexes> expected{};
        for (uint8_t tile : twomj_test::Tiles(c.waits)) expected[kLogic.SwitchToCardIndex(tile)] = tile;
        // Compares all slots, so a wait beyond the listed ones fails too.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), hu)) << c.shape;
    }
}

TEST(TwoMJWaits, ATileHeldFourTimesIsNoWait) {
    // 1111 234 with two declared melds "wins" on a fifth 1 (111 11 234) and on a 4
    // (111 123 44): only the 4 is a wait.
    const std::vector<tagWeaveItem> two = {Weave(CGameLogic_TwoMJ::WIK_PENG, 0x36, 1),
                                           Weave(CGameLogic_TwoMJ::WIK_PENG, 0x37, 1)};
    const Hand hand = HandOf("1111234");
    CChiHuRight right;
    // The win check does not count copies and accepts the fifth 1. The limit of four is applied by
    // the ready analysis, as the checks on hu below show.
    EXPECT_EQ(kLogic.AnalyseChiHuCard(hand.index, two.data(), 2, 0x01, right, true, false), CGameLogic_TwoMJ::WIK_CHI_HU);
    uint8_t hu[kIndexes];
    EXPECT_EQ(kLogic.AnalyseTingCard(hand.index, two.data(), 2, nullptr, hu), CGameLogic_TwoMJ::WIK_LISTEN);
    EXPECT_EQ(hu[0], 0);
    EXPECT_EQ(hu[3], 0x04);

    // The declared pung counts: 123 456 EEE 9 beside a declared pung of 9 has no 9 left.
    const std::vector<tagWeaveItem> nines = {Weave(CGameLogic_TwoMJ::WIK_PENG, 0x09, 1)};
    EXPECT_EQ(kLogic.AnalyseTingCard(HandOf("123456EEE9").index, nines.data(), 1, nullptr, hu), CGameLogic_TwoMJ::WIK_NULL);
    // Without the pung the same hand waits on the 9.
    const std::vector<tagWeaveItem> other = {Weave(CGameLogic_TwoMJ::WIK_PENG, 0x08, 1)};
    EXPECT_EQ(kLogic.AnalyseTingCard(HandOf("123456EEE9").index, other.data(), 1, nullptr, hu), CGameLogic_TwoMJ::WIK_LISTEN);
    EXPECT_EQ(hu[8], 0x09);

    // Discarding one of the four does not bring a copy back: the discard is on the table.
    uint8_t out[kIndexes];
    EXPECT_EQ(kLogic.AnalyseTingCard(HandOf("11112345").index, two.data(), 2, out, hu), CGameLogic_TwoMJ::WIK_LISTEN);
    // Discarding the 5 leaves 1111234, which a fifth 1 would complete, but the hand still accounts
    // for all four copies.
    EXPECT_EQ(hu[0], 0);
}

TEST(TwoMJWaits, HandsOfThreeMTilesAreNeverReady) {
    uint8_t out[kIndexes], hu[kIndexes];
    // Twelve tiles have remainder 0, so there is neither a tile to wait for nor one to discard.
    // The arrays start uninitialised; the zeros checked below must come from the call.
    EXPECT_EQ(kLogic.AnalyseTingCard(HandOf("123456789EEE").index, nullptr, 0, out, hu), CGameLogic_TwoMJ::WIK_NULL);
    EXPECT_EQ(kLogic.AnalyseTingCard(HandOf("").index, nullptr, 0, out, hu), CGameLogic_TwoMJ::WIK_NULL);
    EXPECT_TRUE(std::all_of(hu, hu + kIndexes, [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(out, out + kIndexes, [](uint8_t v) { return v == 0; }));
}

}  // namespace
