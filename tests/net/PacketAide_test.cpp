/*
 * Checks the byte layout that PacketAide reads and writes at a running offset. The tests compare
 * raw arrays with fixed bytes, so a mistake made the same way in reading and writing can't cancel
 * itself out. Text fields have a fixed width: writes cut or pad the text and reads add a
 * terminator. A field that doesn't fit sets failed() and leaves the offset alone, so a later,
 * smaller field can still succeed.
 */
#include "net/PacketAide.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::vector<unsigned char> bytesOf(const unsigned char* data, int n) { return {data, data + n}; }

TEST(PacketAideTest, NumbersAreLittleEndian) {
    unsigned char body[32] = {};
    PacketAide writer(body, sizeof body);
    // Values too wide for their field lose the high bits: 0x1AB is stored as AB and 0x12345 as 45
    // 23. The four fields take 1 + 2 + 4 + 8 = 15 bytes.
    writer.write1Byte(0x1AB);
    writer.write2Byte(0x12345);
    writer.write4Byte(0xA1B2C3D4);
    writer.write8Byte(0x0102030405060708ULL);
    EXPECT_EQ(writer.offset(), 15);
    EXPECT_FALSE(writer.failed());
    EXPECT_EQ(bytesOf(body, 15), (std::vector<unsigned char>{0xAB, 0x45, 0x23, 0xD4, 0xC3, 0xB2, 0xA1, 8, 7, 6,
                                                             5, 4, 3, 2, 1}));

    PacketAide reader(static_cast<const unsigned char*>(body), 15);
    EXPECT_EQ(reader.read1Byte(), 0xABu);
    EXPECT_EQ(reader.read2Byte(), 0x2345u);
    EXPECT_EQ(reader.read4Byte(), 0xA1B2C3D4u);
    EXPECT_EQ(reader.read8Byte(), 0x0102030405060708ULL);
    EXPECT_EQ(reader.remaining(), 0);
    EXPECT_FALSE(reader.failed());
}

TEST(PacketAideTest, ScoreIsLowWordFirst) {
    // The first score has low word 1 and high word 2. The second is 0xFFFFFFFFFFFFFFFE, which is
    // -2 as a signed number.
    const unsigned char body[] = {1, 0, 0, 0, 2, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    PacketAide reader(body, sizeof body);
    EXPECT_EQ(reader.read8Byte(), 2ULL * (1ULL << 32) + 1);
    EXPECT_EQ(static_cast<int64_t>(reader.read8Byte()), -2);
}

TEST(PacketAideTest, FixedUtf16FieldIsPaddedOrCut) {
    // With n = 3 the field takes 6 bytes whatever the text. abc + 1 has two units and gets one
    // zero unit of padding; abc fills the field and leaves no room for a terminator.
    const unsigned short abc[] = {'a', 'b', 'c', 0};
    const unsigned short empty[] = {0};
    struct Case {
        const char* name;
        const unsigned short* text;
        std::vector<unsigned char> expected;
    } cases[] = {
        {"empty", empty, {0, 0, 0, 0, 0, 0}},
        {"null", nullptr, {0, 0, 0, 0, 0, 0}},
        {"shorter", abc + 1, {'b', 0, 'c', 0, 0, 0}},
        {"exactly n units, no terminator", abc, {'a', 0, 'b', 0, 'c', 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char body[8];
        // The 0xEE filling proves that the zeros found later were written by writeUTF16 and that
        // it stops after byte 5.
        std::memset(body, 0xEE, sizeof body);
        PacketAide writer(body, sizeof body);
        writer.writeUTF16(c.text, 3);
        EXPECT_EQ(writer.offset(), 6);
        EXPECT_EQ(bytesOf(body, 6), c.expected);
        EXPECT_EQ(body[6], 0xEE) << "nothing beyond the field";
    }

    const unsigned short longer[] = {'l', 'o', 'n', 'g', 'e', 'r', 0};
    unsigned char body[4];
    PacketAide writer(body, sizeof body);
    writer.writeUTF16(longer, 2);
    EXPECT_EQ(bytesOf(body, 4), (std::vector<unsigned char>{'l', 0, 'o', 0}));
}

TEST(PacketAideTest, Utf16ReadsAddATerminator) {
    const unsigned char body[] = {'h', 0, 0x2D, 0x4E, 'i', 0, 0, 0, 'x', 0, 'y'};
    PacketAide reader(body, sizeof body);
    // The array needs n + 1 units, here 3 + 1, because the terminator goes behind the units of the
    // field.
    unsigned short out[4];
    std::memset(out, 0xFF, sizeof out);
    reader.readUTF16(out, 3);
    EXPECT_EQ(std::vector<unsigned short>(out, out + 4), (std::vector<unsigned short>{'h', 0x4E2D, 'i', 0}));
    EXPECT_EQ(reader.readUTF16(1), (std::vector<unsigned short>{0, 0}));
    EXPECT_EQ(reader.readTrailingUTF16(), (std::vector<unsigned short>{'x', 0}))
        << "(3 bytes left) / 2 = 1 unit; the odd byte is passed over";
    EXPECT_EQ(reader.remaining(), 0);
    EXPECT_FALSE(reader.failed());
}

TEST(PacketAideTest, EightBitTextFieldsAreCutAndTerminated) {
    unsigned char body[12];
    std::memset(body, 0xEE, sizeof body);
    PacketAide writer(body, sizeof body);
    // Unlike writeUTF16, writeString keeps the last byte of the field for the zero, so 4 bytes
    // hold at most 3 characters.
    writer.writeString("abcdef", 4);
    writer.writeString("xy", 4);
    writer.writeString(nullptr, 4);
    EXPECT_EQ(bytesOf(body, 12), (std::vector<unsigned char>{'a', 'b', 'c', 0, 'x', 'y', 0, 0, 0, 0, 0, 0}));

    const unsigned char full[] = {'1', '2', '3', '4', 'z', 0, 'q', 'q'};
    PacketAide reader(full, sizeof full);
    EXPECT_EQ(reader.readString(4), "1234") << "a full field without its zero";
    // The text ends at the zero, but the offset moves by the whole field, past both q bytes.
    EXPECT_EQ(reader.readString(4), "z");
    EXPECT_EQ(reader.offset(), 8);
}

TEST(PacketAideTest, AccessesBeyondTheBufferDoNothingAndMarkFailure) {
    const unsigned char body[] = {1, 2, 3};
    struct Case {
        const char* name;
        // Runs with 2 bytes left at offset 1 and must contain at least one access that fails.
        void (*read)(PacketAide&);
    } cases[] = {
        {"read4Byte", [](PacketAide& p) { EXPECT_EQ(p.read4Byte(), 0u); }},
        {"read8Byte", [](PacketAide& p) { EXPECT_EQ(p.read8Byte(), 0u); }},
        {"readUTF16 vector", [](PacketAide& p) { EXPECT_EQ(p.readUTF16(2), std::vector<unsigned short>{0}); }},
        {"readUTF16 huge", [](PacketAide& p) {
             unsigned short out[1] = {7};
             p.readUTF16(out, 0);  // fits: nothing read
             EXPECT_EQ(out[0], 0);
             // 1073741833 units are 2147483666 bytes, more than a 32-bit int holds, so a doubled
             // count could wrap and seem to fit.
             EXPECT_EQ(p.readUTF16(0x7FFFFFFF / 2 + 10).size(), 1u) << "no allocation for a field that cannot fit";
         }},
        {"readUTF16 negative", [](PacketAide& p) { EXPECT_EQ(p.readUTF16(-1), std::vector<unsigned short>{0}); }},
        {"readBytes", [](PacketAide& p) {
             unsigned char out[4] = {9, 9, 9, 9};
             p.readBytes(out, 4);
             EXPECT_EQ(out[0], 0);
         }},
        {"readString", [](PacketAide& p) { EXPECT_EQ(p.readString(5), ""); }},
        {"skip", [](PacketAide& p) { p.skip(4); }},
        {"write to a read-only body", [](PacketAide& p) { p.write1Byte(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketAide reader(body, sizeof body);
        reader.read1Byte();
        c.read(reader);
        EXPECT_TRUE(reader.failed());
        EXPECT_EQ(reader.offset(), 1) << "the offset stays";
        EXPECT_EQ(reader.read2Byte(), 0x0302u) << "a field that fits still reads";
    }

    unsigned char small[5] = {};
    PacketAide writer(small, sizeof small);
    writer.write4Byte(0x11111111);
    // One byte is left, so the 2-byte write is refused whole. 0x40000000 units would need
    // 0x80000000 bytes, one more than the largest 32-bit int. The free byte then still takes 0x33.
    writer.write2Byte(0x2222);
    writer.writeUTF16(nullptr, 0x40000000);
    writer.writeBytes("abc", -1);
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.offset(), 4);
    writer.write1Byte(0x33);
    EXPECT_EQ(bytesOf(small, 5), (std::vector<unsigned char>{0x11, 0x11, 0x11, 0x11, 0x33}));

    // A null buffer counts as size 0 whatever length is passed with it.
    PacketAide none(static_cast<void*>(nullptr), 100);
    EXPECT_EQ(none.size(), 0);
    EXPECT_EQ(none.read1Byte(), 0u);
    EXPECT_TRUE(none.failed());
}

}  // namespace
