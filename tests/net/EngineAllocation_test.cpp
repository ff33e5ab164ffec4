// The engine allocates nothing per packet, on either path.
//
// What is counted: every call of the global operator new (all forms that reach the two
// replaced below) made on the test's own thread between start() and stop(). The receive
// path is measured from onSocketData on: the socket's copy of each chunk belongs to the
// socket event queue and is not part of it. The send path is measured from send() to the
// socket's send call, which writes to a loopback peer that the test drains into a fixed
// buffer. The log line of every send is part of the count: the log allocates nothing while
// no capture listens.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <cstdlib>
#include <new>

#include "EngineTestSupport.h"
#include "engine/base/Log.h"

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

void start() {
    t_allocations = 0;
    t_counting = true;
}

long stop() {
    t_counting = false;
    return t_allocations;
}

// Counts commands without allocating.
class CountingSink : public ISocketEngineSink {
public:
    void onEventTCPSocketLink() override {}
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int) override { ++errors; }
    bool onEventTCPSocketRead(int, int, void*, int size) override {
        ++reads;
        bytes += size;
        return true;
    }
    bool isDisconnectWhenPackageIsWrong() override { return true; }
    long reads = 0;
    long bytes = 0;
    long errors = 0;
};

}  // namespace

void* operator new(std::size_t size) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

// The replaced new takes its memory from malloc, so free is the matching release; GCC
// cannot see that pairing across the replacement and would warn at every delete.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using namespace enginetest;

TEST(EngineAllocation, ThousandPacketsEachWayAllocateNothingInTheEngine) {
    plat::setLogEcho(false);
    constexpr int kPackets = 1000;
    LoopbackPeer peer;
    CountingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(engine.send(1, 1, "hello", 5));
    PeerCipher cipher;
    ASSERT_TRUE(cipher.receive(peer).ok);

    // The server's stream, prepared outside the window, fed in chunks of at most 1024 bytes.
    Bytes stream;
    for (int i = 0; i < kPackets; ++i) {
        const Bytes packet = cipher.encode(100, i, patternBody(i % 200, static_cast<uint8_t>(i)));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    start();
    for (size_t at = 0; at < stream.size(); at += 1024) {
        const int size = static_cast<int>(std::min<size_t>(1024, stream.size() - at));
        engine.onSocketData(stream.data() + at, size);
    }
    const long receiveAllocations = stop();
    EXPECT_EQ(sink.reads, kPackets);
    EXPECT_EQ(sink.errors, 0);
    EXPECT_EQ(receiveAllocations, 0);

    const Bytes body = patternBody(300);
    static uint8_t drain[2048];
    long written = 0;
    start();
    for (int i = 0; i < kPackets; ++i) {
        if (!engine.send(5, 100, body.data(), 1 + i % 300)) break;
        const ssize_t n = ::recv(peer.fd(), drain, sizeof drain, 0);
        if (n > 0) written += n;
    }
    const long sendAllocations = stop();

    EXPECT_GT(written, 0);
    EXPECT_EQ(sendAllocations, 0);
    std::printf("receive path: %ld allocations for %d packets; send path: %ld allocations for %d packets\n",
                receiveAllocations, kPackets, sendAllocations, kPackets);
}
