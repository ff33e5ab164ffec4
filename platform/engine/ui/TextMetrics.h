#pragma once
// Text measuring for every widget that shows text: the size a text takes as the renderer
// draws it (render/text/TextLayout.h). Main loop thread only.
#include <string>

#include "engine/base/Types.h"
#include "engine/core/DrawList.h"
#include "render/text/TextLayout.h"

namespace plat {

using render::measureText;

// The size of an unwrapped text in the default font at the font size.
Size measureText(const std::string& text, float fontSize);

}  // namespace plat
