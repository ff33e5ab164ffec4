/*
 * Tests CSocket from connect to shut over real loopback connections. A connect reports its link or
 * errors at once on the calling thread, while received data and the peer's close are queued by a
 * receive thread and reach the sink when the test drains. Failures that are hard to cause for
 * real, such as unknown names, failing reads or a thread that does not start, come from
 * replacement system calls. Those replacements and the event queue are shared by the process, so
 * each test has to let its receive threads end before the next one begins.
 */
#include "net/Socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "SocketTestSupport.h"
#include "engine/base/Log.h"

using namespace sockettest;

namespace {

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // A default set replaces whatever was installed before; tests that need a special call put
        // in their own afterwards.
        socket_set_system_calls({});
        // Wait first, then purge: a thread that is still running could push into the emptied
        // queue.
        ASSERT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
        CSocket::purge();
    }
    void TearDown() override {
        // Threads of this test end before the next one replaces the system calls.
        EXPECT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
        socket_set_system_calls({});
        CSocket::purge();
        plat::setLogEcho(true);
    }

    LoopbackListener listener;
    // As a fixture member it outlives the sockets that tests create as local variables, so their
    // sink pointer stays valid.
    RecordingSink sink;
};

TEST_F(SocketTest, ChunksArriveInOrderOneCallPerReadOnTheDrainingThread) {
    CSocket socket;
    socket.setSocketSink(&sink);
    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(sink.summary(), "link");

    // The middle chunk has exactly the size of the largest read, 1024 bytes, and must still arrive
    // in one piece.
    const std::vector<std::string> chunks = {"first", std::string(1024, 'x'), "third chunk"};
    for (size_t i = 0; i < chunks.size(); ++i) {
        peer.write(chunks[i]);
        // Each chunk is read by itself before the next one is written.
        ASSERT_TRUE(waitFor([&] { return pendingEvents() == i + 1; }));
    }
    EXPECT_EQ(sink.count(SinkCall::Data), 0u) << "nothing reaches the sink before the drain";

    CSocket::post();
    const auto calls = sink.calls();
    // One link and three chunks. The link sits at index 0, so chunk i is found at i + 1.
    ASSERT_EQ(calls.size(), 4u);
    for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(calls[i + 1].kind, SinkCall::Data);
        EXPECT_EQ(calls[i + 1].data, chunks[i]);
        EXPECT_EQ(calls[i + 1].thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(socket.isAlive());
}

TEST_F(SocketTest, ReadsAreAtMost1024Bytes) {
    CSocket socket;
    socket.setSocketSink(&sink);
    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());

    // At least three reads are needed, for example 1024 + 1024 + 952. TCP may split the bytes
    // further, so the test checks the size limit and the joined content, not the number of calls.
    const std::string block(3000, 'b');
    peer.write(block);
    std::string received;
    ASSERT_TRUE(drainUntil([&] {
        // The condition runs many times, so the text is rebuilt from the full record on each
        // round.
        received.clear();
        for (const SinkCall& call : sink.calls()) {
            if (call.kind != SinkCall::Data) continue;
            EXPECT_LE(call.data.size(), 1024u);
            received += call.data;
        }
        return received.size() == block.size();
    }));
    EXPECT_EQ(received, block);
}

TEST_F(SocketTest, PeerCloseGivesOneShutAfterTheData) {
    CSocket socket;
    socket.setSocketSink(&sink);
    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());

    peer.write("bye");
    // Makes sure the data is queued before the peer closes, which leaves the shut as the second
    // event.
    ASSERT_TRUE(waitFor([] { return pendingEvents() == 1; }));
    peer.close();

    ASSERT_TRUE(drainUntil([&] { return sink.count(SinkCall::Shut) == 1; }));
    EXPECT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
    // With the receive thread gone nothing new can be queued, so this last drain would bring out a
    // second shut if there were one.
    CSocket::post();
    EXPECT_EQ(sink.summary(), "link,data:bye,shut");
    EXPECT_EQ(sink.calls().back().thread, std::this_thread::get_id());
    EXPECT_FALSE(socket.isAlive());
    EXPECT_EQ(socket.tableKey(), -1);
}

TEST_F(SocketTest, LocalDisconnectShutsAtOnceAndDropsQueuedEvents) {
    CSocket socket;
    socket.setSocketSink(&sink);
    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());
    // Saved now, because the key is -1 after the disconnect.
    const int key = socket.tableKey();

    peer.write("late");
    ASSERT_TRUE(waitFor([] { return pendingEvents() == 1; }));
    socket.disconnect();
    // The shut is reported inside disconnect(), without a drain, and the queued "late" does not
    // come before it.
    EXPECT_EQ(sink.summary(), "link,shut");
    EXPECT_FALSE(socket.isAlive());
    EXPECT_EQ(CSocket::findByKey(key), nullptr);
    EXPECT_TRUE(peer.seesEnd()) << "the peer sees the close";

    // The receive thread may still push something while it ends. Draining after that shows that
    // such events are dropped too.
    ASSERT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
    CSocket::post();
    EXPECT_EQ(sink.summary(), "link,shut");
    EXPECT_EQ(pendingEvents(), 0u);

    socket.disconnect();
    EXPECT_EQ(sink.summary(), "link,shut") << "a second disconnect reports nothing";
}

TEST_F(SocketTest, NameThatDoesNotResolveGivesOneErrorAndNoLink) {
    plat::LogCapture log;
    // The resolver answers as for an unknown name: no query leaves the machine.
    SocketSystemCalls calls;
    calls.resolve = [](const char*, const char*, const addrinfo*, addrinfo**) { return EAI_NONAME; };
    socket_set_system_calls(calls);
    CSocket socket;
    socket.setSocketSink(&sink);
    EXPECT_EQ(socket.connect("no-such-host.invalid", listener.port()), -1);
    EXPECT_EQ(sink.count(SinkCall::Error), 1u);
    EXPECT_EQ(sink.count(SinkCall::Link), 0u);
    // The error is the sole report: a failed connect is not followed by a shut.
    EXPECT_EQ(sink.calls().size(), 1u);
    EXPECT_TRUE(log.contains("CSocket::connect error code = "));
    EXPECT_FALSE(socket.isAlive());
    EXPECT_EQ(socket.tableKey(), -1);
}

// A resolver that answers every name with a scripted list of addresses.
struct ScriptedAddress {
    // Has to stay the first member, as the release function turns the addrinfo pointer back into
    // the whole node.
    addrinfo info{};
    // Large enough for either IP version, and part of the node, so one delete frees both.
    sockaddr_storage address{};
};
// A global, because the replaced resolver is a plain function and cannot carry state of its own.
// Fill it before connecting.
std::vector<sockaddr_storage> g_scriptedAddresses;

int scriptedResolve(const char*, const char*, const addrinfo*, addrinfo** result) {
    addrinfo* head = nullptr;
    // Points at the link to be filled next: first the head, then each node's ai_next. The
    // addresses keep their order, and the first node needs no special case.
    addrinfo** tail = &head;
    for (const sockaddr_storage& address : g_scriptedAddresses) {
        auto* node = new ScriptedAddress;
        node->address = address;
        node->info.ai_family = address.ss_family;
        node->info.ai_socktype = SOCK_STREAM;
        // Refers to the node's own copy, so the list stays valid even if the global vector
        // changes.
        node->info.ai_addr = reinterpret_cast<sockaddr*>(&node->address);
        node->info.ai_addrlen = address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        *tail = &node->info;
        tail = &node->info.ai_next;
    }
    *result = head;
    // Success even for an empty list, which would leave the result null.
    return 0;
}

void scriptedRelease(addrinfo* result) {
    while (result != nullptr) {
        // Read before the delete, as the link lies inside the node being freed.
        addrinfo* next = result->ai_next;
        // info is the first member, so the node starts where its addrinfo does.
        delete reinterpret_cast<ScriptedAddress*>(result);
        result = next;
    }
}

// Builds an IPv4 loopback address in the general storage type; the port is put into network byte
// order here, so callers pass the plain number.
sockaddr_storage loopback4(int port) {
    sockaddr_storage storage{};
    auto* address = reinterpret_cast<sockaddr_in*>(&storage);
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return storage;
}

TEST_F(SocketTest, FirstAddressRefusingGivesOneErrorThenTheLink) {
    sockaddr_storage unixAddress{};
    unixAddress.ss_family = AF_UNIX;  // skipped: only IPv4 and IPv6 addresses are tried
    g_scriptedAddresses = {unixAddress, loopback4(closedLoopbackPort()), loopback4(listener.port())};
    SocketSystemCalls calls;
    calls.resolve = scriptedResolve;
    // Belongs with scriptedResolve: its nodes come from new and must not go to the system's own
    // release function.
    calls.release = scriptedRelease;
    socket_set_system_calls(calls);

    plat::LogCapture log;
    CSocket socket;
    socket.setSocketSink(&sink);
    auto accepted = listener.acceptAsync();
    // The name and the port 1 have no effect, as the scripted resolver ignores both and its
    // addresses bring their own ports.
    ASSERT_EQ(socket.connect("two-addresses", 1), 0);
    Peer peer = accepted.get();
    ASSERT_TRUE(peer.valid());
    // Three addresses but one error: the skipped one is not reported, the closed port gives the
    // refusal, and the third connects.
    EXPECT_EQ(sink.summary(), "error:" + std::to_string(ECONNREFUSED) + ",link");
    EXPECT_EQ(log.count("connect error"), 1u);

    peer.write("traffic");
    ASSERT_TRUE(drainUntil([&] { return sink.count(SinkCall::Data) == 1; }));
    // Traffic in both directions shows that the socket kept the descriptor of the address that
    // connected, not that of the failed attempt.
    EXPECT_EQ(socket.send("back", 4), 4);
    EXPECT_EQ(peer.read(4), "back");
}

TEST_F(SocketTest, NoAddressConnectingGivesAnErrorPerAddressAndNoLink) {
    g_scriptedAddresses = {loopback4(closedLoopbackPort()), loopback4(closedLoopbackPort())};
    SocketSystemCalls calls;
    calls.resolve = scriptedResolve;
    calls.release = scriptedRelease;
    socket_set_system_calls(calls);

    CSocket socket;
    socket.setSocketSink(&sink);
    EXPECT_EQ(socket.connect("nobody-home", 1), -1);
    const std::string refused = "error:" + std::to_string(ECONNREFUSED);
    // A failed address does not stop the search: the second is still tried, and each refusal is
    // reported by itself.
    EXPECT_EQ(sink.summary(), refused + "," + refused);
    EXPECT_FALSE(socket.isAlive());
    EXPECT_EQ(socket.tableKey(), -1);
}

TEST_F(SocketTest, ReconnectTakesANewKeyAndDropsLateEventsOfTheOldConnection) {
    CSocket socket;
    socket.setSocketSink(&sink);
    Peer first = connectTo(socket, listener);
    ASSERT_TRUE(first.valid());
    const int firstKey = socket.tableKey();
    EXPECT_GT(firstKey, 0);

    first.write("old");
    // "old" is now waiting under the first key and is deliberately not drained.
    ASSERT_TRUE(waitFor([] { return pendingEvents() == 1; }));
    // Connecting an open socket closes the old connection first. Its key goes with it, so "old"
    // has no receiver when the queue is drained.
    Peer second = connectTo(socket, listener);
    ASSERT_TRUE(second.valid());
    // Keys are not reused at once: if the new connection took the old key, "old" would be
    // delivered to it.
    EXPECT_GT(socket.tableKey(), firstKey);
    EXPECT_EQ(sink.summary(), "link,shut,link") << "the old connection's shut comes from connect";

    second.write("new");
    ASSERT_TRUE(drainUntil([&] { return sink.count(SinkCall::Data) == 1; }));
    EXPECT_EQ(sink.summary(), "link,shut,link,data:new");
    EXPECT_TRUE(first.seesEnd());
}

// A read call that follows a script before the real reads: an error number fails the
// call with it, 0 lets one real read through.
std::mutex g_failMutex;
// Filled by the test thread and read by the receive thread, so both take the lock. The index below
// belongs to it.
std::vector<int> g_readScript;
size_t g_readsUsed = 0;

ssize_t scriptedReceive(int fd, void* buffer, size_t length, int flags) {
    {
        std::lock_guard<std::mutex> lock(g_failMutex);
        // The index moves on for a 0 entry as well, but then the call falls through to the real
        // read. With {ECONNRESET, 0} the first call fails, the second reads for real, and so do
        // later ones once the script is used up.
        if (g_readsUsed < g_readScript.size() && g_readScript[g_readsUsed++] != 0) {
            // The index has already moved on, so the entry just used is one back.
            errno = g_readScript[g_readsUsed - 1];
            return -1;
        }
    }
    // Outside the lock, because this read can block until the peer sends something.
    return ::recv(fd, buffer, length, flags);
}

struct FailedReadsCase {
    const char* name;
    std::vector<int> script;  // 0: a real read, for which the peer sends one chunk
    // Whether the script must end the connection.
    bool ends;
};

TEST_F(SocketTest, ConsecutiveFailedReadsEndTheConnectionAtTheSixth) {
    const int R = ECONNRESET;
    const int A = EAGAIN;
    // Six failures in a row end the connection, and a successful read sets the count back, so the
    // third case survives six failures split into three and three. EAGAIN counts too but does not
    // end the connection itself: eight of them pass, while five followed by ENOBUFS close it.
    const FailedReadsCase cases[] = {
        {"five failures then data", {R, R, R, R, R, 0}, false},
        {"six failures", {R, R, R, R, R, R}, true},
        {"a read between failures starts the count again", {R, R, R, 0, R, R, R, 0}, false},
        {"eight EAGAIN then data", {A, A, A, A, A, A, A, A, 0}, false},
        {"five EAGAIN then a sixth other failure", {A, A, A, A, A, ENOBUFS}, true},
    };
    for (const FailedReadsCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The script is set before the connect, since the receive thread starts reading as
            // soon as the link stands.
            std::lock_guard<std::mutex> lock(g_failMutex);
            g_readScript = c.script;
            g_readsUsed = 0;
        }
        SocketSystemCalls calls;
        calls.receive = scriptedReceive;
        socket_set_system_calls(calls);

        // A new capture for each case, so the counted failures start from zero.
        plat::LogCapture log;
        RecordingSink caseSink;
        CSocket socket;
        socket.setSocketSink(&caseSink);
        Peer peer = connectTo(socket, listener);
        ASSERT_TRUE(peer.valid());

        std::string expected = "link";
        size_t failures = 0;
        for (size_t i = 0; i < c.script.size(); ++i) {
            if (c.script[i] != 0) {
                ++failures;
                continue;
            }
            // Sends the chunk only after the failures before it have been used up, so the chunk
            // meets the real read planned for it.
            ASSERT_TRUE(waitFor([&] { return log.count("recv is error errorCode = ") == failures; }));
            // The index makes each text unique, for example "chunk3" and "chunk7" in the third
            // case.
            const std::string chunk = "chunk" + std::to_string(i);
            peer.write(chunk);
            expected += ",data:" + chunk;
            ASSERT_TRUE(drainUntil([&] { return caseSink.summary() == expected; }));
        }
        ASSERT_TRUE(waitFor([&] { return log.count("CSocket::recv_thread recv is error errorCode = ") == failures; }));

        if (c.ends) {
            ASSERT_TRUE(drainUntil([&] { return caseSink.count(SinkCall::Shut) == 1; }));
            // The reported number is that of the last failure, ENOBUFS in the last case and not
            // the EAGAIN before it. The error comes before the shut.
            EXPECT_EQ(caseSink.summary(), expected + ",error:" + std::to_string(c.script.back()) + ",shut");
            EXPECT_FALSE(socket.isAlive());
            EXPECT_TRUE(peer.seesEnd());
        } else {
            CSocket::post();
            // Failures below the limit are logged but do not reach the sink.
            EXPECT_EQ(caseSink.summary(), expected);
            EXPECT_TRUE(socket.isAlive());
            socket.disconnect();
        }
        // The receive thread has to end before the calls are put back and the next case replaces
        // the script.
        ASSERT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
        socket_set_system_calls({});
    }
}

TEST_F(SocketTest, DestructorDeliversNothing) {
    auto socket = std::make_unique<CSocket>();
    socket->setSocketSink(&sink);
    Peer peer = connectTo(*socket, listener);
    ASSERT_TRUE(peer.valid());
    const int key = socket->tableKey();

    peer.write("unread");
    ASSERT_TRUE(waitFor([] { return pendingEvents() == 1; }));
    // Unlike disconnect(), the destructor closes without reporting a shut, so the summary below
    // ends with the link.
    socket.reset();
    EXPECT_EQ(CSocket::findByKey(key), nullptr);
    EXPECT_TRUE(peer.seesEnd());
    ASSERT_TRUE(waitFor([] { return CSocket::receiveThreadCount() == 0; }));
    CSocket::post();
    EXPECT_EQ(sink.summary(), "link");
}

TEST_F(SocketTest, SendWritesWhenConnectedAndFailsOtherwise) {
    CSocket socket;
    socket.setSocketSink(&sink);
    EXPECT_EQ(socket.send("x", 1), -1);

    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());
    EXPECT_EQ(socket.send("hello", 5), 5);
    EXPECT_EQ(peer.read(5), "hello");

    // Writing into a connection the peer has closed fails without a broken-pipe signal.
    peer.close();
    // The pending event is the peer's close. It is left in the queue, so the socket still counts
    // as connected and send really tries to write.
    ASSERT_TRUE(waitFor([] { return pendingEvents() == 1; }));
    int result = 0;
    // The first send after the close may succeed, because the kernel accepts the bytes before the
    // peer's reset comes back. The loop gives that up to 100 x 5 ms.
    for (int i = 0; i < 100 && result >= 0; ++i) {
        result = socket.send("more", 4);
        if (result >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(result, -1);

    socket.disconnect();
    EXPECT_EQ(socket.send("x", 1), -1);
}

// Fails the way pthread_create does: it returns the error number instead of setting errno.
int failingStartThread(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST_F(SocketTest, ThreadThatDoesNotStartUndoesTheConnection) {
    SocketSystemCalls calls;
    calls.startThread = failingStartThread;
    socket_set_system_calls(calls);

    CSocket socket;
    socket.setSocketSink(&sink);
    // The TCP connection itself succeeds and is accepted; the thread start fails after that, and
    // the connection has to be taken back.
    auto accepted = listener.acceptAsync();
    EXPECT_EQ(socket.connect("127.0.0.1", listener.port()), -1);
    Peer peer = accepted.get();
    // A thread that does not start is reported as 10000 plus the returned number, which sets it
    // apart from a plain EAGAIN. No link and no shut are reported.
    EXPECT_EQ(sink.summary(), "error:" + std::to_string(10000 + EAGAIN));
    EXPECT_FALSE(socket.isAlive());
    EXPECT_EQ(socket.tableKey(), -1);
    EXPECT_EQ(CSocket::receiveThreadCount(), 0);
    EXPECT_TRUE(peer.seesEnd());

    socket_set_system_calls({});
    sink.clear();
    // The failed attempt leaves the same object usable for a normal connect.
    Peer again = connectTo(socket, listener);
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(sink.summary(), "link");
}

TEST_F(SocketTest, ReportsWithoutASinkGoNowhere) {
    CSocket socket;
    Peer peer = connectTo(socket, listener);
    ASSERT_TRUE(peer.valid());
    peer.write("ignored");
    peer.close();
    // Without a sink the drain must still process the queued close, or the socket would stay alive
    // for good.
    ASSERT_TRUE(drainUntil([&] { return !socket.isAlive(); }));
}

}  // namespace
