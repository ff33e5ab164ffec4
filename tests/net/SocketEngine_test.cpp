/*
 * Drives CSocketEngine from both ends: a loopback peer with its own cipher plays the server, and a
 * recording sink notes the links, shuts, reads and errors it is told about. Most tests hand
 * enciphered bytes straight to onSocketData, which makes the chunk borders exact; a few go through
 * the real socket and have to pump its queue. Both ends hold running keys, so packets must be
 * delivered in the order they were encoded, and a packet that decodes also proves that the earlier
 * ones left the keys in step.
 */
#include "net/SocketEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/base/Log.h"
#include "net/Socket.h"
#include "tests/support/SocketPump.h"

using namespace enginetest;

namespace {

// Receive threads are detached: the binary lets the last ones end before it exits, so none
// still runs while the socket table is torn down.
class ReceiveThreadsEnd : public ::testing::Environment {
public:
    void TearDown() override { EXPECT_TRUE(waitForReceiveThreads()); }
};
// GoogleTest takes ownership of the environment, so it must not be deleted here. Registration
// happens during static initialisation, before the tests run.
const auto* const s_receiveThreadsEnd = ::testing::AddGlobalTestEnvironment(new ReceiveThreadsEnd);

// An engine connected to a loopback peer that has already read the keyed first packet, so
// both directions run on the first key.
class ConnectedEngine : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        m_engine.setSocketEngineSink(&m_sink);
        ASSERT_TRUE(m_engine.connect("127.0.0.1", m_peer.port()));
        ASSERT_TRUE(m_peer.accept());
        // The first packet carries the key. Sending it here means later tests start with packets
        // that have the full body limit and no key.
        ASSERT_TRUE(m_engine.send(1, 1, "hi", 2));
        const PeerCipher::Command hello = m_cipher.receive(m_peer);
        ASSERT_TRUE(hello.ok);
        ASSERT_TRUE(hello.carriedKey);
    }

    // Skips the socket and its queue, so one call is exactly one chunk. The cast is needed because
    // onSocketData takes a non-const pointer.
    void feed(const Bytes& bytes) { m_engine.onSocketData(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size())); }

    // Builds the 8 bytes in front of a body: tag, check byte, packSize at offset 2 and the two
    // command numbers at 4 and 6, left at zero.
    Bytes header(uint16_t packSize, uint8_t tag = 0x89) {
        Bytes bytes(8, 0);
        bytes[0] = tag;
        QPCipher::write16(bytes.data() + 2, packSize);
        return bytes;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the sink it points
    // to still exists.
    LoopbackPeer m_peer;
    PeerCipher m_cipher;
    RecordingSink m_sink;
    CSocketEngine m_engine;
};

}  // namespace

// Every remainder of (packSize - 4) mod 4 and the size limits, both directions; the keys
// must stay in step over the whole sequence.
TEST_F(ConnectedEngine, BodiesOfEverySizeRoundTripAndKeysStayInStep) {
    // 1016 is the largest body the client may send on a keyed connection: 8 + 1016 = 1024 bytes.
    // The first nine sizes cover each remainder at least twice.
    const int sizes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 255, 1015, 1016};
    for (int size : sizes) {
        SCOPED_TRACE("body " + std::to_string(size));
        const Bytes body = patternBody(size, static_cast<uint8_t>(size));
        ASSERT_TRUE(m_engine.send(7, size, body.data(), size));
        const PeerCipher::Command sent = m_cipher.receive(m_peer);
        EXPECT_TRUE(sent.ok);
        EXPECT_FALSE(sent.carriedKey);
        EXPECT_EQ(sent.main, 7);
        EXPECT_EQ(sent.sub, size);
        EXPECT_EQ(sent.body, body);

        feed(m_cipher.encode(9, size, body));
        ASSERT_FALSE(m_sink.reads.empty());
        EXPECT_EQ(m_sink.reads.back().main, 9);
        EXPECT_EQ(m_sink.reads.back().sub, size);
        EXPECT_EQ(m_sink.reads.back().body, body);
    }
    // The largest body a server may send: packSize 1031.
    feed(m_cipher.encode(100, 1, patternBody(1023)));
    EXPECT_EQ(m_sink.reads.back().body, patternBody(1023));
    // 13 sizes from the loop and the one packet of 1023 bytes.
    EXPECT_EQ(m_sink.reads.size(), std::size(sizes) + 1);
    EXPECT_TRUE(m_sink.errors.empty());
}

TEST_F(ConnectedEngine, CommandsAreTruncatedToSixteenBits) {
    // Only the low 16 bits travel: 0x10002 becomes 2 and 0x20003 becomes 3. A null body is
    // accepted with size 0.
    ASSERT_TRUE(m_engine.send(0x10002, 0x20003, nullptr, 0));
    const PeerCipher::Command sent = m_cipher.receive(m_peer);
    EXPECT_EQ(sent.main, 2);
    EXPECT_EQ(sent.sub, 3);
}

TEST_F(ConnectedEngine, SendRefusesBodiesThatDoNotFitAndWritesNothing) {
    const Bytes big = patternBody(1017);
    // 8 + 1017 = 1025, one byte over the limit. A null pointer is refused as soon as the size
    // isn't 0.
    EXPECT_FALSE(m_engine.send(1, 2, big.data(), 1017));
    EXPECT_FALSE(m_engine.send(1, 2, big.data(), -1));
    EXPECT_FALSE(m_engine.send(1, 2, nullptr, 4));
    EXPECT_TRUE(m_peer.quiet());
    EXPECT_TRUE(m_engine.send(1, 2, big.data(), 1016));
    // Decodes only if the three refused sends left the send key where it was.
    EXPECT_EQ(m_cipher.receive(m_peer).body, patternBody(1016));
}

TEST(SocketEngine, FirstPacketOfEveryConnectionCarriesTheKeyAndLimitsItsBody) {
    plat::setLogEcho(false);
    LoopbackPeer peer;
    RecordingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    const Bytes body = patternBody(1013);

    // The second round uses the same engine, so disconnect and connect together must bring back
    // the first-packet state.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("connection " + std::to_string(round + 1));
        ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(sink.links, round + 1);
        // The key takes 4 bytes: 8 + 4 + 1013 = 1025 is too long, 1012 gives exactly 1024. The
        // refused send must not use up the key, since the next one still has to carry it.
        EXPECT_FALSE(engine.send(1, 1, body.data(), 1013)) << "the key leaves room for 1012 bytes";
        EXPECT_TRUE(peer.quiet());
        ASSERT_TRUE(engine.send(1, 1, body.data(), 1012));
        // The keys start again with each connection, so the peer's cipher must be new as well.
        PeerCipher cipher;
        const Bytes wire = peer.read(1024);
        ASSERT_EQ(wire.size(), 1024u);
        EXPECT_EQ(QPCipher::getPackSize(wire.data()), 1024);
        // The key travels unenciphered right behind the command numbers, because the peer needs it
        // before it can decipher anything.
        EXPECT_EQ(QPCipher::read32(wire.data() + 8), QPCipher::FirstKey());
        const PeerCipher::Command first = cipher.decode(wire);
        EXPECT_TRUE(first.ok);
        EXPECT_EQ(first.body, Bytes(body.begin(), body.begin() + 1012));

        ASSERT_TRUE(engine.send(2, 2, body.data(), 5));
        const PeerCipher::Command second = cipher.receive(peer);
        EXPECT_TRUE(second.ok);
        EXPECT_FALSE(second.carriedKey);
        EXPECT_EQ(second.body, Bytes(body.begin(), body.begin() + 5));
        engine.disconnect();
        EXPECT_EQ(sink.shuts, round + 1);
    }
}

// A connection the peer closed is followed by a new connect without a local disconnect
// (the reconnect mission does this): the server still needs the key on the first packet.
TEST(SocketEngine, ConnectAfterThePeerClosedStartsAgainWithTheKey) {
    plat::setLogEcho(false);
    LoopbackPeer peer;
    RecordingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(engine.send(1, 1, "abc", 3));
    PeerCipher first;
    EXPECT_TRUE(first.receive(peer).carriedKey);

    peer.closeClient();
    // Pumps the queue until the sink has heard of the close, for at most 200 rounds of 5 ms, about
    // a second.
    for (int i = 0; i < 200 && sink.shuts == 0; ++i) {
        CSocket::post();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(sink.shuts, 1);
    // The engine must notice the close by itself; nothing here calls disconnect.
    EXPECT_FALSE(engine.isAlive());

    ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(engine.send(1, 1, "abc", 3));
    PeerCipher second;
    const PeerCipher::Command command = second.receive(peer);
    EXPECT_TRUE(command.carriedKey);
    EXPECT_TRUE(command.ok);
}

TEST(SocketEngine, SendWithoutConnectionIsRefusedAfterTheLogLine) {
    plat::LogCapture log;
    CSocketEngine engine;
    EXPECT_FALSE(engine.isAlive());
    // The command numbers are logged although nothing is sent, so a refused command can still be
    // traced.
    EXPECT_FALSE(engine.send(3, 4, "x", 1));
    EXPECT_TRUE(log.contains("CSocketEngine::send mainid = 3 subid = 4"));
}

TEST_F(ConnectedEngine, TwoPacketsInOneChunkAndPacketsSplitAnywhere) {
    // A 3-byte body makes an 11-byte packet, so the second one starts at an offset that isn't a
    // multiple of 4. The engine has to go by packSize and must not round up.
    Bytes stream = m_cipher.encode(1, 10, patternBody(3));
    const Bytes second = m_cipher.encode(1, 11, {});
    stream.insert(stream.end(), second.begin(), second.end());
    feed(stream);
    ASSERT_EQ(m_sink.reads.size(), 2u);
    EXPECT_EQ(m_sink.reads[0].sub, 10);
    EXPECT_EQ(m_sink.reads[1].sub, 11);
    EXPECT_TRUE(m_sink.reads[1].body.empty()) << "packSize 8 dispatches with size 0";

    // Cut inside the header, then inside the body, then deliver the last byte.
    const Bytes third = m_cipher.encode(2, 12, patternBody(40));
    // The packet has 48 bytes. The first cut falls inside the packSize field at bytes 2 and 3, so
    // the length isn't known yet; the second leaves the header whole and the body short.
    feed(Bytes(third.begin(), third.begin() + 3));
    feed(Bytes(third.begin() + 3, third.begin() + 20));
    EXPECT_EQ(m_sink.reads.size(), 2u);
    feed(Bytes(third.begin() + 20, third.end() - 1));
    EXPECT_EQ(m_sink.reads.size(), 2u);
    feed(Bytes(third.end() - 1, third.end()));
    ASSERT_EQ(m_sink.reads.size(), 3u);
    EXPECT_EQ(m_sink.reads[2].body, patternBody(40));
}

TEST_F(ConnectedEngine, FloodOfOneByteChunksDispatchesEveryPacket) {
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        const Bytes packet = m_cipher.encode(5, i, patternBody(i % 9, static_cast<uint8_t>(i)));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    // Packets are 8 to 16 bytes long, so almost every call ends with an incomplete one and must
    // keep it for the next call.
    for (uint8_t& byte : stream) m_engine.onSocketData(&byte, 1);
    ASSERT_EQ(m_sink.reads.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(m_sink.reads[i].sub, i);
        EXPECT_EQ(m_sink.reads[i].body, patternBody(i % 9, static_cast<uint8_t>(i)));
    }
    EXPECT_TRUE(m_sink.errors.empty());
}

TEST_F(ConnectedEngine, ChunksLargerThanTheReassemblyBufferAreTakenInPieces) {
    Bytes stream;
    int count = 0;
    // Everything arrives in one call with more than the buffer can hold, so the engine must
    // dispatch finished packets to make room before it takes the rest.
    while (stream.size() < 3 * CSocketEngine::kRecvBufferSize) {
        const Bytes packet = m_cipher.encode(6, count++, patternBody(1000));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    feed(stream);
    EXPECT_EQ(static_cast<int>(m_sink.reads.size()), count);
    EXPECT_TRUE(m_sink.errors.empty());
}

TEST_F(ConnectedEngine, PlainPacketIsDispatchedWithoutDecipheringOrCheck) {
    Bytes plain = header(12, 0x88);
    plain[1] = 0x5A;  // a check byte that would never verify
    // Tag 0x88 marks a plain packet: command numbers and body are read as they stand. The size is
    // 8 + 4 = 12.
    QPCipher::write16(plain.data() + 4, 1);
    QPCipher::write16(plain.data() + 6, 101);
    plain.insert(plain.end(), {'b', 'a', 'd', 0});
    feed(plain);
    ASSERT_EQ(m_sink.reads.size(), 1u);
    EXPECT_EQ(m_sink.reads[0].main, 1);
    EXPECT_EQ(m_sink.reads[0].sub, 101);
    EXPECT_EQ(m_sink.reads[0].body, Bytes({'b', 'a', 'd', 0}));
    // The key stream is untouched by a plain packet.
    feed(m_cipher.encode(1, 102, patternBody(5)));
    EXPECT_EQ(m_sink.reads.back().body, patternBody(5));
    EXPECT_TRUE(m_sink.errors.empty());
}

TEST_F(ConnectedEngine, KeepAliveIsSwallowed) {
    // The swallowed packet still has to move the receive key on, or the next one wouldn't decode.
    feed(m_cipher.encode(0, 1, {}));
    feed(m_cipher.encode(0, 2, {}));
    ASSERT_EQ(m_sink.reads.size(), 1u) << "only main 0 / sub 1 is the engine's own";
    EXPECT_EQ(m_sink.reads[0].sub, 2);
    EXPECT_TRUE(m_sink.errors.empty());
    // The engine doesn't answer a keep-alive.
    EXPECT_TRUE(m_peer.quiet());
}

// Bad frames: 0x1000, the buffer emptied (the next good packet in a later chunk is read),
// and the sink's answer decides about the connection.
TEST_F(ConnectedEngine, FramingErrorsEmptyTheBufferAndAskTheSink) {
    struct Case {
        const char* name;
        uint16_t packSize;
    };
    // Valid sizes run from 8 to 1031, so 7 and 1032 lie just outside; 0 and 65535 are the extremes
    // of the field.
    const Case cases[] = {{"packSize 0", 0}, {"packSize 7", 7}, {"packSize 1032", 1032}, {"packSize 65535", 65535}};
    m_sink.disconnectWhenWrong = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sink.errors.clear();
        m_sink.reads.clear();
        Bytes bad = header(c.packSize);
        bad.resize(40, 0xAB);  // trailing bytes of the same chunk are dropped with it
        feed(bad);
        EXPECT_EQ(m_sink.errors, std::vector<int>({0x1000}));
        EXPECT_TRUE(m_sink.reads.empty());
        EXPECT_TRUE(m_engine.isAlive());
        // Decodes only because the refused frame left the receive key unmoved.
        feed(m_cipher.encode(3, 4, patternBody(6)));
        ASSERT_EQ(m_sink.reads.size(), 1u);
        EXPECT_EQ(m_sink.reads[0].body, patternBody(6));
    }
    // One question for each of the four bad frames.
    EXPECT_EQ(m_sink.disconnectQuestions, 4);

    m_sink.disconnectWhenWrong = true;
    feed(header(3));
    EXPECT_FALSE(m_engine.isAlive());
    EXPECT_EQ(m_sink.shuts, 1);
}

TEST_F(ConnectedEngine, CheckByteThatFailsIsAFramingError) {
    Bytes packet = m_cipher.encode(3, 4, patternBody(10));
    // The check byte itself isn't enciphered, so this damages the check and leaves the rest of the
    // packet intact.
    packet[1] ^= 0x01;
    Bytes tail = m_cipher.encode(3, 5, patternBody(2));
    packet.insert(packet.end(), tail.begin(), tail.end());
    feed(packet);
    EXPECT_TRUE(m_sink.reads.empty()) << "the rest of the buffer is dropped with the bad packet";
    EXPECT_EQ(m_sink.errors, std::vector<int>({0x1000}));
    EXPECT_EQ(m_sink.disconnectQuestions, 1);
    // The sink's answer isn't set in this test; by default it agrees to disconnect.
    EXPECT_FALSE(m_engine.isAlive());
    EXPECT_EQ(m_sink.shuts, 1);
}

TEST_F(ConnectedEngine, RefusedCommandIsReportedOnceAfterThePass) {
    // Returning false refuses the command. Unlike a framing error, this gives 0x1001 and doesn't
    // empty the buffer.
    m_sink.onRead = [](int, int sub) { return sub != 2; };
    m_sink.disconnectWhenWrong = false;
    Bytes stream;
    for (int sub = 1; sub <= 4; ++sub) {
        const Bytes packet = m_cipher.encode(8, sub, {});
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    feed(stream);
    EXPECT_EQ(m_sink.reads.size(), 4u) << "the packets after the refused one are still dispatched";
    EXPECT_EQ(m_sink.errors, std::vector<int>({0x1001}));
    EXPECT_TRUE(m_engine.isAlive());

    // A refusal followed by an incomplete packet is reported by that pass too.
    m_sink.errors.clear();
    Bytes refused = m_cipher.encode(8, 2, {});
    const Bytes next = m_cipher.encode(8, 5, patternBody(20));
    // The chunk holds the 8 bytes of the refused packet and 10 of the next one's 28. Those 10 must
    // survive the error report, because the other 18 arrive in the following chunk.
    refused.insert(refused.end(), next.begin(), next.begin() + 10);
    feed(refused);
    EXPECT_EQ(m_sink.errors, std::vector<int>({0x1001}));
    feed(Bytes(next.begin() + 10, next.end()));
    EXPECT_EQ(m_sink.reads.back().sub, 5);
    // The refusal belongs to the earlier pass and must not be reported a second time.
    EXPECT_EQ(m_sink.errors.size(), 1u);

    m_sink.disconnectWhenWrong = true;
    feed(m_cipher.encode(8, 2, {}));
    EXPECT_FALSE(m_engine.isAlive());
}

TEST_F(ConnectedEngine, WithoutSinkACommandIsRefusedAndTheEngineDisconnects) {
    // With no sink there is nobody to ask, so the engine closes the connection, and the detached
    // sink hears nothing of it.
    m_engine.setSocketEngineSink(nullptr);
    feed(m_cipher.encode(8, 1, {}));
    EXPECT_FALSE(m_engine.isAlive());
    EXPECT_EQ(m_sink.shuts, 0);
}

// A mission's final handler stops the conversation: what is still buffered is not handed on.
TEST_F(ConnectedEngine, DisconnectFromInsideADispatchEndsThePass) {
    // Sub 2 is accepted, so no error is due. Sub 3 is already in the buffer and must stay
    // undelivered, which gives two reads.
    m_sink.onRead = [this](int, int sub) {
        if (sub == 2) m_engine.disconnect();
        return true;
    };
    Bytes stream;
    for (int sub = 1; sub <= 3; ++sub) {
        const Bytes packet = m_cipher.encode(8, sub, {});
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    feed(stream);
    EXPECT_EQ(m_sink.reads.size(), 2u);
    EXPECT_TRUE(m_sink.errors.empty());
    EXPECT_EQ(m_sink.shuts, 1);
}

TEST(SocketEngine, SinkMayDestroyTheEngineFromInsideADispatch) {
    plat::setLogEcho(false);
    CSocketEngine* engine = new CSocketEngine();
    RecordingSink sink;
    // The engine is deleted while its own onSocketData is still on the stack. After the sink
    // returns, that call must not touch a member, neither to report the refusal nor to go on to
    // the second packet.
    sink.onRead = [&](int, int) {
        delete engine;
        return false;  // refused, but nothing may be reported to a destroyed engine's sink
    };
    engine->setSocketEngineSink(&sink);
    PeerCipher cipher;
    cipher.sendKey = 0;  // an engine that never connected runs on key 0
    Bytes stream = cipher.encode(8, 1, {});
    const Bytes more = cipher.encode(8, 2, {});
    stream.insert(stream.end(), more.begin(), more.end());
    engine->onSocketData(stream.data(), static_cast<int>(stream.size()));
    EXPECT_EQ(sink.reads.size(), 1u);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(ConnectedEngine, PacketCutOffByACloseIsDroppedAndTheNextConnectionStartsClean) {
    const Bytes packet = m_cipher.encode(4, 4, patternBody(30));
    // 15 of 38 bytes: the header is complete, so the engine is waiting for the rest when the
    // connection ends.
    feed(Bytes(packet.begin(), packet.begin() + 15));
    m_peer.closeClient();
    for (int i = 0; i < 200 && m_sink.shuts == 0; ++i) {
        CSocket::post();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(m_sink.shuts, 1);
    EXPECT_TRUE(m_sink.reads.empty());
    EXPECT_TRUE(m_sink.errors.empty());

    ASSERT_TRUE(m_engine.connect("127.0.0.1", m_peer.port()));
    ASSERT_TRUE(m_peer.accept());
    // This cipher has not received a key from the client, so its send key must be set by hand to
    // the one the engine starts with after a connect.
    PeerCipher fresh;
    fresh.sendKey = cipher::kConnectKey;  // the server speaks first, before any client packet
    feed(fresh.encode(4, 5, patternBody(3)));
    ASSERT_EQ(m_sink.reads.size(), 1u) << "the half packet of the old connection is gone";
    EXPECT_EQ(m_sink.reads[0].sub, 5);
}

TEST_F(ConnectedEngine, RandomBytesNeverBreakTheEngine) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    // With a yes, the first bad frame would close the connection and the remaining rounds would
    // test nothing.
    m_sink.disconnectWhenWrong = false;
    for (int round = 0; round < 200; ++round) {
        Bytes noise(1 + random() % 1024);
        for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
        feed(noise);
    }
    EXPECT_FALSE(m_sink.errors.empty());
    for (int code : m_sink.errors) EXPECT_TRUE(code == 0x1000 || code == 0x1001) << code;
    EXPECT_TRUE(m_engine.isAlive());
    // The connection is still usable for sending.
    ASSERT_TRUE(m_engine.send(1, 2, "ok", 2));
    // Sending has its own key, which the noise on the receiving side must not have moved.
    EXPECT_EQ(m_cipher.receive(m_peer).body, Bytes({'o', 'k'}));
}

TEST_F(ConnectedEngine, DataThroughTheSocketQueueReachesTheSink) {
    Bytes stream;
    for (int sub = 0; sub < 50; ++sub) {
        // Bodies grow from 0 to 49 * 7 = 343 bytes. TCP may split the stream anywhere, so the
        // chunk borders are not under the test's control here.
        const Bytes packet = m_cipher.encode(100, sub, patternBody(sub * 7));
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    ASSERT_TRUE(m_peer.write(stream));
    for (int i = 0; i < 400 && m_sink.reads.size() < 50; ++i) {
        CSocket::post();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(m_sink.reads.size(), 50u);
    for (int sub = 0; sub < 50; ++sub) EXPECT_EQ(m_sink.reads[sub].body, patternBody(sub * 7));
}

TEST_F(ConnectedEngine, SocketErrorsArePassedThroughAndLogged) {
    plat::LogCapture log;
    m_engine.onSocketError(104);
    EXPECT_EQ(m_sink.errors, std::vector<int>({104}));
    EXPECT_TRUE(log.contains("CSocketEngine::onSocketError errorCode = 104"));
}

TEST_F(ConnectedEngine, DestroyingAConnectedEngineReportsNothing) {
    plat::LogCapture log;
    m_engine.setID(42);
    EXPECT_EQ(m_engine.getID(), 42);
    {
        // Lives only in this block, so it is destroyed while connected. The peer needn't accept:
        // the listening socket completes the connection by itself.
        CSocketEngine other;
        other.setSocketEngineSink(&m_sink);
        other.setID(7);
        ASSERT_TRUE(other.connect("127.0.0.1", m_peer.port()));
        // The first link is the one made in SetUp; both engines share the sink.
        EXPECT_EQ(m_sink.links, 2);
    }
    // The destructor must not call the sink, which in other code may already be gone.
    EXPECT_EQ(m_sink.shuts, 0);
    EXPECT_TRUE(log.contains("CSocketEngine id = 7 "));
}

// The server's bad packets over a real connection, drained through the socket queue: an
// oversize packSize and a failing check byte each give 0x1000 once; a sink that keeps the
// connection then gets the server's next packet (the failed check leaves both key streams
// in step), a sink that says yes loses the connection, and the next connection starts
// again with the key.
TEST(SocketEngine, BadPacketsOverLoopbackGetTheFramingErrorAndTheSinksDecision) {
    plat::setLogEcho(false);
    LoopbackPeer peer;
    RecordingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    sink.disconnectWhenWrong = false;
    ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(engine.send(1, 1, "hello", 5));
    PeerCipher cipher;
    ASSERT_TRUE(cipher.receive(peer).ok);

    // Both helpers pump the queue until the sink holds at least n entries or the limit runs out,
    // and return whether it got there.
    auto errorsReach = [&](size_t n) { return testsupport::pumpUntil([&] { return sink.errors.size() >= n; }, 3000); };
    auto readsReach = [&](size_t n) { return testsupport::pumpUntil([&] { return sink.reads.size() >= n; }, 3000); };

    Bytes oversize(32, 0x5A);
    QPCipher::write16(oversize.data() + 2, 1032);
    ASSERT_TRUE(peer.write(oversize));
    // Wait for the error before writing the next packet. If both arrived in one chunk, the good
    // packet would be dropped together with the bad one.
    ASSERT_TRUE(errorsReach(1));
    EXPECT_EQ(sink.errors, std::vector<int>({0x1000}));
    EXPECT_TRUE(sink.reads.empty());
    ASSERT_TRUE(peer.write(cipher.encode(2, 1, patternBody(7))));
    ASSERT_TRUE(readsReach(1));
    EXPECT_EQ(sink.reads[0].body, patternBody(7));

    Bytes badCheck = cipher.encode(2, 2, patternBody(9));
    badCheck[1] ^= 0x40;
    ASSERT_TRUE(peer.write(badCheck));
    ASSERT_TRUE(errorsReach(2));
    EXPECT_EQ(sink.errors, std::vector<int>({0x1000, 0x1000}));
    ASSERT_TRUE(peer.write(cipher.encode(2, 3, patternBody(10))));
    ASSERT_TRUE(readsReach(2));
    // Sub 3 directly follows sub 1, so the packet with the bad check was never dispatched.
    EXPECT_EQ(sink.reads[1].sub, 3);
    EXPECT_EQ(sink.reads[1].body, patternBody(10));
    EXPECT_EQ(sink.disconnectQuestions, 2);
    EXPECT_TRUE(engine.isAlive());
    EXPECT_EQ(sink.shuts, 0);

    sink.disconnectWhenWrong = true;
    badCheck = cipher.encode(2, 4, patternBody(3));
    badCheck[1] ^= 0x01;
    ASSERT_TRUE(peer.write(badCheck));
    ASSERT_TRUE(errorsReach(3));
    EXPECT_EQ(sink.errors.back(), 0x1000);
    EXPECT_EQ(sink.shuts, 1);
    EXPECT_FALSE(engine.isAlive());
    // An empty read means the end of the stream, so the engine really closed its socket.
    EXPECT_EQ(peer.read(1), Bytes()) << "the client closed its end";
    EXPECT_EQ(sink.reads.size(), 2u);

    ASSERT_TRUE(engine.connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(engine.send(1, 2, "again", 5));
    PeerCipher second;
    const PeerCipher::Command command = second.receive(peer);
    EXPECT_TRUE(command.carriedKey);
    EXPECT_TRUE(command.ok);
    ASSERT_TRUE(peer.write(second.encode(3, 1, patternBody(4))));
    ASSERT_TRUE(readsReach(3));
    EXPECT_EQ(sink.reads[2].body, patternBody(4));
    // Still the three errors of the first connection; the new one added none.
    EXPECT_EQ(sink.errors.size(), 3u);
}
