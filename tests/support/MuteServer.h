#pragma once
// MuteServer: a server on 127.0.0.1 (a port of the system's choosing) that takes connections
// and reads what comes but never answers: a hall that hangs. In closing mode it closes each
// connection as soon as its first bytes came: a hall that goes away in the middle of a
// request. It counts the connections and the bytes. Its thread polls with a short time-out
// and ends with the server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace testsupport {

class MuteServer {
public:
    enum class Mode { Silent, CloseOnRequest };

    explicit MuteServer(Mode mode) : m_mode(mode) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(m_listener, 8) == 0 &&
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
            m_thread = std::thread([this] { run(); });
        }
    }
    ~MuteServer() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        for (int fd : m_connections) ::close(fd);
        ::close(m_listener);
    }
    MuteServer(const MuteServer&) = delete;
    MuteServer& operator=(const MuteServer&) = delete;

    // 0 when the server could not listen.
    int port() const { return m_port; }
    int connections() const { return m_accepted.load(); }
    long bytesRead() const { return m_bytes.load(); }

private:
    void run() {
        while (!m_stop) {
            std::vector<pollfd> polled{{m_listener, POLLIN, 0}};
            for (int fd : m_connections) polled.push_back({fd, POLLIN, 0});
            if (::poll(polled.data(), polled.size(), 20) <= 0) continue;
            if (polled[0].revents & POLLIN) {
                const int fd = ::accept(m_listener, nullptr, nullptr);
                if (fd >= 0) {
                    m_connections.push_back(fd);
                    ++m_accepted;
                }
            }
            for (size_t i = 1; i < polled.size(); ++i) {
                if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buffer[1024];
                const ssize_t n = ::recv(polled[i].fd, buffer, sizeof buffer, 0);
                if (n > 0) m_bytes += n;
                if (n <= 0 || m_mode == Mode::CloseOnRequest) drop(polled[i].fd);
            }
        }
    }
    void drop(int fd) {
        ::close(fd);
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            if (*it == fd) {
                m_connections.erase(it);
                return;
            }
        }
    }

    const Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::atomic<long> m_bytes{0};
    std::vector<int> m_connections;  // the server thread's, until it ended
};

}  // namespace testsupport
