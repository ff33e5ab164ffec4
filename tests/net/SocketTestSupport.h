/*
 * Gives a test both ends of a real TCP connection inside one process. connectTo starts an accept
 * on a helper thread, connects the CSocket and returns the accepted end as a Peer, which owns its
 * descriptor. What the CSocket reports is kept by RecordingSink under a lock, so it can be read
 * from any thread. Queued events reach the sink only when someone drains: drainUntil does so on
 * the calling thread, while waitFor just watches a condition.
 */
#pragma once
// Loopback peers, a recording sink and drain helpers for the socket tests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/ISocketSink.h"
#include "net/Socket.h"
#include "net/SocketQueue.h"

namespace sockettest {

struct SinkCall {
    enum Kind { Link, Shut, Error, Data } kind;
    // The error number for Error, the byte count for Data, and 0 for Link and Shut.
    int code = 0;
    std::string data;
    std::thread::id thread;
};

inline const char* kindName(SinkCall::Kind kind) {
    switch (kind) {
    case SinkCall::Link: return "link";
    case SinkCall::Shut: return "shut";
    case SinkCall::Error: return "error";
    case SinkCall::Data: return "data";
    }
    // Reached only for a value outside the enumeration.
    return "?";
}

// Records every report with the thread it came on.
class RecordingSink : public ISocketSink {
public:
    void onSocketLink() override { add({SinkCall::Link, 0, {}, std::this_thread::get_id()}); }
    void onSocketShut() override { add({SinkCall::Shut, 0, {}, std::this_thread::get_id()}); }
    void onSocketError(int code) override { add({SinkCall::Error, code, {}, std::this_thread::get_id()}); }
    void onSocketData(void* data, int size) override {
        // Copies the bytes, so the record stays valid whatever happens to the buffer after this
        // call.
        add({SinkCall::Data, size, std::string(static_cast<const char*>(data), size), std::this_thread::get_id()});
    }

    // Hands out a copy, so callers can walk through it without holding the lock while new reports
    // arrive.
    std::vector<SinkCall> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // "link,data:abc,shut" style summary.
    std::string summary() const {
        std::string text;
        // Works on one snapshot, so the text is consistent. A link, three bytes "abc" and error
        // 104 give "link,data:abc,error:104".
        for (const SinkCall& call : calls()) {
            if (!text.empty()) text += ",";
            text += kindName(call.kind);
            if (call.kind == SinkCall::Data) text += ":" + call.data;
            if (call.kind == SinkCall::Error) text += ":" + std::to_string(call.code);
        }
        return text;
    }
    size_t count(SinkCall::Kind kind) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const SinkCall& call : calls()) n += call.kind == kind;
        return n;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

private:
    void add(SinkCall call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Mutable, because the const readers lock it too.
    mutable std::mutex m_mutex;
    std::vector<SinkCall> m_calls;
};

inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the clock, so it is evaluated at least once even with a
    // time-out of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Drains the socket queue on this thread until `done` holds.
inline bool drainUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    return waitFor(
        [&] {
            // Drains before each test of the condition, so `done` already sees the reports of this
            // round.
            CSocket::post();
            return done();
        },
        timeoutMs);
}

inline size_t pendingEvents() {
    // Uses existing() and not shared(), so that asking for the count does not create the queue. No
    // queue counts as no events.
    auto queue = MTSocketQueue::existing();
    return queue ? queue->pendingCount() : 0;
}

// The accepted end of a loopback connection.
class Peer {
public:
    // -1 means no connection. A failed accept returns the same value and so yields an invalid
    // Peer.
    explicit Peer(int fd = -1) : m_fd(fd) {}
    ~Peer() { close(); }
    // The source gives up its descriptor; otherwise both destructors would close the same number.
    Peer(Peer&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Peer& operator=(Peer&& other) noexcept {
        // The previous descriptor moves into `other` and is closed when that one is destroyed,
        // which for a temporary is at the end of the statement.
        std::swap(m_fd, other.m_fd);
        return *this;
    }

    bool valid() const { return m_fd != -1; }
    void write(const std::string& bytes) const {
        // MSG_NOSIGNAL keeps a closed connection from ending the test process with SIGPIPE.
        ssize_t done = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        (void)done;
    }
    void close() {
        if (m_fd != -1) ::close(m_fd);
        // Marks the descriptor as gone, so closing again, or destroying the Peer after an explicit
        // close, does nothing.
        m_fd = -1;
    }
    // Reads until `size` bytes came or the stream ended; empty on time-out.
    std::string read(size_t size, int timeoutMs = 5000) const {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < size) {
            pollfd p{m_fd, POLLIN, 0};
            // The time-out applies to each wait anew, not to the whole read. Bytes that came
            // before it ran out are still returned.
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            // Asks for no more than is missing, so later bytes stay in the socket for the next
            // read.
            const ssize_t n = ::recv(m_fd, buffer, std::min(sizeof buffer, size - bytes.size()), 0);
            if (n <= 0) break;
            bytes.append(buffer, n);
        }
        return bytes;
    }
    // True when the other side closed its end within the time-out.
    bool seesEnd(int timeoutMs = 5000) const {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        char byte;
        // recv returns 0 only at an orderly end of the stream. Unread data makes this false and
        // costs one byte, so read what is expected first.
        return ::recv(m_fd, &byte, 1, 0) == 0;
    }

private:
    int m_fd;
};

// A listening socket on 127.0.0.1 with an ephemeral port; accepts on a thread of its own.
class LoopbackListener {
public:
    LoopbackListener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // The port is left at zero, so bind picks a free one, and getsockname below finds out
        // which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_fd, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }

    // Starts accepting one connection on the listener thread.
    std::future<Peer> acceptAsync() const {
        // The thread gets the descriptor by value and so does not depend on the listener object
        // itself.
        const int fd = m_fd;
        return std::async(std::launch::async, [fd] {
            pollfd p{fd, POLLIN, 0};
            // The limit matters because the future of std::async waits for its thread when
            // destroyed. Without it, a connect that never arrives would hang the test.
            if (::poll(&p, 1, 5000) <= 0) return Peer();
            return Peer(::accept(fd, nullptr, nullptr));
        });
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
inline int closedLoopbackPort() {
    // The socket is bound but never put into listening state, so a later connect to its port is
    // refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Connects `socket` to the listener and returns the accepted end.
inline Peer connectTo(CSocket& socket, const LoopbackListener& listener) {
    auto accepted = listener.acceptAsync();
    // On failure the future is destroyed here, which can take until the accept thread's 5 s run
    // out.
    if (socket.connect("127.0.0.1", listener.port()) != 0) return Peer();
    return accepted.get();
}

}  // namespace sockettest
