#pragma once
// MD5 digests (RFC 1321) in their text form: 32 lower-case hexadecimal digits and a zero.
//
// CMD5 is the streaming digest: MD5Init, any number of MD5Update calls, MD5Final. MD5Final
// starts the object over, so it can digest the next message at once. CMD5Encrypt::EncryptData
// digests one zero-terminated text. No shared state: any thread, one object per thread.
#include <cstddef>
#include <cstdint>

class CMD5 {
public:
    static constexpr size_t kDigestSize = 16;

    CMD5() { MD5Init(); }

    void MD5Init();
    void MD5Update(const unsigned char* input, size_t length);
    // Writes the 16 digest bytes and starts over.
    void MD5Final(unsigned char digest[kDigestSize]);

private:
    void transform(const unsigned char block[64]);

    uint32_t m_dwState[4];
    uint64_t m_qwBitCount;  // message length in bits, modulo 2^64
    unsigned char m_cbBuffer[64];
};

class CMD5Encrypt {
public:
    // Size of the digest text: 32 digits and the terminating zero.
    static constexpr size_t kDigestTextSize = 33;

    // The digest text of the bytes of text up to its terminator, written to out (at least
    // kDigestTextSize bytes). A null text digests as the empty text; a null out is ignored.
    static void EncryptData(const char* text, char* out);

    // The digest text of 16 digest bytes ("%02x" each, then a zero).
    static void DigestToText(const unsigned char digest[CMD5::kDigestSize], char* out);
};
