// The notification hub's per-frame pump: with nothing pending it takes and releases its mutex
// once, ticks the clock and finds the socket queue empty.
#include <benchmark/benchmark.h>

#include "engine/base/Log.h"
#include "engine/services/NotificationCenter.h"
#include "net/Socket.h"
#include "net/SocketQueue.h"
#include "plazz/MTData.h"
#include "plazz/MTNotification.h"

namespace {

void BM_HubPumpIdle(benchmark::State& state) {
    MTSocketQueue::shared();
    MTNotification* hub = MTNotification::shared();
    for (auto _ : state) hub->post(1.0f / 60);
    MTNotification::purge();
}
BENCHMARK(BM_HubPumpIdle);

// One deferred notification (no observer) queued and delivered per frame.
void BM_HubPumpOneNotification(benchmark::State& state) {
    plat::setLogEcho(false);
    MTSocketQueue::shared();
    MTNotification* hub = MTNotification::shared();
    for (auto _ : state) {
        hub->postNotify("BENCH_NOTE");
        hub->post(1.0f / 60);
    }
    MTNotification::purge();
}
BENCHMARK(BM_HubPumpOneNotification);

}  // namespace

BENCHMARK_MAIN();
