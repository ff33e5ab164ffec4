/*
 * Computes MD5 digests block by block and turns them into hexadecimal text. MD5Update counts the
 * message bits, passes full 64-byte blocks to transform and keeps the remainder in m_cbBuffer.
 * MD5Final sends the padding and the length through the same MD5Update, then writes out the four
 * state words. The fill of the buffer is not stored but derived from m_qwBitCount, so the two must
 * change together.
 */
#include "util/MD5Encrypt.h"

#include <cstring>

namespace {

// Per-step shift amounts and sine constants of the four rounds (RFC 1321, 3.4).
constexpr uint32_t kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, because a 32-bit shift by 32 is undefined; the entries of kShift
// run from 4 to 23.
inline uint32_t rotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Assembles the word from single bytes, so neither the host's byte order nor the alignment of p
// matters: the bytes 78 56 34 12 (hex) give 0x12345678.
inline uint32_t readLE32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void writeLE32(uint32_t v, unsigned char* p) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

void CMD5::MD5Init() {
    m_dwState[0] = 0x67452301;
    m_dwState[1] = 0xefcdab89;
    m_dwState[2] = 0x98badcfe;
    m_dwState[3] = 0x10325476;
    m_qwBitCount = 0;
    std::memset(m_cbBuffer, 0, sizeof(m_cbBuffer));
}

void CMD5::MD5Update(const unsigned char* input, size_t length) {
    if (!input || length == 0) return;
    // Bytes already waiting in the buffer, taken before the count grows. After 70 bytes the count
    // is 560 bits; 560 >> 3 is 70, and 70 & 63 leaves 6.
    size_t used = static_cast<size_t>((m_qwBitCount >> 3) & 63);
    m_qwBitCount += static_cast<uint64_t>(length) << 3;

    if (used != 0) {
        const size_t room = 64 - used;
        if (length < room) {
            std::memcpy(m_cbBuffer + used, input, length);
            return;
        }
        // Completes the waiting block first, so that bytes are hashed in message order. With 6
        // bytes waiting and 100 arriving, 58 go in here and 42 remain for the code below.
        std::memcpy(m_cbBuffer + used, input, room);
        transform(m_cbBuffer);
        input += room;
        length -= room;
    }
    for (; length >= 64; input += 64, length -= 64) transform(input);
    if (length) std::memcpy(m_cbBuffer, input, length);
}

void CMD5::MD5Final(unsigned char digest[kDigestSize]) {
    unsigned char lengthBytes[8];
    // The length is saved before padding, because the MD5Update calls below also raise
    // m_qwBitCount. The low word goes first.
    writeLE32(static_cast<uint32_t>(m_qwBitCount), lengthBytes);
    writeLE32(static_cast<uint32_t>(m_qwBitCount >> 32), lengthBytes + 4);

    // Pad with 0x80 and zeros to 56 bytes modulo 64, then the bit length.
    static const unsigned char kPadding[64] = {0x80};
    const size_t used = static_cast<size_t>((m_qwBitCount >> 3) & 63);
    // Leaves exactly 8 bytes of a block for the length: 3 bytes used need 53 of padding (3 + 53 +
    // 8 = 64), while 60 used need 60 and spill into a second block (128). The result runs from 1
    // (used 55) to 64 (used 56), so the 0x80 byte is always written and kPadding is never overrun.
    const size_t padLength = used < 56 ? 56 - used : 120 - used;
    MD5Update(kPadding, padLength);
    MD5Update(lengthBytes, sizeof(lengthBytes));

    for (int i = 0; i < 4; ++i) writeLE32(m_dwState[i], digest + 4 * i);
    MD5Init();
}

void CMD5::transform(const unsigned char block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = readLE32(block + 4 * i);

    uint32_t a = m_dwState[0], b = m_dwState[1], c = m_dwState[2], d = m_dwState[3];
    // Each group of 16 steps has its own mixing function and its own order of message words. For
    // example, step 17 reads word (5 * 17 + 1) & 15 = 6, and step 33 reads word (3 * 33 + 5) & 15
    // = 8.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) & 15;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        // Computed before the variables shift along, since it needs the old a. The unsigned sums
        // wrap modulo 2^32, as MD5 requires.
        const uint32_t rotated = rotateLeft(a + f + kSine[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // Adding to the previous state, not replacing it, chains this block to those before it.
    m_dwState[0] += a;
    m_dwState[1] += b;
    m_dwState[2] += c;
    m_dwState[3] += d;
}

void CMD5Encrypt::EncryptData(const char* text, char* out) {
    if (!out) return;
    if (!text) text = "";
    CMD5 md5;
    md5.MD5Update(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
    unsigned char digest[CMD5::kDigestSize];
    md5.MD5Final(digest);
    DigestToText(digest, out);
}

void CMD5Encrypt::DigestToText(const unsigned char digest[CMD5::kDigestSize], char* out) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < CMD5::kDigestSize; ++i) {
        // High half first: the byte 0x3f becomes "3" and then "f".
        out[2 * i] = kHex[digest[i] >> 4];
        out[2 * i + 1] = kHex[digest[i] & 15];
    }
    out[2 * CMD5::kDigestSize] = '\0';
}
