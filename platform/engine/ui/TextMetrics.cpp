#include "engine/ui/TextMetrics.h"

#include <algorithm>

namespace plat {

namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid sequence.
size_t sequenceLength(const std::string& text, size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    else return 0;
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
    return length;
}

template <class Visit>
void forEachCodePoint(const std::string& text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = sequenceLength(text, i);
        visit(length == 1);
        i += length == 0 ? 1 : length;
    }
}

}  // namespace

float lineWidthUnits(const std::string& line) {
    float units = 0;
    forEachCodePoint(line, [&](bool ascii) { units += ascii ? 0.5f : 1.0f; });
    return units;
}

size_t codePointCount(const std::string& text) {
    size_t count = 0;
    forEachCodePoint(text, [&](bool) { ++count; });
    return count;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

Size measureText(const std::string& text, float fontSize) {
    const std::vector<std::string> lines = splitLines(text);
    float widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, lineWidthUnits(line));
    return Size(widest * fontSize, kLineHeightFactor * fontSize * static_cast<float>(lines.size()));
}

}  // namespace plat
