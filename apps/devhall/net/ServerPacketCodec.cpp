/*
 * Turns a connection's byte stream into deciphered commands and enciphers the answers. feed()
 * collects bytes in m_pending, skips the validate message, cuts out complete packets and passes
 * each to takePacket(), which deciphers it and calls the handler. The first packet brings the key
 * for both directions. Bytes must be fed and answers encoded in stream order, as keys and round
 * state belong to the connection. After one failure the codec stays broken and refuses all further
 * input.
 */
#include "ServerPacketCodec.h"

#include <cstring>

#include "net/CipherConstants.h"
#include "net/QPCipher.h"

namespace devhall {

namespace {

constexpr int kHeader = QPCipher::kHeaderSize;

// The validate message as the client writes it, built once.
const std::vector<uint8_t>& validateText() {
    // Each byte is followed by a comma, so the text is twice kValidatePacketSize long.
    static const std::vector<uint8_t> text = [] {
        uint8_t packet[QPCipher::kValidatePacketSize];
        QPCipher::tcpValidate(packet, sizeof packet);
        std::vector<uint8_t> out;
        for (uint8_t byte : packet) {
            out.push_back(byte);
            out.push_back(',');
        }
        return out;
    }();
    return text;
}

}  // namespace

CServerPacketCodec::CServerPacketCodec() : m_dwSendKey(cipher::kConnectKey), m_dwRecvKey(cipher::kConnectKey) {}

bool CServerPacketCodec::feed(const uint8_t* data, size_t size, const CommandHandler& onCommand,
                              const std::function<bool()>& hold) {
    if (m_bBroken) return false;
    if (size > 0) m_pending.insert(m_pending.end(), data, data + size);
    size_t at = 0;
    uint8_t packet[kMaxPacket + 4 + 1];
    bool ok = true;
    // hold is asked before each command, so one command's answers may pass the cap; the rest stays
    // in m_pending for a later feed(), even one with size 0.
    while (ok && !(hold && hold())) {
        const size_t left = m_pending.size() - at;
        const uint8_t* head = m_pending.data() + at;
        // The validate message starts with its kind tag 1 and a comma; packets never do. It
        // follows the connect, so it may come after a first packet sent from the link report.
        if (left >= 2 && head[0] == 1 && head[1] == ',') {
            const std::vector<uint8_t>& text = validateText();
            const size_t compare = left < text.size() ? left : text.size();
            // Compares as much as has arrived, so a wrong text fails early and a partial one
            // waits.
            if (std::memcmp(head, text.data(), compare) != 0) {
                ok = false;
                break;
            }
            if (left < text.size()) break;
            at += text.size();
            continue;
        }
        if (left < static_cast<size_t>(kHeader)) break;
        const int packSize = QPCipher::getPackSize(head);
        // The first packet may be four bytes longer, for the key it carries.
        const int limit = m_bKeyed ? kMaxPacket : kMaxPacket + 4;
        if (packSize < kHeader || packSize > limit) {
            ok = false;
            break;
        }
        if (left < static_cast<size_t>(packSize)) break;
        // Deciphering works on this copy, so the body given to the handler is valid only during
        // the call.
        std::memcpy(packet, head, packSize);
        at += packSize;
        ok = takePacket(packet, packSize, onCommand);
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(at));
    if (!ok) {
        m_bBroken = true;
        m_pending.clear();
    }
    return ok;
}

bool CServerPacketCodec::takePacket(uint8_t* packet, int size, const CommandHandler& onCommand) {
    if (!m_bKeyed) {
        // The first packet carries the key in the clear between the header and the body.
        if (size < kHeader + 4) return false;
        const uint32_t key = QPCipher::read32(packet + kHeader);
        // Closes the gap left by the key: a packet of kHeader + 14 bytes becomes kHeader + 10, and
        // the size in the header must follow before deciphering.
        std::memmove(packet + kHeader, packet + kHeader + 4, size - kHeader - 4);
        size -= 4;
        QPCipher::write16(packet + 2, static_cast<uint16_t>(size));
        m_dwRecvKey = key;
        m_dwSendKey = key;
        m_bKeyed = true;
    }
    // The client enciphers every packet: a plain one comes from something else.
    if ((QPCipher::getCipher(packet) & QPCipher::getCipherMode()) == 0) return false;
    if (!QPCipher::DecipherPacket(packet, size, m_cbRecvRound, m_dwRecvKey)) return false;
    const int main = QPCipher::getMainCommand(packet);
    const int sub = QPCipher::getSubConmmand(packet);
    return onCommand(main, sub, packet + kHeader, size - kHeader);
}

bool CServerPacketCodec::encode(int main, int sub, const void* body, int size, std::vector<uint8_t>& out) {
    if (size < 0 || size > kMaxBody || (size > 0 && body == nullptr)) return false;
    uint8_t packet[kMaxPacket + 4];
    const int n = kHeader + size;
    QPCipher::setPackInfo(packet, n, main, sub);
    if (size > 0) std::memcpy(packet + kHeader, body, size);
    QPCipher::EncipherPacket(packet, n, m_cbSendRound, m_dwSendKey);
    // Appends, leaving what out already holds.
    out.insert(out.end(), packet, packet + n);
    return true;
}

}  // namespace devhall
