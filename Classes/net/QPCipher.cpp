#include "net/QPCipher.h"

#include <cstring>

namespace {

// The byte maps folded per byte lane of a word, built from the one table at compile time.
// Byte b of a word is mapped with counter round + b * step and XORed with byte b of the key
// mask; a lane table takes the lane's counter offset and mask byte into the map, so a word
// costs one counter add (send) or subtract (receive) per byte and the key's mask drops off
// the chain from one enciphered word to the next.
struct LaneMaps {
    uint8_t lane[4][256];
};

constexpr uint8_t maskByte(int b) { return static_cast<uint8_t>(cipher::kKeyMask >> (8 * b)); }
constexpr uint8_t laneCounter(int b) { return static_cast<uint8_t>(b * cipher::kCounterStep); }

// lane[b][(plain + round) mod 256] == sendMap[plain + round + b step] ^ mask byte b.
constexpr LaneMaps makeSendLanes() {
    LaneMaps maps{};
    for (int b = 0; b < 4; ++b)
        for (int y = 0; y < 256; ++y)
            maps.lane[b][y] = cipher::kSendByteMap[static_cast<uint8_t>(y + laneCounter(b))] ^ maskByte(b);
    return maps;
}

// lane[b][x ^ mask byte b] - round == recvMap[x] - (round + b step).
constexpr LaneMaps makeRecvLanes() {
    LaneMaps maps{};
    for (int b = 0; b < 4; ++b)
        for (int y = 0; y < 256; ++y)
            maps.lane[b][y] = static_cast<uint8_t>(cipher::kRecvByteMap[y ^ maskByte(b)] - laneCounter(b));
    return maps;
}

// The sum of the bytes, modulo 256, eight at a time: four 16-bit lanes gather the bytes of
// at most 128 words of eight bytes (128 * 510 < 65536) before they are added up.
uint8_t byteSum(const uint8_t* bytes, int count) {
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    uint32_t total = 0;
    int i = 0;
    const int whole = count - count % 8;
    while (i < whole) {
        const int stop = whole - i > 8 * 128 ? i + 8 * 128 : whole;
        uint64_t lanes = 0;
        for (; i < stop; i += 8) {
            uint64_t v;
            std::memcpy(&v, bytes + i, 8);
            lanes += (v & kEvenBytes) + ((v >> 8) & kEvenBytes);
        }
        total += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
    }
    for (; i < count; ++i) total += bytes[i];
    return static_cast<uint8_t>(total);
}

constexpr LaneMaps kSendLanes = makeSendLanes();
constexpr LaneMaps kRecvLanes = makeRecvLanes();

// NextKey without the final mask (which the lane maps carry).
constexpr uint32_t unmaskedNextKey(uint32_t word) { return QPCipher::NextKey(word) ^ cipher::kKeyMask; }

}  // namespace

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
    // One pass per word: map its bytes (the padding stays zero), then XOR it with the key.
    const int whole = n - (length % 4);
    int offset = 4;
    uint32_t unmasked = key ^ cipher::kKeyMask;
    for (; offset < whole; offset += 4) {
        uint8_t* at = buffer + offset;
        const uint8_t b0 = at[0], b1 = at[1], b2 = at[2], b3 = at[3];
        sum = static_cast<uint8_t>(sum + b0 + b1 + b2 + b3);
        const uint32_t mapped = static_cast<uint32_t>(kSendLanes.lane[0][static_cast<uint8_t>(b0 + round)]) |
                                (static_cast<uint32_t>(kSendLanes.lane[1][static_cast<uint8_t>(b1 + round)]) << 8) |
                                (static_cast<uint32_t>(kSendLanes.lane[2][static_cast<uint8_t>(b2 + round)]) << 16) |
                                (static_cast<uint32_t>(kSendLanes.lane[3][static_cast<uint8_t>(b3 + round)]) << 24);
        round = static_cast<uint8_t>(round + 4 * step);
        const uint32_t word = mapped ^ unmasked;
        write32(at, word);
        unmasked = unmaskedNextKey(word);
    }
    uint32_t k = unmasked ^ cipher::kKeyMask;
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
    uint32_t unmasked = k ^ cipher::kKeyMask;
    // One pass per word: XOR it with the key (the next key comes from the enciphered word),
    // then map its bytes back.
    for (; offset < whole; offset += 4) {
        uint8_t* at = buffer + offset;
        const uint32_t word = read32(at);
        const uint32_t x = word ^ unmasked;
        unmasked = unmaskedNextKey(word);
        const uint8_t p0 = static_cast<uint8_t>(kRecvLanes.lane[0][x & 0xFF] - round);
        const uint8_t p1 = static_cast<uint8_t>(kRecvLanes.lane[1][(x >> 8) & 0xFF] - round);
        const uint8_t p2 = static_cast<uint8_t>(kRecvLanes.lane[2][(x >> 16) & 0xFF] - round);
        const uint8_t p3 = static_cast<uint8_t>(kRecvLanes.lane[3][x >> 24] - round);
        at[0] = p0;
        at[1] = p1;
        at[2] = p2;
        at[3] = p3;
        round = static_cast<uint8_t>(round + 4 * step);
    }
    k = unmasked ^ cipher::kKeyMask;
    check = static_cast<uint8_t>(check + byteSum(buffer + 4, offset - 4));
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
