// The client's packet engine over a real socket against the hall's packet server on loopback.
#include "apps/devhall/net/PacketServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DevhallTestSupport.h"
#include "engine/base/Log.h"
#include "net/Socket.h"
#include "net/SocketEngine.h"
#include "tests/support/LoopbackSocket.h"

using namespace devhall;
using namespace devhalltest;

namespace {

// Runs once after all tests, so a receive thread that an engine left behind fails the run even if
// its own test passed.
class ReceiveThreadsEnd : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(waitForReceiveThreads()); }
};
// The initializer registers the environment before main runs the tests. GoogleTest owns the object
// from then on, so nothing here deletes it.
const auto* const s_receiveThreadsEnd = ::testing::AddGlobalTestEnvironment(new ReceiveThreadsEnd);

using testsupport::closedByPeer;
using testsupport::rawConnect;

class PacketServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        startServer(8);
    }
    void TearDown() override { m_server.stop(); }

    // A failed assertion returns only from this function, but as SetUp calls it, GoogleTest then
    // skips the test body. No port is set, so tests connect to m_server.port().
    void startServer(int maxConnections) {
        CPacketServer::Options options;
        options.maxConnections = maxConnections;
        ASSERT_TRUE(m_server.start(options, [this] { return std::make_unique<EchoHandler>(m_log); })) << m_server.error();
        ASSERT_GT(m_server.port(), 0);
    }

    // Sends the bodies as main 1 and checks each answer (main 2, same sub, body reversed).
    void exchange(CSocketEngine& engine, ClientSink& sink, const std::vector<int>& sizes) {
        // All bodies go out before any answer is awaited, so several packets are under way
        // together. The index serves as sub and as pattern seed, which exposes swapped answers.
        for (size_t i = 0; i < sizes.size(); ++i) {
            const Bytes body = pattern(sizes[i], static_cast<int>(i));
            ASSERT_TRUE(engine.send(1, static_cast<int>(i), body.data(), sizes[i]));
        }
        // Answers are matched by index from 0, so the caller must empty sink.reads first;
        // leftovers would count towards this wait and be compared with the wrong bodies.
        ASSERT_TRUE(pumpUntil([&] { return sink.reads.size() >= sizes.size(); }));
        for (size_t i = 0; i < sizes.size(); ++i) {
            Bytes expected = pattern(sizes[i], static_cast<int>(i));
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(sink.reads[i].main, 2);
            EXPECT_EQ(sink.reads[i].sub, static_cast<int>(i));
            EXPECT_EQ(sink.reads[i].body, expected);
        }
        EXPECT_TRUE(sink.errors.empty());
    }

    // Declared before the server and so destroyed after it: the handlers write into this log while
    // the server runs.
    ServerLog m_log;
    CPacketServer m_server;
};

}  // namespace

TEST_F(PacketServerTest, SeveralPacketsEachWayOverTwoConnections) {
    CSocketEngine engine;
    ClientSink sink;
    engine.setSocketEngineSink(&sink);
    // Covers the empty body, every remainder of a division by four, and sizes around a thousand
    // bytes.
    const std::vector<int> sizes = {0, 1, 2, 3, 4, 5, 100, 1012, 1016};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("connection " + std::to_string(round + 1));
        sink.reads.clear();
        ASSERT_TRUE(engine.connect("127.0.0.1", m_server.port()));
        EXPECT_EQ(sink.links, round + 1);
        exchange(engine, sink, sizes);
        engine.disconnect();
    }
    ASSERT_TRUE(pumpUntil([&] { return m_log.closed.load() == 2; }));
    EXPECT_EQ(m_log.opened.load(), 2);
    std::lock_guard<std::mutex> lock(m_log.mutex);
    EXPECT_EQ(m_log.commands.size(), 2u) << "two connections, each with its own handler";
}

TEST_F(PacketServerTest, ConnectionsAtTheSameTimeKeepTheirOwnKeys) {
    CSocketEngine first, second;
    ClientSink firstSink, secondSink;
    first.setSocketEngineSink(&firstSink);
    second.setSocketEngineSink(&secondSink);
    ASSERT_TRUE(first.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(second.connect("127.0.0.1", m_server.port()));
    exchange(first, firstSink, {10, 20});
    exchange(second, secondSink, {7, 8, 9});
    // The two answers checked above must go before the next exchange. The first engine then speaks
    // again after the second one's three packets, which would fail if the connections shared key
    // state.
    firstSink.reads.clear();
    exchange(first, firstSink, {30, 31, 32, 33});
    EXPECT_EQ(m_server.connectionCount(), 2);
}

TEST_F(PacketServerTest, LargestServerBodyAndKeepAliveReachTheClient) {
    CSocketEngine engine;
    ClientSink sink;
    engine.setSocketEngineSink(&sink);
    ASSERT_TRUE(engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(engine.send(6, 3, "x", 1));
    // Main 5 has the handler send a keep-alive before its answer. Had that reached the sink, it
    // would be reads[1] and the comparison below would fail.
    ASSERT_TRUE(engine.send(5, 4, "abc", 3));
    ASSERT_TRUE(pumpUntil([&] { return sink.reads.size() >= 2; }));
    EXPECT_EQ(sink.reads[0].body, pattern(1023, 3));
    EXPECT_EQ(sink.reads[1].body, Bytes({'c', 'b', 'a'})) << "the keep-alive before it was swallowed";
    EXPECT_EQ(sink.reads.size(), 2u);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(PacketServerTest, ValidateMessageIsAccepted) {
    CSocketEngine engine;
    ClientSink sink;
    engine.setSocketEngineSink(&sink);
    // Set before connecting. exchange() expects reads[0] to answer the first body, so the validate
    // message itself must not produce a read.
    engine.setTCPValidate(true);
    ASSERT_TRUE(engine.connect("127.0.0.1", m_server.port()));
    exchange(engine, sink, {3, 17});
}

TEST_F(PacketServerTest, MalformedPacketClosesOnlyItsConnection) {
    CSocketEngine engine;
    ClientSink sink;
    engine.setSocketEngineSink(&sink);
    ASSERT_TRUE(engine.connect("127.0.0.1", m_server.port()));
    exchange(engine, sink, {4});

    // The size is in bytes 2 and 3, low byte first: 0xA0, 0x0F is 0x0FA0 = 4000. The third case
    // states 16 and carries 16 bytes, so its size is consistent and only the check byte is at
    // fault.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"packSize 3", {0x89, 0, 3, 0, 1, 0, 1, 0}},
        {"packSize 4000", {0x89, 0, 0xA0, 0x0F, 1, 0, 1, 0}},
        {"check byte that fails", {0x89, 0x55, 16, 0, 1, 2, 3, 4, 0xEC, 0xD3, 0x05, 0xFE, 9, 9, 9, 9}},
        {"random text", {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = rawConnect(m_server.port());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }
    sink.reads.clear();
    // The connection opened before the bad ones still answers, and zero shuts shows that it was
    // not dropped meanwhile.
    exchange(engine, sink, {5, 6});
    EXPECT_TRUE(engine.isAlive());
    EXPECT_EQ(sink.shuts, 0);
}

TEST_F(PacketServerTest, RefusedCommandAndServerCloseEndTheConnection) {
    for (int main : {99, 9}) {
        SCOPED_TRACE("main " + std::to_string(main));
        CSocketEngine engine;
        ClientSink sink;
        engine.setSocketEngineSink(&sink);
        ASSERT_TRUE(engine.connect("127.0.0.1", m_server.port()));
        ASSERT_TRUE(engine.send(main, 1, nullptr, 0));
        ASSERT_TRUE(pumpUntil([&] { return sink.shuts == 1; }));
        EXPECT_FALSE(engine.isAlive());
        EXPECT_TRUE(sink.reads.empty());
    }
}

TEST(PacketServer, ConnectionsBeyondTheBoundOfLoggedOnOnesAreClosedAtOnce) {
    plat::setLogEcho(false);
    ServerLog log;
    CPacketServer server;
    CPacketServer::Options options;
    options.maxConnections = 2;
    ASSERT_TRUE(server.start(options, [&log] { return std::make_unique<EchoHandler>(log); }));
    // The server counts on its own thread: every count is waited for, never read at once.
    const auto waitFor = [](const std::function<bool()>& done) {
        // Waits up to 1000 times 5 ms, about five seconds. It only sleeps and pumps no client
        // events, so it suits the server's counts; waits on a sink use pumpUntil.
        for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };
    CSocketEngine a, b;
    ClientSink aSink, bSink;
    a.setSocketEngineSink(&aSink);
    b.setSocketEngineSink(&bSink);
    for (CSocketEngine* engine : {&a, &b}) {
        ASSERT_TRUE(engine->connect("127.0.0.1", server.port()));
        ASSERT_TRUE(engine->send(7, 1, "x", 1));  // logged on: not to be evicted
    }
    // Both answers prove that the server has handled main 7 on each connection before the third
    // one arrives; otherwise one of them could still be evicted to make room.
    ASSERT_TRUE(pumpUntil([&] { return aSink.reads.size() == 1 && bSink.reads.size() == 1; }));
    const int c = rawConnect(server.port());
    EXPECT_TRUE(closedByPeer(c));
    EXPECT_EQ(server.refusedCount(), 1);
    a.disconnect();
    // The server notices the disconnect later; connecting d before that could find both places
    // taken and be refused.
    ASSERT_TRUE(waitFor([&] { return server.connectionCount() == 1; }));
    const int d = rawConnect(server.port());
    // Accepted (not refused) once the server has taken it: a place freed up.
    ASSERT_TRUE(waitFor([&] { return server.acceptedCount() + server.refusedCount() == 4; }));
    // a, b and d were accepted and c refused: 3 + 1 = 4. The accepted count does not fall when a
    // leaves.
    EXPECT_EQ(server.acceptedCount(), 3);
    EXPECT_EQ(server.refusedCount(), 1);
    EXPECT_FALSE(closedByPeer(d, 200));
    EXPECT_EQ(server.evictedCount(), 0);
    b.disconnect();
    ::close(c);
    ::close(d);
    // Stopping first settles the counts: by then each opened connection must have been closed, d's
    // included.
    server.stop();
    EXPECT_EQ(log.closed.load(), log.opened.load());
}

TEST(PacketServer, StartFailsOnAnAddressInUseAndStopIsIdempotent) {
    plat::setLogEcho(false);
    ServerLog log;
    CPacketServer first;
    ASSERT_TRUE(first.start({}, [&log] { return std::make_unique<EchoHandler>(log); }));
    CPacketServer second;
    CPacketServer::Options options;
    options.port = first.port();
    // reuse_address does not allow two listeners on one port.
    EXPECT_FALSE(second.start(options, [&log] { return std::make_unique<EchoHandler>(log); }));
    EXPECT_FALSE(second.error().empty());
    first.stop();
    // A repeated stop must be harmless, and a stopped server reports port 0.
    first.stop();
    EXPECT_EQ(first.port(), 0);
}
