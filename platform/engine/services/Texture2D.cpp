/*
 * Finds an image's pixel size from its first bytes and decodes the full pixels later, on demand.
 * The size probes read big-endian fields straight from the file data, checking the available
 * length before each read. Texture2D::pixels() loads the file named by the key, decodes it once
 * and remembers the outcome, including a failure.
 */
#include "engine/services/Texture2D.h"

#include <cstring>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace plat {
namespace {

// Most significant byte first: 0x01 0x02 gives 258.
unsigned be16(const unsigned char* p) { return (unsigned(p[0]) << 8) | p[1]; }
unsigned long be32(const unsigned char* p) {
    return (static_cast<unsigned long>(p[0]) << 24) | (static_cast<unsigned long>(p[1]) << 16) |
           (static_cast<unsigned long>(p[2]) << 8) | p[3];
}

// A size read from a header: both sides positive and within an int.
bool acceptSize(unsigned long w, unsigned long h, int& width, int& height) {
    // Rejects before writing, so width and height stay untouched on failure; 0x7fffffff is the
    // largest 32-bit int.
    if (w == 0 || h == 0 || w > 0x7fffffffUL || h > 0x7fffffffUL) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool pngSize(const unsigned char* bytes, size_t size, int& width, int& height) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes cover the 8-byte signature, the chunk length, the type at 12, the width at 16
    // and the height at 20.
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
        // The length counts its own two bytes, so less than 2 is malformed. With pos on the length
        // field, adding it lands on the next marker: pos 4 and length 16 lead to 20.
        const unsigned length = be16(bytes + pos);
        if (length < 2 || pos + length > size) return false;
        // 0xc4, 0xc8 and 0xcc lie inside the start-of-frame range but are not frame headers, so
        // they are skipped like other segments.
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (startOfFrame) {
            // Height sits at offset 3 and width at offset 5, after the length and a precision
            // byte, so the reads end at offset 6 and need 7 bytes.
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

}  // namespace

bool imageSizeFromHeader(const unsigned char* bytes, size_t size, int& width, int& height) {
    if (!bytes) return false;
    // Tried in turn until one accepts; the PNG and JPEG probes leave the outputs alone when they
    // refuse.
    return pngSize(bytes, size, width, height) || jpegSize(bytes, size, width, height) ||
           pvrCczSize(bytes, size, width, height);
}

const Bitmap* Texture2D::pixels() const {
    if (m_decoded) return m_pixels.get();
    // Set before the work, so a virtual texture or a failed decode also counts as done and later
    // calls return null without reading or logging again.
    m_decoded = true;
    if (m_virtual) return nullptr;
    const std::vector<uint8_t> bytes = FileUtils::getInstance()->getFileData(m_key);
    std::string error;
    std::optional<Bitmap> bitmap = decodeImage(bytes.data(), bytes.size(), &error);
    if (!bitmap) {
        log("Texture2D: \"%s\" not decoded: %s", m_key.c_str(), error.c_str());
        return nullptr;
    }
    // A mismatch is only logged: the bitmap keeps its own size, so code indexing pixels must use
    // the bitmap's width and height, not the registered ones.
    if (bitmap->width != m_pixelsWide || bitmap->height != m_pixelsHigh)
        log("Texture2D: \"%s\" decoded as %dx%d, registered as %dx%d", m_key.c_str(), bitmap->width,
            bitmap->height, m_pixelsWide, m_pixelsHigh);
    // The texture owns the bitmap; the returned pointer stays valid until the texture dies or
    // TextureCache::reloadAllTextures drops the pixels.
    m_pixels = std::make_unique<Bitmap>(std::move(*bitmap));
    return m_pixels.get();
}

}  // namespace plat
