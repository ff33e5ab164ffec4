// Arbitrary bytes through every text conversion: no crash, no read past a terminator, and
// the results keep their contracts (the own encoder always yields valid UTF-8, the unit
// vector has its size and terminator, valid UTF-8 survives the trip through units).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/TextConvert.h"

namespace {

// Strict UTF-8: shortest forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        unsigned point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            point = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            point = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = point << 6 | (next & 0x3F);
        }
        static const unsigned kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (point < kMinimum[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048) return 0;
    // The input as a NUL-terminated text (cut at its first zero byte).
    std::vector<char> textBuffer(data, data + size);
    textBuffer.push_back('\0');
    const char* text = textBuffer.data();
    const std::string input(text);

    // The input as UTF-16 units, with a terminator.
    std::vector<unsigned short> units(size / 2 + 1, 0);
    for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = static_cast<unsigned short>(data[i] | data[i + 1] << 8);

    (void)gbk_utf8(text);
    (void)utf8_gbk(text);
    (void)a2l(text);
    (void)u2l(text);
    (void)l2u(units.data());
    (void)utf8_cmp(text, reinterpret_cast<const char*>(units.data()));

    const std::string fromUnits = ucs2_utf8(units.data());
    if (!validUtf8(fromUnits)) abort();

    const std::vector<unsigned short> toUnits = utf8_ucs2(text);
    if (toUnits.size() != 2 * static_cast<size_t>(utf8_len(text)) + 1 || toUnits.back() != 0) abort();
    if (validUtf8(input) && ucs2_utf8(toUnits.data()) != input) abort();

    // A GBK text that converts is recovered from its UTF-8 form.
    const std::string utf8 = gbk_utf8(text);
    if (utf8 != input && utf8_gbk(utf8) != input) abort();
    // A text iconv converts is never given back unchanged for want of room.
    std::vector<char> roomy(4 * input.size() + 4, 0);
    if (code_convert("gbk", "utf-8", text, input.size(), roomy.data(), roomy.size()) == 0 &&
        utf8 != std::string(roomy.data())) {
        abort();
    }

    char out[64];
    (void)code_convert("gbk", "UTF-16LE", text, input.size(), out, sizeof out);
    return 0;
}
