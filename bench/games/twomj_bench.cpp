// Two-player Mahjong rules: the ready analysis of a 14-tile hand (every discard, every
// wait) and the win check of a 13-tile hand with one more tile. Hands are drawn from the
// game's 64 tiles (characters, winds, dragons) with a fixed seed; "Near" hands are built
// one tile away from a win, so most of them are ready or win and take the full path.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

namespace {

constexpr int kIndexes = CGameLogic_TwoMJ::MAX_INDEX;
constexpr int kHands = 1024;
const CGameLogic_TwoMJ kLogic;

struct Deal {
    std::array<uint8_t, kIndexes> hand{};
    uint8_t tile = 0;  // the extra tile for the win check
};

std::vector<uint8_t> Wall() {
    std::vector<uint8_t> wall;
    for (uint8_t i = 0; i < kIndexes; ++i) {
        if (i >= 9 && i < 27) continue;
        for (int c = 0; c < 4; ++c) wall.push_back(i);
    }
    return wall;
}

// Random deals: `held` tiles in hand, then one more tile from the rest of the wall.
std::vector<Deal> RandomDeals(int held, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Deal> deals(kHands);
    for (Deal& d : deals) {
        std::vector<uint8_t> wall = Wall();
        std::shuffle(wall.begin(), wall.end(), rng);
        for (int t = 0; t < held; ++t) ++d.hand[wall[t]];
        d.tile = kLogic.SwitchToCardData(wall[held]);
    }
    return deals;
}

// Winning 14-tile hands (four melds and a pair) with one tile taken out and kept as the
// extra tile; for `discardHands` a random tile is added back, giving 14 tiles.
std::vector<Deal> NearDeals(bool discardHands, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Deal> deals(kHands);
    for (Deal& d : deals) {
        std::array<int, kIndexes> left{};
        for (uint8_t i : Wall()) ++left[i];
        auto played = [&]() { int i = static_cast<int>(rng() % 16); return i < 9 ? i : i + 18; };
        int melds = 0;
        while (melds < 4) {
            if (rng() % 2) {
                const int i = static_cast<int>(rng() % 7);
                if (left[i] && left[i + 1] && left[i + 2]) {
                    --left[i], --left[i + 1], --left[i + 2];
                    ++d.hand[i], ++d.hand[i + 1], ++d.hand[i + 2];
                    ++melds;
                }
            } else {
                const int i = played();
                if (left[i] >= 3) {
                    left[i] -= 3;
                    d.hand[i] += 3;
                    ++melds;
                }
            }
        }
        for (;;) {
            const int i = played();
            if (left[i] >= 2) {
                left[i] -= 2;
                d.hand[i] += 2;
                break;
            }
        }
        for (;;) {
            const int i = played();
            if (d.hand[i] > 0) {
                --d.hand[i];
                d.tile = kLogic.SwitchToCardData(static_cast<uint8_t>(i));
                break;
            }
        }
        if (discardHands) {
            for (;;) {
                const int i = played();
                if (left[i] > 0) {
                    --left[i];
                    ++d.hand[i];
                    break;
                }
            }
        }
    }
    return deals;
}

void RunTing(benchmark::State& state, const std::vector<Deal>& deals) {
    uint8_t out[kIndexes], hu[kIndexes];
    size_t k = 0;
    int64_t ready = 0;
    for (auto _ : state) {
        const Deal& d = deals[k++ % deals.size()];
        ready += kLogic.AnalyseTingCard(d.hand.data(), nullptr, 0, out, hu) != 0;
        benchmark::DoNotOptimize(hu);
    }
    state.counters["ready"] = benchmark::Counter(static_cast<double>(ready) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void RunChiHu(benchmark::State& state, const std::vector<Deal>& deals) {
    size_t k = 0;
    int64_t wins = 0;
    for (auto _ : state) {
        const Deal& d = deals[k++ % deals.size()];
        CChiHuRight right;
        wins += kLogic.AnalyseChiHuCard(d.hand.data(), nullptr, 0, d.tile, right, false, false) != 0;
        benchmark::DoNotOptimize(right);
    }
    state.counters["wins"] = benchmark::Counter(static_cast<double>(wins) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_TwoMJ_AnalyseTingCard_Random14(benchmark::State& state) {
    static const std::vector<Deal> deals = RandomDeals(14, 2005);
    RunTing(state, deals);
}
BENCHMARK(BM_TwoMJ_AnalyseTingCard_Random14);

void BM_TwoMJ_AnalyseTingCard_Near14(benchmark::State& state) {
    static const std::vector<Deal> deals = NearDeals(true, 2006);
    RunTing(state, deals);
}
BENCHMARK(BM_TwoMJ_AnalyseTingCard_Near14);

void BM_TwoMJ_AnalyseChiHuCard_Random13(benchmark::State& state) {
    static const std::vector<Deal> deals = RandomDeals(13, 2007);
    RunChiHu(state, deals);
}
BENCHMARK(BM_TwoMJ_AnalyseChiHuCard_Random13);

void BM_TwoMJ_AnalyseChiHuCard_Near13(benchmark::State& state) {
    static const std::vector<Deal> deals = NearDeals(false, 2008);
    RunChiHu(state, deals);
}
BENCHMARK(BM_TwoMJ_AnalyseChiHuCard_Near13);

// The full listing of every decomposition, the cost a win check pays only when it wins.
void BM_TwoMJ_AnalyseCard_Near14(benchmark::State& state) {
    static std::vector<Deal> deals = [] {
        std::vector<Deal> d = NearDeals(false, 2008);
        for (Deal& x : d) ++x.hand[kLogic.SwitchToCardIndex(x.tile)];
        return d;
    }();
    std::vector<tagAnalyseItem> items;
    size_t k = 0;
    for (auto _ : state) {
        items.clear();
        benchmark::DoNotOptimize(kLogic.AnalyseCard(deals[k++ % deals.size()].hand.data(), nullptr, 0, items));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoMJ_AnalyseCard_Near14);

}  // namespace

BENCHMARK_MAIN();
