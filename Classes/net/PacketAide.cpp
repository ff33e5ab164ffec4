/*
 * Reads and writes packet fields byte by byte, so the result doesn't depend on the machine's byte
 * order or alignment. Each access first asks reserve for its range, and reserve alone decides
 * whether it fits, moves the offset and records failure. The failed mark is never cleared, though
 * a smaller access after a failure can still succeed.
 */
#include "net/PacketAide.h"

#include <cstring>

// A null buffer or a size below 1 becomes size 0, so any access of one byte or more fails without
// touching memory.
PacketAide::PacketAide(void* buffer, int size)
    : m_pBuffer(static_cast<unsigned char*>(buffer)), m_nSize(buffer != nullptr && size > 0 ? size : 0),
      m_bReadOnly(false) {}

// The const is cast away just to share the pointer field; m_bReadOnly makes reserve refuse every
// write.
PacketAide::PacketAide(const void* buffer, int size)
    : m_pBuffer(static_cast<unsigned char*>(const_cast<void*>(buffer))),
      m_nSize(buffer != nullptr && size > 0 ? size : 0), m_bReadOnly(true) {}

// n is compared with the bytes left, not added to the offset, so a huge n can't overflow. With
// size 10 and offset 7, n = 3 gives at = 7 and moves the offset to 10, while n = 4 fails and
// leaves it at 7.
bool PacketAide::reserve(long long n, bool forWriting, int* at) {
    if (n < 0 || n > m_nSize - m_nOffset || (forWriting && m_bReadOnly)) {
        m_bFailed = true;
        return false;
    }
    *at = m_nOffset;
    m_nOffset += static_cast<int>(n);
    return true;
}

void PacketAide::write1Byte(unsigned v) {
    int at = 0;
    if (reserve(1, true, &at)) m_pBuffer[at] = static_cast<unsigned char>(v);
}

void PacketAide::write2Byte(unsigned v) {
    int at = 0;
    if (!reserve(2, true, &at)) return;
    // Low byte first: 0x1234 is stored as 34 12.
    m_pBuffer[at] = static_cast<unsigned char>(v);
    m_pBuffer[at + 1] = static_cast<unsigned char>(v >> 8);
}

void PacketAide::write4Byte(unsigned v) {
    int at = 0;
    if (!reserve(4, true, &at)) return;
    for (int i = 0; i < 4; ++i) m_pBuffer[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void PacketAide::write8Byte(uint64_t v) {
    int at = 0;
    if (!reserve(8, true, &at)) return;
    for (int i = 0; i < 8; ++i) m_pBuffer[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void PacketAide::writeBytes(const void* data, int n) {
    int at = 0;
    if (!reserve(n, true, &at)) return;
    if (n > 0) {
        if (data != nullptr) {
            // Null data still fills the field, with zeros, so later fields keep their place.
            std::memcpy(m_pBuffer + at, data, static_cast<size_t>(n));
        } else {
            std::memset(m_pBuffer + at, 0, static_cast<size_t>(n));
        }
    }
}

void PacketAide::writeUTF16(const unsigned short* text, int n) {
    int at = 0;
    // 2LL makes the product 64-bit, so doubling a large n can't overflow.
    if (!reserve(2LL * n, true, &at)) return;
    bool ended = text == nullptr;
    for (int i = 0; i < n; ++i) {
        const unsigned unit = ended ? 0 : text[i];
        // Once the zero is met the text is no longer read, so it may be shorter than n units.
        if (unit == 0) ended = true;
        m_pBuffer[at + 2 * i] = static_cast<unsigned char>(unit);
        m_pBuffer[at + 2 * i + 1] = static_cast<unsigned char>(unit >> 8);
    }
}

void PacketAide::writeString(const char* text, int n) {
    int at = 0;
    // The n == 0 exit matters: n - 1 below would turn into a huge size_t.
    if (!reserve(n, true, &at) || n == 0) return;
    const size_t length = text != nullptr ? strnlen(text, static_cast<size_t>(n - 1)) : 0;
    std::memset(m_pBuffer + at, 0, static_cast<size_t>(n));
    // At most n - 1 bytes are copied over the zeros, so the field always ends in zero: "abcd" with
    // n = 4 is stored as a, b, c, 0.
    if (length > 0) std::memcpy(m_pBuffer + at, text, length);
}

unsigned PacketAide::read1Byte() {
    int at = 0;
    return reserve(1, false, &at) ? m_pBuffer[at] : 0u;
}

unsigned PacketAide::read2Byte() {
    int at = 0;
    if (!reserve(2, false, &at)) return 0;
    return static_cast<unsigned>(m_pBuffer[at]) | static_cast<unsigned>(m_pBuffer[at + 1]) << 8;
}

unsigned PacketAide::read4Byte() {
    int at = 0;
    if (!reserve(4, false, &at)) return 0;
    unsigned v = 0;
    // Starts from the highest byte: 78 56 34 12 gives 0x12345678.
    for (int i = 3; i >= 0; --i) v = v << 8 | m_pBuffer[at + i];
    return v;
}

uint64_t PacketAide::read8Byte() {
    int at = 0;
    if (!reserve(8, false, &at)) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | m_pBuffer[at + i];
    return v;
}

void PacketAide::readBytes(void* out, int n) {
    int at = 0;
    if (!reserve(n, false, &at)) {
        // Clears the output so that the caller doesn't go on with old contents.
        if (out != nullptr && n > 0) std::memset(out, 0, static_cast<size_t>(n));
        return;
    }
    if (n > 0) std::memcpy(out, m_pBuffer + at, static_cast<size_t>(n));
}

void PacketAide::readUTF16(unsigned short* out, int n) {
    // A negative n has to leave early, because out[n] would lie before the array.
    if (n < 0) {
        m_bFailed = true;
        return;
    }
    int at = 0;
    const bool fits = reserve(2LL * n, false, &at);
    for (int i = 0; i < n; ++i) {
        out[i] = fits ? static_cast<unsigned short>(m_pBuffer[at + 2 * i] | m_pBuffer[at + 2 * i + 1] << 8) : 0;
    }
    out[n] = 0;
}

std::vector<unsigned short> PacketAide::readUTF16(int n) {
    // Checked before allocating, so a bad length can't ask for a huge vector.
    if (n < 0 || 2LL * n > remaining()) {
        m_bFailed = true;
        return std::vector<unsigned short>(1, 0);
    }
    std::vector<unsigned short> units(static_cast<size_t>(n) + 1, 0);
    readUTF16(units.data(), n);
    return units;
}

std::vector<unsigned short> PacketAide::readTrailingUTF16() {
    const int units = remaining() / 2;
    std::vector<unsigned short> text = readUTF16(units);
    // Moves past an odd last byte: with 7 bytes left, 3 units are read and the offset still
    // reaches the end.
    m_nOffset = m_nSize;
    return text;
}

std::string PacketAide::readString(int n) {
    int at = 0;
    if (!reserve(n, false, &at) || n == 0) return std::string();
    const char* field = reinterpret_cast<const char*>(m_pBuffer + at);
    // strnlen stops at n, so a field filled to the end without a zero is returned whole.
    return std::string(field, strnlen(field, static_cast<size_t>(n)));
}

void PacketAide::skip(int n) {
    int at = 0;
    reserve(n, false, &at);
}
