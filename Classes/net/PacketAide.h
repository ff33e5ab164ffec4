#pragma once
// PacketAide: a cursor over a packet body for its little-endian fields.
//
// Fields: 1, 2, 4 and 8-byte numbers, raw bytes, fixed UTF-16 text fields of N units, the
// trailing UTF-16 text (the rest of the body) and fixed 8-bit text fields of N bytes.
// After writing, offset() is the size of the body to send.
//
// Every access is checked against the buffer size given at construction: an access that
// does not fit does nothing (reads give zeros), leaves the offset where it was and marks
// the cursor failed, so a reader checks failed() once after reading a whole record.
// No allocation except the vectors returned by the UTF-16 reads. Not thread-safe; each
// body has its own cursor.
#include <cstdint>
#include <string>
#include <vector>

class PacketAide {
public:
    PacketAide(void* buffer, int size);
    PacketAide(const void* buffer, int size);  // read-only: writes fail

    void write1Byte(unsigned v);
    void write2Byte(unsigned v);
    void write4Byte(unsigned v);
    void write8Byte(uint64_t v);
    void writeBytes(const void* data, int n);
    // A fixed UTF-16 field of n units: the text's units up to its zero, at most n, then
    // zero units up to n. A null text writes n zero units.
    void writeUTF16(const unsigned short* text, int n);
    // A fixed 8-bit field of n bytes: the text cut to n - 1 bytes, then zeros up to n.
    void writeString(const char* text, int n);

    unsigned read1Byte();
    unsigned read2Byte();
    unsigned read4Byte();
    uint64_t read8Byte();
    void readBytes(void* out, int n);
    // Copies n units into out, which has room for n + 1: out[n] becomes 0.
    void readUTF16(unsigned short* out, int n);
    // The n units read, then a zero unit (n + 1 units); only the zero unit when the field
    // does not fit.
    std::vector<unsigned short> readUTF16(int n);
    // The trailing UTF-16 text: (size - offset) / 2 units, then a zero unit; an odd last
    // byte is passed over.
    std::vector<unsigned short> readTrailingUTF16();
    // A fixed 8-bit field of n bytes: the text up to its first zero within the field.
    std::string readString(int n);
    void skip(int n);

    int offset() const { return m_nOffset; }
    int size() const { return m_nSize; }
    int remaining() const { return m_nSize - m_nOffset; }
    bool failed() const { return m_bFailed; }

private:
    // True (and the cursor advanced by n) when n more bytes fit; marks the failure otherwise.
    bool reserve(long long n, bool forWriting, int* at);

    unsigned char* m_pBuffer;
    int m_nOffset = 0;
    int m_nSize;
    bool m_bReadOnly;
    bool m_bFailed = false;
};
