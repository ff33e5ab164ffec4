#pragma once
// QPCipher: the stateless pieces of the packet cipher, shared by the client's packet engine
// and by the servers of the development hall.
//
// Packet header (8 bytes, little-endian): cipher kind tag, check byte, packSize (header
// included), mainCmdID, wSubCmdID; the body follows. The running cipher maps each byte from
// offset 4 through a byte map shifted by a counter, then XORs each 32-bit word with a key
// that is derived from the previous enciphered word. Callers own the counters and keys.
//
// All functions are pure over their arguments: safe from any thread.
#include <cstdint>

#include "net/CipherConstants.h"

class QPCipher {
public:
    static constexpr int kHeaderSize = 8;
    // Kind tag of every enciphered packet this system sends.
    static constexpr uint8_t kCipherTag = 0x89;
    // Size of the optional validate message, as a packet and as written to the socket.
    static constexpr int kValidatePacketSize = 136;
    static constexpr int kValidateTextSize = 2 * kValidatePacketSize;

    // Send map of (byte + counter); advances the counter by the step.
    static uint8_t MapSendByte(uint8_t byte, uint8_t& counter) {
        const uint8_t mapped = cipher::kSendByteMap[static_cast<uint8_t>(byte + counter)];
        counter = static_cast<uint8_t>(counter + cipher::kCounterStep);
        return mapped;
    }
    // Receive map of byte, minus counter; advances the counter by the step.
    static uint8_t MapRecvByte(uint8_t byte, uint8_t& counter) {
        const uint8_t mapped = static_cast<uint8_t>(cipher::kRecvByteMap[byte] - counter);
        counter = static_cast<uint8_t>(counter + cipher::kCounterStep);
        return mapped;
    }
    // Key generator G(x) for a 16-bit input.
    static constexpr uint16_t SeedRandMap(uint16_t x) {
        return static_cast<uint16_t>((x * cipher::kKeyMultiplier + cipher::kKeyIncrement) >> 16);
    }
    // The key that follows the enciphered word W: G of each half, in place. On the chain of
    // every packet word, so kept to a multiply, an add and a mask per half.
    static constexpr uint32_t NextKey(uint32_t word) {
        const uint32_t high = ((word >> 16) * cipher::kKeyMultiplier + cipher::kKeyIncrement) & 0xFFFF0000u;
        const uint32_t low = ((word & 0xFFFFu) * cipher::kKeyMultiplier + cipher::kKeyIncrement) >> 16;
        return (high | low) ^ cipher::kKeyMask;
    }
    // The key the client inserts into its first packet; the same on every connection.
    static constexpr uint32_t FirstKey() {
        return ((static_cast<uint32_t>(SeedRandMap(0)) << 16) | SeedRandMap(cipher::kFirstKeySeed)) ^ cipher::kKeyMask;
    }

    // Bit 0 of the kind tag: set when the bytes after the header are enciphered.
    static uint8_t getCipherMode() { return 1; }

    // Header fields of the packet starting at buffer + offset.
    static uint8_t getCipher(const uint8_t* buffer, int offset = 0) { return buffer[offset]; }
    static uint8_t getCipherCode(const uint8_t* buffer, int offset = 0) { return buffer[offset + 1]; }
    static uint16_t getPackSize(const uint8_t* buffer, int offset = 0) { return read16(buffer + offset + 2); }
    static uint16_t getMainCommand(const uint8_t* buffer, int offset = 0) { return read16(buffer + offset + 4); }
    static uint16_t getSubConmmand(const uint8_t* buffer, int offset = 0) { return read16(buffer + offset + 6); }
    // Writes packSize, mainCmdID and wSubCmdID (each truncated to 16 bits).
    static void setPackInfo(uint8_t* buffer, int size, int main, int sub);

    // Builds the 136-byte validate packet into buffer (capacity given); returns its size, or 0
    // when the buffer is too small. Mapped without counters or keys; kind tag 1.
    static int tcpValidate(uint8_t* buffer, int capacity);
    // The plain byte maps over buffer[4 .. size), no counters and no keys.
    static void encryptBuffer(uint8_t* buffer, int size);
    static void decryptBuffer(uint8_t* buffer, int size);

    // Enciphers the n-byte packet in place (n >= 8) with the running counter and key and sets
    // the kind tag, packSize and check byte. Writes up to 3 zero padding bytes after the
    // packet, so the buffer needs n + 3 bytes (rounded to the word). Returns n.
    static int EncipherPacket(uint8_t* buffer, int n, uint8_t& counter, uint32_t& key);
    // Deciphers the n-byte packet in place (n >= 8); rebuilds the padding after the packet, so
    // the buffer needs n + 3 bytes (rounded to the word). False when the check byte fails.
    static bool DecipherPacket(uint8_t* buffer, int n, uint8_t& counter, uint32_t& key);

    static uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
    static uint32_t read32(const uint8_t* p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    static void write16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static void write32(uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
};
