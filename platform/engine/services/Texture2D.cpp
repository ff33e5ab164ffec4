#include "engine/services/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include <zlib.h>

namespace plat {
namespace {

unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned long be32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

// A size read from a header: both sides positive and within an int.
bool acceptSize(unsigned long w, unsigned long h, int& width, int& height) {
    if (w == 0 || h == 0 || w > 0x7fffffffUL || h > 0x7fffffffUL) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool pngSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 24 || std::memcmp(bytes, signature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    return acceptSize(be32(bytes + 16), be32(bytes + 20), width, height);
}

// Walks the marker segments up to the first start-of-frame.
bool jpegSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    if (size < 4 || bytes[0] != 0xff || bytes[1] != 0xd8) return false;
    size_t pos = 2;
    while (pos < size) {
        if (bytes[pos] != 0xff) return false;
        while (pos < size && bytes[pos] == 0xff) ++pos;  // fill bytes
        if (pos >= size) return false;
        const unsigned char marker = bytes[pos++];
        if (marker == 0xd8 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
        if (marker == 0xd9 || marker == 0xda) return false;  // end of image / scan before any frame
        if (pos + 2 > size) return false;
        const unsigned length = be16(bytes + pos);
        if (length < 2 || pos + length > size) return false;
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            if (length < 7) return false;
            const unsigned h = be16(bytes + pos + 3);
            const unsigned w = be16(bytes + pos + 5);
            if (w == 0 || h == 0) return false;
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            return true;
        }
        pos += length;
    }
    return false;
}

unsigned long le32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[2]) << 16) |
           (static_cast<unsigned long>(p[1]) << 8) | p[0];
}

// A "CCZ!" texture container (zlib) holds a PVR v3 file; its size is in the PVR header at the
// start of the compressed stream, so only those bytes are inflated.
bool cczSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    constexpr unsigned long kPvrVersion = 0x03525650;
    if (size < 16 || std::memcmp(bytes, "CCZ!", 4) != 0 || be16(bytes + 4) != 0) return false;
    unsigned char pvr[52];
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(bytes + 16);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(size - 16, UINT_MAX));
    stream.next_out = pvr;
    stream.avail_out = sizeof pvr;
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    const bool whole = stream.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
    inflateEnd(&stream);
    if (!whole || le32(pvr) != kPvrVersion) return false;
    return acceptSize(le32(pvr + 28), le32(pvr + 24), width, height);
}

}  // namespace

bool imageSizeFromHeader(const unsigned char* bytes, size_t size, int& width, int& height) {
    if (!bytes) return false;
    return pngSize(bytes, size, width, height) || jpegSize(bytes, size, width, height) ||
           cczSize(bytes, size, width, height);
}

}  // namespace plat
