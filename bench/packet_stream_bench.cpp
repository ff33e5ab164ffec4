// Reassembly, deciphering and dispatch of a stream of small packets fed in 1024-byte chunks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "net/QPCipher.h"
#include "net/SocketEngine.h"

namespace {

// Does no work beyond counting, so the timing is that of the engine; the two counts are checked
// after the timed loop to prove that the stream was decoded.
class CountingSink : public ISocketEngineSink {
public:
    void onEventTCPSocketLink() override {}
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int) override { ++errors; }
    bool onEventTCPSocketRead(int, int, void*, int) override {
        ++reads;
        return true;
    }
    bool isDisconnectWhenPackageIsWrong() override { return false; }
    int64_t reads = 0;
    int64_t errors = 0;
};

// Packets with bodies of 0 to 24 bytes, enciphered for an engine in its reset state (key 0).
std::vector<uint8_t> makeStream(int packets) {
    std::vector<uint8_t> stream;
    // Declared outside the loop, so one counter and one key serve the whole stream and the packets
    // have to be read back in the order they were made.
    uint8_t counter = 0;
    uint32_t key = 0;
    uint8_t packet[64];
    for (int i = 0; i < packets; ++i) {
        // Sizes cycle through 0 to 24, so the largest packet is 8 + 24 = 32 bytes and fits the
        // buffer. For 10000 packets the stream is 400 cycles of 500 bytes, 200000 bytes in all.
        const int body = i % 25;
        for (int b = 0; b < body; ++b) packet[8 + b] = static_cast<uint8_t>(i + b);
        QPCipher::setPackInfo(packet, 8 + body, 100, i & 0xFF);
        QPCipher::EncipherPacket(packet, 8 + body, counter, key);
        stream.insert(stream.end(), packet, packet + 8 + body);
    }
    return stream;
}

void BM_SmallPacketStream(benchmark::State& state) {
    plat::setLogEcho(false);
    const int packets = 10000;
    std::vector<uint8_t> stream = makeStream(packets);
    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    CountingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    for (auto _ : state) {
        engine.disconnect();  // not connected: only resets the counters and keys to 0
        // Chunks ignore packet borders, so a packet can be split between two calls. The 200000
        // bytes take 196 calls, the last with 320 bytes.
        for (size_t at = 0; at < stream.size(); at += 1024) {
            const int size = static_cast<int>(std::min<size_t>(1024, stream.size() - at));
            engine.onSocketData(stream.data() + at, size);
        }
    }
    if (sink.errors != 0 || sink.reads != static_cast<int64_t>(state.iterations()) * packets) {
        state.SkipWithError("stream did not decode");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * packets);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}

}  // namespace

BENCHMARK(BM_SmallPacketStream)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
