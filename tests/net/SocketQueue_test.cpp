/*
 * Checks the queue that carries socket events from the receive threads to the thread that calls
 * CSocket::post. Events are pushed under the key of a live connection and must reach its sink in
 * order, or be dropped once that key no longer names a socket. The tests mostly push by hand while
 * the real peer stays silent, so the queue holds exactly what they put in. The queue is shared by
 * the whole process, so the fixture empties it before and after each test.
 */
#include "net/SocketQueue.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "SocketTestSupport.h"
#include "engine/base/Log.h"

using namespace sockettest;

namespace {

class SocketQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // A receive thread left from an earlier test could still push, so the purge is useful only
        // after the last one has ended.
        ASSERT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
        CSocket::purge();
        socket.setSocketSink(&sink);
        peer = connectTo(socket, listener);
        ASSERT_TRUE(peer.valid());
        // Forgets the link report from connecting, so each summary starts empty.
        sink.clear();
    }
    void TearDown() override {
        socket.disconnect();
        EXPECT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
        CSocket::purge();
        plat::setLogEcho(true);
    }
    // Valid while the socket is connected; afterwards tableKey() is -1.
    unsigned key() const { return static_cast<unsigned>(socket.tableKey()); }

    LoopbackListener listener;
    // Declared before the socket, so the socket is destroyed first and its sink pointer stays
    // valid until then.
    RecordingSink sink;
    CSocket socket;
    Peer peer;
};

TEST_F(SocketQueueTest, DrainDeliversEachKindInOrder) {
    MTSocketQueue* queue = MTSocketQueue::shared();
    char bytes[] = {'a', 'b', 'c'};
    queue->push(key(), MTSocketQueue::EVENT_DATA, bytes, 3);
    bytes[0] = 'z';  // the queue holds its own copy
    // The last argument depends on the kind: a byte count for data, the error number for errors.
    queue->push(key(), MTSocketQueue::EVENT_ERROR, nullptr, ECONNRESET);
    queue->push(key(), MTSocketQueue::EVENT_SHUT, nullptr, 0);
    queue->push(key(), MTSocketQueue::EVENT_SHUT, nullptr, 0);
    EXPECT_EQ(queue->pendingCount(), 4u);
    EXPECT_EQ(sink.summary(), "");

    CSocket::post();
    // Four events go in and three reports come out: the first shut closes the socket and removes
    // its key, so the fourth event has no receiver.
    EXPECT_EQ(sink.summary(), "data:abc,error:" + std::to_string(ECONNRESET) + ",shut")
        << "the second shut finds the socket gone";
    EXPECT_EQ(queue->pendingCount(), 0u);
    EXPECT_FALSE(socket.isAlive());
}

TEST_F(SocketQueueTest, PushForAKeyWithoutSocketIsDropped) {
    MTSocketQueue* queue = MTSocketQueue::shared();
    // No socket has this key, and the event is refused at the push: the count below is zero
    // without any drain.
    queue->push(key() + 1000, MTSocketQueue::EVENT_DATA, "x", 1);
    queue->push(0, MTSocketQueue::EVENT_ERROR, nullptr, 1);
    EXPECT_EQ(queue->pendingCount(), 0u);
}

TEST_F(SocketQueueTest, EventsOfASocketThatWentAwayAreDropped) {
    MTSocketQueue* queue = MTSocketQueue::shared();
    queue->push(key(), MTSocketQueue::EVENT_DATA, "x", 1);
    socket.disconnect();
    // disconnect() reports its shut directly. Clearing it leaves the summary to show just what the
    // drain delivers.
    sink.clear();
    CSocket::post();
    EXPECT_EQ(sink.summary(), "");
    EXPECT_EQ(queue->pendingCount(), 0u);
}

TEST_F(SocketQueueTest, PurgeDropsPendingEventsAndPostWithoutQueueDoesNothing) {
    MTSocketQueue::shared()->push(key(), MTSocketQueue::EVENT_DATA, "pending", 7);
    CSocket::purge();
    // The purge removes the queue object itself, not just its contents, yet the connection stays
    // open.
    EXPECT_EQ(MTSocketQueue::existing(), nullptr);
    CSocket::post();
    EXPECT_EQ(MTSocketQueue::existing(), nullptr) << "post does not create the queue";
    EXPECT_EQ(sink.summary(), "");
    EXPECT_TRUE(socket.isAlive());

    // The queue comes back on next use.
    peer.write("after");
    ASSERT_TRUE(drainUntil([&] { return sink.count(SinkCall::Data) == 1; }));
    EXPECT_EQ(sink.summary(), "data:after");
}

// A sink that reacts inside the drain the way a packet engine may: by disconnecting.
class DisconnectingSink : public RecordingSink {
public:
    CSocket* socket = nullptr;
    void onSocketData(void* data, int size) override {
        RecordingSink::onSocketData(data, size);
        socket->disconnect();
    }
};

TEST_F(SocketQueueTest, ADisconnectInsideTheDrainDropsTheRestOfThatSocketsEvents) {
    // Lives shorter than the fixture's socket. That works because the socket is already
    // disconnected when TearDown runs, and a second disconnect reports nothing to the sink.
    DisconnectingSink closing;
    closing.socket = &socket;
    socket.setSocketSink(&closing);
    MTSocketQueue* queue = MTSocketQueue::shared();
    queue->push(key(), MTSocketQueue::EVENT_DATA, "one", 3);
    queue->push(key(), MTSocketQueue::EVENT_DATA, "two", 3);
    queue->push(key(), MTSocketQueue::EVENT_SHUT, nullptr, 0);
    CSocket::post();
    // The shut comes from disconnect() inside the first data call. "two" and the queued shut are
    // dropped, otherwise a second shut would follow.
    EXPECT_EQ(closing.summary(), "data:one,shut");
    EXPECT_EQ(queue->pendingCount(), 0u);
}

}  // namespace
