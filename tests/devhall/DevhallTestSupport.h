#pragma once
// Helpers of the development hall's tests: an echo handler for the packet server, a client
// sink that records what its engine reports, and a main-loop pump.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "apps/devhall/net/PacketServer.h"
#include "net/Socket.h"
#include "net/SocketEngine.h"
#include "tests/support/SocketPump.h"

namespace devhalltest {

using devhall::IConnection;
using devhall::IConnectionHandler;
using Bytes = std::vector<uint8_t>;

inline Bytes pattern(int size, int seed) {
    Bytes bytes(size);
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    return bytes;
}

// What every connection of the test server saw, shared with the test thread.
struct ServerLog {
    std::mutex mutex;
    std::vector<std::pair<int, std::vector<int>>> commands;  // connection id -> subs received
    std::atomic<int> opened{0};
    std::atomic<int> closed{0};

    void record(int connection, int sub) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& entry : commands) {
            if (entry.first == connection) {
                entry.second.push_back(sub);
                return;
            }
        }
        commands.push_back({connection, {sub}});
    }
    // Commands received over all connections.
    size_t received() {
        std::lock_guard<std::mutex> lock(mutex);
        size_t total = 0;
        for (const auto& entry : commands) total += entry.second.size();
        return total;
    }
};

// Answers main 1 with main 2 and the body reversed; main 9 asks the server to close;
// main 99 is refused; main 5 gets a keep-alive first, then the answer; main 6 gets the
// largest body; main 7 marks the connection logged on, then gets the answer.
class EchoHandler : public IConnectionHandler {
public:
    explicit EchoHandler(ServerLog& log) : m_log(log) {}
    void onOpen(IConnection&) override { ++m_log.opened; }
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        m_log.record(connection.id(), sub);
        if (main == 99) return false;
        if (main == 9) {
            connection.close();
            return true;
        }
        if (main == 5) connection.send(0, 1);
        if (main == 7) connection.markLoggedOn();
        Bytes reversed(body, body + size);
        std::reverse(reversed.begin(), reversed.end());
        if (main == 6) reversed = pattern(1023, sub);  // the largest body a server may send
        return connection.send(2, sub, reversed.data(), static_cast<int>(reversed.size()));
    }
    void onClose(IConnection&) override { ++m_log.closed; }

private:
    ServerLog& m_log;
};

class ClientSink : public ISocketEngineSink {
public:
    void onEventTCPSocketLink() override { ++links; }
    void onEventTCPSocketShut() override { ++shuts; }
    void onEventTCPSocketError(int code) override { errors.push_back(code); }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        reads.push_back({main, sub, Bytes(bytes, bytes + size)});
        return true;
    }
    bool isDisconnectWhenPackageIsWrong() override { return true; }

    struct Read {
        int main;
        int sub;
        Bytes body;
    };
    int links = 0;
    int shuts = 0;
    std::vector<int> errors;
    std::vector<Read> reads;
};

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    return testsupport::pumpUntil(done, timeoutMs);
}


// Receive threads are detached; a binary lets them end before it exits.
inline bool waitForReceiveThreads(int timeoutMs = 3000) {
    return pumpUntil([] { return CSocket::receiveThreadCount() == 0; }, timeoutMs);
}

}  // namespace devhalltest
