/*
 * Answers size and count questions about text: the renderer does the measuring, and
 * utf8SequenceLength steps through the bytes.
 */
#include "engine/ui/TextMetrics.h"

#include "engine/ui/Utf8.h"

namespace plat {

Size measureText(const std::string& text, float fontSize) {
    TextStyle style;
    style.fontSize = fontSize;
    return render::measureText(text, style);
}

size_t codePointCount(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        const size_t length = utf8SequenceLength(text, i);
        // An invalid byte answers 0, so it is stepped over singly or the loop would never end.
        i += length == 0 ? 1 : length;
    }
    return count;
}

float lineHeight(float fontSize) { return measureText("Ag", fontSize).height; }

}  // namespace plat
