/*
 * Measures and draws text with Pango through one shared cache of finished layouts, keyed by text
 * and style. measureText and showText both go through LayoutCache::get, so the size reported and
 * the glyphs drawn come from the same layout. A missing entry is built on first request with the
 * cache's single font map and context. Nothing here locks, so calls must not overlap between
 * threads.
 */
#include "render/text/TextLayout.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include <pango/pangocairo.h>

namespace plat::render {

const char* const kTextFontFamily = "Noto Sans CJK SC";

namespace {

// Enough for every label of a few screens; the whole cache is dropped when it is full.
constexpr size_t kMaxCachedLayouts = 4096;

// Pango's objects are reference counted, so the owning pointers drop their one reference instead
// of freeing memory.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

struct CachedLayout {
    LayoutPtr layout;
    Size size;
};

// The zero byte after each string keeps the fields apart: text "ab" with font "c" would otherwise
// get the same key as text "a" with font "bc". Numbers are compared to three decimals, so sizes
// 12.0001 and 12.0004 share one entry.
std::string cacheKey(const std::string& text, const TextStyle& style) {
    std::string key;
    key.reserve(text.size() + style.fontName.size() + 48);
    key.append(text).push_back('\0');
    key.append(style.fontName).push_back('\0');
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%.3f|%.3f|%.3f|%d|%d", style.fontSize, style.dimensions.width,
                  style.dimensions.height, static_cast<int>(style.hAlignment), static_cast<int>(style.vAlignment));
    key.append(numbers);
    return key;
}

PangoAlignment pangoAlignment(TextHAlignment alignment) {
    switch (alignment) {
        case TextHAlignment::Left: return PANGO_ALIGN_LEFT;
        case TextHAlignment::Right: return PANGO_ALIGN_RIGHT;
        case TextHAlignment::Center: break;
    }
    return PANGO_ALIGN_CENTER;
}

class LayoutCache {
public:
    LayoutCache() {
        m_fontMap.reset(pango_cairo_font_map_new());
        m_context.reset(pango_font_map_create_context(m_fontMap.get()));
        // Outlines without hinting: a text is as wide at any scale, so the picture matches the
        // sizes that layout code read.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(m_context.get(), options);
        cairo_font_options_destroy(options);
    }

    // The reference stays good only until the cache is cleared, which a later get may do itself
    // when the cache is full. Use it before asking for another text.
    const CachedLayout& get(const std::string& text, const TextStyle& style) {
        std::string key = cacheKey(text, style);
        auto it = m_layouts.find(key);
        if (it != m_layouts.end()) return it->second;
        if (m_layouts.size() >= kMaxCachedLayouts) m_layouts.clear();
        return m_layouts.emplace(std::move(key), make(text, style)).first->second;
    }

    size_t size() const { return m_layouts.size(); }
    void clear() { m_layouts.clear(); }

private:
    CachedLayout make(const std::string& text, const TextStyle& style) {
        CachedLayout cached;
        cached.layout.reset(pango_layout_new(m_context.get()));
        PangoLayout* layout = cached.layout.get();

        PangoFontDescription* font = pango_font_description_new();
        pango_font_description_set_family(font, kTextFontFamily);
        // A size of zero or less is laid out at 1. The absolute size is in device units rather
        // than points, so no resolution enters into it: 24 becomes 24 * 1024 = 24576 Pango units.
        const double size = style.fontSize > 0 ? style.fontSize : 1;
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_font_description_free(font);

        // Pango expects valid UTF-8, so bad bytes are replaced first. The result is a new
        // zero-terminated string, hence the -1; the layout keeps its own copy, so it can be freed
        // at once.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        pango_layout_set_text(layout, valid, -1);
        g_free(valid);

        pango_layout_set_alignment(layout, pangoAlignment(style.hAlignment));
        // Without a width, lines break only where the text itself has breaks. With one, they break
        // between words, and inside a word only when it does not fit on a line.
        if (style.dimensions.width > 0) {
            pango_layout_set_width(layout, static_cast<int>(style.dimensions.width * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        // The logical rectangle counts line height and spaces, not just inked pixels. Rounding up
        // keeps the box from being narrower than the text: 10445 units are 10.2 pixels and are
        // reported as 11.
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        cached.size = Size(std::ceil(static_cast<float>(logical.width) / PANGO_SCALE),
                           std::ceil(static_cast<float>(logical.height) / PANGO_SCALE));
        return cached;
    }

    std::unique_ptr<PangoFontMap, GObjectUnref> m_fontMap;
    std::unique_ptr<PangoContext, GObjectUnref> m_context;
    std::unordered_map<std::string, CachedLayout> m_layouts;
};

LayoutCache& cache() {
    static LayoutCache* instance = new LayoutCache;  // lives to the end of the process
    return *instance;
}

}  // namespace

Size measureText(const std::string& text, const TextStyle& style) { return cache().get(text, style).size; }

void showText(cairo_t* cr, const std::string& text, const TextStyle& style, const Size& box) {
    const CachedLayout& cached = cache().get(text, style);
    PangoLayout* layout = cached.layout.get();
    double x = 0;
    // Wrapped text keeps x at 0, since Pango has already aligned its lines within the layout's
    // width.
    if (style.dimensions.width <= 0) {
        // Unwrapped text aligns inside the box by its own width.
        if (style.hAlignment == TextHAlignment::Center) x = (box.width - cached.size.width) / 2;
        else if (style.hAlignment == TextHAlignment::Right) x = box.width - cached.size.width;
    }
    // Top alignment stays at 0. In a box 40 high, text 24 high starts at 8 when centred and at 16
    // at the bottom; text taller than the box gets a negative y and sticks out above it.
    double y = 0;
    if (style.vAlignment == TextVAlignment::Center) y = (box.height - cached.size.height) / 2;
    else if (style.vAlignment == TextVAlignment::Bottom) y = box.height - cached.size.height;
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    // Drops the current point set by the move above, so that it does not leak into the caller's
    // next path.
    cairo_new_path(cr);
}

size_t cachedTextLayouts() { return cache().size(); }
void clearTextLayouts() { cache().clear(); }

}  // namespace plat::render
