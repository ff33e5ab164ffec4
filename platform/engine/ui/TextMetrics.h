#pragma once
// Deterministic text metrics of the stand-in (no font files are read), shared by every
// widget that shows text. In units of the font size: an ASCII code point is 0.5 wide, any
// other code point 1.0 (a byte that is not valid UTF-8 counts as one such point); a line is
// 1.2 high; "\n" separates lines; the text is as wide as its widest line.
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/DrawList.h"

namespace plat {

constexpr float kLineHeightFactor = 1.2f;

// Width of one line (no "\n" inside) in font-size units.
float lineWidthUnits(const std::string& line);
// The lines of a text ("" is one empty line).
std::vector<std::string> splitLines(const std::string& text);
// The size a text takes at the font size.
Size measureText(const std::string& text, float fontSize);
// Number of UTF-8 code points (invalid bytes count one each).
size_t codePointCount(const std::string& text);

}  // namespace plat
