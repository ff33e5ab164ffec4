#pragma once
// Amounts as texts for the number fonts, number labels on glyph images and small text checks.
// Amounts are formatted by CParameterGlobal::GetRadixPoint_c. In the number fonts the glyph
// ':' is the decimal point and '/' the sign. Main loop thread only.
#include <string>

namespace plat {
class LabelAtlas;
}

// Replaces every '.' by ':' in place (null: nothing).
void pfTtfToAtlas(char* text);
// Type 1: a copy with '.' replaced by ':'; other types: the text itself.
std::string pfTtfToAtlas(const std::string& text, int type);
// Type 0: the formatted amount; 1: pfL2CAndChangeDot; 2: pfL2CAndChangeDotSign; any other type
// gives none (the empty text).
std::string pfTtfToAtlas(long amount, int type);
// The formatted amount (at most 20 characters) with '.' replaced by ':'.
std::string pfL2CAndChangeDot(long amount);
// '/' and the formatted amount with '.' replaced by ':', without the '-' of a negative amount
// (at most 20 characters in all).
std::string pfL2CAndChangeDotSign(long amount);
// A number label on the glyph image with an empty text: type 0 has 10 glyphs from '0', 1 has
// 11 from '0', 2 has 12 from '/'; the glyphs share the image's width and take its height.
// Null for other types or a missing image.
plat::LabelAtlas* pfCreateLabelAtlas(const std::string& image, int type);
// True when the first `length` characters of text are all decimal digits.
bool pfCheckNum(const char* text, int length);
// 1 for an odd value, else 2.
int pfDefineSex(int value);
