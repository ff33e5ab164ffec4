// The running cipher's throughput beside memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "net/CipherConstants.h"
#include "net/QPCipher.h"

namespace {

constexpr int kBufferSize = 1032;

void fill(uint8_t* buffer, int body) {
    for (int i = 0; i < 8 + body; ++i) buffer[i] = static_cast<uint8_t>(i * 37 + 11);
    QPCipher::setPackInfo(buffer, 8 + body, 100, 1);
}

void BM_Encipher(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    alignas(8) uint8_t buffer[kBufferSize];
    fill(buffer, body);
    uint8_t counter = 0;
    uint32_t key = QPCipher::FirstKey();
    for (auto _ : state) {
        // Enciphering its own output keeps the work identical on every pass.
        QPCipher::EncipherPacket(buffer, 8 + body, counter, key);
        benchmark::DoNotOptimize(buffer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body);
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
    for (auto _ : state) {
        // After the first pass the check fails, which costs the same as one that passes.
        benchmark::DoNotOptimize(QPCipher::DecipherPacket(buffer, 8 + body, counter, key));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body);
}

void BM_Memcpy(benchmark::State& state) {
    const int body = static_cast<int>(state.range(0));
    alignas(8) uint8_t from[kBufferSize];
    alignas(8) uint8_t to[kBufferSize];
    fill(from, body);
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, static_cast<size_t>(body));
        benchmark::DoNotOptimize(to);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * body);
}

}  // namespace

BENCHMARK(BM_Encipher)->Arg(64)->Arg(1016);
BENCHMARK(BM_Decipher)->Arg(64)->Arg(1016);
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(1016);

BENCHMARK_MAIN();
