// Fight the Landlord rules: the play search (hint and "cannot beat" indicator) over random
// 17- and 20-card hands against random table plays of every type, and the classification.
#include <benchmark/benchmark.h>

#include <vector>

#include "Game/JWFightLL/GameLogic_LL.h"
#include "tests/Game/JWFightLL/PlayGenerator_LL.h"

namespace {

using namespace ll_test;

struct Deal {
    uint8_t hand[20];
    uint8_t handCount;
    uint8_t turn[20];
    uint8_t turnCount;
};

// 4096 deals: a random play of the given type (0: a random type each deal) from a
// shuffled deck, and a hand of `handSize` cards from the rest.
std::vector<Deal> makeDeals(unsigned handSize, uint8_t type, uint64_t seed) {
    Rng rng(seed);
    std::vector<Deal> deals;
    while (deals.size() < 4096) {
        Cards pool = fullDeck();
        shuffle(pool, rng);
        PlayMaker maker(pool, rng);
        const Cards turn = maker.make(type != 0 ? type : uint8_t(1 + rng.below(13)));
        if (turn.empty()) continue;
        Deal d{};
        for (size_t i = 0; i < turn.size(); ++i) d.turn[i] = turn[i];
        d.turnCount = uint8_t(turn.size());
        for (unsigned i = 0; i < handSize; ++i) d.hand[i] = pool[i];
        d.handCount = uint8_t(handSize);
        deals.push_back(d);
    }
    return deals;
}

void runSearch(benchmark::State& state, const std::vector<Deal>& deals) {
    CGameLogic_LL logic;
    tagOutCardResult_LL result;
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const Deal& d = deals[i];
        found += logic.judgeSendCard(d.hand, d.handCount, d.turn, d.turnCount, result, true);
        benchmark::DoNotOptimize(result);
        i = (i + 1) & (deals.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
}

// Every type of play on the table, mixed.
void BM_JudgeSendCard(benchmark::State& state) {
    static const std::vector<Deal> deals17 = makeDeals(17, 0, 17);
    static const std::vector<Deal> deals20 = makeDeals(20, 0, 20);
    runSearch(state, state.range(0) == 17 ? deals17 : deals20);
}
BENCHMARK(BM_JudgeSendCard)->Arg(17)->Arg(20);

// One type of play on the table, 20-card hands.
void BM_JudgeSendCardByType(benchmark::State& state) {
    static std::vector<Deal> deals[14];
    const auto type = uint8_t(state.range(0));
    if (deals[type].empty()) deals[type] = makeDeals(20, type, 100 + type);
    runSearch(state, deals[type]);
}
BENCHMARK(BM_JudgeSendCardByType)->DenseRange(1, 13);

// The classification the play button runs on every touch.
void BM_GetCardType(benchmark::State& state) {
    static const std::vector<Deal> deals = makeDeals(20, 0, 7);
    CGameLogic_LL logic;
    size_t i = 0;
    for (auto _ : state) {
        const Deal& d = deals[i];
        benchmark::DoNotOptimize(logic.GetCardType(d.turn, d.turnCount));
        i = (i + 1) & (deals.size() - 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetCardType);

}  // namespace

BENCHMARK_MAIN();
