/*
 * Walks UTF-8 text by code point; the prefix and drop-last functions step with utf8SequenceLength
 * and move one byte where it answers 0, so their loops end.
 */
#include "engine/ui/Utf8.h"

namespace plat {

size_t utf8SequenceLength(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only start overlong two-byte forms, so they are not leads.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    // A sequence cut off by the end of the text is invalid, and this check keeps the loop below
    // inside the text.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

size_t utf8PrefixBytes(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n) {
        const size_t length = utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return i;
}

std::string utf8DropLast(const std::string& text) {
    size_t last = 0;
    for (size_t i = 0; i < text.size();) {
        last = i;
        const size_t length = utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return text.substr(0, last);
}

}  // namespace plat
