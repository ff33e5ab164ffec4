#pragma once
// Headers of tiny images: only what a size probe reads.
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

}  // namespace plat::testing
