// The room list's walks over the server display order: one room by index (a table cell), and
// every room in order (a cell pass, or the online-count update looking up each record); and
// the rebuild after one room's cell score changed. 8 to 8,192 rooms, with many equal scores.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plaza_services/ServerListData.h"

namespace {

void FillRooms(CServerListData& list, int count) {
    for (int i = 0; i < count; ++i) {
        tagGameServer server{};
        server.wServerID = static_cast<uint16_t>(i + 1);
        server.lCellScore = (i * 37) % 11;
        server.cbRoomClass = i % 7 == 0 ? ROOM_CLASS_TRIAL : 0;
        list.InsertGameServer(&server);
    }
}

void BM_ServerByDisplayIndex(benchmark::State& state) {
    CServerListData list;
    FillRooms(list, static_cast<int>(state.range(0)));
    const uint16_t middle = static_cast<uint16_t>(state.range(0) / 2);
    for (auto _ : state) benchmark::DoNotOptimize(list.EmunGameServerItem(middle));
}
BENCHMARK(BM_ServerByDisplayIndex)->RangeMultiplier(4)->Range(8, 8192);

void BM_WalkDisplayOrder(benchmark::State& state) {
    CServerListData list;
    FillRooms(list, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (uint16_t i = 0; CGameServerItem* item = list.EmunGameServerItem(i); ++i) benchmark::DoNotOptimize(item);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkDisplayOrder)->RangeMultiplier(4)->Range(8, 8192);

// The walk's yardstick in the same run: memcpy of as many item pointers.
void BM_MemcpyItemPointers(benchmark::State& state) {
    const size_t count = static_cast<size_t>(state.range(0));
    // The copy starts 64 bytes into its buffer: source and copy a multiple of 4 KB apart
    // would make this memcpy several times slower on some processors.
    std::vector<CGameServerItem*> from(count, nullptr), to(count + 8, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data() + 8, from.data(), count * sizeof(CGameServerItem*));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MemcpyItemPointers)->RangeMultiplier(4)->Range(8, 8192);

// One cell score changed through a new record, then the first room looked up: the rebuild.
void BM_RebuildAfterACellScoreChange(benchmark::State& state) {
    CServerListData list;
    FillRooms(list, static_cast<int>(state.range(0)));
    tagGameServer changed = list.SearchGameServer(2)->m_GameServer;
    for (auto _ : state) {
        changed.lCellScore = (changed.lCellScore + 1) % 11;
        list.InsertGameServer(&changed);
        benchmark::DoNotOptimize(list.EmunGameServerItem(static_cast<uint16_t>(0)));
    }
}
BENCHMARK(BM_RebuildAfterACellScoreChange)->RangeMultiplier(4)->Range(8, 8192);

}  // namespace

BENCHMARK_MAIN();
