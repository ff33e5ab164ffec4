// The candidate-meld list of the decomposition has a fixed room. These tests prove that no
// hand the decomposition accepts (at most 14 tiles, whatever its counts) has more
// candidates than that room, and build the hands that reach it.
//
// The proof: the list is built index by index; at index i it reads only the counts of i,
// i + 1 and i + 2, and chows start only at faces 1..7 of the first two suits. So the
// candidates of a hand are the sum of the candidates of its four blocks (suit one, suit
// two, suit three, honours), each depending only on the counts inside the block. Every
// block is enumerated exhaustively below with the real list builder, for every count
// vector of at most 14 tiles (counts unbounded, so bad input is covered too); the blocks'
// best values are then combined over every split of 14 tiles between the blocks.
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "TwoMJTestSupport.h"

namespace {

const CGameLogic_TwoMJ kLogic;
constexpr int kMax = CGameLogic_TwoMJ::MAX_COUNT;

int Candidates(const uint8_t index[CGameLogic_TwoMJ::MAX_INDEX]) {
    CGameLogic_TwoMJ::tagCandidateWeave list[CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES];
    return kLogic.ListCandidateWeaves(index, list);
}

// best[s] = the most candidates of any count vector of the block with s tiles.
struct BlockBest {
    std::array<int, kMax + 1> best{};
    std::array<int, kMax + 1> bestCappedAtFour{};
    std::array<uint8_t, CGameLogic_TwoMJ::MAX_INDEX> witness{};  // a 14-tile worst case
};

BlockBest Enumerate(int first, int slots) {
    BlockBest out;
    out.best.fill(-1);
    out.bestCappedAtFour.fill(-1);
    twomj_test::ForEachCounts(slots, kMax, kMax, true, [&](const std::vector<int>& c) {
        uint8_t index[CGameLogic_TwoMJ::MAX_INDEX] = {};
        int sum = 0, top = 0;
        for (int k = 0; k < slots; ++k) {
            index[first + k] = static_cast<uint8_t>(c[k]);
            sum += c[k];
            top = std::max(top, c[k]);
        }
        const int n = Candidates(index);
        if (n > out.best[sum]) {
            out.best[sum] = n;
            if (sum == kMax) std::copy(index, index + CGameLogic_TwoMJ::MAX_INDEX, out.witness.begin());
        }
        if (top <= 4) out.bestCappedAtFour[sum] = std::max(out.bestCappedAtFour[sum], n);
    });
    return out;
}

TEST(TwoMJCandidateBound, EveryHandOfAtMostFourteenTilesFitsTheList) {
    const BlockBest suitOne = Enumerate(0, 9);
    const BlockBest suitTwo = Enumerate(9, 9);
    const BlockBest suitThree = Enumerate(18, 9);
    const BlockBest honours = Enumerate(27, 7);

    // The second suit starts chows like the first; the third suit and the honours only
    // make pungs.
    EXPECT_EQ(suitOne.best, suitTwo.best);
    for (int s = 0; s <= kMax; ++s) {
        EXPECT_EQ(suitThree.best[s], s / 3) << s;
        EXPECT_EQ(honours.best[s], std::min(s / 3, 7)) << s;
    }
    // Single suit: the most candidates per number of tiles.
    const std::array<int, kMax + 1> expectedSuit = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 8, 10, 11, 12};
    EXPECT_EQ(suitOne.best, expectedSuit);
    EXPECT_EQ(suitOne.bestCappedAtFour, expectedSuit);  // the worst cases are real hands

    // Combine the blocks over every split of at most 14 tiles.
    int worst = 0;
    int worstFourteen = 0;
    for (int a = 0; a <= kMax; ++a) {
        for (int b = 0; a + b <= kMax; ++b) {
            for (int c = 0; a + b + c <= kMax; ++c) {
                for (int d = 0; a + b + c + d <= kMax; ++d) {
                    const int n = suitOne.best[a] + suitTwo.best[b] + suitThree.best[c] + honours.best[d];
                    worst = std::max(worst, n);
                    if (a + b + c + d == kMax) worstFourteen = std::max(worstFourteen, n);
                }
            }
        }
    }
    EXPECT_EQ(worst, 12);
    EXPECT_EQ(worstFourteen, 12);
    EXPECT_EQ(worst, CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES);

    // The witness found by the enumeration: 5 5 6 6 6 7 7 7 8 8 8 9 9 9.
    const twomj_test::Hand witness = twomj_test::HandOf("55666777888999");
    EXPECT_TRUE(std::equal(witness.index, witness.index + CGameLogic_TwoMJ::MAX_INDEX, suitOne.witness.begin()));
}

TEST(TwoMJCandidateBound, CandidatesOfAHandAreTheSumOverItsBlocks) {
    std::mt19937 rng(2005);
    for (int round = 0; round < 200000; ++round) {
        uint8_t hand[CGameLogic_TwoMJ::MAX_INDEX] = {};
        const int tiles = 2 + static_cast<int>(rng() % (kMax - 1));
        // Few distinct indexes per hand so that runs and pungs occur often.
        const int spread = 1 + static_cast<int>(rng() % 34);
        const int base = static_cast<int>(rng() % (35 - spread));
        for (int t = 0; t < tiles; ++t) ++hand[base + rng() % spread];
        int sum = 0;
        for (int first : {0, 9, 18, 27}) {
            uint8_t block[CGameLogic_TwoMJ::MAX_INDEX] = {};
            const int last = first == 27 ? 34 : first + 9;
            std::copy(hand + first, hand + last, block + first);
            sum += Candidates(block);
        }
        ASSERT_EQ(Candidates(hand), sum) << "round " << round;
    }
}

TEST(TwoMJCandidateBound, TheWorstCaseDecomposesWithAFullList) {
    const twomj_test::Hand hand = twomj_test::HandOf("55666777888999");
    CGameLogic_TwoMJ::tagCandidateWeave list[CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES];
    ASSERT_EQ(kLogic.ListCandidateWeaves(hand.index, list), 12);
    // Scan order: per index a pung, then its chows.
    const uint8_t kinds[12] = {1, 1, 8, 1, 1, 1, 8, 1, 1, 1, 8, 8};
    const uint8_t centres[12] = {5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 9};
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(list[k].cbWeaveKind, kinds[k]) << k;
        EXPECT_EQ(list[k].cbCenterCard, centres[k]) << k;
    }
    std::vector<tagAnalyseItem> items;
    EXPECT_TRUE(kLogic.AnalyseCard(hand.index, nullptr, 0, items));
    EXPECT_FALSE(items.empty());
    CChiHuRight right;
    const twomj_test::Hand thirteen = twomj_test::HandOf("5666777888999");
    EXPECT_EQ(kLogic.AnalyseChiHuCard(thirteen.index, nullptr, 0, 0x05, right, true, false), CGameLogic_TwoMJ::WIK_CHI_HU);
}

TEST(TwoMJCandidateBound, OversizedHandsAreCountedButNeverWrittenPastTheList) {
    uint8_t full[CGameLogic_TwoMJ::MAX_INDEX];
    std::fill(full, full + CGameLogic_TwoMJ::MAX_INDEX, 4);
    CGameLogic_TwoMJ::tagCandidateWeave list[CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES];
    EXPECT_GT(kLogic.ListCandidateWeaves(full, list), CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES);
    std::vector<tagAnalyseItem> items;
    EXPECT_FALSE(kLogic.AnalyseCard(full, nullptr, 0, items));
    CChiHuRight right;
    EXPECT_EQ(kLogic.AnalyseChiHuCard(full, nullptr, 0, 0x01, right, true, false), CGameLogic_TwoMJ::WIK_NULL);
    uint8_t out[CGameLogic_TwoMJ::MAX_INDEX], hu[CGameLogic_TwoMJ::MAX_INDEX];
    EXPECT_EQ(kLogic.AnalyseTingCard(full, nullptr, 0, out, hu), CGameLogic_TwoMJ::WIK_NULL);
}

}  // namespace
