// Texas Hold'em rules: the best five of seven cards, on a random sample and over every
// seven-card combination of the deck, and the five-card type and comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "Game/JWDZ/Logic_DZ.h"
#include "tests/Game/JWDZ/SevenCardSets_DZ.h"

namespace {

struct Seven {
    uint8_t hole[2];
    uint8_t board[5];
};

// Dealt once, on the first call, from a fixed seed. The 1 << 20 deals take 7 bytes each, about 7
// MB, so a pass over them reads well beyond the small caches. The power of two is required by the
// index masks below.
const std::vector<Seven>& randomSevens() {
    static const std::vector<Seven> sevens = [] {
        std::mt19937 rng(2002);
        std::vector<uint8_t> deck(Logic_DZ::m_cbCardData, Logic_DZ::m_cbCardData + DZ_FULL_COUNT);
        std::vector<Seven> out(1 << 20);
        for (Seven& s : out) {
            // Draws only the seven places that are used, each from the entries not yet taken, so
            // the hole and board of one deal never share a deck entry.
            for (int i = 0; i < 7; ++i) std::swap(deck[i], deck[i + rng() % (DZ_FULL_COUNT - i)]);
            std::memcpy(s.hole, deck.data(), 2);
            std::memcpy(s.board, deck.data() + 2, 5);
        }
        return out;
    }();
    return sevens;
}

void BM_FiveFromSevenRandom(benchmark::State& state) {
    const std::vector<Seven>& sevens = randomSevens();
    size_t i = 0;
    uint8_t best[5];
    for (auto _ : state) {
        const Seven& s = sevens[i];
        benchmark::DoNotOptimize(Logic_DZ::FiveFromSeven(s.hole, 2, s.board, 5, best, 5));
        benchmark::DoNotOptimize(best);
        i = (i + 1) & (sevens.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiveFromSevenRandom);

// The 21 selections compared one by one, as the rules state the choice: the yardstick the
// table-driven choice is measured against.
void BM_FiveFromSevenBySelectionRandom(benchmark::State& state) {
    const std::vector<Seven>& sevens = randomSevens();
    size_t i = 0;
    for (auto _ : state) {
        const Seven& s = sevens[i];
        uint8_t seven[7] = {s.hole[0], s.hole[1], s.board[0], s.board[1], s.board[2], s.board[3], s.board[4]};
        // Sorting the seven once is enough: the loops below pick rising indexes, so each selection
        // of five keeps the sorted order without a sort of its own.
        Logic_DZ::SortCardList(seven, 7);
        uint8_t best[5];
        // Starts from the selection 0, 1, 2, 3, 4, so best holds a real hand from the outset; the
        // first round of the loops then compares it with itself.
        std::memcpy(best, seven, 5);
        // The bounds leave room for the later indexes: a stops at 2, where the only choice left is
        // 2, 3, 4, 5, 6. That gives 7 choose 5 = 21 selections.
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 4; ++b)
                for (int c = b + 1; c < 5; ++c)
                    for (int d = c + 1; d < 6; ++d)
                        for (int e = d + 1; e < 7; ++e) {
                            const uint8_t sel[5] = {seven[a], seven[b], seven[c], seven[d], seven[e]};
                            // Replaces best only when the new selection wins outright, so among
                            // equal hands the earliest one found stays.
                            if (Logic_DZ::CompareCard(sel, best, 5) == DZ_COMPARE_FIRST) std::memcpy(best, sel, 5);
                        }
        benchmark::DoNotOptimize(Logic_DZ::GetCardType(best, 5));
        i = (i + 1) & (sevens.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FiveFromSevenBySelectionRandom);

// Every one of the 133,784,560 seven-card combinations; the counters give the number of
// each type of best hand, which the combinatorics of seven cards fix.
void BM_FiveFromSevenAllSevenCardHands(benchmark::State& state) {
    std::array<int64_t, 11> counts{};
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe one enumeration however many iterations
        // are run.
        counts.fill(0);
        uint8_t best[5];
        uint32_t checksum = 0;
        dztest::forEverySevenCardSet([&](const uint8_t* hole, const uint8_t* board) {
            // The returned type indexes counts directly, so it has to stay within 0 to 10; a new
            // type would need a larger array and another name below.
            const uint8_t type = Logic_DZ::FiveFromSeven(hole, 2, board, 5, best, 5);
            ++counts[type];
            // Uses a card of each result so that the output hand is consumed as well as the type.
            // The sum may wrap, which is well defined for uint32_t.
            checksum += best[4];
        });
        benchmark::DoNotOptimize(checksum);
    }
    int64_t total = 0;
    for (int64_t n : counts) total += n;
    state.counters["hands"] = static_cast<double>(total);
    // In the order of the type values, since names[t] labels counts[t].
    static const char* const names[11] = {"invalid", "high", "pair", "two_pairs", "three", "straight",
                                          "flush", "full_house", "four", "straight_flush", "royal"};
    for (int t = 0; t < 11; ++t) state.counters[names[t]] = static_cast<double>(counts[t]);
    // total covers a single pass, hence the factor for the iterations.
    state.SetItemsProcessed(total * static_cast<int64_t>(state.iterations()));
}
// One iteration is already a complete enumeration, so the count is pinned instead of being left to
// the library to choose.
BENCHMARK(BM_FiveFromSevenAllSevenCardHands)->Unit(benchmark::kMillisecond)->Iterations(1);

// Takes the two hole cards and the first three board cards of each deal, sorted here so that the
// timed loops do not sort. One hand per deal keeps the size at 1 << 20, as the index masks need.
const std::vector<std::array<uint8_t, 5>>& randomFives() {
    static const std::vector<std::array<uint8_t, 5>> fives = [] {
        std::vector<std::array<uint8_t, 5>> out;
        for (const Seven& s : randomSevens()) {
            std::array<uint8_t, 5> h = {s.hole[0], s.hole[1], s.board[0], s.board[1], s.board[2]};
            Logic_DZ::SortCardList(h.data(), 5);
            out.push_back(h);
        }
        return out;
    }();
    return fives;
}

void BM_GetCardType(benchmark::State& state) {
    const auto& fives = randomFives();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Logic_DZ::GetCardType(fives[i].data(), 5));
        i = (i + 1) & (fives.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCardType);

void BM_CompareCard(benchmark::State& state) {
    const auto& fives = randomFives();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Logic_DZ::CompareCard(fives[i].data(), fives[i + 1].data(), 5));
        // Even steps keep i + 1 inside the table, so one lap compares 524288 separate pairs.
        i = (i + 2) & (fives.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareCard);

}  // namespace

BENCHMARK_MAIN();
