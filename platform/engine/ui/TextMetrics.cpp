#include "engine/ui/TextMetrics.h"

#include <algorithm>

#include "engine/ui/Utf8.h"

namespace plat {

namespace {

template <class Visit>
void forEachCodePoint(const std::string& text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8SequenceLength(text, i);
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
