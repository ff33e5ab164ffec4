/*
 * Each builder has rgbaPixels call the colour function once per pixel, row by row from the top,
 * and encodes the resulting RGBA buffer wholly in memory. PNG goes through libpng's simplified
 * interface, JPEG through libjpeg, and the PVR texture is laid out by hand, packed with zlib and
 * put behind a CCZ header. The caller gets the finished bytes and decides where they go.
 */
#pragma once
// Image files for tests: PNG and ".pvr.ccz" bytes made from a colour function.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace plat::testsupport {

// Alpha defaults to opaque, so a colour function can give just red, green and blue.
struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

using PixelFunction = std::function<Rgba(int x, int y)>;  // x, y from the top-left pixel

inline std::vector<uint8_t> rgbaPixels(int width, int height, const PixelFunction& pixel) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = pixel(x, y);
            // Widening to size_t first keeps the index from overflowing int. At width 4, pixel (1,
            // 2) starts at byte (2 * 4 + 1) * 4 = 36.
            uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
            out[0] = p.r, out[1] = p.g, out[2] = p.b, out[3] = p.a;
        }
    return rgba;
}

inline std::vector<uint8_t> pngBytes(int width, int height, const PixelFunction& pixel) {
    const std::vector<uint8_t> rgba = rgbaPixels(width, height, pixel);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second call writes. The row
    // stride of 0 means tightly packed rows.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    std::vector<uint8_t> bytes(size);
    png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

// The container as the art generator writes it; `premultiply` off writes the pixels as given
// with the premultiplied flag cleared.
inline std::vector<uint8_t> pvrCczBytes(int width, int height, const PixelFunction& pixel, bool premultiply = true) {
    std::vector<uint8_t> rgba = rgbaPixels(width, height, pixel);
    // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255
    // leaves a colour unchanged and alpha 0 makes it 0.
    if (premultiply)
        for (size_t i = 0; i < rgba.size(); i += 4)
            for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>((rgba[i + c] * rgba[i + 3] + 127) / 255);
    std::vector<uint8_t> pvr;
    // Shifting makes the byte order independent of the host: 0x03525650 is stored as 50 56 52 03.
    auto le32 = [&pvr](uint32_t v) {
        for (int i = 0; i < 4; ++i) pvr.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le32(0x03525650);
    le32(premultiply ? 0x02 : 0);
    const uint8_t format[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    pvr.insert(pvr.end(), format, format + 8);
    // Height comes before width here. The header ends up 52 bytes long with the pixels straight
    // after it, so a 2x2 image makes 68 bytes.
    le32(0), le32(0), le32(static_cast<uint32_t>(height)), le32(static_cast<uint32_t>(width));
    le32(1), le32(1), le32(1), le32(1), le32(0);
    pvr.insert(pvr.end(), rgba.begin(), rgba.end());

    // compressBound gives the worst case; compress then overwrites packedSize with the real
    // length, to which the buffer is cut.
    uLongf packedSize = compressBound(pvr.size());
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, pvr.data(), pvr.size());
    packed.resize(packedSize);

    std::vector<uint8_t> file = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const auto length = static_cast<uint32_t>(pvr.size());
    // The unpacked length goes most significant byte first, unlike the PVR fields: 68 becomes 00
    // 00 00 44.
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(length >> (8 * i)));
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

// Baseline JPEG at quality 95 (alpha is dropped).
inline std::vector<uint8_t> jpegBytes(int width, int height, const PixelFunction& pixel) {
    const std::vector<uint8_t> rgba = rgbaPixels(width, height, pixel);
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager must be in place before the compressor is created, as creation can already
    // report errors. The standard one ends the process on a fatal error.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate the output itself, which is why it is
    // released with free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint8_t* in = &rgba[size_t(info.next_scanline) * width * 4];
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = in[x * 4 + c];
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // Buffer and size are final only once jpeg_finish_compress has flushed the output.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

}  // namespace plat::testsupport
