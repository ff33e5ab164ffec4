#pragma once
// Input of the logon server mission fuzz targets: byte 0 chooses the sink's behaviour, then
// records of main (2 bytes), sub (2 bytes), body size (2 bytes, cut to what is left) and the
// body, each handed to the mission's onEventTCPSocketRead in a buffer of exactly its size, so
// that the address sanitizer sees any read past the body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace gpfuzz {

inline void forEachAnswer(const uint8_t* data, size_t size,
                          const std::function<void(int main, int sub, uint8_t* body, int size)>& feed) {
    size_t at = 0;
    while (at + 6 <= size) {
        const int main = data[at] | data[at + 1] << 8;
        const int sub = data[at + 2] | data[at + 3] << 8;
        size_t length = static_cast<size_t>(data[at + 4] | data[at + 5] << 8);
        at += 6;
        if (length > size - at) length = size - at;
        if (length > 1023) length = 1023;  // the largest body the packet engine delivers
        std::unique_ptr<uint8_t[]> body(new uint8_t[length ? length : 1]);
        if (length) std::memcpy(body.get(), data + at, length);
        at += length;
        feed(main, sub, length ? body.get() : nullptr, static_cast<int>(length));
    }
}

// True when a fixed text field holds its terminator.
inline bool terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

}  // namespace gpfuzz
