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

    const uint8_t* const map = cipher::kSendByteMap;
    const uint8_t step = cipher::kCounterStep;
    uint8_t sum = 0;
    uint8_t round = counter;
    uint32_t k = key;
    // One pass per word: map its bytes (the padding stays zero), then XOR it with the key.
    const int whole = n - (length % 4);
    int offset = 4;
    for (; offset < whole; offset += 4) {
        uint8_t* at = buffer + offset;
        const uint8_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
        sum = static_cast<uint8_t>(sum + b0 + b1 + b2 + b3);
        const uint32_t mapped = static_cast<uint32_t>(map[static_cast<uint8_t>(b0 + round)]) |
                                (static_cast<uint32_t>(map[static_cast<uint8_t>(b1 + round + step)]) << 8) |
                                (static_cast<uint32_t>(map[static_cast<uint8_t>(b2 + round + 2 * step)]) << 16) |
                                (static_cast<uint32_t>(map[static_cast<uint8_t>(b3 + round + 3 * step)]) << 24);
        round = static_cast<uint8_t>(round + 4 * step);
        const uint32_t word = mapped ^ k;
        write32(at, word);
        k = NextKey(word);
    }
    if (offset < n) {
        for (int i = offset; i < n; ++i) {
            const uint8_t plain = buffer[i];
            sum = static_cast<uint8_t>(sum + plain);
            buffer[i] = map[static_cast<uint8_t>(plain + round)];
            round = static_cast<uint8_t>(round + step);
        }
        const uint32_t word = read32(buffer + offset) ^ k;
        write32(buffer + offset, word);
        k = NextKey(word);
    }
    counter = round;
    key = k;

    buffer[0] = kCipherTag;
    buffer[1] = static_cast<uint8_t>(-sum);
    write16(buffer + 2, static_cast<uint16_t>(n));
    return n;
}

bool QPCipher::DecipherPacket(uint8_t* buffer, int n, uint8_t& counter, uint32_t& key) {
    const int padding = (4 - n % 4) % 4;
    const int end = n + padding;
    const uint8_t* const map = cipher::kRecvByteMap;
    const uint8_t step = cipher::kCounterStep;
    uint8_t check = getCipherCode(buffer);
    uint8_t round = counter;
    uint32_t k = key;
    // A last word with padding is handled after the loop: its padding bytes must first be
    // rebuilt from the key it was XORed with.
    const int whole = padding != 0 ? end - 4 : end;
    int offset = 4;
    // One pass per word: XOR it with the key (the next key comes from the enciphered word),
    // then map its bytes back.
    for (; offset < whole; offset += 4) {
        uint8_t* at = buffer + offset;
        const uint32_t word = read32(at);
        const uint32_t x = word ^ k;
        k = NextKey(word);
        const uint8_t p0 = static_cast<uint8_t>(map[x & 0xFF] - round);
        const uint8_t p1 = static_cast<uint8_t>(map[(x >> 8) & 0xFF] - static_cast<uint8_t>(round + step));
        const uint8_t p2 = static_cast<uint8_t>(map[(x >> 16) & 0xFF] - static_cast<uint8_t>(round + 2 * step));
        const uint8_t p3 = static_cast<uint8_t>(map[x >> 24] - static_cast<uint8_t>(round + 3 * step));
        at[0] = p0;
        at[1] = p1;
        at[2] = p2;
        at[3] = p3;
        check = static_cast<uint8_t>(check + p0 + p1 + p2 + p3);
        round = static_cast<uint8_t>(round + 4 * step);
    }
    if (offset < end) {
        uint8_t* at = buffer + offset;
        // The sender's padding bytes were zeros XORed with this key: put them back.
        for (int b = 0; b < padding; ++b) buffer[n + b] = static_cast<uint8_t>(k >> (8 * (4 - padding + b)));
        const uint32_t word = read32(at);
        write32(at, word ^ k);
        k = NextKey(word);
        for (int i = offset; i < n; ++i) {
            const uint8_t plain = static_cast<uint8_t>(map[buffer[i]] - round);
            round = static_cast<uint8_t>(round + step);
            buffer[i] = plain;
            check = static_cast<uint8_t>(check + plain);
        }
    }
    counter = round;
    key = k;
    return check == 0;
}
