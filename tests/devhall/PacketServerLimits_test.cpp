// The packet server's bounds against hostile peers, on loopback: plain packets, places and
// places per address with eviction, the write queue of a peer that does not read, and the
// keep-alive that finds a vanished peer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DevhallTestSupport.h"
#include "apps/devhall/net/PacketServer.h"
#include "engine/base/Log.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/OwnNetwork.h"
#include "tests/support/PacketPeer.h"

using namespace devhall;
using namespace devhalltest;
using testsupport::PacketPeer;

namespace {

// Waits for done on the test thread (the server counts on its own thread).
bool waitFor(const std::function<bool()>& done, int timeoutMs = 3000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

int count(const std::vector<PacketPeer::Packet>& packets, int main, int sub) {
    return static_cast<int>(std::count_if(packets.begin(), packets.end(),
                                          [&](const PacketPeer::Packet& p) { return p.main == main && p.sub == sub; }));
}

// count requests for the largest answer (main 6), subs from next on.
Bytes requests(PacketPeer& peer, int& next, int count) {
    Bytes bytes;
    for (int i = 0; i < count; ++i) {
        const Bytes one = peer.encode(6, next++, "x", 1);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

class PacketServerLimits : public ::testing::Test {
protected:
    void SetUp() override { plat::setLogEcho(false); }
    void TearDown() override {
        m_server.stop();
        EXPECT_EQ(m_log.closed.load(), m_log.opened.load()) << "every handler told of its close";
        EXPECT_EQ(m_server.queuedBytes(), 0u);
    }

    void start(const CPacketServer::Options& options) {
        ASSERT_TRUE(m_server.start(options, [this] { return std::make_unique<EchoHandler>(m_log); }))
            << m_server.error();
    }

    // A peer that has spoken (and marked itself logged on when asked); false on failure.
    bool speak(PacketPeer& peer, const char* from, bool logOn) {
        if (!peer.connect(m_server.port(), from)) return false;
        std::vector<PacketPeer::Packet> got;
        return peer.send(logOn ? 7 : 1, 1, "a", 1) && peer.readFor(3000, got, 1) && got.size() == 1 && got[0].main == 2;
    }

    ServerLog m_log;
    CPacketServer m_server;
};

}  // namespace

TEST_F(PacketServerLimits, PlainPacketsAreRefused) {
    ASSERT_NO_FATAL_FAILURE(start({}));
    // A plain packet: kind tag without the cipher bit, any check byte, main 1, sub 3, body "ab".
    const auto plain = [](bool withKey) {
        Bytes bytes = {0x88, 0x5A, 0, 0, 1, 0, 3, 0};
        if (withKey) bytes.insert(bytes.end(), {0x11, 0x22, 0x33, 0x44});
        bytes.insert(bytes.end(), {'a', 'b'});
        bytes[2] = static_cast<uint8_t>(bytes.size());
        return bytes;
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "as the first packet, with its key" : "after an enciphered first packet");
        PacketPeer peer;
        ASSERT_TRUE(peer.connect(m_server.port()));
        std::vector<PacketPeer::Packet> got;
        if (!first) {
            ASSERT_TRUE(peer.send(1, 1, "x", 1));
            ASSERT_TRUE(peer.readFor(3000, got, 1));
            ASSERT_EQ(got.size(), 1u);
        }
        ASSERT_TRUE(peer.writeRaw(plain(first)));
        EXPECT_FALSE(peer.readFor(3000, got)) << "closed";
        EXPECT_EQ(count(got, 2, 3), 0) << "the plain command was never answered";
    }
}

TEST_F(PacketServerLimits, WhenThePlacesRunOutTheOldestNotLoggedOnGoesFirst) {
    CPacketServer::Options options;
    options.maxConnections = 3;
    options.maxPerAddress = 0;  // no bound per address here
    ASSERT_NO_FATAL_FAILURE(start(options));
    PacketPeer loggedOn, second, third;
    ASSERT_TRUE(speak(loggedOn, "127.0.0.1", true));
    ASSERT_TRUE(speak(second, "127.0.0.1", false));
    ASSERT_TRUE(speak(third, "127.0.0.1", false));

    std::vector<PacketPeer::Packet> got;
    PacketPeer fourth, fifth;
    ASSERT_TRUE(speak(fourth, "127.0.0.1", true));
    EXPECT_FALSE(second.readFor(3000, got)) << "the oldest not logged on made room";
    ASSERT_TRUE(speak(fifth, "127.0.0.1", true));
    EXPECT_FALSE(third.readFor(3000, got)) << "then the next oldest";
    EXPECT_EQ(m_server.evictedCount(), 2);

    // Every place held by a logged-on peer: a new one is refused, none of them goes.
    PacketPeer sixth;
    ASSERT_TRUE(sixth.connect(m_server.port()));
    EXPECT_FALSE(sixth.readFor(3000, got));
    EXPECT_EQ(m_server.refusedCount(), 1);
    EXPECT_EQ(m_server.evictedCount(), 2);
    for (PacketPeer* peer : {&loggedOn, &fourth, &fifth}) {
        got.clear();
        ASSERT_TRUE(peer->send(1, 9, "z", 1));
        EXPECT_TRUE(peer->readFor(3000, got, 1));
        EXPECT_EQ(count(got, 2, 9), 1);
    }
}

TEST_F(PacketServerLimits, OneAddressTakesNoMoreThanItsPlaces) {
    CPacketServer::Options options;
    options.maxConnections = 8;
    options.maxPerAddress = 2;
    ASSERT_NO_FATAL_FAILURE(start(options));
    // Three from each of two addresses: the third of each is refused, the others answered.
    PacketPeer peers[2][3];
    const char* const addresses[2] = {"127.0.0.1", "127.0.0.2"};
    for (int a = 0; a < 2; ++a) {
        SCOPED_TRACE(addresses[a]);
        ASSERT_TRUE(speak(peers[a][0], addresses[a], false));
        ASSERT_TRUE(speak(peers[a][1], addresses[a], true));
        std::vector<PacketPeer::Packet> got;
        ASSERT_TRUE(peers[a][2].connect(m_server.port(), addresses[a]));
        EXPECT_FALSE(peers[a][2].readFor(3000, got)) << "refused";
    }
    EXPECT_EQ(m_server.refusedCount(), 2);
    EXPECT_EQ(m_server.evictedCount(), 0) << "a bound per address evicts nobody";
    EXPECT_EQ(m_server.connectionCount(), 4);
    // A place of the address freed: the address may connect again.
    peers[0][0].disconnect();
    ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 3; }));
    PacketPeer again;
    EXPECT_TRUE(speak(again, "127.0.0.1", false));
}

TEST_F(PacketServerLimits, APeerThatNeverReadsIsClosedAndItsQueueFreed) {
    CPacketServer::Options options;
    options.maxQueuedBytes = 16 * 1024;
    options.stallMs = 300;
    ASSERT_NO_FATAL_FAILURE(start(options));
    PacketPeer reader;  // a bystander, answered throughout
    ASSERT_TRUE(speak(reader, "127.0.0.1", false));

    PacketPeer hog;
    ASSERT_TRUE(hog.connect(m_server.port(), "127.0.0.1", 4096));
    ASSERT_TRUE(waitFor([&] { return m_server.connectionCount() == 2; }));
    // Requests of 9 bytes, each answered with the largest packet (1031 bytes), never read.
    int sub = 0;
    size_t peak = 0;
    const auto end = hog.flood([&] { return requests(hog, sub, 256); },
                               [&] {
                                   peak = std::max(peak, m_server.queuedBytes());
                                   return m_server.connectionCount() == 1;
                               },
                               10000);
    ASSERT_NE(end, PacketPeer::FloodEnd::TimedOut) << "the peer that never reads is closed";
    EXPECT_GT(peak, options.maxQueuedBytes) << "the queue did reach the cap";
    EXPECT_LE(peak, options.maxQueuedBytes + 2 * 1031) << "reading stopped at the cap";
    EXPECT_TRUE(waitFor([&] { return m_server.queuedBytes() == 0; })) << "its queue went back";

    std::vector<PacketPeer::Packet> got;
    ASSERT_TRUE(reader.send(1, 5, "b", 1));
    EXPECT_TRUE(reader.readFor(3000, got, 1));
    EXPECT_EQ(count(got, 2, 5), 1);
}

TEST_F(PacketServerLimits, APeerThatReadsAgainInTimeGetsEverythingInOrder) {
    CPacketServer::Options options;
    options.maxQueuedBytes = 16 * 1024;
    options.stallMs = 3000;
    ASSERT_NO_FATAL_FAILURE(start(options));
    PacketPeer slow;
    ASSERT_TRUE(slow.connect(m_server.port(), "127.0.0.1", 4096));
    // Requests of 9 bytes, each answered with 1031, each batch once the last was taken, until
    // the server takes no more: it holds more than the cap and has paused reading.
    int sent = 0;
    ASSERT_EQ(slow.flood([&] { return requests(slow, sent, 32); },
                         [&] { return !waitFor([&] { return m_log.received() >= static_cast<size_t>(sent); }, 300); },
                         10000),
              PacketPeer::FloodEnd::Stopped);
    EXPECT_TRUE(waitFor([&] { return m_server.queuedBytes() > options.maxQueuedBytes; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // paused, not closed
    std::vector<PacketPeer::Packet> got;
    ASSERT_TRUE(slow.readFor(10000, got, static_cast<size_t>(sent)));
    ASSERT_EQ(got.size(), static_cast<size_t>(sent));
    for (int i = 0; i < sent; ++i) {
        EXPECT_EQ(got[i].sub, i);
        EXPECT_EQ(got[i].body, pattern(1023, i));
    }
    EXPECT_EQ(m_server.connectionCount(), 1);
}

TEST_F(PacketServerLimits, IdleConnectionsGetTheKeepAliveAndStay) {
    CPacketServer::Options options;
    options.keepAliveMs = 100;
    ASSERT_NO_FATAL_FAILURE(start(options));
    PacketPeer quiet;
    ASSERT_TRUE(quiet.connect(m_server.port()));
    std::vector<PacketPeer::Packet> got;
    // Nothing before the client's first packet: it sets the keys.
    ASSERT_TRUE(quiet.readFor(350, got));
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(quiet.send(7, 1, "a", 1));
    ASSERT_TRUE(quiet.readFor(1000, got)) << "an idle logged-on peer is not closed";
    EXPECT_EQ(count(got, 2, 1), 1);
    EXPECT_GE(count(got, 0, 1), 4) << "a keep-alive about every 100 ms";
    EXPECT_EQ(m_server.connectionCount(), 1);
}

TEST_F(PacketServerLimits, AVanishedPeerIsFoundByTheKeepAlive) {
    std::string why;
    const bool ran = testsupport::runInOwnNetwork(
        [&] {
            CPacketServer::Options options;
            options.keepAliveMs = 200;
            ASSERT_NO_FATAL_FAILURE(start(options));
            PacketPeer peer;
            ASSERT_TRUE(speak(peer, "127.0.0.1", true));
            // Nothing reaches the peer any more and nothing comes back: no close, no reset.
            ASSERT_TRUE(testsupport::setLoopback(false));
            EXPECT_TRUE(waitFor([&] { return m_server.connectionCount() == 0; }, 10000));
            m_server.stop();
        },
        why);
    if (!ran) GTEST_SKIP() << why;
}
