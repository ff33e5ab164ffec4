#pragma once
// Decoding of the image files textures are made of: PNG and JPEG (straight alpha) and the
// ".pvr.ccz" container (a 16-byte big-endian "CCZ!" header, then a zlib stream of an
// uncompressed PVR v3 file of RGBA8888 pixels, premultiplied). The enciphered "CCZp" form is
// refused: the stand-in art is never enciphered. Input is outside data: every size is checked,
// and images larger than kMaxImageSide on a side are refused. Any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

constexpr int kMaxImageSide = 4096;

// Pixels ready to paint: premultiplied ARGB in native-endian 32-bit words, rows top first.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
};

std::optional<Bitmap> decodePng(const uint8_t* bytes, size_t size);
std::optional<Bitmap> decodeJpeg(const uint8_t* bytes, size_t size);
// `error` (when given) receives why the bytes were refused.
std::optional<Bitmap> decodePvrCcz(const uint8_t* bytes, size_t size, std::string* error = nullptr);
// Whichever of the three the bytes are.
std::optional<Bitmap> decodeImage(const uint8_t* bytes, size_t size, std::string* error = nullptr);

// Width and height from the start of a ".pvr.ccz" file (inflates only the PVR header).
bool pvrCczSize(const uint8_t* bytes, size_t size, int& width, int& height);

}  // namespace plat
