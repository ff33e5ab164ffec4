/*
 * Feeds image files built in memory to the decoder and checks the pixels, the size and the
 * refusals. PNG, JPEG and PVR in a CCZ container all end up as one bitmap form: 32-bit ARGB
 * values, rows from the top, colour premultiplied by alpha. The malformed cases start from a valid
 * container and damage one part at a time, so the error text can be matched to that part.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/ImageDecode.h"
#include "engine/services/Texture2D.h"
#include "tests/support/ImageFiles.h"

namespace plat {
namespace {

using testsupport::Rgba;

// Packs the channels as the bitmap stores them, alpha in the top byte: argb(255, 0, 0, 255) is
// 0xFF0000FF, opaque blue.
uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Red fading out to the right: (255, 0, 0, 255 - 60 x).
Rgba fade(int x, int) { return Rgba{255, 0, 0, static_cast<uint8_t>(255 - 60 * x)}; }

TEST(ImageDecodeTest, EveryFormatGivesPremultipliedPixelsRowsTopFirst) {
    // A blue top row over a fading red one, so that swapped rows or swapped red and blue channels
    // would show.
    const auto rows = [](int x, int y) { return y == 0 ? Rgba{0, 0, 255, 255} : fade(x, y); };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : std::vector<Case>{{"png", testsupport::pngBytes(4, 2, rows)},
                                           {"pvr.ccz", testsupport::pvrCczBytes(4, 2, rows)},
                                           {"straight pvr.ccz", testsupport::pvrCczBytes(4, 2, rows, false)}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto bitmap = decodeImage(c.bytes.data(), c.bytes.size(), &error);
        ASSERT_TRUE(bitmap) << error;
        EXPECT_EQ(bitmap->width, 4);
        EXPECT_EQ(bitmap->height, 2);
        EXPECT_EQ(bitmap->argb[0], argb(255, 0, 0, 255)) << "the first row is the top one";
        EXPECT_EQ(bitmap->argb[4], argb(255, 255, 0, 0));
        // Index 5 is x = 1 in the second row of a 4-pixel-wide image: alpha is 255 - 60 = 195, and
        // red becomes 255 * 195 / 255 = 195. Without premultiplying, red would stay 255.
        EXPECT_EQ(bitmap->argb[5], argb(195, 195, 0, 0)) << "colour premultiplied by its alpha";
        EXPECT_EQ(bitmap->argb[7], argb(75, 75, 0, 0));
        int w = 0, h = 0;
        // The size probe works from the same bytes and has to agree with the full decode.
        EXPECT_TRUE(imageSizeFromHeader(c.bytes.data(), c.bytes.size(), w, h));
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
    }
}

TEST(ImageDecodeTest, JpegDecodesOpaque) {
    const auto bytes = testsupport::jpegBytes(16, 8, [](int x, int) { return x < 8 ? Rgba{250, 20, 20, 255} : Rgba{20, 20, 250, 255}; });
    const auto bitmap = decodeImage(bytes.data(), bytes.size());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 16);
    // Samples x = 2 and x = 13 in row 2, away from the colour edge at x = 8. JPEG is lossy, so the
    // checks below use a threshold of 220 for a channel drawn at 250 instead of exact values.
    const uint32_t left = bitmap->argb[2 * 16 + 2], right = bitmap->argb[2 * 16 + 13];
    EXPECT_EQ(left >> 24, 255u);
    EXPECT_GT((left >> 16) & 0xff, 220u);
    EXPECT_GT(right & 0xff, 220u);
}

TEST(ImageDecodeTest, MalformedContainersAreRefusedWithTheReason) {
    const std::vector<uint8_t> good = testsupport::pvrCczBytes(2, 2, [](int, int) { return Rgba{1, 2, 3, 255}; });
    // Overwrites bytes of a copy of the valid file in place. This suits the container header and
    // the packed stream, but fields inside the PVR file are compressed and need the next helper.
    auto with = [&good](size_t offset, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<long>(offset));
        return out;
    };
    // The PVR file inside, changed at `offset`, packed again.
    auto pvrWith = [](size_t offset, uint32_t value) {
        // A 52-byte header, 13 fields of 4 bytes, then 2 x 2 pixels of 4 bytes: 68 in all, the
        // length that the container header below declares. Field n starts at byte 4 * n, so offset
        // 24 is the height and 28 the width.
        std::vector<uint8_t> pvr(52 + 16, 0);
        const uint32_t fields[13] = {0x03525650, 2, 0x61626772, 0x08080808, 0, 0, 2, 2, 1, 1, 1, 1, 0};
        for (int i = 0; i < 13; ++i)
            for (int b = 0; b < 4; ++b) pvr[i * 4 + b] = static_cast<uint8_t>(fields[i] >> (8 * b));
        for (int b = 0; b < 4; ++b) pvr[offset + b] = static_cast<uint8_t>(value >> (8 * b));
        uLongf packedSize = compressBound(pvr.size());
        std::vector<uint8_t> packed(packedSize);
        compress(packed.data(), &packedSize, pvr.data(), pvr.size());
        std::vector<uint8_t> file = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 68};
        file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
        return file;
    };
    // The reason is a part of the expected error text. An empty one matches any error, for input
    // where only the refusal matters.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"enciphered", with(0, {'C', 'C', 'Z', 'p'}), "enciphered"},
        {"bzip2 compression", with(4, {0, 1}), "not zlib"},
        {"newer container", with(6, {0, 3}), "version"},
        {"length too small", with(12, {0, 0, 0, 10}), "too small"},
        {"length too large", with(12, {0, 0, 1, 0}), "does not match"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 16), "truncated PVR header"},
        {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 4), "truncated or corrupt"},
        {"corrupt stream", with(20, {0xff, 0xff, 0xff, 0xff}), ""},
        {"not PVR v3", pvrWith(0, 0x21525650), "not a PVR v3"},
        {"another pixel format", pvrWith(12, 0x04040404), "RGBA8888"},
        {"zero width", pvrWith(28, 0), "size out of range"},
        {"huge height", pvrWith(24, 100000), "size out of range"},
        {"a mip chain", pvrWith(44, 4), "single flat image"},
        {"metadata beyond the data", pvrWith(48, 1000), "does not match"},
        {"metadata of gigabytes", [&] {
             auto file = pvrWith(48, 0xF0000000u);
             // The sum, 0xF0000044, still fits in 32 bits. With the outer length raised to match,
             // the length comparison no longer catches the file, and the limit on metadata has to.
             const uint32_t length = 68 + 0xF0000000u;  // consistent with the header's claim
             for (int i = 0; i < 4; ++i) file[12 + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
             return file;
         }(), "metadata too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decodeImage(c.bytes.data(), c.bytes.size(), &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The undamaged file decodes, so the refusals above come from the changes made to it.
    std::string error;
    EXPECT_TRUE(decodeImage(good.data(), good.size(), &error)) << error;
}

TEST(ImageDecodeTest, OtherBytesAreNoImage) {
    const std::vector<std::vector<uint8_t>> cases = {
        {}, {0x89, 'P', 'N', 'G'}, {0xff, 0xd8, 0xff, 0xe0, 0, 16}, {'G', 'I', 'F', '8', '9', 'a'}};
    for (const auto& bytes : cases) EXPECT_FALSE(decodeImage(bytes.data(), bytes.size()));
    // A null pointer is refused even with a length that claims ten bytes.
    EXPECT_FALSE(decodeImage(nullptr, 10));
}

}  // namespace
}  // namespace plat
