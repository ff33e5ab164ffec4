// Niu Niu rules: finding and arranging the ox, typing a hand, comparing two hands.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "Game/JWCowcow/Logic_Cowcow.h"

namespace {

using Hand = std::array<uint8_t, 5>;

// Dealt once, on the first call, which each benchmark makes before its timed loop; the fixed seed
// repeats the same hands in every run. The count, 65536, must stay a power of two because callers
// wrap their index with size() - 1 as a mask.
const std::vector<Hand>& randomHands() {
    static const std::vector<Hand> hands = [] {
        std::mt19937 rng(2003);
        std::vector<uint8_t> deck(CGameLogic::m_cbCardListData, CGameLogic::m_cbCardListData + COWCOW_FULL_COUNT);
        std::vector<Hand> out(1 << 16);
        for (Hand& h : out) {
            // A partial Fisher-Yates shuffle: place i is drawn from the entries at i and beyond,
            // so no deck entry is dealt twice within a hand. The deck carries over to the next
            // hand, still a full permutation.
            for (int i = 0; i < 5; ++i) std::swap(deck[i], deck[i + rng() % (COWCOW_FULL_COUNT - i)]);
            std::memcpy(h.data(), deck.data(), 5);
        }
        return out;
    }();
    return hands;
}

void BM_GetOxCard(benchmark::State& state) {
    const std::vector<Hand>& hands = randomHands();
    size_t i = 0;
    for (auto _ : state) {
        // A working copy keeps any reordering by the call out of the shared table; the copying is
        // part of the measured time.
        Hand h = hands[i];
        benchmark::DoNotOptimize(CGameLogic::GetOxCard(h.data(), 5));
        benchmark::DoNotOptimize(h);
        i = (i + 1) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetOxCard);

void BM_GetCardType(benchmark::State& state) {
    const std::vector<Hand>& hands = randomHands();
    size_t i = 0;
    for (auto _ : state) {
        Hand h = hands[i];
        benchmark::DoNotOptimize(CGameLogic::GetCardType(h.data(), 5));
        i = (i + 1) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCardType);

// Both hands typed from their cards, as the server compares a player with the banker.
void BM_CompareCardFromCards(benchmark::State& state) {
    const std::vector<Hand>& hands = randomHands();
    size_t i = 0;
    for (auto _ : state) {
        Hand a = hands[i];
        Hand b = hands[i + 1];
        benchmark::DoNotOptimize(CGameLogic::CompareCard(a.data(), true, b.data(), true, 5, 0, 0, true, true));
        // Moves on by a whole pair: i stays even, so i + 1 is at most 65535, and after 65534 the
        // mask turns 65536 into 0.
        i = (i + 2) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareCardFromCards);

// Types already known: only the equal types reach the highest-card rule.
void BM_CompareCardGivenTypes(benchmark::State& state) {
    const std::vector<Hand>& hands = randomHands();
    // Filled before the timed loop, so that the loop pays for comparing and not for typing.
    std::vector<uint8_t> types(hands.size());
    for (size_t k = 0; k < hands.size(); ++k) {
        Hand h = hands[k];
        types[k] = CGameLogic::GetCardType(h.data(), 5);
    }
    size_t i = 0;
    for (auto _ : state) {
        Hand a = hands[i];
        Hand b = hands[i + 1];
        benchmark::DoNotOptimize(
            CGameLogic::CompareCard(a.data(), false, b.data(), false, 5, types[i], types[i + 1], true, true));
        i = (i + 2) & (hands.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompareCardGivenTypes);

}  // namespace

BENCHMARK_MAIN();
