// The packet engine's receive path fed arbitrary bytes in arbitrary chunk splits.
//
// Input: byte 0 = sink behaviour flags, byte 1 = seed of the chunk sizes, the rest = the
// byte stream as the socket would deliver it. The engine is fresh (never connected), so
// its receive key is 0, as in the seed corpus.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/Log.h"
#include "net/SocketEngine.h"

namespace {

class FuzzSink : public ISocketEngineSink {
public:
    FuzzSink(CSocketEngine& engine, uint8_t flags) : m_engine(engine), m_flags(flags) {}

    void onEventTCPSocketLink() override {}
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int errorCode) override {
        if (errorCode != CSocketEngine::kErrorFraming && errorCode != CSocketEngine::kErrorCommand) __builtin_trap();
    }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override {
        // Every byte of the body must be readable; the sanitizers catch anything else.
        if (size < 0 || size > 1023 || main < 0 || main > 0xFFFF || sub < 0 || sub > 0xFFFF) __builtin_trap();
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (int i = 0; i < size; ++i) m_sum = static_cast<uint8_t>(m_sum + bytes[i]);
        if ((m_flags & 4) != 0 && (sub & 7) == 3) m_engine.disconnect();
        return (m_flags & 1) != 0 || (sub & 1) == 0;
    }
    bool isDisconnectWhenPackageIsWrong() override { return (m_flags & 2) != 0; }

private:
    CSocketEngine& m_engine;
    uint8_t m_flags;
    uint8_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    if (size < 2) return 0;
    const uint8_t flags = data[0];
    uint32_t state = data[1] * 2654435761u + 1;
    data += 2;
    size -= 2;

    CSocketEngine engine;
    FuzzSink sink(engine, flags);
    engine.setSocketEngineSink((flags & 8) != 0 ? nullptr : &sink);
    // Chunks from 1 to 1100 bytes (a little over what the socket delivers at once); the
    // engine gets its own copy, as the socket queue would hand it.
    static uint8_t chunk[1100];
    size_t at = 0;
    while (at < size) {
        state = state * 1103515245u + 12345u;
        size_t length = 1 + (state >> 16) % ((flags & 16) != 0 ? 16 : 1100);
        if (length > size - at) length = size - at;
        std::memcpy(chunk, data + at, length);
        engine.onSocketData(chunk, static_cast<int>(length));
        at += length;
    }
    return 0;
}
