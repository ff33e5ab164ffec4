#include "net/QPCipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "net/CipherConstants.h"

namespace {

// The running cipher written byte by byte, as it is defined: map each byte from offset 4
// with the counter, then XOR each word (the last one zero-padded) with the key that follows
// the previous enciphered word. The check byte makes the plain bytes sum to zero.
struct Reference {
    uint8_t counter = 0x3C;
    uint32_t key = QPCipher::FirstKey();

    static uint32_t nextKey(uint32_t w) {
        auto g = [](uint32_t x) { return ((x * cipher::kKeyMultiplier + cipher::kKeyIncrement) >> 16) & 0xFFFFu; };
        return ((g(w >> 16) << 16) | g(w & 0xFFFF)) ^ cipher::kKeyMask;
    }

    std::vector<uint8_t> encipher(std::vector<uint8_t> packet) {
        const size_t n = packet.size();
        uint8_t sum = 0;
        for (size_t i = 4; i < n; ++i) {
            sum = static_cast<uint8_t>(sum + packet[i]);
            packet[i] = cipher::kSendByteMap[static_cast<uint8_t>(packet[i] + counter)];
            counter = static_cast<uint8_t>(counter + cipher::kCounterStep);
        }
        packet.resize(n + (4 - (n - 4) % 4) % 4, 0);
        for (size_t at = 4; at < packet.size(); at += 4) {
            const uint32_t word = QPCipher::read32(&packet[at]) ^ key;
            QPCipher::write32(&packet[at], word);
            key = nextKey(word);
        }
        packet.resize(n);
        packet[0] = QPCipher::kCipherTag;
        packet[1] = static_cast<uint8_t>(-sum);
        QPCipher::write16(&packet[2], static_cast<uint16_t>(n));
        return packet;
    }
};

std::vector<uint8_t> Plain(int n) {
    std::vector<uint8_t> packet(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) packet[i] = static_cast<uint8_t>(i * 131 + n);
    QPCipher::setPackInfo(packet.data(), n, 7, 9);
    return packet;
}

}  // namespace

// Every size from an empty body to past the word-lane and checksum block boundaries, on one
// running connection, so counters and keys carry from packet to packet.
TEST(QPCipherTest, EncipherMatchesTheByteByByteDefinitionAndDecipherUndoesIt) {
    Reference reference;
    uint8_t sendCounter = reference.counter, recvCounter = reference.counter;
    uint32_t sendKey = reference.key, recvKey = reference.key;
    for (int n = 8; n <= 2100; ++n) {
        const std::vector<uint8_t> plain = Plain(n);
        const std::vector<uint8_t> expected = reference.encipher(plain);

        std::vector<uint8_t> buffer(plain);
        buffer.resize(n + 4);
        ASSERT_EQ(n, QPCipher::EncipherPacket(buffer.data(), n, sendCounter, sendKey));
        ASSERT_EQ(expected, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n)) << "size " << n;
        ASSERT_EQ(reference.counter, sendCounter) << "size " << n;
        ASSERT_EQ(reference.key, sendKey) << "size " << n;

        ASSERT_TRUE(QPCipher::DecipherPacket(buffer.data(), n, recvCounter, recvKey)) << "size " << n;
        ASSERT_EQ(std::vector<uint8_t>(plain.begin() + 4, plain.end()),
                  std::vector<uint8_t>(buffer.begin() + 4, buffer.begin() + n)) << "size " << n;
        ASSERT_EQ(sendCounter, recvCounter);
        ASSERT_EQ(sendKey, recvKey);
    }
}

// A changed last byte changes only its own plain byte, so the check must fail.
TEST(QPCipherTest, DecipherRefusesAPacketWhoseLastByteChanged) {
    for (int n : {9, 72, 1024, 1027, 2051}) {
        uint8_t counter = 0, decCounter = 0;
        uint32_t key = QPCipher::FirstKey(), decKey = key;
        std::vector<uint8_t> buffer = Plain(n);
        buffer.resize(n + 4);
        QPCipher::EncipherPacket(buffer.data(), n, counter, key);
        buffer[n - 1] ^= 0x01;
        EXPECT_FALSE(QPCipher::DecipherPacket(buffer.data(), n, decCounter, decKey)) << "size " << n;
    }
}
