#include "net/QPCipher.h"

#include <cstring>

#include "net/CipherConstants.h"

uint8_t QPCipher::MapSendByte(uint8_t byte, uint8_t& counter) {
    const uint8_t mapped = cipher::kSendByteMap[static_cast<uint8_t>(byte + counter)];
    counter = static_cast<uint8_t>(counter + cipher::kCounterStep);
    return mapped;
}

uint8_t QPCipher::MapRecvByte(uint8_t byte, uint8_t& counter) {
    const uint8_t mapped = static_cast<uint8_t>(cipher::kRecvByteMap[byte] - counter);
    counter = static_cast<uint8_t>(counter + cipher::kCounterStep);
    return mapped;
}

uint16_t QPCipher::SeedRandMap(uint16_t x) {
    return static_cast<uint16_t>((x * cipher::kKeyMultiplier + cipher::kKeyIncrement) >> 16);
}

uint32_t QPCipher::NextKey(uint32_t word) {
    const uint32_t high = SeedRandMap(static_cast<uint16_t>(word >> 16));
    const uint32_t low = SeedRandMap(static_cast<uint16_t>(word));
    return ((high << 16) | low) ^ cipher::kKeyMask;
}

uint32_t QPCipher::FirstKey() {
    const uint32_t high = SeedRandMap(0);
    const uint32_t low = SeedRandMap(cipher::kFirstKeySeed);
    return ((high << 16) | low) ^ cipher::kKeyMask;
}

void QPCipher::setPackInfo(uint8_t* buffer, int size, int main, int sub) {
    write16(buffer + 2, static_cast<uint16_t>(size));
    write16(buffer + 4, static_cast<uint16_t>(main));
    write16(buffer + 6, static_cast<uint16_t>(sub));
}

int QPCipher::tcpValidate(uint8_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < kValidatePacketSize) return 0;
    std::memset(buffer, 0, kValidatePacketSize);
    setPackInfo(buffer, kValidatePacketSize, 0, 2);
    // The validation text as UTF-16LE code units, then zeros up to the 128-byte body.
    for (int i = 0; i < 32; ++i) buffer[kHeaderSize + 2 * i] = static_cast<uint8_t>(cipher::kValidationText[i]);
    uint8_t sum = 0;
    for (int i = 4; i < kValidatePacketSize; ++i) {
        sum = static_cast<uint8_t>(sum + buffer[i]);
        buffer[i] = cipher::kSendByteMap[buffer[i]];
    }
    buffer[0] = getCipherMode();
    buffer[1] = static_cast<uint8_t>(-sum);
    return kValidatePacketSize;
}

void QPCipher::encryptBuffer(uint8_t* buffer, int size) {
    for (int i = 4; i < size; ++i) buffer[i] = cipher::kSendByteMap[buffer[i]];
}

void QPCipher::decryptBuffer(uint8_t* buffer, int size) {
    for (int i = 4; i < size; ++i) buffer[i] = cipher::kRecvByteMap[buffer[i]];
}

int QPCipher::EncipherPacket(uint8_t* buffer, int n, uint8_t& counter, uint32_t& key) {
    const int length = n - 4;
    const int padding = (4 - length % 4) % 4;
    // The padding is enciphered with the last word but never sent; the receiver rebuilds it.
    std::memset(buffer + n, 0, padding);

    uint8_t sum = 0;
    uint8_t round = counter;
    const uint8_t step = cipher::kCounterStep;
    for (int i = 4; i < n; ++i) {
        const uint8_t plain = buffer[i];
        sum = static_cast<uint8_t>(sum + plain);
        buffer[i] = cipher::kSendByteMap[static_cast<uint8_t>(plain + round)];
        round = static_cast<uint8_t>(round + step);
    }
    counter = round;

    buffer[0] = kCipherTag;
    buffer[1] = static_cast<uint8_t>(-sum);
    write16(buffer + 2, static_cast<uint16_t>(n));

    uint32_t k = key;
    for (int offset = 4; offset < n + padding; offset += 4) {
        const uint32_t word = read32(buffer + offset) ^ k;
        write32(buffer + offset, word);
        k = NextKey(word);
    }
    key = k;
    return n;
}

bool QPCipher::DecipherPacket(uint8_t* buffer, int n, uint8_t& counter, uint32_t& key) {
    const int padding = (4 - n % 4) % 4;
    const int words = (n + padding - 4) / 4;
    uint32_t k = key;
    for (int j = 0; j < words; ++j) {
        uint8_t* at = buffer + 4 + 4 * j;
        if (j == words - 1 && padding != 0) {
            // The sender's padding bytes were zeros XORed with this key: put them back.
            for (int b = 0; b < padding; ++b) buffer[n + b] = static_cast<uint8_t>(k >> (8 * (4 - padding + b)));
        }
        const uint32_t word = read32(at);
        const uint32_t next = NextKey(word);
        write32(at, word ^ k);
        k = next;
    }
    key = k;

    uint8_t check = getCipherCode(buffer);
    uint8_t round = counter;
    const uint8_t step = cipher::kCounterStep;
    for (int i = 4; i < n; ++i) {
        const uint8_t plain = static_cast<uint8_t>(cipher::kRecvByteMap[buffer[i]] - round);
        round = static_cast<uint8_t>(round + step);
        buffer[i] = plain;
        check = static_cast<uint8_t>(check + plain);
    }
    counter = round;
    return check == 0;
}
