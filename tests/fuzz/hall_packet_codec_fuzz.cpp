// The hall's server packet codec fed arbitrary byte streams in arbitrary pieces.
//
// Input: byte 0 = flags, bytes 1-2 = seed of the piece sizes, then the payload.
//   flags bit 0 clear: the payload is the raw stream. It is fed once whole and once in
//     pieces of 1..(flags >> 4) * 64 + 1 bytes (the seed decides); both feeds must deliver
//     the same commands and end the same way, a codec that failed must stay failed, and
//     every body must be 0..kMaxBody bytes.
//   flags bit 0 set: the payload is a list of commands, main (2), sub (2), body size (2,
//     cut to what is left and to what the client may send) and body, which are enciphered
//     as the client's packet engine does (first packet keyed with the client's key, or with
//     the key of the next 4 payload bytes when bit 2 is set), optionally after the validate
//     message (bit 1), and fed in pieces. Every command must come out as it went in. Then
//     each is sent back through encode and deciphered as the client does: the same again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "apps/devhall/net/ServerPacketCodec.h"
#include "net/CipherConstants.h"
#include "net/QPCipher.h"

namespace {

using devhall::CServerPacketCodec;
using Bytes = std::vector<uint8_t>;

struct Command {
    int main;
    int sub;
    Bytes body;
    bool operator==(const Command& other) const {
        return main == other.main && sub == other.sub && body == other.body;
    }
};

struct Outcome {
    std::vector<Command> commands;
    bool ok = true;
};

// Small generator for the piece sizes (xorshift).
class Pieces {
public:
    Pieces(uint16_t seed, size_t largest) : m_state(seed * 2654435761u + 1), m_largest(largest ? largest : 1) {}
    size_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return 1 + m_state % m_largest;
    }

private:
    uint32_t m_state;
    size_t m_largest;
};

CServerPacketCodec::CommandHandler recorder(Outcome& out) {
    return [&out](int main, int sub, const uint8_t* body, int size) {
        if (size < 0 || size > CServerPacketCodec::kMaxBody || body == nullptr) __builtin_trap();
        if (main < 0 || main > 0xffff || sub < 0 || sub > 0xffff) __builtin_trap();
        out.commands.push_back({main, sub, Bytes(body, body + size)});
        return true;
    };
}

// Feeds the stream in pieces, each in a heap buffer of exactly its size.
Outcome feedInPieces(const uint8_t* data, size_t size, Pieces pieces) {
    Outcome out;
    CServerPacketCodec codec;
    const auto handler = recorder(out);
    size_t at = 0;
    while (at < size) {
        const size_t n = std::min(pieces.next(), size - at);
        std::unique_ptr<uint8_t[]> piece(new uint8_t[n]);
        std::memcpy(piece.get(), data + at, n);
        at += n;
        const bool ok = codec.feed(piece.get(), n, handler);
        if (!out.ok && ok) __builtin_trap();  // a broken codec stays broken
        out.ok = out.ok && ok;
    }
    if (!out.ok) {
        const size_t before = out.commands.size();
        const uint8_t byte = 0;
        if (codec.feed(&byte, 1, handler) || out.commands.size() != before) __builtin_trap();
    }
    return out;
}

Outcome feedWhole(const uint8_t* data, size_t size) {
    Outcome out;
    CServerPacketCodec codec;
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size]);
    if (size) std::memcpy(copy.get(), data, size);
    out.ok = codec.feed(copy.get(), size, recorder(out));
    return out;
}

void rawStream(const uint8_t* data, size_t size, uint16_t seed, size_t largest) {
    const Outcome whole = feedWhole(data, size);
    const Outcome split = feedInPieces(data, size, Pieces(seed, largest));
    // Both feeds saw the same bytes: how they were cut must not change the outcome.
    if (whole.ok != split.ok || !(whole.commands == split.commands)) __builtin_trap();
}

// The client's side, as its packet engine enciphers and deciphers.
class ClientCipher {
public:
    explicit ClientCipher(uint32_t firstKey) : m_dwFirstKey(firstKey) {}

    void send(const Command& command, Bytes& wire) {
        uint8_t buffer[1024 + 8];
        const int n = QPCipher::kHeaderSize + static_cast<int>(command.body.size());
        QPCipher::setPackInfo(buffer, n, command.main, command.sub);
        if (!command.body.empty()) std::memcpy(buffer + QPCipher::kHeaderSize, command.body.data(), command.body.size());
        const bool first = m_nSent == 0;
        if (first) {
            m_dwSendKey = m_dwFirstKey;
            m_dwRecvKey = m_dwFirstKey;
        }
        QPCipher::EncipherPacket(buffer, n, m_cbSendRound, m_dwSendKey);
        int length = n;
        if (first) {
            std::memmove(buffer + 12, buffer + 8, n - 8);
            QPCipher::write32(buffer + 8, m_dwFirstKey);
            length += 4;
            QPCipher::write16(buffer + 2, static_cast<uint16_t>(length));
        }
        ++m_nSent;
        wire.insert(wire.end(), buffer, buffer + length);
    }

    bool receive(const Bytes& packet, Command& out) {
        if (packet.size() < 8 || packet.size() > 1031) return false;
        uint8_t buffer[1031 + 4];
        std::memcpy(buffer, packet.data(), packet.size());
        const int size = static_cast<int>(packet.size());
        if (QPCipher::getPackSize(buffer) != size) return false;
        if (!QPCipher::DecipherPacket(buffer, size, m_cbRecvRound, m_dwRecvKey)) return false;
        out.main = QPCipher::getMainCommand(buffer);
        out.sub = QPCipher::getSubConmmand(buffer);
        out.body.assign(buffer + QPCipher::kHeaderSize, buffer + size);
        return true;
    }

private:
    uint32_t m_dwFirstKey;
    uint32_t m_dwSendKey = cipher::kConnectKey;
    uint32_t m_dwRecvKey = cipher::kConnectKey;
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    int m_nSent = 0;
};

void clientStream(const uint8_t* data, size_t size, uint8_t flags, uint16_t seed, size_t largest) {
    uint32_t key = QPCipher::FirstKey();
    if ((flags & 4) != 0 && size >= 4) {
        key = QPCipher::read32(data);
        data += 4;
        size -= 4;
    }
    std::vector<Command> sent;
    size_t at = 0;
    while (at + 6 <= size) {
        Command command;
        command.main = data[at] | data[at + 1] << 8;
        command.sub = data[at + 2] | data[at + 3] << 8;
        size_t length = static_cast<size_t>(data[at + 4] | data[at + 5] << 8);
        at += 6;
        // What the client's engine sends at most: 1012 bytes in the first packet, 1016 after.
        const size_t limit = sent.empty() ? 1012 : 1016;
        length = std::min({length, size - at, limit});
        command.body.assign(data + at, data + at + length);
        at += length;
        sent.push_back(std::move(command));
    }

    ClientCipher client(key);
    Bytes wire;
    if ((flags & 2) != 0) {
        uint8_t packet[QPCipher::kValidatePacketSize];
        const int n = QPCipher::tcpValidate(packet, sizeof packet);
        for (int i = 0; i < n; ++i) {
            wire.push_back(packet[i]);
            wire.push_back(',');
        }
    }
    for (const Command& command : sent) client.send(command, wire);

    const Outcome got = feedInPieces(wire.data(), wire.size(), Pieces(seed, largest));
    if (!got.ok || !(got.commands == sent)) __builtin_trap();

    // Back to the client: what the codec enciphers deciphers to what was given.
    CServerPacketCodec codec;
    if (!sent.empty()) {
        // The codec takes its send key from the client's first packet.
        Bytes first;
        ClientCipher keyer(key);
        keyer.send(sent.front(), first);
        if (!codec.feed(first.data(), first.size(), [](int, int, const uint8_t*, int) { return true; })) __builtin_trap();
    }
    for (const Command& command : sent) {
        Bytes packet;
        if (!codec.encode(command.main, command.sub, command.body.data(), static_cast<int>(command.body.size()), packet)) {
            __builtin_trap();
        }
        Command back;
        if (!client.receive(packet, back) || !(back == command)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t flags = data[0];
    const uint16_t seed = static_cast<uint16_t>(data[1] | data[2] << 8);
    const size_t largest = static_cast<size_t>(flags >> 4) * 64 + 1;
    if ((flags & 1) == 0) {
        rawStream(data + 3, size - 3, seed, largest);
    } else {
        clientStream(data + 3, size - 3, flags, seed, largest);
    }
    return 0;
}
