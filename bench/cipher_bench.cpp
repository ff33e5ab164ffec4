// The running cipher's throughput beside memcpy of the same bytes, in one run.
//
// Counters: "GB/s" is decimal (10^9 bytes per second of CPU time); "B/cycle" is bytes per tick
// of the time-stamp counter, read around the timed loop; "TSC_GHz" is that counter's rate
// measured against the wall clock of the same loop, so B/cycle is per core clock only as far
// as the core runs at that rate (compare it with "cpu MHz" of /proc/cpuinfo). Run with
// --benchmark_repetitions on a busy host: the "min" rows give the best time, the "max" rows
// the best rates.
#include <benchmark/benchmark.h>
#include <x86intrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/CipherConstants.h"
#include "net/QPCipher.h"

namespace {

constexpr int kBufferSize = 1032;

void fill(uint8_t* buffer, int body) {
    for (int i = 0; i < 8 + body; ++i) buffer[i] = static_cast<uint8_t>(i * 37 + 11);
    QPCipher::setPackInfo(buffer, 8 + body, 100, 1);
}

// Runs pass() over the timed loop and sets the byte counters of `body` bytes per pass.
template <typename Pass>
void measure(benchmark::State& state, int body, Pass pass) {
    const auto wallStart = std::chrono::steady_clock::now();
    const uint64_t ticksStart = __rdtsc();
    for (auto _ : state) pass();
    const uint64_t ticks = __rdtsc() - ticksStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double bytes = static_cast<double>(state.iterations()) * body;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["GB/s"] = benchmark::Counter(bytes / 1e9, benchmark::Counter::kIsRate);
    state.counters["B/cycle"] = bytes / static_cast<double>(ticks);
    state.counters["TSC_GHz"] = static_cast<double>(ticks) / seconds / 1e9;
}

void BM_Encipher(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    alignas(8) uint8_t buffer[kBufferSize];
    fill(buffer, body);
    uint8_t counter = 0;
    uint32_t key = QPCipher::FirstKey();
    measure(state, body, [&] {
        // Enciphering its own output keeps the work identical on every pass.
        QPCipher::EncipherPacket(buffer, 8 + body, counter, key);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    });
}

void BM_Decipher(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    alignas(8) uint8_t buffer[kBufferSize];
    fill(buffer, body);
    uint8_t counter = 0;
    uint32_t key = QPCipher::FirstKey();
    QPCipher::EncipherPacket(buffer, 8 + body, counter, key);
    counter = 0;
    key = QPCipher::FirstKey();
    measure(state, body, [&] {
        // After the first pass the check fails, which costs the same as one that passes.
        benchmark::DoNotOptimize(QPCipher::DecipherPacket(buffer, 8 + body, counter, key));
        benchmark::ClobberMemory();
    });
}

void BM_Memcpy(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    alignas(8) uint8_t from[kBufferSize];
    alignas(8) uint8_t to[kBufferSize];
    fill(from, body);
    measure(state, body, [&] {
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, static_cast<size_t>(body));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    });
}

// Of the repetitions: the shortest time ("min" rows) and the highest rates ("max" rows).
double lowest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_Encipher)->Arg(64)->Arg(1016)->ComputeStatistics("min", lowest)->ComputeStatistics("max", highest);
BENCHMARK(BM_Decipher)->Arg(64)->Arg(1016)->ComputeStatistics("min", lowest)->ComputeStatistics("max", highest);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(1016)->ComputeStatistics("min", lowest)->ComputeStatistics("max", highest);

BENCHMARK_MAIN();
