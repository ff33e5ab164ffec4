#pragma once
// PacketPeer: a client of the packet protocol on a plain blocking socket, for tests that need
// what the client's engine does not offer: a chosen source address (any of 127/8, all on
// loopback), a small receive buffer, writes that never wait, raw bytes after the keyed first
// packet, and every packet the server sends (the keep-alive included).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/CipherConstants.h"
#include "net/QPCipher.h"
#include "net/SocketEngine.h"

namespace testsupport {

class PacketPeer {
public:
    struct Packet {
        int main;
        int sub;
        std::vector<uint8_t> body;
    };

    PacketPeer() = default;
    PacketPeer(const PacketPeer&) = delete;
    PacketPeer& operator=(const PacketPeer&) = delete;
    ~PacketPeer() { disconnect(); }

    // Connects from `from` (port chosen by the system) to 127.0.0.1:port. receiveBuffer > 0
    // sets SO_RCVBUF first, so that a peer that does not read holds little in its kernel.
    bool connect(int port, const char* from = "127.0.0.1", int receiveBuffer = 0) {
        disconnect();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_fd < 0) return false;
        if (receiveBuffer > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            disconnect();
            return false;
        }
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
            disconnect();
            return false;
        }
        m_sent = 0;
        m_sendRound = m_recvRound = 0;
        m_sendKey = m_recvKey = cipher::kConnectKey;
        m_pending.clear();
        return true;
    }

    void disconnect() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

    int fd() const { return m_fd; }

    // One enciphered packet as the client builds it (the first one carries the key).
    std::vector<uint8_t> encode(int main, int sub, const void* body = nullptr, int size = 0) {
        std::vector<uint8_t> packet(QPCipher::kHeaderSize + 4 + static_cast<size_t>(size) + 4);
        const int n = QPCipher::kHeaderSize + size;
        QPCipher::setPackInfo(packet.data(), n, main, sub);
        if (size > 0) std::memcpy(packet.data() + QPCipher::kHeaderSize, body, static_cast<size_t>(size));
        if (m_sent++ > 0) {
            QPCipher::EncipherPacket(packet.data(), n, m_sendRound, m_sendKey);
            packet.resize(static_cast<size_t>(n));
            return packet;
        }
        m_sendKey = m_recvKey = QPCipher::FirstKey();
        const uint32_t key = m_sendKey;
        QPCipher::EncipherPacket(packet.data(), n, m_sendRound, m_sendKey);
        std::memmove(packet.data() + 12, packet.data() + 8, static_cast<size_t>(n - 8));
        QPCipher::write32(packet.data() + 8, key);
        QPCipher::write16(packet.data() + 2, static_cast<uint16_t>(n + 4));
        packet.resize(static_cast<size_t>(n + 4));
        return packet;
    }

    // Writes the whole of bytes, waiting as needed; false when the connection failed.
    bool writeRaw(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool send(int main, int sub, const void* body = nullptr, int size = 0) {
        return writeRaw(encode(main, sub, body, size));
    }

    // Writes what the socket takes now: the bytes written, 0 when it takes nothing, -1 when
    // the connection failed (closed or reset by the server).
    ssize_t writeSome(const uint8_t* data, size_t size) {
        const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return n;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }

    enum class FloodEnd { Stopped, Failed, TimedOut };

    // Writes what next() makes, never reading, as fast as the socket takes it, until stop()
    // holds (asked between writes), the connection fails, or timeoutMs pass.
    FloodEnd flood(const std::function<std::vector<uint8_t>()>& next, const std::function<bool()>& stop,
                   int timeoutMs) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::vector<uint8_t> bytes;
        size_t at = 0;
        while (!stop()) {
            if (std::chrono::steady_clock::now() >= end) return FloodEnd::TimedOut;
            if (at == bytes.size()) {
                bytes = next();
                at = 0;
            }
            const ssize_t n = writeSome(bytes.data() + at, bytes.size() - at);
            if (n < 0) return FloodEnd::Failed;
            at += static_cast<size_t>(n);
            if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return FloodEnd::Stopped;
    }

    // Reads and deciphers for up to timeoutMs, or until `until` packets arrived (0: the whole
    // time). False when the server closed the connection (or sent bytes that do not decipher).
    bool readFor(int timeoutMs, std::vector<Packet>& out, size_t until = 0) {
        return readUntil(timeoutMs, out, [until](const std::vector<Packet>& got) {
            return until > 0 && got.size() >= until;
        });
    }

    // Reads until done(what arrived) holds or timeoutMs pass; false as readFor.
    bool readUntil(int timeoutMs, std::vector<Packet>& out, const std::function<bool(const std::vector<Packet>&)>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!takePackets(out)) return false;
            if (done(out)) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            pollfd p{m_fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) continue;
            uint8_t chunk[4096];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            m_pending.insert(m_pending.end(), chunk, chunk + n);
        }
    }

private:
    bool takePackets(std::vector<Packet>& out) {
        size_t at = 0;
        while (m_pending.size() - at >= static_cast<size_t>(QPCipher::kHeaderSize)) {
            const int size = QPCipher::getPackSize(m_pending.data() + at);
            if (size < QPCipher::kHeaderSize || size > CSocketEngine::kMaxRecvPacket) return false;
            if (m_pending.size() - at < static_cast<size_t>(size)) break;
            std::vector<uint8_t> packet(m_pending.begin() + static_cast<long>(at),
                                        m_pending.begin() + static_cast<long>(at) + size);
            packet.resize(static_cast<size_t>(size) + 4);
            if (!QPCipher::DecipherPacket(packet.data(), size, m_recvRound, m_recvKey)) return false;
            out.push_back({QPCipher::getMainCommand(packet.data()), QPCipher::getSubConmmand(packet.data()),
                           std::vector<uint8_t>(packet.begin() + QPCipher::kHeaderSize, packet.begin() + size)});
            at += static_cast<size_t>(size);
        }
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(at));
        return true;
    }

    int m_fd = -1;
    int m_sent = 0;
    uint8_t m_sendRound = 0;
    uint8_t m_recvRound = 0;
    uint32_t m_sendKey = cipher::kConnectKey;
    uint32_t m_recvKey = cipher::kConnectKey;
    std::vector<uint8_t> m_pending;
};

}  // namespace testsupport
