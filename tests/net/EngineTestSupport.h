#pragma once
// Test helpers for the packet engine: a loopback peer that plays the server's side of one
// connection, a server-side cipher built from the same QPCipher primitives, and a sink that
// records what the engine reports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "net/CipherConstants.h"
#include "net/QPCipher.h"
#include "net/Socket.h"
#include "net/SocketEngine.h"

namespace enginetest {

using Bytes = std::vector<uint8_t>;

inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Parses a protocol file of the tests' data directory; false when it is missing or malformed.
inline bool loadProtocolJson(const char* name, rapidjson::Document& document) {
    std::ifstream in(std::string(PLAZA_TEST_DATA_DIR) + "/" + name);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    document.Parse(text.str().c_str());
    return !document.HasParseError() && document.IsObject();
}

inline uint32_t hexNumber(const rapidjson::Value& value) {
    return static_cast<uint32_t>(std::stoul(value.GetString(), nullptr, 16));
}

inline Bytes patternBody(int size, uint8_t seed = 1) {
    Bytes body(size);
    for (int i = 0; i < size; ++i) body[i] = static_cast<uint8_t>(seed + 31 * i);
    return body;
}

// Waits until every receive thread of the process has ended (they finish shortly after
// their connection closes), draining the event queue meanwhile. True when they all ended.
inline bool waitForReceiveThreads(int timeoutMs = 3000) {
    for (int waited = 0; waited < timeoutMs; waited += 2) {
        CSocket::post();
        if (CSocket::receiveThreadCount() == 0) return true;
        ::usleep(2000);
    }
    return CSocket::receiveThreadCount() == 0;
}

// A listening socket on 127.0.0.1 and the one connection accepted from it.
class LoopbackPeer {
public:
    LoopbackPeer() {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_listen, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    ~LoopbackPeer() {
        closeClient();
        if (m_listen >= 0) ::close(m_listen);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return m_port; }
    int fd() const { return m_client; }

    // Accepts the connection the engine opened (it is already queued by the kernel).
    bool accept() {
        closeClient();
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return false;
        m_client = ::accept(m_listen, nullptr, nullptr);
        return m_client >= 0;
    }
    void closeClient() {
        if (m_client >= 0) ::close(m_client);
        m_client = -1;
    }

    // Reads exactly n bytes (empty on time-out or close).
    Bytes read(size_t n, int timeoutMs = 2000) {
        Bytes out(n);
        size_t got = 0;
        while (got < n) {
            pollfd p{m_client, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) != 1) return {};
            const ssize_t r = ::recv(m_client, out.data() + got, n - got, 0);
            if (r <= 0) return {};
            got += static_cast<size_t>(r);
        }
        return out;
    }
    // True when nothing is waiting to be read within the time given.
    bool quiet(int timeoutMs = 50) {
        pollfd p{m_client, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 0;
    }
    bool write(const Bytes& bytes) {
        return ::send(m_client, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }

private:
    int m_listen = -1;
    int m_client = -1;
    int m_port = 0;
};

// The server's half of the cipher: deciphers what the client sends (taking the first key
// from its first packet) and enciphers what goes back.
struct PeerCipher {
    uint8_t sendRound = 0;
    uint8_t recvRound = 0;
    uint32_t sendKey = cipher::kConnectKey;
    uint32_t recvKey = cipher::kConnectKey;
    bool keyed = false;

    Bytes encode(int main, int sub, const Bytes& body) {
        const int n = 8 + static_cast<int>(body.size());
        Bytes packet(n + 4);
        QPCipher::setPackInfo(packet.data(), n, main, sub);
        if (!body.empty()) std::memcpy(packet.data() + 8, body.data(), body.size());
        QPCipher::EncipherPacket(packet.data(), n, sendRound, sendKey);
        packet.resize(n);
        return packet;
    }

    struct Command {
        int main = -1;
        int sub = -1;
        Bytes body;
        bool carriedKey = false;
        bool ok = false;
    };

    // Reads one whole client packet from the peer and deciphers it.
    Command receive(LoopbackPeer& peer) {
        Command command;
        Bytes head = peer.read(4);
        if (head.size() != 4) return command;
        const int packSize = QPCipher::getPackSize(head.data());
        Bytes rest = peer.read(packSize - 4);
        if (static_cast<int>(rest.size()) != packSize - 4) return command;
        head.insert(head.end(), rest.begin(), rest.end());
        return decode(head);
    }

    Command decode(Bytes packet) {
        Command command;
        if (!keyed) {
            if (packet.size() < 12) return command;
            const uint32_t key = QPCipher::read32(packet.data() + 8);
            packet.erase(packet.begin() + 8, packet.begin() + 12);
            QPCipher::write16(packet.data() + 2, static_cast<uint16_t>(packet.size()));
            sendKey = recvKey = key;
            keyed = true;
            command.carriedKey = true;
        }
        const int n = static_cast<int>(packet.size());
        packet.resize(n + 4);
        command.ok = QPCipher::DecipherPacket(packet.data(), n, recvRound, recvKey);
        command.main = QPCipher::getMainCommand(packet.data());
        command.sub = QPCipher::getSubConmmand(packet.data());
        command.body.assign(packet.begin() + 8, packet.begin() + n);
        return command;
    }
};

// Records every report of the engine; answers are configurable.
class RecordingSink : public ISocketEngineSink {
public:
    struct Read {
        int main;
        int sub;
        Bytes body;
    };

    void onEventTCPSocketLink() override { ++links; }
    void onEventTCPSocketShut() override { ++shuts; }
    void onEventTCPSocketError(int errorCode) override { errors.push_back(errorCode); }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        reads.push_back({main, sub, Bytes(bytes, bytes + size)});
        if (onRead) return onRead(main, sub);
        return acceptReads;
    }
    bool isDisconnectWhenPackageIsWrong() override {
        ++disconnectQuestions;
        return disconnectWhenWrong;
    }

    int links = 0;
    int shuts = 0;
    int disconnectQuestions = 0;
    std::vector<int> errors;
    std::vector<Read> reads;
    bool acceptReads = true;
    bool disconnectWhenWrong = true;
    std::function<bool(int, int)> onRead;
};

}  // namespace enginetest
