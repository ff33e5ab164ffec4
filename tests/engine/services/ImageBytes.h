#pragma once
// Headers of tiny images: only what a size probe reads.
#include <zlib.h>

#include <string>

namespace plat::testing {

inline void putBe32(std::string& out, unsigned value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

inline std::string pngHeader(unsigned width, unsigned height) {
    std::string out("\x89PNG\r\n\x1a\n", 8);
    putBe32(out, 13);
    out += "IHDR";
    putBe32(out, width);
    putBe32(out, height);
    out += std::string("\x08\x06\x00\x00\x00", 5);
    putBe32(out, 0);  // CRC, not checked
    return out;
}

// Start of image, an APP0 segment, a DQT segment, then a baseline start-of-frame.
inline std::string jpegHeader(unsigned width, unsigned height) {
    std::string out("\xff\xd8", 2);
    out += std::string("\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    out += std::string("\xff\xdb\x00\x04\x00\x00", 6);
    out += std::string("\xff\xff\xc0\x00\x11\x08", 6);  // a fill byte before the marker
    out += static_cast<char>(height >> 8);
    out += static_cast<char>(height & 0xff);
    out += static_cast<char>(width >> 8);
    out += static_cast<char>(width & 0xff);
    out += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
    return out;
}

inline void putLe32(std::string& out, unsigned value) {
    for (int shift = 0; shift <= 24; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}

// A texture container: "CCZ!" header, then a zlib stream of a PVR v3 header (RGBA8888) and
// width x height transparent pixels.
inline std::string cczContainer(unsigned width, unsigned height, const char* magic = "CCZ!") {
    std::string pvr;
    putLe32(pvr, 0x03525650);
    putLe32(pvr, 0x02);
    pvr += std::string("rgba\x08\x08\x08\x08", 8);
    for (unsigned field : {0u, 0u, height, width, 1u, 1u, 1u, 1u, 0u}) putLe32(pvr, field);
    pvr += std::string(size_t(width) * height * 4, '\0');
    uLongf packedSize = compressBound(pvr.size());
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(pvr.data()), pvr.size());
    packed.resize(packedSize);
    std::string out(magic, 4);
    out += std::string("\x00\x00\x00\x02\x00\x00\x00\x00", 8);
    putBe32(out, static_cast<unsigned>(pvr.size()));
    return out + packed;
}

}  // namespace plat::testing
