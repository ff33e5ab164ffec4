#include "render/Painter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <cairo.h>

#include "engine/services/Texture2D.h"
#include "render/text/TextLayout.h"

namespace plat::render {

namespace {

struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;

const Color4B kPlaceholderFill(150, 150, 150, 255);
const Color4B kPlaceholderOutline(70, 70, 70, 255);

bool isWhite(const Color4B& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

uint32_t tintPixel(uint32_t argb, const Color4B& tint) {
    const uint32_t a = argb >> 24;
    const uint32_t r = ((argb >> 16) & 0xff) * tint.r / 255;
    const uint32_t g = ((argb >> 8) & 0xff) * tint.g / 255;
    const uint32_t b = (argb & 0xff) * tint.b / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void setSource(cairo_t* cr, const Color4B& c, uint8_t alpha) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha / 255.0);
}

// Where a node-space point of the quad samples the source, as an affine map to pixels of the
// source rectangle (origin at its top-left corner in the texture).
cairo_matrix_t sourceMatrix(const DrawCommand& command) {
    const Rect& r = command.rect;
    const float sw = command.source.size.width, sh = command.source.size.height;
    // (nu, nv): 0..1 across the quad from its top-left corner, as the image is seen.
    auto sample = [&](float nu, float nv) {
        if (command.flipX) nu = 1 - nu;
        if (command.flipY) nv = 1 - nv;
        const float ix = nu * sw, iy = nv * sh;
        // A frame stored turned clockwise: its left edge runs along the stored region's top.
        return command.sourceRotated ? std::make_pair(sh - iy, ix) : std::make_pair(ix, iy);
    };
    const auto p00 = sample(0, 0), p10 = sample(1, 0), p01 = sample(0, 1);
    const double du_x = (p10.first - p00.first) / r.size.width, du_y = (p10.second - p00.second) / r.size.width;
    const double dv_x = -(p01.first - p00.first) / r.size.height, dv_y = -(p01.second - p00.second) / r.size.height;
    const double top = r.origin.y + r.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, du_x, du_y, dv_x, dv_y, p00.first - du_x * r.origin.x - dv_x * top,
                      p00.second - du_y * r.origin.x - dv_y * top);
    return m;
}

}  // namespace

// Surfaces over the pixels of the textures in the list being painted (tinted copies too); the
// list retains its textures, so the pixels stay put while it is painted.
struct Painter::Surfaces {
    std::map<const Bitmap*, SurfacePtr> plain;
    std::map<std::pair<const Bitmap*, uint32_t>, std::pair<std::vector<uint32_t>, SurfacePtr>> tinted;

    cairo_surface_t* of(const Bitmap& bitmap, const Color4B& tint) {
        if (isWhite(tint)) {
            SurfacePtr& surface = plain[&bitmap];
            if (!surface) surface = wrap(const_cast<uint32_t*>(bitmap.argb.data()), bitmap);
            return surface.get();
        }
        const uint32_t key = (uint32_t(tint.r) << 16) | (uint32_t(tint.g) << 8) | tint.b;
        auto& entry = tinted[{&bitmap, key}];
        if (!entry.second) {
            entry.first.resize(bitmap.argb.size());
            std::transform(bitmap.argb.begin(), bitmap.argb.end(), entry.first.begin(),
                           [&](uint32_t p) { return tintPixel(p, tint); });
            entry.second = wrap(entry.first.data(), bitmap);
        }
        return entry.second.get();
    }

    static SurfacePtr wrap(uint32_t* pixels, const Bitmap& bitmap) {
        return SurfacePtr(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                              CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                              bitmap.width * 4));
    }
};

Painter::Painter(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_surfaces(std::make_unique<Surfaces>()) {
    m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    m_cr = cairo_create(m_target);
}

Painter::~Painter() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_target);
}

void Painter::setWorldToPicture(float scaleX, float scaleY, float offsetX, float offsetY) {
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_offsetX = offsetX;
    m_offsetY = offsetY;
}

void Painter::clear(const Color4B& color) {
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
    setSource(m_cr, color, color.a);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void Painter::useNodeSpace(const DrawCommand& command) {
    const AffineTransform& t = command.toWorld;
    cairo_matrix_t world;
    cairo_matrix_init(&world, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_matrix_t picture;
    cairo_matrix_init(&picture, m_scaleX, 0, 0, -m_scaleY, m_offsetX, m_height - m_offsetY);
    cairo_matrix_t both;
    cairo_matrix_multiply(&both, &world, &picture);  // node -> world, then world -> picture
    cairo_set_matrix(m_cr, &both);
}

void Painter::paint(const DrawList& list) {
    for (const DrawCommand& command : list.commands()) {
        switch (command.kind) {
            case DrawCommand::Kind::TexturedQuad: quad(command); break;
            case DrawCommand::Kind::SolidRect: solidRect(command); break;
            case DrawCommand::Kind::Text: text(command); break;
            case DrawCommand::Kind::PushClip: pushClip(command); break;
            case DrawCommand::Kind::PopClip:
                if (m_clipDepth > 0) {
                    cairo_restore(m_cr);
                    --m_clipDepth;
                }
                break;
        }
    }
    while (m_clipDepth > 0) {
        cairo_restore(m_cr);
        --m_clipDepth;
    }
    m_surfaces = std::make_unique<Surfaces>();
}

void Painter::quad(const DrawCommand& command) {
    const Rect& r = command.rect;
    if (r.size.width <= 0 || r.size.height <= 0 || command.color.a == 0 || !command.texture) return;
    const Bitmap* bitmap = command.texture->pixels();
    if (!bitmap) return placeholder(command);

    // The stored region of the source in the texture, clipped to the texture.
    const Rect& s = command.source;
    const float regionW = command.sourceRotated ? s.size.height : s.size.width;
    const float regionH = command.sourceRotated ? s.size.width : s.size.height;
    const int x0 = std::max(0, static_cast<int>(std::lround(s.origin.x)));
    const int y0 = std::max(0, static_cast<int>(std::lround(s.origin.y)));
    const int x1 = std::min(bitmap->width, static_cast<int>(std::lround(s.origin.x + regionW)));
    const int y1 = std::min(bitmap->height, static_cast<int>(std::lround(s.origin.y + regionH)));
    if (x1 <= x0 || y1 <= y0 || s.size.width <= 0 || s.size.height <= 0) return;

    cairo_surface_t* texture = m_surfaces->of(*bitmap, command.color);
    SurfacePtr region(cairo_surface_create_for_rectangle(texture, x0, y0, x1 - x0, y1 - y0));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(region.get());
    cairo_matrix_t m = sourceMatrix(command);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);

    useNodeSpace(command);
    cairo_set_source(m_cr, pattern);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    if (command.color.a == 255) {
        cairo_fill(m_cr);
    } else {
        cairo_save(m_cr);
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, command.color.a / 255.0);
        cairo_restore(m_cr);
    }
    cairo_pattern_destroy(pattern);
}

void Painter::placeholder(const DrawCommand& command) {
    const Rect& r = command.rect;
    useNodeSpace(command);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    setSource(m_cr, kPlaceholderFill, command.color.a);
    cairo_fill_preserve(m_cr);
    cairo_identity_matrix(m_cr);  // a one-pixel outline whatever the scale
    cairo_set_line_width(m_cr, 1);
    setSource(m_cr, kPlaceholderOutline, command.color.a);
    cairo_stroke(m_cr);
}

void Painter::solidRect(const DrawCommand& command) {
    const Rect& r = command.rect;
    if (command.color.a == 0) return;
    useNodeSpace(command);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    setSource(m_cr, command.color, command.color.a);
    cairo_fill(m_cr);
}

void Painter::text(const DrawCommand& command) {
    if (command.color.a == 0 || command.text.empty()) return;
    const Rect& r = command.rect;
    useNodeSpace(command);
    // Text lays out from the box's top-left corner downwards.
    cairo_translate(m_cr, r.origin.x, r.origin.y + r.size.height);
    cairo_scale(m_cr, 1, -1);
    setSource(m_cr, command.color, command.color.a);
    showText(m_cr, command.text, command.style, r.size);
}

void Painter::pushClip(const DrawCommand& command) {
    const Rect& r = command.rect;
    cairo_save(m_cr);
    ++m_clipDepth;
    useNodeSpace(command);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, std::max(0.0f, r.size.width), std::max(0.0f, r.size.height));
    cairo_clip(m_cr);
}

Picture Painter::picture() const {
    cairo_surface_flush(m_target);
    Picture picture;
    picture.width = m_width;
    picture.height = m_height;
    picture.rgba.resize(size_t(m_width) * m_height * 4);
    const unsigned char* data = cairo_image_surface_get_data(m_target);
    const int stride = cairo_image_surface_get_stride(m_target);
    uint8_t* out = picture.rgba.data();
    for (int y = 0; y < m_height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < m_width; ++x, out += 4) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a != 255 && a != 0) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            out[0] = static_cast<uint8_t>(std::min(r, 255u));
            out[1] = static_cast<uint8_t>(std::min(g, 255u));
            out[2] = static_cast<uint8_t>(std::min(b, 255u));
            out[3] = static_cast<uint8_t>(a);
        }
    }
    return picture;
}

}  // namespace plat::render
