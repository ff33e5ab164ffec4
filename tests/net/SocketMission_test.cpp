/*
 * Runs CSocketMission and CSocketReconnectMission against real loopback connections and checks
 * when they connect, send, retry, reconnect and shut down. A request is stored first and then
 * started; the link report sends it, and the peer side decodes what arrives. Links and refusals
 * can be reported on a background connect thread, while shuts and incoming packages reach the
 * mission when the test thread pumps the socket queue. That is why some waits below just sleep and
 * others pump, and why the recorded counts are atomic or locked.
 */
#include "net/SocketMission.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/base/Log.h"
#include "net/Socket.h"
#include "tests/support/SocketPump.h"

using namespace enginetest;

namespace {

// Sends its stored request on every link; link and error may come from the connect thread.
template <class Base>
class RequestMission : public Base {
public:
    RequestMission(const char* host, int port) : Base(host, port) {}
    // Stops the connect loop while this class's counters, mutex and overrides still exist. They
    // are destroyed as soon as this body returns, so a later report from the loop would reach dead
    // members.
    ~RequestMission() override { this->stopAsynStart(); }

    // Stores the numbers before starting, because the link report reads them and can run inside
    // start(). On a connection that is already open, start() reports the link again, so a second
    // request goes out without a new connect.
    void request(int main, int sub) {
        m_nMain = main;
        m_nSub = sub;
        this->start();
    }
    // Same order as request(), but here the link report comes from the loop's own thread, so the
    // numbers must be in place before that thread exists.
    void requestInBackground(int main, int sub) {
        m_nMain = main;
        m_nSub = sub;
        this->asynStart();
    }
    void clearDisconnectFlag() { this->m_bDisconnectWhenPackageIsWrong = false; }

    // The count goes up before the hook runs, so a hook can tell the first link from later ones.
    // The send comes last, so a hook that blocks also holds the request back.
    void onEventTCPSocketLink() override {
        ++links;
        if (onLink) onLink();
        this->send(m_nMain.load(), m_nSub.load());
    }
    void onEventTCPSocketShut() override {
        ++shuts;
        // The reconnect mission reacts to the shut in its base handler; without this call it would
        // stay disconnected. For PlainBase the call does nothing.
        Base::onEventTCPSocketShut();
    }
    void onEventTCPSocketError(int code) override {
        {
            // The lock covers just the append and is released before the base handler runs, so
            // that handler may take its time without blocking errors().
            std::lock_guard<std::mutex> lock(m_mutex);
            m_errors.push_back(code);
        }
        Base::onEventTCPSocketError(code);
    }
    bool onEventTCPSocketRead(int, int sub, void*, int) override {
        ++reads;
        // Sub number 99 stands for an answer the mission refuses; any other number is accepted.
        // The last test sends 99 to provoke the refusal.
        return sub != 99;
    }
    // Returns a copy taken under the lock, so a test can compare it while the connect thread may
    // still be adding errors.
    std::vector<int> errors() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_errors;
    }

    std::atomic<int> links{0};
    std::atomic<int> shuts{0};
    std::atomic<int> reads{0};
    // Runs inside the link report (set before the mission starts).
    std::function<void()> onLink;

private:
    // Written by the test thread and read in the link report, which may run on the connect thread.
    std::atomic<int> m_nMain{0};
    std::atomic<int> m_nSub{0};
    std::mutex m_mutex;
    std::vector<int> m_errors;
};

// The base leaves all four event operations open; this fills the two the reconnect mission
// leaves to its subclasses, so both can share RequestMission.
class PlainBase : public CSocketMission {
public:
    using CSocketMission::CSocketMission;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int) override {}
};

using PlainMission = RequestMission<PlainBase>;
using ReconnectMission = RequestMission<CSocketReconnectMission>;

// A loopback port with nothing listening on it: connects are refused at once.
int refusingPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then tells which one it
    // was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Sets a default of 3 s, which is shorter than the connect loop's 5 s retry wait. A condition met
// through this default therefore did not need a retry.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    return testsupport::pumpUntil(done, timeoutMs);
}

class SocketMissionTest : public ::testing::Test {
protected:
    // Turns off just the echo: LogCapture still sees the lines, and several tests count them.
    void SetUp() override { plat::setLogEcho(false); }
};

}  // namespace

TEST_F(SocketMissionTest, SetUrlKeepsAHostOfUpTo262CharactersAndAnEmptyTextForNull) {
    PlainMission mission(nullptr, 9185);
    EXPECT_STREQ(mission.host(), "");
    EXPECT_EQ(mission.port(), 9185);
    const std::string longHost(300, 'h');
    // 300 characters go in and the first 262 are kept. The negative port is stored as given,
    // without a range check.
    mission.setUrl(longHost.c_str(), -5);
    EXPECT_EQ(std::string(mission.host()), longHost.substr(0, 262));
    EXPECT_EQ(mission.port(), -5);
    mission.setUrl("127.0.0.1", 9183);
    EXPECT_STREQ(mission.host(), "127.0.0.1");
    EXPECT_TRUE(mission.isDisconnectWhenPackageIsWrong());
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(SocketMissionTest, ConstructionAndDestructionAreLogged) {
    // The capture has to exist before the mission, since the first line is logged during
    // construction. The inner block ends the mission before the lines are counted.
    plat::LogCapture log;
    { PlainMission mission("127.0.0.1", 1); }
    EXPECT_EQ(log.count("============== mSocketEngine    created"), 1u);
    EXPECT_EQ(log.count("============== mSocketEngine    released"), 1u);
}

TEST_F(SocketMissionTest, StartSendsOnLinkAndAgainOnTheOpenConnection) {
    LoopbackPeer peer;
    PlainMission mission("127.0.0.1", peer.port());
    mission.request(3, 7);
    ASSERT_TRUE(mission.isAlive());
    ASSERT_TRUE(peer.accept());
    // One cipher object reads both packages, because the key travels with the first package of a
    // connection and the second comes without it.
    PeerCipher cipher;
    PeerCipher::Command first = cipher.receive(peer);
    EXPECT_TRUE(first.carriedKey);
    EXPECT_EQ(first.sub, 7);

    mission.request(3, 8);  // no new connection: the request goes out on this one
    PeerCipher::Command second = cipher.receive(peer);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.carriedKey);
    EXPECT_EQ(second.sub, 8);
    // Two link reports for one accepted connection: the second start() reported the link again
    // instead of connecting.
    EXPECT_EQ(mission.links.load(), 2);

    mission.stop();
    EXPECT_EQ(mission.shuts.load(), 1) << "the shut comes back before stop returns";
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(SocketMissionTest, StartAgainstARefusingHostReportsTheErrorAndStaysIdle) {
    PlainMission mission("127.0.0.1", refusingPort());
    mission.request(1, 1);
    EXPECT_FALSE(mission.isAlive());
    EXPECT_EQ(mission.links.load(), 0);
    // The refusal is reported on the calling thread before start() returns, so the list can be
    // read without waiting or pumping.
    EXPECT_EQ(mission.errors(), std::vector<int>({ECONNREFUSED}));
}

TEST_F(SocketMissionTest, SendWithoutConnectionIsRefused) {
    // The mission is never started, so port 1 is not contacted; both forms of send must fail for
    // lack of a connection.
    PlainMission mission("127.0.0.1", 1);
    EXPECT_FALSE(mission.send(1, 1));
    EXPECT_FALSE(mission.send(1, 1, "x", 1));
}

TEST_F(SocketMissionTest, TwoAsynStartsRunOneLoopAndDestructionWakesItAtOnce) {
    plat::LogCapture log;
    auto mission = std::make_unique<PlainMission>("127.0.0.1", refusingPort());
    mission->requestInBackground(1, 1);
    // The second call finds the loop already running and must not start another. Two loops would
    // show up below as two retry lines and two refusals.
    mission->requestInBackground(1, 1);
    EXPECT_TRUE(mission->isAsynStartRunning());
    // Allows up to 400 x 5 ms = 2 s for the first attempt to fail. Sleeping is enough, as the loop
    // logs and reports on its own thread.
    for (int i = 0; i < 400 && log.count("asynStartThread is retry!") == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(log.count("asynStartThread is retry!"), 1u);
    EXPECT_EQ(mission->errors().size(), 1u) << "one attempt, one refusal";

    const auto before = std::chrono::steady_clock::now();
    mission.reset();  // the loop is waiting out its 5 s
    const auto took = std::chrono::steady_clock::now() - before;
    // The limit of 1 s lies far below the 5 s wait, so passing it shows that the wait was
    // interrupted and not sat out.
    EXPECT_LT(took, std::chrono::milliseconds(1000));
    // Still one line: being woken for the end does not lead to another attempt.
    EXPECT_EQ(log.count("asynStartThread is retry!"), 1u);
}

TEST_F(SocketMissionTest, LoopRetriesEveryFiveSecondsUntilTheHostAccepts) {
    plat::LogCapture log;
    // The number is kept because the listener created later must bind to the very port the loop
    // keeps trying.
    const int port = refusingPort();
    ReconnectMission mission("127.0.0.1", port);
    mission.requestInBackground(4, 2);
    for (int i = 0; i < 400 && mission.errors().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(mission.errors().size(), 1u);
    mission.stop();  // on the main loop thread while the loop waits: nothing to close

    // Now a server appears on that port.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets the bind succeed even if the port was in use a moment ago.
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    // The clock starts after the first refusal, when part of the 5 s has already passed. The lower
    // bound below is therefore 3 s and not 5 s.
    const auto before = std::chrono::steady_clock::now();
    // Waits up to 800 x 10 ms = 8 s, enough for the rest of one retry wait and the connect that
    // follows it.
    for (int i = 0; i < 800 && mission.isAsynStartRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(mission.isAsynStartRunning());
    EXPECT_GT(waited, std::chrono::milliseconds(3000)) << "the retry waits its 5 s";
    EXPECT_EQ(mission.links.load(), 1);
    EXPECT_TRUE(mission.isAlive());
    EXPECT_EQ(log.count("asynStartThread is retry!"), 1u);

    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    uint8_t packet[16];
    // MSG_WAITALL makes recv block until the 12 bytes are there, so a package arriving in pieces
    // does not fail the check.
    EXPECT_EQ(::recv(accepted, packet, 12, MSG_WAITALL), 12) << "the link request with its key";
    ::close(accepted);
    ::close(listener);
    // Must come before the pump: the server side is already closed, and the shut delivered below
    // would otherwise start the loop again against a port where nobody listens.
    mission.setReconnect(false);
    ASSERT_TRUE(pumpUntil([&] { return mission.shuts.load() == 1; }));
}

TEST_F(SocketMissionTest, ReconnectMissionConnectsAgainWhenTheServerCloses) {
    LoopbackPeer peer;
    ReconnectMission mission("127.0.0.1", peer.port());
    mission.request(2, 5);
    ASSERT_TRUE(peer.accept());
    PeerCipher first;
    EXPECT_EQ(first.receive(peer).sub, 5);

    peer.closeClient();
    // The pump delivers the shut, and the shut starts the loop. The second link has to come within
    // the 3 s default, so the first attempt is made without the 5 s wait.
    ASSERT_TRUE(pumpUntil([&] { return mission.links.load() == 2; }));
    EXPECT_EQ(mission.shuts.load(), 1);
    ASSERT_TRUE(peer.accept());
    // A fresh cipher for the fresh connection, as the key of the first one does not carry over.
    PeerCipher second;
    const PeerCipher::Command again = second.receive(peer);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.carriedKey) << "a new connection starts with the key";
    EXPECT_EQ(again.sub, 5);
    // The link is reported from inside the loop, which may need a moment more to finish. The wait
    // gives it up to 200 x 5 ms = 1 s.
    for (int i = 0; i < 200 && mission.isAsynStartRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mission.isAsynStartRunning());
}

// The shut of a connection the loop has just opened arrives while that loop is still
// finishing: the loop must go on, or the mission would never reconnect.
TEST_F(SocketMissionTest, ShutWhileTheLoopIsFinishingStillReconnects) {
    LoopbackPeer peer;
    ReconnectMission mission("127.0.0.1", peer.port());
    mission.onLink = [&mission] {
        // Just the first link is held back; the link of the reconnect passes straight through.
        if (mission.links.load() != 1) return;
        // Hold the first link (on the connect thread) until the main loop saw the shut.
        for (int i = 0; i < 1000 && mission.shuts.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // Has to be the background start. With request() the hook would block the test thread, which
    // is the one that must pump the shut the hook is waiting for.
    mission.requestInBackground(2, 6);
    ASSERT_TRUE(peer.accept());
    // The link is reported only after the socket has finished its own connect bookkeeping;
    // the shut is drained after that, as the server closes after the link.
    for (int i = 0; i < 1000 && mission.links.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(mission.links.load(), 1);
    peer.closeClient();
    // This pump delivers the shut, which releases the hook on the connect thread. The same loop
    // then has to notice the lost connection and connect once more.
    ASSERT_TRUE(pumpUntil([&] { return mission.links.load() == 2; }));
    EXPECT_EQ(mission.shuts.load(), 1);
    ASSERT_TRUE(peer.accept());
    PeerCipher cipher;
    EXPECT_EQ(cipher.receive(peer).sub, 6);
    ASSERT_TRUE(pumpUntil([&] { return !mission.isAsynStartRunning(); }));
    mission.setReconnect(false);
}

TEST_F(SocketMissionTest, ReconnectMissionOnlyLogsErrors) {
    plat::LogCapture log;
    ReconnectMission mission("127.0.0.1", 1);
    // Calls the handler directly, without a connection. An error by itself must not start the
    // loop; the shut does that.
    mission.onEventTCPSocketError(104);
    EXPECT_TRUE(log.contains("CSocketReconnectMission::onEventTCPSocketError is error == 104"));
    EXPECT_FALSE(mission.isAsynStartRunning());
}

TEST_F(SocketMissionTest, PlainMissionStaysIdleWhenTheServerCloses) {
    LoopbackPeer peer;
    PlainMission mission("127.0.0.1", peer.port());
    mission.request(2, 5);
    ASSERT_TRUE(peer.accept());
    peer.closeClient();
    ASSERT_TRUE(pumpUntil([&] { return mission.shuts.load() == 1; }));
    // The counterpart to the reconnect test: same close by the server, but no loop starts and the
    // link count stays at one.
    EXPECT_FALSE(mission.isAlive());
    EXPECT_FALSE(mission.isAsynStartRunning());
    EXPECT_EQ(mission.links.load(), 1);
}

TEST_F(SocketMissionTest, DestroyingAnOpenMissionClosesWithoutCallingIt) {
    LoopbackPeer peer;
    auto mission = std::make_unique<ReconnectMission>("127.0.0.1", peer.port());
    mission->request(2, 5);
    ASSERT_TRUE(peer.accept());
    PeerCipher cipher;
    EXPECT_EQ(cipher.receive(peer).sub, 5);
    mission.reset();
    EXPECT_TRUE(peer.read(1).empty()) << "the peer sees the close";
    // Drains whatever the receive thread still queued for this connection. A report delivered now
    // would reach the destroyed mission.
    CSocket::post();
}

TEST_F(SocketMissionTest, RefusedAnswerDisconnectsUnlessTheMissionClearedTheFlag) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared ? "flag cleared" : "flag set");
        LoopbackPeer peer;
        PlainMission mission("127.0.0.1", peer.port());
        // The flag decides the outcome when the refused answer is processed, so it is cleared
        // before the request goes out.
        if (cleared) mission.clearDisconnectFlag();
        mission.request(1, 1);
        ASSERT_TRUE(peer.accept());
        PeerCipher cipher;
        cipher.receive(peer);
        // Sub number 99 makes onEventTCPSocketRead return false, which the mission treats as a
        // wrong package.
        ASSERT_TRUE(peer.write(cipher.encode(1, 99, {})));
        ASSERT_TRUE(pumpUntil([&] { return mission.reads.load() == 1 && !mission.errors().empty(); }));
        // The error is reported with the flag set or cleared; the flag decides just whether the
        // connection is closed as well.
        EXPECT_EQ(mission.errors(), std::vector<int>({0x1001}));
        EXPECT_EQ(mission.isAlive(), cleared);
        EXPECT_EQ(mission.shuts.load(), cleared ? 0 : 1);
    }
}
