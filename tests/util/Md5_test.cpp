// Both digest classes against the RFC 1321 test suite, and against libcrypto's MD5 over random
// inputs of every length from 0 to 4 KiB (every padding case and block boundary), whole and
// fed in random pieces.
#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util/MD5Encrypt.h"
#include "util/Md5.h"

namespace {

std::string encryptData(const char* text) {
    char out[CMD5Encrypt::kDigestTextSize];
    // The filler makes the check of out[32] meaningful: a zero there can only have been written by
    // EncryptData, after the 32 hex digits.
    std::memset(out, 'X', sizeof(out));
    CMD5Encrypt::EncryptData(text, out);
    EXPECT_EQ(out[32], '\0');
    return std::string(out);
}

// Writes the high half of each byte first, in small letters, as the expected digests do: 0xd4
// becomes "d4".
std::string hexOf(const unsigned char* digest, size_t size) {
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

std::string oracle(const std::vector<unsigned char>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // EVP_Digest returns 1 on success and sets size to the digest length, 16 bytes for MD5, so
    // hexOf reads only the filled part of the larger buffer.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr), 1);
    return hexOf(digest, size);
}

// Takes the generator by reference, so each call continues its sequence and cuts the input
// differently. Empty input reaches MD5Final without a single MD5Update.
std::string streamed(const std::vector<unsigned char>& bytes, std::mt19937& random) {
    CMD5 md5;
    size_t at = 0;
    while (at < bytes.size()) {
        // Pieces have 0 to 149 bytes: some are empty, some end inside a 64-byte block and some
        // span more than two blocks. An empty piece leaves at unchanged and the loop draws again.
        const size_t piece = std::min<size_t>(bytes.size() - at, random() % 150);
        md5.MD5Update(bytes.data() + at, piece);
        at += piece;
    }
    unsigned char digest[CMD5::kDigestSize];
    md5.MD5Final(digest);
    return hexOf(digest, sizeof(digest));
}

}  // namespace

TEST(Md5, RfcTestSuiteWithBothClasses) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encryptData(c.text), c.digest) << '"' << c.text << '"';
        EXPECT_EQ(md5(c.text), c.digest) << '"' << c.text << '"';
    }
}

TEST(Md5, EncryptDataStopsAtTheTerminatorAndTakesNullAsEmpty) {
    // The literal holds a zero after "abc", and the expected digest is the one of "abc" alone.
    EXPECT_EQ(encryptData("abc\0def"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(encryptData(nullptr), "d41d8cd98f00b204e9800998ecf8427e");
    CMD5Encrypt::EncryptData("abc", nullptr);  // ignored, no crash
}

TEST(Md5, Md5DigestsEveryByteOfTheStringIncludingZeros) {
    // The length 7 is needed (3 + 1 + 3), because building the string from the literal alone would
    // stop at the zero.
    const std::string withZero("abc\0def", 7);
    EXPECT_EQ(md5(withZero), oracle(std::vector<unsigned char>(withZero.begin(), withZero.end())));
    EXPECT_NE(md5(withZero), md5("abc"));
}

TEST(Md5, MatchesLibcryptoForEveryLengthUpTo4KiB) {
    // A fixed seed gives the same bytes in each run, so a reported length can be reproduced.
    std::mt19937 random(1321);
    std::vector<unsigned char> bytes;
    // Padding changes within each 64-byte block: a 55-byte message still fits with its marker and
    // 8-byte length, while 56 bytes need a second block.
    for (size_t length = 0; length <= 4096; ++length) {
        bytes.resize(length);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        const std::string expected = oracle(bytes);
        ASSERT_EQ(md5(std::string(bytes.begin(), bytes.end())), expected) << "length " << length;
        ASSERT_EQ(streamed(bytes, random), expected) << "length " << length;
        // EncryptData stops at a zero byte, so only inputs without one can be compared. Random
        // inputs of 256 bytes pass this about one time in three, long ones hardly ever. The empty
        // case is tested first because data() may then be null, which memchr must not receive.
        if (bytes.empty() || std::memchr(bytes.data(), 0, bytes.size()) == nullptr) {
            ASSERT_EQ(encryptData(std::string(bytes.begin(), bytes.end()).c_str()), expected) << "length " << length;
        }
    }
}

TEST(Md5, ObjectFormStreamsAndReportsNothingBeforeFinalize) {
    MD5 digest;
    digest.update("message ", 8);
    EXPECT_EQ(digest.hexdigest(), "");
    digest.update(reinterpret_cast<const unsigned char*>("digest"), 6);
    EXPECT_EQ(digest.finalize().hexdigest(), "f96b697d7cb7938d525a2f31aaf161d0");
    digest.update("more", 4);  // after finalize: ignored
    // Finalizing again must not pad or hash a second time, so the digest stays that of "message
    // digest".
    EXPECT_EQ(digest.finalize().hexdigest(), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5, FinalStartsTheStreamOver) {
    CMD5 md5;
    unsigned char digest[CMD5::kDigestSize];
    md5.MD5Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    md5.MD5Final(digest);
    // Leftover state from the first message would give the digest of "abca" instead of "a".
    md5.MD5Update(reinterpret_cast<const unsigned char*>("a"), 1);
    md5.MD5Final(digest);
    EXPECT_EQ(hexOf(digest, sizeof(digest)), "0cc175b9c0f1b6a831c399e269772661");
}
