/*
 * Opens TCP connections and gives each a detached receive thread, with a mutex-guarded table as
 * the link between the two sides. connect resolves the name, tries the addresses in turn,
 * registers the descriptor under a fresh key and only then starts the thread. The thread looks its
 * descriptor up by key before every read and pushes data, errors and the final shut into the event
 * queue. disconnect clears the entry's socket pointer and leaves closing to the thread if it still
 * runs, otherwise it closes the descriptor itself.
 */
#include "net/Socket.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <unordered_map>

#include "engine/base/Log.h"
#include "net/SocketQueue.h"

namespace {

constexpr int kReadBufferSize = 1024;
constexpr int kMaxFailedReads = 6;
constexpr unsigned kRetryAfterAgainMs = 20;
constexpr int kThreadErrorBase = 10000;

// One open connection. The socket pointer is cleared when the socket disconnects or goes
// away; the descriptor is closed by whichever of the owner and the receive thread lets go
// of it last, so a receive thread never reads a descriptor number that has been reused.
struct TableEntry {
    CSocket* socket = nullptr;
    int fd = -1;
    // True from registration until releaseReceiver; while it is set, only the receive thread may
    // close the descriptor.
    bool receiving = false;
};

std::mutex s_socketMutex;
std::unordered_map<unsigned, TableEntry> s_socketTable;
// Starts at 1 because disconnect treats only keys above 0 as registered.
unsigned s_nextKey = 1;
int s_receiveThreads = 0;

std::atomic<decltype(SocketSystemCalls::resolve)> s_resolve{nullptr};
std::atomic<decltype(SocketSystemCalls::release)> s_release{nullptr};
std::atomic<decltype(SocketSystemCalls::receive)> s_receive{nullptr};
std::atomic<decltype(SocketSystemCalls::startThread)> s_startThread{nullptr};

int resolveAddress(const char* host, const char* service, const addrinfo* hints, addrinfo** result) {
    auto resolve = s_resolve.load();
    return resolve ? resolve(host, service, hints, result) : ::getaddrinfo(host, service, hints, result);
}

void releaseAddress(addrinfo* result) {
    // A failed resolve can leave the result null, and freeaddrinfo is not required to accept that.
    if (result == nullptr) return;
    auto release = s_release.load();
    if (release) {
        release(result);
    } else {
        ::freeaddrinfo(result);
    }
}

ssize_t socket_recv(int fd, char* buffer, size_t length) {
    auto receive = s_receive.load();
    return receive ? receive(fd, buffer, length, MSG_NOSIGNAL) : ::recv(fd, buffer, length, MSG_NOSIGNAL);
}

ssize_t socket_send(int fd, const char* data, size_t length) { return ::send(fd, data, length, MSG_NOSIGNAL); }

void socket_close(int fd) { ::close(fd); }

// Ends the receive thread's hold on its entry: closes the descriptor if the owner has
// already let go, and forgets the entry then.
void releaseReceiver(unsigned key) {
    std::lock_guard<std::mutex> lock(s_socketMutex);
    --s_receiveThreads;
    auto it = s_socketTable.find(key);
    if (it == s_socketTable.end()) return;
    it->second.receiving = false;
    // A socket that is still set means the owner has not disconnected yet; the entry then stays,
    // and disconnect closes the descriptor later.
    if (it->second.socket == nullptr) {
        socket_close(it->second.fd);
        s_socketTable.erase(it);
    }
}

// Takes the descriptor of a live entry; -1 when the socket is gone.
int liveDescriptor(unsigned key) {
    // The descriptor stays usable after the lock is released: while receiving is set, disconnect
    // only shuts it down and never closes it.
    std::lock_guard<std::mutex> lock(s_socketMutex);
    auto it = s_socketTable.find(key);
    if (it == s_socketTable.end() || it->second.socket == nullptr) return -1;
    return it->second.fd;
}

void* recv_thread(void* arg) {
    // The key travels inside the pointer value itself, so there is no argument block to free and
    // no CSocket pointer that could dangle.
    const auto key = static_cast<unsigned>(reinterpret_cast<uintptr_t>(arg));
    char buffer[kReadBufferSize];
    int failedReads = 0;
    for (;;) {
        const int fd = liveDescriptor(key);
        if (fd == -1) break;
        const ssize_t n = socket_recv(fd, buffer, sizeof buffer);
        if (n < 0) {
            // Taken before the log call, which may change errno.
            const int error = socket_error();
            ++failedReads;
            plat::log("CSocket::recv_thread recv is error errorCode = %d", error);
            if (error == EAGAIN) {
                socket_sleep(kRetryAfterAgainMs);
                continue;
            }
            // The count covers failures in a row, since a successful read resets it. The sixth one
            // ends the thread, and the error is pushed ahead of the shut so that it is queued
            // first.
            if (failedReads >= kMaxFailedReads) {
                failedReads = 0;
                MTSocketQueue::pushShared(key, MTSocketQueue::EVENT_ERROR, nullptr, error);
                break;
            }
            continue;
        }
        // Zero means the peer closed the stream or a local disconnect shut the descriptor down;
        // both leave through the shut event below.
        if (n == 0) break;
        failedReads = 0;
        MTSocketQueue::pushShared(key, MTSocketQueue::EVENT_DATA, buffer, static_cast<int>(n));
    }
    // Every way out of the loop comes through here. If the main loop handles this event before
    // releaseReceiver runs, disconnect still finds receiving set and leaves the close to this
    // thread; if after, disconnect closes the descriptor itself. Either way it is closed once.
    MTSocketQueue::pushShared(key, MTSocketQueue::EVENT_SHUT, nullptr, 0);
    releaseReceiver(key);
    return nullptr;
}

int startReceiveThread(pthread_t* thread, unsigned key) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins the thread, so it must be detached for its resources to be freed when it ends.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    void* arg = reinterpret_cast<void*>(static_cast<uintptr_t>(key));
    auto start = s_startThread.load();
    const int rc = start ? start(thread, &attr, recv_thread, arg) : pthread_create(thread, &attr, recv_thread, arg);
    pthread_attr_destroy(&attr);
    return rc;
}

}  // namespace

int socket_error() { return errno; }

void socket_sleep(unsigned ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void socket_set_system_calls(const SocketSystemCalls& calls) {
    s_resolve = calls.resolve;
    s_release = calls.release;
    s_receive = calls.receive;
    s_startThread = calls.startThread;
}

CSocket::CSocket() = default;

CSocket::~CSocket() {
    // Dropping the sink first keeps the shut of the disconnect below from being reported;
    // the disconnect clears the table entry and hands the descriptor to a running thread.
    m_pSink = nullptr;
    disconnect();
}

int CSocket::connect(const char* host, int port) {
    disconnect();

    char service[16];
    std::snprintf(service, sizeof service, "%d", port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* result = nullptr;
    // Cleared so that an older error number is not mistaken for one set by the resolver.
    errno = 0;
    const int rc = resolveAddress(host != nullptr ? host : "", service, &hints, &result);
    if (rc != 0) {
        // The resolver's own code when it left no error number behind.
        const int error = socket_error() != 0 ? socket_error() : rc;
        releaseAddress(result);
        onSocketError(error);
        plat::log("CSocket::connect error code = %d", error);
        return -1;
    }

    int fd = -1;
    // Each address that refuses the connection reports its own error, so a name with two addresses
    // may produce one error and then a link.
    for (addrinfo* address = result; address != nullptr; address = address->ai_next) {
        if (address->ai_family != AF_INET && address->ai_family != AF_INET6) continue;
        const int candidate = ::socket(address->ai_family, address->ai_socktype, address->ai_protocol);
        if (candidate == -1) continue;
        if (::connect(candidate, address->ai_addr, address->ai_addrlen) == 0) {
            fd = candidate;
            break;
        }
        // Saved first, because logging and closing may both overwrite errno.
        const int error = socket_error();
        plat::log("connect error");
        socket_close(candidate);
        onSocketError(error);
    }
    releaseAddress(result);
    if (fd == -1) return -1;

    unsigned key = 0;
    {
        std::lock_guard<std::mutex> lock(s_socketMutex);
        key = s_nextKey++;
        // Registered with receiving already true before the thread exists: the thread looks its
        // key up at once and would end immediately if the entry were not there.
        s_socketTable[key] = TableEntry{this, fd, true};
        ++s_receiveThreads;
        m_nTableKey = static_cast<int>(key);
        m_nSocket = fd;
    }

    pthread_t thread{};
    const int threadError = startReceiveThread(&thread, key);
    if (threadError != 0) {
        {
            // No thread was started, so the entry and the count are rolled back here and the
            // descriptor is closed by this function.
            std::lock_guard<std::mutex> lock(s_socketMutex);
            --s_receiveThreads;
            s_socketTable.erase(key);
            m_nTableKey = -1;
            m_nSocket = -1;
        }
        socket_close(fd);
        // The offset keeps thread errors apart from socket error numbers: a thread error of 11 is
        // reported as 10011.
        onSocketError(kThreadErrorBase + threadError);
        return -1;
    }
    {
        // A background connect may race the main loop draining this connection's shut:
        // the handle is recorded under the table mutex, and only while the key is still ours.
        std::lock_guard<std::mutex> lock(s_socketMutex);
        if (m_nTableKey == static_cast<int>(key)) {
            m_thread = thread;
            m_bThreadRunning = true;
        }
    }

    onSocketLink();
    return 0;
}

void CSocket::disconnect() {
    // A second call finds -1 and returns, which keeps the shut report to one per connection.
    const int fd = m_nSocket;
    if (fd == -1) return;
    {
        // releaseReceiver needs the same lock, so the thread cannot close the descriptor between
        // the check of receiving and the shutdown call, which could otherwise hit a reused number.
        std::lock_guard<std::mutex> lock(s_socketMutex);
        const int key = m_nTableKey;
        auto it = key > 0 ? s_socketTable.find(static_cast<unsigned>(key)) : s_socketTable.end();
        if (it != s_socketTable.end() && it->second.receiving) {
            // The thread still reads this descriptor: wake it and let it close the descriptor.
            it->second.socket = nullptr;
            ::shutdown(fd, SHUT_RDWR);
        } else {
            // The thread has already finished with the entry, so nobody else will close the
            // descriptor.
            if (it != s_socketTable.end()) s_socketTable.erase(it);
            socket_close(fd);
        }
        m_nSocket = -1;
        m_nTableKey = -1;
        m_thread = pthread_t{};
        m_bThreadRunning = false;
    }
    // Reported after the lock is released and the fields are reset. The mutex is not recursive, so
    // a sink that connects again from this callback would deadlock inside the block above. No
    // member is touched afterwards.
    onSocketShut();
}

int CSocket::send(const char* data, int len) {
    // Read once into a local, so the check and the write use the same descriptor number.
    const int fd = m_nSocket;
    if (fd == -1 || len < 0) return -1;
    return static_cast<int>(socket_send(fd, data, static_cast<size_t>(len)));
}

bool CSocket::isAlive() const { return m_nSocket != -1; }

int CSocket::tableKey() const { return m_nTableKey; }

void CSocket::post() {
    if (auto queue = MTSocketQueue::existing()) queue->post();
}

void CSocket::purge() { MTSocketQueue::purge(); }

// The lock ends with the return, so the pointer is only good while the owner's thread cannot
// destroy the socket; calling from that thread ensures this.
CSocket* CSocket::findByKey(unsigned key) {
    std::lock_guard<std::mutex> lock(s_socketMutex);
    auto it = s_socketTable.find(key);
    return it == s_socketTable.end() ? nullptr : it->second.socket;
}

// The count rises in connect before the thread starts and falls in releaseReceiver, or in connect
// when the start fails.
int CSocket::receiveThreadCount() {
    std::lock_guard<std::mutex> lock(s_socketMutex);
    return s_receiveThreads;
}

void CSocket::onSocketLink() {
    if (m_pSink) m_pSink->onSocketLink();
}

void CSocket::onSocketShut() {
    if (m_pSink) m_pSink->onSocketShut();
}

void CSocket::onSocketError(int errorCode) {
    if (m_pSink) m_pSink->onSocketError(errorCode);
}

void CSocket::onSocketData(void* data, int size) {
    if (m_pSink) m_pSink->onSocketData(data, size);
}
