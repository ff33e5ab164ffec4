#pragma once
// CServerPacketCodec: the server's side of the packet cipher for one client connection.
//
// It reassembles what the client sends, takes the first key from the client's first packet
// (in the clear at offset 8), deciphers and checks every packet, and enciphers what goes
// back, with the same constants and QPCipher primitives as the client's packet engine. The
// client's optional validate message (272 bytes of text, written right after the connect)
// is recognised and checked wherever it falls between packets.
//
// The server must not send before the client's first packet: the client restarts its
// receive key with that packet, and so does this codec.
//
// Not thread-safe: one codec per connection, used on that connection's thread.
#include <cstdint>
#include <functional>
#include <vector>

namespace devhall {

class CServerPacketCodec {
public:
    // One deciphered command; the body is valid only during the call. Returning false
    // refuses the command (the connection is then closed).
    using CommandHandler = std::function<bool(int main, int sub, const uint8_t* body, int size)>;

    static constexpr int kMaxPacket = 1031;
    static constexpr int kMaxBody = kMaxPacket - 8;

    CServerPacketCodec();

    // Feeds received bytes; calls the handler for each complete command. False when the
    // stream is malformed (packSize outside 8..1031, a first packet without its key, a plain
    // packet, a check byte that fails, a bad validate message) or a command was refused:
    // close then. hold, when given, is asked before each packet: while it answers true the
    // rest stays buffered (feed again, with or without new bytes, to go on).
    bool feed(const uint8_t* data, size_t size, const CommandHandler& onCommand,
              const std::function<bool()>& hold = {});

    // Builds one enciphered packet (body up to kMaxBody bytes) and appends it to out; false
    // when the body does not fit.
    bool encode(int main, int sub, const void* body, int size, std::vector<uint8_t>& out);

    // True once the client's first packet (and with it the first key) arrived.
    bool keyed() const { return m_bKeyed; }

private:
    bool takePacket(uint8_t* packet, int size, const CommandHandler& onCommand);

    std::vector<uint8_t> m_pending;
    bool m_bKeyed = false;
    bool m_bBroken = false;
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    uint32_t m_dwSendKey;
    uint32_t m_dwRecvKey;
};

}  // namespace devhall
