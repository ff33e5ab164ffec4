/*
 * Turns amounts into texts made of the characters a glyph image holds, and builds the labels that
 * draw them. In ASCII '/' comes just before '0' and ':' just after '9', so sign, digits and
 * decimal point form one unbroken run of glyphs. An amount is formatted, cut to the length limit
 * and only then has its dots replaced. Types 1 and 2 mean the same for texts and labels, so both
 * must be made with the same type.
 */
#include "game_base/NumberText.h"

#include <algorithm>

#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"
#include "plaza_services/ParameterGlobal.h"

namespace {
constexpr size_t kAtlasTextLength = 20;

std::string formattedAmount(long amount) {
    char text[CParameterGlobal::kAmountTextSize] = {};
    CParameterGlobal::shared()->GetRadixPoint_c(text, amount, 0);
    return text;
}

std::string dotsToColons(std::string text) {
    std::replace(text.begin(), text.end(), '.', ':');
    return text;
}
}  // namespace

void pfTtfToAtlas(char* text) {
    for (; text && *text; ++text) {
        if (*text == '.') *text = ':';
    }
}

std::string pfTtfToAtlas(const std::string& text, int type) { return type == 1 ? dotsToColons(text) : text; }

std::string pfTtfToAtlas(long amount, int type) {
    switch (type) {
        case 0: return formattedAmount(amount);
        case 1: return pfL2CAndChangeDot(amount);
        case 2: return pfL2CAndChangeDotSign(amount);
        default: return {};
    }
}

std::string pfL2CAndChangeDot(long amount) {
    return dotsToColons(formattedAmount(amount).substr(0, kAtlasTextLength));
}

std::string pfL2CAndChangeDotSign(long amount) {
    // The '/' goes in front of positive amounts too: a formatted "-12.50" and a formatted "12.50"
    // both end as "/12:50".
    std::string digits = formattedAmount(amount);
    if (!digits.empty() && digits[0] == '-') digits.erase(0, 1);
    // The cut counts the '/', so at most 19 characters of the amount remain.
    return dotsToColons(("/" + digits).substr(0, kAtlasTextLength));
}

plat::LabelAtlas* pfCreateLabelAtlas(const std::string& image, int type) {
    int glyphs = 0;
    unsigned first = '0';
    switch (type) {
        case 0: glyphs = 10; break;
        case 1: glyphs = 11; break;
        case 2: glyphs = 12; first = '/'; break;
        default: return nullptr;
    }
    plat::Texture2D* texture = plat::TextureCache::getInstance()->addImage(image);
    if (!texture) return nullptr;
    // A type 2 image 240 pixels wide gives glyphs 20 pixels wide.
    return plat::LabelAtlas::create("", image, texture->pixelsWide() / glyphs, texture->pixelsHigh(), first);
}

bool pfCheckNum(const char* text, int length) {
    // A null text passes only when no characters are asked for, just as a length of 0 passes for
    // any text.
    if (!text) return length <= 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;  // the terminator ends a short text
    }
    return true;
}

int pfDefineSex(int value) { return (value & 1) ? 1 : 2; }
