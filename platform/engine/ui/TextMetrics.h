#pragma once
// Text measuring for every widget that shows text: the size a text takes as the renderer
// draws it (render/text/TextLayout.h). Main loop thread only.
#include <cstddef>
#include <string>

#include "engine/base/Types.h"
#include "engine/core/DrawList.h"
#include "render/text/TextLayout.h"

namespace plat {

using render::measureText;

// The size of an unwrapped text in the default font at the font size.
Size measureText(const std::string& text, float fontSize);

// Number of UTF-8 code points; a byte that starts no valid sequence counts as one.
size_t codePointCount(const std::string& text);

// Height of one line of text at the font size, as labels draw it.
float lineHeight(float fontSize);

}  // namespace plat
