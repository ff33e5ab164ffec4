/*
 * Converts small hand-written byte samples between GBK, UTF-8 and UTF-16 units and compares the
 * results byte by byte. The same samples run through several tests, so text that fits both
 * encodings and text GBK lacks are held against each direction. Bad input has a different outcome
 * by function: the string converters give the input back, code_convert returns -1, and utf8_ucs2
 * keeps what it decoded before the bad byte. The tests share constants only, so their order does
 * not matter.
 */
#include "net/TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// "中文" and the middle dot in both encodings.
const char kGbkChinese[] = "\xD6\xD0\xCE\xC4";
const char kUtf8Chinese[] = "\xE4\xB8\xAD\xE6\x96\x87";
// The literal is split before b because b is a hex digit: "\xD0b" would be read as one escape, not
// as the byte D0 and a letter.
const char kGbkMixed[] = "A\xA1\xA4\xD6\xD0" "b";           // A · 中 b
const char kUtf8Mixed[] = "A\xC2\xB7\xE4\xB8\xAD" "b";
const char kUtf8Emoji[] = "x\xF0\x9F\x98\x80y";              // x U+1F600 y: not in GBK
const char kUtf8Hangul[] = "\xED\x95\x9C";                  // U+D55C: not in GBK

// Appends value by value, so zero bytes stay in the string; a comparison with a plain literal
// would end at the first zero, which UTF-16 text has after each ASCII letter.
std::string bytes(std::initializer_list<int> values) {
    std::string text;
    for (int v : values) text.push_back(static_cast<char>(v));
    return text;
}

TEST(TextConvertTest, GbkAndUtf8ConvertBothWays) {
    EXPECT_EQ(gbk_utf8(kGbkChinese), kUtf8Chinese);
    EXPECT_EQ(a2u(kGbkMixed), kUtf8Mixed);
    EXPECT_EQ(utf8_gbk(kUtf8Chinese), kGbkChinese);
    EXPECT_EQ(u2a(kUtf8Mixed), kGbkMixed);
    EXPECT_EQ(gbk_utf8(std::string("plain ascii")), "plain ascii");
    EXPECT_EQ(gbk_utf8(""), "");
    EXPECT_EQ(gbk_utf8(static_cast<const char*>(nullptr)), "");

    // The one-byte euro sign grows to three UTF-8 bytes: a text of them is still converted.
    const std::string euros = "\x80\x80\x80\x80\x80";
    // Five bytes become fifteen, so an output buffer of two bytes per input byte would be too
    // small here.
    const std::string utf8Euros = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
    EXPECT_EQ(gbk_utf8(euros.c_str()), utf8Euros);
    EXPECT_EQ(utf8_gbk(utf8Euros.c_str()), euros);
}

TEST(TextConvertTest, RejectedInputComesBackUnchanged) {
    struct Case {
        const char* name;
        // The pointer's type picks the const char* overload where a converter, such as gbk_utf8,
        // also takes a std::string.
        std::string (*convert)(const char*);
        const char* input;
    } cases[] = {
        {"GBK cut inside a character", gbk_utf8, "ab\xD6"},
        {"GBK with an invalid second byte", gbk_utf8, "\xD6\x20\xCE\xC4"},
        {"UTF-8 cut inside a character", utf8_gbk, "ab\xE4\xB8"},
        {"UTF-8 with a stray continuation byte", utf8_gbk, "a\x80z"},
        {"UTF-8 that GBK cannot hold", utf8_gbk, kUtf8Emoji},
        {"Hangul GBK cannot hold", utf8_gbk, kUtf8Hangul},
        {"GBK to UTF-16 of a cut character", a2l, "\xCE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer is all or nothing: for "ab" and a cut character the whole input returns, not
        // just the converted "ab".
        EXPECT_EQ(c.convert(c.input), c.input);
    }
}

TEST(TextConvertTest, CodeConvertReportsSuccessAndFailure) {
    // Zeroed so that EXPECT_STREQ finds an end after the six text bytes even if the call writes no
    // terminator.
    char out[16] = {};
    EXPECT_EQ(code_convert("gbk", "utf-8", kGbkChinese, 4, out, sizeof out), 0);
    EXPECT_STREQ(out, kUtf8Chinese);
    EXPECT_EQ(code_convert("no-such-encoding", "utf-8", "a", 1, out, sizeof out), -1);
    // Three bytes hold the first character but not the second, and a partly converted text counts
    // as a failure.
    EXPECT_EQ(code_convert("gbk", "utf-8", kGbkChinese, 4, out, 3), -1) << "output too small";
    EXPECT_EQ(code_convert("utf-8", "gbk", "\xFF", 1, out, sizeof out), -1);
}

TEST(TextConvertTest, Utf16LittleEndianBytes) {
    // Low byte first: the unit 0x4E2D becomes 2D 4E.
    EXPECT_EQ(a2l(kGbkMixed), bytes({'A', 0, 0xB7, 0x00, 0x2D, 0x4E, 'b', 0}));
    EXPECT_EQ(u2l(kUtf8Mixed), bytes({'A', 0, 0xB7, 0x00, 0x2D, 0x4E, 'b', 0}));
    EXPECT_EQ(u2l("ab"), bytes({'a', 0, 'b', 0})) << "zero high bytes are kept";
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits give 0xD83D and its lower ten 0xDE00,
    // stored as 3D D8 00 DE.
    EXPECT_EQ(u2l(kUtf8Emoji), bytes({'x', 0, 0x3D, 0xD8, 0x00, 0xDE, 'y', 0}))
        << "characters GBK lacks survive";

    const unsigned short units[] = {'A', 0xB7, 0x4E2D, 'b', 0, 'z'};
    EXPECT_EQ(l2u(units), kUtf8Mixed) << "stops at the zero unit";
    const unsigned short loneSurrogate[] = {'a', 0xD800, 0};
    EXPECT_EQ(l2u(loneSurrogate), bytes({'a', 0, 0x00, 0xD8})) << "rejected: the input bytes unchanged";
}

TEST(TextConvertTest, Utf8ToUnitsSizesTheVectorByCodePoints) {
    const std::vector<unsigned short> mixed = utf8_ucs2(kUtf8Mixed);
    // Four code points give 2 * 4 + 1 = 9 units: room for a surrogate pair each and a final zero.
    // The unused tail is zero, so data() can be read as zero-terminated text.
    EXPECT_EQ(mixed, (std::vector<unsigned short>{'A', 0xB7, 0x4E2D, 'b', 0, 0, 0, 0, 0}));

    const std::vector<unsigned short> digest = utf8_ucs2("0123456789abcdef0123456789abcdef");
    ASSERT_EQ(digest.size(), 65u);
    EXPECT_EQ(ucs2_utf8(digest.data()), "0123456789abcdef0123456789abcdef");

    EXPECT_EQ(utf8_ucs2(""), std::vector<unsigned short>{0});
    EXPECT_EQ(utf8_ucs2(std::string(kUtf8Emoji)),
              (std::vector<unsigned short>{'x', 0xD83D, 0xDE00, 'y', 0, 0, 0}));
    EXPECT_EQ(utf8_ucs2("ab\xE4\xB8"), (std::vector<unsigned short>{'a', 'b', 0, 0, 0, 0, 0}))
        << "a cut character keeps the text before it";
    // The b after the bad byte is dropped but still counts for the size: 2 * 3 + 1 = 7.
    EXPECT_EQ(utf8_ucs2("a\xFF" "b"), (std::vector<unsigned short>{'a', 0, 0, 0, 0, 0, 0}));
}

TEST(TextConvertTest, UnitsToUtf8WithTheOwnEncoder) {
    const unsigned short sample[] = {0x41, 0xB7, 0x4E2D, 0};
    EXPECT_EQ(ucs2_utf8(sample), bytes({0x41, 0xC2, 0xB7, 0xE4, 0xB8, 0xAD}));

    const unsigned short edges[] = {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0};
    // The units sit on both sides of each length change: one byte up to 0x7F, two up to 0x7FF,
    // three above.
    EXPECT_EQ(ucs2_utf8(edges), bytes({0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}));

    const unsigned short pair[] = {'x', 0xD83D, 0xDE00, 'y', 0};
    EXPECT_EQ(ucs2_utf8(pair), std::string(kUtf8Emoji));
    const unsigned short lone[] = {0xDE00, 0xD83D, 'z', 0xD83D, 0};
    // Each unpaired surrogate becomes U+FFFD by itself: the z after one is kept, and one right
    // before the zero does not pull the terminator into a pair.
    EXPECT_EQ(ucs2_utf8(lone), "\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");

    EXPECT_EQ(ucs2_utf8(std::vector<unsigned short>{'o', 'k'}), "ok") << "a vector without a zero";
    EXPECT_EQ(ucs2_utf8(static_cast<const unsigned short*>(nullptr)), "");

    char out[3];
    EXPECT_EQ(ucs2_utf8_one(0, out), 0);
    EXPECT_EQ(ucs2_utf8_one('a', out), 1);
    EXPECT_EQ(ucs2_utf8_one(0x4E2D, out), 3);
    // The length comes from the return value, since three bytes fill the buffer and leave no room
    // for a terminator.
    EXPECT_EQ(std::string(out, 3), "\xE4\xB8\xAD");
}

TEST(TextConvertTest, RoundTripOfEveryGbkTextThroughUnits) {
    // Player text goes out as units and comes back from the server the same way.
    for (const char* text : {kUtf8Chinese, kUtf8Mixed, kUtf8Emoji, "name_01", "\xC3\xA9t\xC3\xA9"}) {
        EXPECT_EQ(ucs2_utf8(utf8_ucs2(text).data()), text);
    }
}

TEST(TextConvertTest, LengthsAndComparison) {
    EXPECT_EQ(utf8_len("\xE4\xB8\xAD\xE6\x96\x87" "a"), 3);
    EXPECT_EQ(utf8_len(""), 0);
    EXPECT_EQ(utf8_len(nullptr), 0);
    // Code points are counted, not the six bytes or the four UTF-16 units.
    EXPECT_EQ(utf8_len(kUtf8Emoji), 3);

    EXPECT_LT(utf8_cmp("ab", "abc"), 0);
    EXPECT_GT(utf8_cmp("abc", "ab"), 0);
    EXPECT_EQ(utf8_cmp("abc", "abc"), 0);
    EXPECT_LT(utf8_cmp("abc", "abd"), 0);
    // As a signed char 0xE4 would be negative and sort before 'a'.
    EXPECT_GT(utf8_cmp("\xE4", "a"), 0) << "bytes compare unsigned";

    const unsigned short units[] = {'a', 0x4E2D, 0, 'b'};
    EXPECT_EQ(ucs2_len(units), 2);
    EXPECT_EQ(ucs2_len(nullptr), 0);
}

}  // namespace
