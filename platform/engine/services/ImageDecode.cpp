/*
 * Turns PNG, JPEG and CCZ-wrapped PVR bytes into premultiplied ARGB bitmaps. decodeImage picks a
 * decoder from the leading bytes, and the decoder then checks the format more closely itself. Each
 * decoder reads the header, refuses sides outside 1 to kMaxImageSide, and only then allocates
 * pixels and packs them into 32-bit words. The CCZ path runs through one CczInflater, a
 * forward-only reader, so header, metadata and pixels must be taken in that order. The functions
 * share no mutable state, and a refusal comes back as an empty optional or false.
 */
#include "engine/services/ImageDecode.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace plat {
namespace {

// The compressed stream starts right after these 16 bytes; the PVR header is the first 52 bytes of
// what it inflates to.
constexpr size_t kCczHeaderSize = 16;
constexpr size_t kPvrHeaderSize = 52;
constexpr uint32_t kMaxMetadataSize = 1 << 20;  // far above any real texture's metadata
// Compared through le32, so a matching file starts with the bytes 50 56 52 03 in that order.
constexpr uint32_t kPvrVersion = 0x03525650;
constexpr uint32_t kPvrPremultiplied = 0x02;
// Channel names in memory order, then the bits of each channel. The whole 8 bytes must match, so a
// pixel is four bytes with alpha last.
constexpr uint8_t kRgba8888[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};

// Takes a long long so that an unsigned 32-bit side keeps its value: 4294967295 is refused as too
// large instead of turning into -1. A side that passes fits an int.
bool sideOk(long long side) { return side > 0 && side <= kMaxImageSide; }

// Each byte is widened to uint32_t before the shift, because a byte of 0x80 or more shifted by 24
// would not fit a signed int.
uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint32_t packPremultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Scales a colour by alpha / 255, with 127 added to round to nearest: c = 200, a = 128 gives
// (25600 + 127) / 255 = 100. The result never exceeds a, since c = 255 yields exactly a.
uint8_t premultiply(uint8_t c, uint8_t a) { return static_cast<uint8_t>((c * a + 127) / 255); }

uint32_t packStraight(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Opaque pixels skip the divisions; premultiply with a = 255 would return each colour
    // unchanged anyway.
    if (a == 255) return packPremultiplied(r, g, b, a);
    return packPremultiplied(premultiply(r, a), premultiply(g, a), premultiply(b, a), a);
}

bool fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Returns nullopt_t so that a decoder can record the reason and leave in a single return
// statement.
std::nullopt_t refuse(std::string* error, const char* why) {
    fail(error, why);
    return std::nullopt;
}

// --- JPEG: errors of the library jump back instead of exiting ----------------------------------
struct JpegError {
    // Must stay the first member: jpegExit gets only a pointer to the manager and casts it back to
    // the whole JpegError to reach the jump buffer.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control leaves the library by a jump to the
// setjmp in readJpeg.
void jpegExit(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Swallows warnings and trace messages. What libjpeg regards as a mere warning therefore does not
// fail the decode.
void jpegQuiet(j_common_ptr, int) {}
void jpegNoOutput(j_common_ptr) {}

// Inflates the PVR file of a CCZ container: header first, then pixels once the header said
// how many there are, so a lying length never makes a large allocation on its own.
class CczInflater {
public:
    // The input is not copied and must outlive the inflater. The cast only satisfies zlib's
    // non-const pointer type; inflate does not write to its input.
    CczInflater(const uint8_t* input, size_t size) {
        m_stream.next_in = const_cast<Bytef*>(input);
        m_stream.avail_in = static_cast<uInt>(size);
        m_ok = inflateInit(&m_stream) == Z_OK;
    }
    ~CczInflater() {
        // inflateEnd is due only when inflateInit succeeded.
        if (m_ok) inflateEnd(&m_stream);
    }
    // Fills exactly `size` bytes; false when the stream ends or is corrupt before that.
    bool read(uint8_t* out, size_t size) {
        if (!m_ok) return false;
        m_stream.next_out = out;
        m_stream.avail_out = static_cast<uInt>(size);
        // One inflate call may fill only part of the output, so it repeats until the request is
        // met. When input runs out early, inflate makes no progress and returns an error code,
        // which ends the loop. A stream that ends exactly on the last requested byte still counts
        // as success; the next non-empty read then fails on m_ended.
        while (m_stream.avail_out > 0) {
            if (m_ended) return false;
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) m_ended = true;
            else if (rc != Z_OK) return false;
        }
        return true;
    }
    // Inflates and drops `size` bytes.
    bool skip(size_t size) {
        // A zlib stream cannot be seeked, so skipped bytes are inflated into a scratch buffer:
        // 10000 bytes go as 4096, 4096 and 1808.
        uint8_t scratch[4096];
        while (size > 0) {
            const size_t chunk = std::min(size, sizeof scratch);
            if (!read(scratch, chunk)) return false;
            size -= chunk;
        }
        return true;
    }
    // True when the stream ends here, its checksum included (nothing more, nothing missing).
    bool atEnd() {
        if (!m_ok) return false;
        if (m_ended) return true;
        // Offers room for one more byte. Leftover data would fill it, and a missing or wrong
        // checksum keeps inflate from reporting the end, so both fail. When the last read already
        // reached the end, m_ended has answered before this.
        uint8_t extra = 0;
        m_stream.next_out = &extra;
        m_stream.avail_out = 1;
        return inflate(&m_stream, Z_NO_FLUSH) == Z_STREAM_END && m_stream.avail_out == 1;
    }

private:
    // Zeroed, because null allocator fields make zlib use its own defaults.
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
};

// Holds values only after parsePvrHeader returned true; a refused header leaves the defaults.
struct PvrHeader {
    uint32_t flags = 0;
    int width = 0;
    int height = 0;
    uint32_t metadataSize = 0;
};

// Reads the magic at 0, compression at 4, version at 6 and uncompressed length at 12, all
// big-endian. The size check comes first because the later reads depend on it. `length` is the
// file's own claim, which decodePvrCcz compares with the image size.
bool parseCczHeader(const uint8_t* bytes, size_t size, uint32_t& length, std::string* error) {
    if (size < kCczHeaderSize) return fail(error, "shorter than its header");
    if (std::memcmp(bytes, "CCZp", 4) == 0) return fail(error, "enciphered (CCZp) containers are not supported");
    if (std::memcmp(bytes, "CCZ!", 4) != 0) return fail(error, "not a CCZ container");
    if (be16(bytes + 4) != 0) return fail(error, "compression is not zlib");
    if (be16(bytes + 6) > 2) return fail(error, "unknown container version");
    length = be32(bytes + 12);
    if (length < kPvrHeaderSize) return fail(error, "uncompressed length too small");
    return true;
}

// Expects kPvrHeaderSize readable bytes and reads them little-endian, unlike the container around
// them. `out` is written after the last check.
bool parsePvrHeader(const uint8_t* h, PvrHeader& out, std::string* error) {
    if (le32(h) != kPvrVersion) return fail(error, "not a PVR v3 file");
    if (std::memcmp(h + 8, kRgba8888, 8) != 0) return fail(error, "pixel format is not RGBA8888");
    const uint32_t colourSpace = le32(h + 16), channelType = le32(h + 20);
    const uint32_t height = le32(h + 24), width = le32(h + 28);
    const uint32_t depth = le32(h + 32), surfaces = le32(h + 36), faces = le32(h + 40), mips = le32(h + 44);
    if (colourSpace != 0 || channelType != 0) return fail(error, "unsupported colour space or channel type");
    if (!sideOk(width) || !sideOk(height)) return fail(error, "image size out of range");
    // With one surface, face, mip level and depth slice, the pixel data is exactly width * height
    // * 4 bytes, which decodePvrCcz relies on.
    if (depth != 1 || surfaces != 1 || faces != 1 || mips != 1) return fail(error, "not a single flat image");
    out.flags = le32(h + 4);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.metadataSize = le32(h + 48);
    return true;
}

// The library reports errors by a jump back here; everything the decode fills lives in the
// caller's frame, so nothing of this frame is read after the jump.
bool readJpeg(jpeg_decompress_struct& info, JpegError& error, const uint8_t* bytes, size_t size, Bitmap& bitmap,
              std::vector<uint8_t>& row) {
    // Set before the first library call, since creating the decompressor can already fail. Locals
    // below must not need destructors, because a jump past them would be undefined.
    if (setjmp(error.jump)) return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !sideOk(info.image_width) || !sideOk(info.image_height))
        return false;
    // Must be set between reading the header and starting the decompression. It fixes three bytes
    // per pixel, which the row buffer and the packing loop assume.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    bitmap.width = static_cast<int>(info.output_width);
    bitmap.height = static_cast<int>(info.output_height);
    bitmap.argb.assign(size_t(bitmap.width) * bitmap.height, packPremultiplied(0, 0, 0, 255));
    row.resize(size_t(bitmap.width) * 3);
    while (info.output_scanline < info.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        const size_t y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
        uint32_t* out = &bitmap.argb[y * bitmap.width];
        for (int x = 0; x < bitmap.width; ++x) out[x] = packPremultiplied(row[x * 3], row[x * 3 + 1], row[x * 3 + 2], 255);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

std::optional<Bitmap> decodePng(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 8 || png_sig_cmp(const_cast<png_bytep>(bytes), 0, 8) != 0) return std::nullopt;
    png_image image;
    // libpng expects the control structure zeroed with only the version set before the read
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) return std::nullopt;
    // Checked before the pixel buffer exists, which bounds it at 4096 * 4096 * 4 = 67108864 bytes.
    if (!sideOk(image.width) || !sideOk(image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which depends on it. libpng converts whatever the file stores to
    // 8-bit RGBA with straight alpha, hence packStraight below.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    Bitmap bitmap;
    bitmap.width = static_cast<int>(image.width);
    bitmap.height = static_cast<int>(image.height);
    bitmap.argb.resize(size_t(bitmap.width) * bitmap.height);
    for (size_t i = 0; i < bitmap.argb.size(); ++i) {
        const uint8_t* p = &rgba[i * 4];
        bitmap.argb[i] = packStraight(p[0], p[1], p[2], p[3]);
    }
    return bitmap;
}

std::optional<Bitmap> decodeJpeg(const uint8_t* bytes, size_t size) {
    if (!bytes || size < 3 || bytes[0] != 0xff || bytes[1] != 0xd8) return std::nullopt;
    jpeg_decompress_struct info;
    JpegError error;
    // The standard handlers are filled in first and three of them replaced afterwards; the other
    // order would lose the replacements.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegExit;
    error.manager.emit_message = jpegQuiet;
    error.manager.output_message = jpegNoOutput;
    // Declared here, outside the frame that jumps, so both are destroyed normally after a library
    // error.
    Bitmap bitmap;
    std::vector<uint8_t> row;
    const bool ok = readJpeg(info, error, bytes, size, bitmap, row);
    // Runs after success, plain refusal and jump alike, so readJpeg never has to release the
    // decompressor.
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return bitmap;
}

std::optional<Bitmap> decodePvrCcz(const uint8_t* bytes, size_t size, std::string* error) {
    uint32_t length = 0;
    if (!bytes || !parseCczHeader(bytes, size, length, error)) return std::nullopt;
    CczInflater inflater(bytes + kCczHeaderSize, size - kCczHeaderSize);
    uint8_t header[kPvrHeaderSize];
    PvrHeader pvr;
    if (!inflater.read(header, sizeof header)) return refuse(error, "truncated PVR header");
    if (!parsePvrHeader(header, pvr, error)) return std::nullopt;
    const size_t pixelBytes = size_t(pvr.width) * pvr.height * 4;
    // Ties the container's length to the PVR header before allocating: a 2 x 2 image without
    // metadata must claim 52 + 0 + 16 = 68 bytes.
    if (size_t(length) != kPvrHeaderSize + pvr.metadataSize + pixelBytes)
        return refuse(error, "uncompressed length does not match the image");
    // Matching lengths alone would still let a header claim gigabytes of metadata, all of which
    // skip would have to inflate.
    if (pvr.metadataSize > kMaxMetadataSize) return refuse(error, "metadata too large");
    std::vector<uint8_t> pixels(pixelBytes);
    if (!inflater.skip(pvr.metadataSize) || !inflater.read(pixels.data(), pixels.size()) || !inflater.atEnd())
        return refuse(error, "truncated or corrupt pixel data");
    const bool premultiplied = (pvr.flags & kPvrPremultiplied) != 0;
    Bitmap bitmap;
    bitmap.width = pvr.width;
    bitmap.height = pvr.height;
    bitmap.argb.resize(size_t(pvr.width) * pvr.height);
    for (size_t i = 0; i < bitmap.argb.size(); ++i) {
        const uint8_t* p = &pixels[i * 4];
        const uint8_t a = p[3];
        // With the flag set, RGBA 200, 50, 10, 100 is stored with colours 100, 50, 10; without it
        // the colours are scaled by alpha instead.
        if (premultiplied) {
            // A colour above its alpha is not premultiplied data; clamp it so painting stays sound.
            bitmap.argb[i] = packPremultiplied(std::min(p[0], a), std::min(p[1], a), std::min(p[2], a), a);
        } else {
            bitmap.argb[i] = packStraight(p[0], p[1], p[2], a);
        }
    }
    return bitmap;
}

std::optional<Bitmap> decodeImage(const uint8_t* bytes, size_t size, std::string* error) {
    if (!bytes || size < 4) return refuse(error, "too short for an image");
    // Only three bytes are compared, so a CCZp container also goes to decodePvrCcz and gets its
    // specific refusal.
    if (std::memcmp(bytes, "CCZ", 3) == 0) return decodePvrCcz(bytes, size, error);
    if (bytes[0] == 0x89) {
        if (auto png = decodePng(bytes, size)) return png;
        return refuse(error, "corrupt PNG");
    }
    if (bytes[0] == 0xff) {
        if (auto jpeg = decodeJpeg(bytes, size)) return jpeg;
        return refuse(error, "corrupt JPEG");
    }
    return refuse(error, "not a PNG, JPEG or CCZ file");
}

// Applies the same header checks as decodePvrCcz but looks at neither the length match nor the
// pixels, so true does not promise that the file decodes. Width and height stay untouched on
// false.
bool pvrCczSize(const uint8_t* bytes, size_t size, int& width, int& height) {
    uint32_t length = 0;
    if (!bytes || !parseCczHeader(bytes, size, length, nullptr)) return false;
    CczInflater inflater(bytes + kCczHeaderSize, size - kCczHeaderSize);
    uint8_t header[kPvrHeaderSize];
    PvrHeader pvr;
    if (!inflater.read(header, sizeof header) || !parsePvrHeader(header, pvr, nullptr)) return false;
    width = pvr.width;
    height = pvr.height;
    return true;
}

}  // namespace plat
