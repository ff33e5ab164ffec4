// The local string cipher: the mirror map, the key rows by mode, the round trip, and the rows
// coming from the deployment settings.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "util/DeploymentSettings.h"
#include "util/StringCipher.h"

namespace {

// Rows that make each key byte easy to predict: row 0 adds 1 + position, row 1 adds 200.
// The high bits of each entry are set to show that only the low byte counts.
CipherKeyRows testRows() {
    CipherKeyRows rows{};
    // Row 0 runs from 1 at position 0 to 144 at position 143, so a key byte taken from a
    // neighbouring position gives a wrong sum. Row 1 is constant and large enough to make sums
    // wrap.
    for (size_t i = 0; i < rows[0].size(); ++i) {
        rows[0][i] = 0xABCD0000u | static_cast<uint32_t>((1 + i) & 0xFF);
        rows[1][i] = 0x12340000u | 200u;
    }
    return rows;
}

// The cipher changes its buffer in place, so the tests need a writable copy. It has no terminating
// zero, and the length is passed separately.
std::vector<char> bytesOf(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }

}  // namespace

TEST(StringCipher, MirrorMap) {
    struct Case {
        int in;
        int out;
    };
    // Two ranges are reflected. Digits become 105 - c, so '0' (48) gives '9' (57). Everything from
    // 'A' to 'z', including the six signs between the capitals and small letters, becomes 187 - c,
    // so '[' (91) gives '`' (96).
    const Case cases[] = {
        {'0', '9'}, {'1', '8'}, {'9', '0'}, {'A', 'z'}, {'Z', 'a'}, {'a', 'Z'}, {'z', 'A'},
        {'[', '`'}, {'`', '['}, {'\\', '_'}, {']', '^'},
        // unchanged: below the digits, between digits and capitals, above the small letters, high bytes
        {' ', ' '}, {'@', '@'}, {'{', '{'}, {'/', '/'}, {':', ':'}, {0x00, 0x00}, {0x7F, 0x7F}, {0x80, 0x80}, {0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CipherMirror(static_cast<unsigned char>(c.in)), c.out) << "byte " << c.in;
    }
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop. The map must be its own inverse, which lets one function serve both directions.
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        EXPECT_EQ(CipherMirror(CipherMirror(c)), c) << "byte " << b;
    }
}

TEST(StringCipher, AddsTheKeyByteOfThePositionFromTheRowOfTheMode) {
    const CipherKeyRows rows = testRows();
    // Mode other than 0: row 0, key byte 1 + position.
    std::vector<char> buf = bytesOf("A0 @");
    ASSERT_TRUE(EncryptA(buf.data(), 4, 5, rows));
    // The mirror comes before the key: 'A' becomes 'z' (122), plus 1 is 123. Adding first would
    // give 'B' and then 'y' (121).
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), 'z' + 1);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), '9' + 2);
    EXPECT_EQ(static_cast<unsigned char>(buf[2]), ' ' + 3);
    EXPECT_EQ(static_cast<unsigned char>(buf[3]), '@' + 4);
    // Mode 0: row 1, key byte 200, sums wrap modulo 256.
    buf = bytesOf("z\x80");
    ASSERT_TRUE(EncryptA(buf.data(), 2, 0, rows));
    // 'z' becomes 'A' (65), and 65 + 200 = 265 wraps to 9. The byte 0x80 is not mirrored, and 128
    // + 200 = 328 wraps to 72.
    EXPECT_EQ(static_cast<unsigned char>(buf[0]), ('A' + 200) & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(buf[1]), (0x80 + 200) & 0xFF);
}

TEST(StringCipher, KeyRowRepeatsEvery144Bytes) {
    const CipherKeyRows rows = testRows();
    // The mirror leaves a space alone, so each result shows its key byte directly: position 143
    // gives 32 + 144 = 176, and position 144 starts over with 33.
    std::vector<char> buf(300, ' ');
    ASSERT_TRUE(EncryptA(buf.data(), static_cast<int>(buf.size()), 1, rows));
    for (size_t i = 0; i < buf.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(buf[i]), (' ' + 1 + i % 144) & 0xFF) << "position " << i;
    }
}

TEST(StringCipher, RoundTripsAnyBytesWithTheSameModeOnly) {
    // The seed is fixed because a single byte can encrypt to itself: '5' mirrors to '4', and key
    // byte 1 brings it back. A changing seed could make the inequality checks below fail by chance
    // at length 1.
    std::mt19937 random(7);
    const CipherKeyRows rows = testRows();
    // 143, 144 and 145 lie around the end of a key row, and 1000 runs through several.
    for (int length : {1, 2, 33, 143, 144, 145, 1000}) {
        std::vector<char> plain(static_cast<size_t>(length));
        for (char& c : plain) c = static_cast<char>(random());
        for (int mode : {0, 5}) {
            std::vector<char> buf = plain;
            ASSERT_TRUE(EncryptA(buf.data(), length, mode, rows));
            EXPECT_NE(buf, plain);
            std::vector<char> wrongMode = buf;
            ASSERT_TRUE(DecryptA(wrongMode.data(), length, mode == 0 ? 5 : 0, rows));
            // At each position the two rows hold different key bytes, 1 to 144 against 200, so the
            // wrong mode restores no byte correctly.
            EXPECT_NE(wrongMode, plain);
            ASSERT_TRUE(DecryptA(buf.data(), length, mode, rows));
            EXPECT_EQ(buf, plain) << "length " << length << " mode " << mode;
        }
    }
}

TEST(StringCipher, RefusesNullBufferAndEmptyOrNegativeLength) {
    const CipherKeyRows rows = testRows();
    std::vector<char> buf = bytesOf("abc");
    for (int length : {0, -1}) {
        EXPECT_FALSE(EncryptA(buf.data(), length, 5, rows));
        EXPECT_FALSE(DecryptA(buf.data(), length, 5, rows));
        EXPECT_FALSE(EncryptA(buf.data(), length, 5));
        EXPECT_FALSE(DecryptA(buf.data(), length, 0));
    }
    // A refused call must leave the buffer as it was.
    EXPECT_EQ(buf, bytesOf("abc"));
    EXPECT_FALSE(EncryptA(nullptr, 3, 5, rows));
    EXPECT_FALSE(DecryptA(nullptr, 3, 0));
}

TEST(StringCipher, DefaultFormsUseTheDeploymentRows) {
    plat::setLogEcho(false);
    // rows may refer into the shared settings, so purge() has to stay after its last use.
    const CipherKeyRows& rows = DeploymentSettings::shared()->cipherKeyRows();
    const std::string account = "player_01@hall";
    for (int mode : {0, 5}) {
        std::vector<char> viaSettings = bytesOf(account);
        std::vector<char> viaRows = bytesOf(account);
        ASSERT_TRUE(EncryptA(viaSettings.data(), static_cast<int>(account.size()), mode));
        ASSERT_TRUE(EncryptA(viaRows.data(), static_cast<int>(account.size()), mode, rows));
        EXPECT_EQ(viaSettings, viaRows);
        ASSERT_TRUE(DecryptA(viaSettings.data(), static_cast<int>(account.size()), mode));
        EXPECT_EQ(viaSettings, bytesOf(account));
    }
    DeploymentSettings::purge();
}
