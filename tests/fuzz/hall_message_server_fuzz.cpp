// The hall's message server fed arbitrary commands on one client connection.
//
// The server's per-connection handler is private to its source, so the commands reach it
// the only way there is: the real server (CMessageHallServer over the repository's
// configuration and an in-memory store with the demo accounts, lowest hash limits) listens
// on a loopback port of its own, started once; every input is one connection.
//
// Input: byte 0 = flags (bit 0: the validate message goes first; bit 1: an announcement is
// pushed after the commands), then records of main (2 bytes), sub (2), body size (2, cut to
// what is left and to what the client may send) and the body. The records are enciphered as
// the client's packet engine does and written, then the client's side is shut and every
// answer is read until the server closes. Every body also goes straight to the verify
// record check and, as a text, to the announcement record (heap buffers of exactly their
// size).
//
// Checked: the server closes the connection (no hang), every answer deciphers and is one
// the server may send with a body of its size, a verify record the check accepts meets every
// rule of the record, and an announcement is terminated, at most 511 bytes, a prefix of its
// text and never cuts a two-byte character.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HallFuzzServer.h"
#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/message/MessageHallServer.h"
#include "apps/devhall/message/MessageServer.h"
#include "engine/base/Log.h"
#include "net/CipherConstants.h"
#include "net/QPCipher.h"
#include "plaza_services/CMD_MessageServer.h"
#include "tests/support/LoopbackSocket.h"

namespace {

using devhall::CMessageServer;
using Bytes = std::vector<uint8_t>;

using Hall = hallfuzz::HallServer<devhall::CMessageHallServer>;

Hall& hall() {
    static Hall* shared = hallfuzz::startHallServer<devhall::CMessageHallServer>(
        [](devhall::HallOptions& options) {
            options.messagePort = 0;
            options.maxConnections = 8;
            options.throttle.first = std::chrono::milliseconds(0);  // answers never held back
        },
        [](devhall::HallContext& context) { return std::make_unique<devhall::CMessageHallServer>(context, 0); });
    return *shared;
}

// The client's side of the cipher, as its packet engine enciphers and deciphers.
class ClientCipher {
public:
    void send(int main, int sub, const uint8_t* body, int size, Bytes& wire) {
        uint8_t buffer[1024 + 8];
        const int n = QPCipher::kHeaderSize + size;
        QPCipher::setPackInfo(buffer, n, main, sub);
        if (size > 0) std::memcpy(buffer + QPCipher::kHeaderSize, body, static_cast<size_t>(size));
        const bool first = m_nSent++ == 0;
        if (first) {
            m_dwSendKey = QPCipher::FirstKey();
            m_dwRecvKey = m_dwSendKey;
        }
        const uint32_t firstKey = m_dwSendKey;
        QPCipher::EncipherPacket(buffer, n, m_cbSendRound, m_dwSendKey);
        int length = n;
        if (first) {
            std::memmove(buffer + 12, buffer + 8, static_cast<size_t>(n - 8));
            QPCipher::write32(buffer + 8, firstKey);
            length += 4;
            QPCipher::write16(buffer + 2, static_cast<uint16_t>(length));
        }
        wire.insert(wire.end(), buffer, buffer + length);
    }

    // Takes the next whole packet from the front of stream; false at a malformed one.
    bool receive(Bytes& stream, int& main, int& sub, Bytes& body, bool& complete) {
        complete = false;
        if (stream.size() < 8) return true;
        const int size = QPCipher::getPackSize(stream.data());
        if (size < 8 || size > 1031) return false;
        if (stream.size() < static_cast<size_t>(size)) return true;
        uint8_t buffer[1031 + 4];
        std::memcpy(buffer, stream.data(), static_cast<size_t>(size));
        stream.erase(stream.begin(), stream.begin() + size);
        if (!QPCipher::DecipherPacket(buffer, size, m_cbRecvRound, m_dwRecvKey)) return false;
        main = QPCipher::getMainCommand(buffer);
        sub = QPCipher::getSubConmmand(buffer);
        body.assign(buffer + 8, buffer + size);
        complete = true;
        return true;
    }

private:
    uint32_t m_dwSendKey = cipher::kConnectKey;
    uint32_t m_dwRecvKey = cipher::kConnectKey;
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    int m_nSent = 0;
};

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

void checkVerifyRecord(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> body(new uint8_t[size]);
    if (size) std::memcpy(body.get(), data, size);
    CMD_MS_Verify record;
    if (!CMessageServer::isWellFormedVerify(body.get(), static_cast<int>(size), record)) return;
    if (size != sizeof record || record.dwTag != MS_VERIFY_TAG || record.dwUserID == 0) __builtin_trap();
    for (size_t i = 0; i + 1 < LEN_MS_MD5; ++i) {
        if (!isLowerHex(record.szPassword[i])) __builtin_trap();
    }
    if (record.szPassword[LEN_MS_MD5 - 1] != 0) __builtin_trap();
    for (char c : record.szReserved) {
        if (c != 0) __builtin_trap();
    }
}

void checkAnnouncement(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CMD_MSG_GONGGAO record = CMessageServer::makeAnnouncement(MS_ANNOUNCEMENT_URGENT, text);
    if (record.cbType != MS_ANNOUNCEMENT_URGENT) __builtin_trap();
    const void* end = std::memchr(record.szText, 0, sizeof record.szText);
    if (!end) __builtin_trap();
    const size_t length = static_cast<size_t>(static_cast<const char*>(end) - record.szText);
    if (length > LEN_MS_ANNOUNCEMENT - 1 || length > text.size() || std::memcmp(record.szText, text.data(), length) != 0) {
        __builtin_trap();
    }
    // Whole GBK characters: a lead byte of 0x81 or more takes two. Only a text that itself
    // has a zero after a lead byte (not GBK) may end on that lead byte.
    size_t at = 0;
    while (at < length) at += static_cast<uint8_t>(record.szText[at]) >= 0x81 ? 2 : 1;
    if (at != length && !(at == length + 1 && text[length] == '\0')) __builtin_trap();
}

bool answerAllowed(int main, int sub, size_t size) {
    if (main == MDM_MS_ROOM && sub == SUB_MS_ROOM_LIST) return size % sizeof(tagMsgOnlineRecord) == 0;
    if (main == MDM_MS_ROOM && sub == SUB_MS_MATCH_ROOM) return size > 0 && size % sizeof(tagMsgMatchRoomRecord) == 0;
    if (main == MDM_MS_VERIFY && (sub == SUB_MS_VERIFY_SUCCESS || sub == SUB_MS_VERIFY_FAILURE)) return size == 0;
    if (main == MDM_MS_VERIFY && sub == SUB_MS_ANNOUNCEMENT) return size == sizeof(CMD_MSG_GONGGAO);
    return false;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) std::abort();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    Hall& shared = hall();
    if (size < 1) return 0;
    const uint8_t flags = data[0];

    ClientCipher client;
    Bytes wire;
    if (flags & 1) {
        uint8_t packet[QPCipher::kValidatePacketSize];
        const int n = QPCipher::tcpValidate(packet, sizeof packet);
        for (int i = 0; i < n; ++i) {
            wire.push_back(packet[i]);
            wire.push_back(',');
        }
    }
    size_t at = 1;
    int sent = 0;
    while (at + 6 <= size) {
        const int main = data[at] | data[at + 1] << 8;
        const int sub = data[at + 2] | data[at + 3] << 8;
        size_t length = static_cast<size_t>(data[at + 4] | data[at + 5] << 8);
        at += 6;
        // What the client's engine sends at most: 1012 bytes in the first packet, 1016 after.
        length = std::min<size_t>({length, size - at, sent == 0 ? 1012u : 1016u});
        checkVerifyRecord(data + at, length);
        checkAnnouncement(data + at, length);
        client.send(main, sub, data + at, static_cast<int>(length), wire);
        at += length;
        ++sent;
    }

    const int fd = connectTo(shared.server->port());
    size_t written = 0;
    while (written < wire.size()) {
        const ssize_t n = ::send(fd, wire.data() + written, wire.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the server closed early: fine, it may refuse
        written += static_cast<size_t>(n);
    }
    if (flags & 2) shared.server->pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "fuzz announcement");
    ::shutdown(fd, SHUT_WR);

    Bytes stream;
    bool closed = false;
    bool reset = false;  // a reset may drop what was still unread
    for (;;) {
        if (!testsupport::readableWithin(fd, 5000)) break;  // the server did not close in time
        uint8_t buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            closed = true;
            reset = n < 0;
            break;
        }
        stream.insert(stream.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (!closed) __builtin_trap();

    for (;;) {
        int main = 0, sub = 0;
        Bytes body;
        bool complete = false;
        if (!client.receive(stream, main, sub, body, complete)) __builtin_trap();
        if (!complete) break;
        if (!answerAllowed(main, sub, body.size())) __builtin_trap();
        if (main == MDM_MS_VERIFY && sub == SUB_MS_ANNOUNCEMENT && !std::memchr(body.data() + 1, 0, body.size() - 1)) {
            __builtin_trap();
        }
    }
    if (!stream.empty() && !reset) __builtin_trap();  // a packet cut short
    return 0;
}
