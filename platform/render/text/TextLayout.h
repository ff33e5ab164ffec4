#pragma once
// Text laid out with Pango in the CJK font the install script provides ("Noto Sans CJK SC";
// its Latin glyphs serve every other font name, so sizes do not depend on what else is
// installed). Layouts are cached by (text, font, size, dimensions, alignment), so a frame that
// redraws the same labels lays nothing out again. Needs no display. Main loop thread only.
//
// The size of a text is its logical extent (line height and advance widths) rounded up to
// whole points. With a dimension width the text wraps at word (or character) boundaries
// inside it; the dimensions themselves are the label's box, this is only what the text takes.
// Text that is not valid UTF-8 is shown with replacement characters.
#include <cstddef>
#include <string>

#include "engine/base/Types.h"
#include "engine/core/DrawList.h"

typedef struct _cairo cairo_t;

namespace plat::render {

extern const char* const kTextFontFamily;

Size measureText(const std::string& text, const TextStyle& style);

// Draws the text into `box` (the label's box, origin top-left, y down in the current cairo
// user space) with the style's alignments, in the cairo context's current source. Text beyond
// the box is drawn too: clipping is the caller's (the painter clips labels of set dimensions).
void showText(cairo_t* cr, const std::string& text, const TextStyle& style, const Size& box);

// Cache hooks for tests and benchmarks.
size_t cachedTextLayouts();
void clearTextLayouts();

}  // namespace plat::render
