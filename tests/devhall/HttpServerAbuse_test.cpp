// The hall's HTTP server under slow, endless and hoarding clients: normal requests are
// still answered promptly, a request that never finishes is closed at its deadline, and an
// oversized or endless head is refused and closed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HallTestSupport.h"
#include "apps/devhall/http/HallHttpServer.h"
#include "engine/base/Log.h"
#include "tests/support/LoopbackSocket.h"

using namespace devhall;
using namespace std::chrono;
using testsupport::rawConnect;
using testsupport::rawConnectFrom;

namespace {

using Clock = steady_clock;

// What the server writes until it closes, or until the time given passes.
std::string readUntilClosed(int fd, milliseconds timeout) {
    // The time given limits the whole read and not each wait, so a peer that keeps writing cannot
    // hold the test. What came before the limit is returned.
    std::string text;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        pollfd watch{fd, POLLIN, 0};
        const auto left = duration_cast<milliseconds>(deadline - Clock::now()).count();
        // The rest is cut to whole milliseconds and may have passed below zero since the loop's
        // check. A negative time-out would make poll wait without limit, so at least 1 ms is used.
        if (::poll(&watch, 1, static_cast<int>(std::max<long long>(1, left))) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // An orderly close gives 0 and a reset gives -1; both count as closed.
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// One send may take only part of the text, so it goes on from what was accepted. MSG_NOSIGNAL
// turns a write to a closed connection into an error instead of a SIGPIPE that would end the test
// program.
bool sendAll(int fd, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The status of the answer to a whole request sent on a fresh connection; 0 when none.
int statusOf(int port, const std::string& request) {
    const int fd = rawConnect(port);
    if (fd < 0) return 0;
    // The result is not checked, because the server may refuse and close before it has taken the
    // whole text; the answer decides.
    sendAll(fd, request);
    const std::string answer = readUntilClosed(fd, milliseconds(3000));
    ::close(fd);
    // The status stands at offsets 9 to 11: "HTTP/1.1 431 ..." gives 431. Anything shorter than 12
    // characters has no full status.
    if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// Each test starts the server itself, with the limits it is about. Descriptors put into m_open are
// closed by TearDown, before the server is stopped.
class HttpServerAbuseTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_NO_FATAL_FAILURE(halltest::prepareContext(m_context));
    }
    void TearDown() override {
        for (const int fd : m_open) ::close(fd);
        if (m_server) m_server->stop();
    }

    void startServer(const HttpLimits& limits) {
        m_server = std::make_unique<CHallHttpServer>(m_context, "127.0.0.1", 0, limits);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
    }

    // Connections that sent the start of a request and then only a byte now and then.
    void openSlowClients(int count, const char* from = "127.0.0.1") {
        for (int i = 0; i < count; ++i) {
            const int fd = rawConnectFrom(m_server->port(), from);
            ASSERT_GE(fd, 0);
            // The last field has no line end, so the head stays unfinished however many bytes
            // dripOnce adds to it.
            ASSERT_TRUE(sendAll(fd, "GET /Home/TopNotice HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
            m_open.push_back(fd);
        }
    }
    void dripOnce() {
        // The results are ignored, since a server that has closed one of these connections is an
        // expected outcome.
        for (const int fd : m_open) ::send(fd, "a", 1, MSG_NOSIGNAL);
    }

    // A normal request answered within the time given, with its latency.
    void expectPromptAnswer(milliseconds within) {
        // A new client means a new connection, so the time measured includes being accepted next
        // to the slow ones.
        httplib::Client client("127.0.0.1", m_server->port());
        client.set_connection_timeout(2, 0);
        client.set_read_timeout(2, 0);
        const auto started = Clock::now();
        const auto result = client.Get("/Home/TopNotice");
        const auto took = duration_cast<milliseconds>(Clock::now() - started);
        ASSERT_TRUE(result) << "no answer within 2 s";
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, m_context.config.announcement);
        EXPECT_LT(took.count(), within.count());
    }

    devhall::HallContext m_context;
    std::unique_ptr<CHallHttpServer> m_server;
    std::vector<int> m_open;
};

TEST_F(HttpServerAbuseTest, SlowClientsDoNotHoldNormalRequests) {
    ASSERT_NO_FATAL_FAILURE(startServer(HttpLimits{}));
    ASSERT_NO_FATAL_FAILURE(openSlowClients(6));
    // The slow ones drip a byte every 100 ms (well inside any per-read timeout) while the
    // normal requests are made.
    std::atomic<bool> done{false};
    // This thread reads m_open, so the test must not change that list before the join. At 60
    // rounds of 100 ms it ends by itself after about 6 s.
    std::thread drip([&] {
        for (int i = 0; i < 60 && !done.load(); ++i) {
            dripOnce();
            std::this_thread::sleep_for(milliseconds(100));
        }
    });
    // A fatal failure in expectPromptAnswer returns only from that helper, so the join below is
    // still reached; destroying an unjoined thread would end the program.
    for (int i = 0; i < 8; ++i) {
        expectPromptAnswer(milliseconds(500));
        std::this_thread::sleep_for(milliseconds(100));
    }
    done = true;
    drip.join();
    // The slow ones are still waiting, not refused.
    for (const int fd : m_open) EXPECT_FALSE(testsupport::closedByPeer(fd, 0));
}

TEST_F(HttpServerAbuseTest, DeadlineClosesARequestThatNeverFinishes) {
    HttpLimits limits;
    limits.requestDeadline = milliseconds(1000);
    ASSERT_NO_FATAL_FAILURE(startServer(limits));
    ASSERT_NO_FATAL_FAILURE(openSlowClients(1));
    const int fd = m_open.front();
    const auto started = Clock::now();
    std::string answer;
    bool closed = false;
    for (int i = 0; i < 40 && !closed; ++i) {  // at most 4 s
        // A fresh byte in each round keeps the connection from ever being idle for long, so only a
        // limit on the whole request can close it.
        dripOnce();
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, 100) == 1) {
            answer = readUntilClosed(fd, milliseconds(1000));
            closed = true;
        }
    }
    const auto took = duration_cast<milliseconds>(Clock::now() - started).count();
    ASSERT_TRUE(closed) << "still open after 4 s";
    // The clock starts after the connection was opened, so slightly less than the 1000 ms deadline
    // may be measured. The upper bound leaves room for up to 1000 ms spent reading the answer.
    EXPECT_GE(took, 900);
    EXPECT_LT(took, 2500);
    // The answer may be missing: closing a socket that still holds unread bytes can reset the
    // connection and discard what was sent.
    if (!answer.empty()) {
        EXPECT_EQ(answer.rfind("HTTP/1.1 408 Request Timeout\r\n", 0), 0u) << answer;
    }

    // A request that arrives in time on a fresh connection is answered.
    expectPromptAnswer(milliseconds(500));
}

TEST_F(HttpServerAbuseTest, HeadBeyondItsBudgetIsRefused) {
    HttpLimits limits;
    limits.headBudget = 2048;
    limits.headerCount = 16;
    ASSERT_NO_FATAL_FAILURE(startServer(limits));
    // Host and Connection count too, so 10 fields make 12 headers, within 16, and 20 make 22.
    // Twelve fields of 250 bytes are only 14 headers but about 3100 bytes, beyond the 2048.
    // Connection: close lets statusOf finish without waiting out its 3 s.
    const auto request = [](int fields, size_t fieldSize, size_t querySize) {
        std::string text = "GET /Home/TopNotice";
        if (querySize) text += "?q=" + std::string(querySize, 'q');
        text += " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (int i = 0; i < fields; ++i) text += "X-F" + std::to_string(i) + ": " + std::string(fieldSize, 'v') + "\r\n";
        return text + "\r\n";
    };
    const struct {
        const char* what;
        std::string text;
        int status;
    } cases[] = {
        {"a few fields", request(10, 20, 0), 200},
        {"fields past the count", request(20, 5, 0), 431},
        {"a field within the bytes", request(1, 1500, 0), 200},
        {"a field past the bytes", request(1, 3000, 0), 431},
        {"many fields past the bytes together", request(12, 250, 0), 431},
        {"a query past the bytes", request(0, 0, 3000), 431},
    };
    for (const auto& c : cases) EXPECT_EQ(statusOf(m_server->port(), c.text), c.status) << c.what;
}

TEST_F(HttpServerAbuseTest, EndlessHeadIsClosedEarly) {
    ASSERT_NO_FATAL_FAILURE(startServer(HttpLimits{}));
    const int fd = rawConnect(m_server->port());
    ASSERT_GE(fd, 0);
    m_open.push_back(fd);
    ASSERT_TRUE(sendAll(fd, "GET /Home/TopNotice HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    // A line is 11 + 50 + 2 = 63 bytes, so the chunk ends up with 66 lines, 4158 bytes. It holds
    // no blank line, so the head never ends, even when a partial send is followed by the chunk's
    // start.
    const std::string line = "X-Endless: " + std::string(50, 'e') + "\r\n";
    std::string chunk;
    while (chunk.size() < 4096) chunk += line;

    constexpr size_t kLimit = 64u << 20;  // what an unbounded server would take in
    size_t sent = 0;
    bool refused = false;
    const auto deadline = Clock::now() + seconds(10);
    while (sent < kLimit && Clock::now() < deadline) {
        pollfd watch{fd, POLLIN | POLLOUT, 0};
        if (::poll(&watch, 1, 100) <= 0) continue;
        // The request is not finished, so anything readable here is a refusal or a close.
        if (watch.revents & (POLLIN | POLLERR | POLLHUP)) {
            refused = true;
            break;
        }
        // MSG_DONTWAIT gives EAGAIN on a full buffer instead of blocking, which keeps the 10 s
        // limit in force.
        const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN) {
            refused = true;
            break;
        }
        if (n > 0) sent += static_cast<size_t>(n);
    }
    ASSERT_TRUE(refused) << sent << " bytes taken in";
    // The count includes bytes still in the socket buffers of both sides, so the bound is far
    // above what the server itself has read.
    EXPECT_LT(sent, 4u << 20);
    const std::string answer = readUntilClosed(fd, milliseconds(2000));
    if (!answer.empty()) {
        EXPECT_EQ(answer.rfind("HTTP/1.1 431", 0), 0u) << answer.substr(0, 80);
    }

    expectPromptAnswer(milliseconds(500));
}

TEST_F(HttpServerAbuseTest, OneAddressCannotTakeEveryPlace) {
    HttpLimits limits;
    limits.connectionsPerAddress = 4;
    ASSERT_NO_FATAL_FAILURE(startServer(limits));
    ASSERT_NO_FATAL_FAILURE(openSlowClients(4, "127.0.0.2"));
    const int extra = rawConnectFrom(m_server->port(), "127.0.0.2");
    // The connection itself may succeed, because the system completes it before the server looks
    // at the address; the refusal shows as the close checked below.
    ASSERT_GE(extra, 0);
    m_open.push_back(extra);
    EXPECT_TRUE(testsupport::closedByPeer(extra, 2000));
    // Stops before the last entry, which is the extra connection that was just closed.
    for (size_t i = 0; i + 1 < m_open.size(); ++i) EXPECT_FALSE(testsupport::closedByPeer(m_open[i], 0));
    expectPromptAnswer(milliseconds(500));
}

}  // namespace
