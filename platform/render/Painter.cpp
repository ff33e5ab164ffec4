/*
 * Draws a list of commands into a cairo image and hands the result out as a plain RGBA picture.
 * paint takes the commands in order; each drawing command sets the matrix from node space to
 * picture pixels itself, so only the open clips carry over from one command to the next. Quads are
 * composited straight onto the image's pixels with pixman while every open clip is a box of whole
 * pixels, and go through cairo while a turned clip is open.
 */
#include "render/Painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include <cairo.h>
#include <pixman.h>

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
        // Flips apply to the image as seen, before the turn into the stored region, so a turned
        // frame flips on the same axes as an upright one.
        if (command.flipX) nu = 1 - nu;
        if (command.flipY) nv = 1 - nv;
        const float ix = nu * sw, iy = nv * sh;
        // A frame stored turned clockwise: its left edge runs along the stored region's top.
        return command.sourceRotated ? std::make_pair(sh - iy, ix) : std::make_pair(ix, iy);
    };
    // Three corners fix the affine map: the steps along the top and left edges, divided by the
    // rect's size, are source pixels per node unit. quad has already returned for an empty rect,
    // so the divisions are defined. Node y grows upwards and source y downwards, hence the minus
    // signs: for a rect of height 20 at y 0 with a source of the same size, y 20 maps to source
    // row 0 and y 0 to 20.
    const auto p00 = sample(0, 0), p10 = sample(1, 0), p01 = sample(0, 1);
    const double du_x = (p10.first - p00.first) / r.size.width, du_y = (p10.second - p00.second) / r.size.width;
    const double dv_x = -(p01.first - p00.first) / r.size.height, dv_y = -(p01.second - p00.second) / r.size.height;
    const double top = r.origin.y + r.size.height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, du_x, du_y, dv_x, dv_y, p00.first - du_x * r.origin.x - dv_x * top,
                      p00.second - du_y * r.origin.x - dv_y * top);
    return m;
}

bool near(double value, double target) { return std::fabs(value - target) < 1e-4; }

// No rotation other than quarter turns, no skew: rectangles stay rectangles of the picture.
bool isAxisAligned(const cairo_matrix_t& m) {
    return (near(m.xy, 0) && near(m.yx, 0)) || (near(m.xx, 0) && near(m.yy, 0));
}

// Every coefficient 0 or +-1 with one non-zero per row: one texel per pixel.
bool isUnitOrSwap(const cairo_matrix_t& m) {
    auto unit = [](double v) { return near(std::fabs(v), 1); };
    return (unit(m.xx) && unit(m.yy) && near(m.xy, 0) && near(m.yx, 0)) ||
           (unit(m.xy) && unit(m.yx) && near(m.xx, 0) && near(m.yy, 0));
}

}  // namespace

// Surfaces over the pixels of the textures in the list being painted, and the tinted copies of
// the regions quads show; the list retains its textures, so the pixels stay put while it is
// painted.
struct Painter::Surfaces {
    // Keyed by the bitmap's address, so an entry must not outlive the bitmap.
    std::map<const Bitmap*, SurfacePtr> plain;
    // Cairo does not copy the pixels it wraps. Growing the outer vector moves the inner ones
    // without moving their buffers, so surfaces made earlier stay valid. Declared before tinted,
    // so that the surfaces are destroyed before their pixels.
    std::vector<std::vector<uint32_t>> tintedPixels;
    std::vector<SurfacePtr> tinted;

    cairo_surface_t* of(const Bitmap& bitmap) {
        SurfacePtr& surface = plain[&bitmap];
        if (!surface) surface = wrap(const_cast<uint32_t*>(bitmap.argb.data()), bitmap.width, bitmap.height);
        return surface.get();
    }

    // A tinted copy of the region (x, y, w, h) of the bitmap.
    cairo_surface_t* tintedRegion(const Bitmap& bitmap, int x, int y, int w, int h, const Color4B& tint) {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int row = 0; row < h; ++row) {
            const uint32_t* in = &bitmap.argb[size_t(y + row) * bitmap.width + x];
            std::transform(in, in + w, &pixels[size_t(row) * w], [&](uint32_t p) { return tintPixel(p, tint); });
        }
        tintedPixels.push_back(std::move(pixels));
        tinted.push_back(wrap(tintedPixels.back().data(), w, h));
        return tinted.back().get();
    }

    static SurfacePtr wrap(uint32_t* pixels, int width, int height) {
        return SurfacePtr(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                              CAIRO_FORMAT_ARGB32, width, height, width * 4));
    }
};

// A size below 1 becomes 1. The pixman image shares the surface's memory and stride instead of
// holding a copy, so it must be released before m_target.
Painter::Painter(int width, int height)
    : m_width(std::max(1, width)), m_height(std::max(1, height)), m_surfaces(std::make_unique<Surfaces>()) {
    m_target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
    m_cr = cairo_create(m_target);
    m_pixmanTarget = pixman_image_create_bits(PIXMAN_a8r8g8b8, m_width, m_height,
                                              reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_target)),
                                              cairo_image_surface_get_stride(m_target));
}

Painter::~Painter() {
    pixman_image_unref(m_pixmanTarget);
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
    // SOURCE replaces the pixels, alpha included; the default OVER would blend a translucent
    // colour with the old picture.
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
    // World y runs up and picture y runs down, hence the negative scale: with height 600, scale 1
    // and offset 0, world y 100 lands on picture y 500.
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
            case DrawCommand::Kind::PopClip: popClip(); break;
        }
    }
    while (!m_clips.empty()) popClip();
    // The cached surfaces point at pixels that the list keeps in place, so none may be kept for
    // the next paint. The tinted copies are freed with them.
    m_surfaces = std::make_unique<Surfaces>();
}

void Painter::quad(const DrawCommand& command) {
    const Rect& r = command.rect;
    if (r.size.width <= 0 || r.size.height <= 0 || command.color.a == 0 || !command.texture) return;
    const Bitmap* bitmap = command.texture->pixels();
    if (!bitmap) return placeholder(command);

    // The stored region of the source in the texture, clipped to the texture.
    const Rect& s = command.source;
    // source.size is the size as seen; a turned frame is stored with width and height exchanged,
    // so a 30 by 10 frame takes a 10 by 30 region.
    const float regionW = command.sourceRotated ? s.size.height : s.size.width;
    const float regionH = command.sourceRotated ? s.size.width : s.size.height;
    const int sx0 = std::max(0, static_cast<int>(std::lround(s.origin.x)));
    const int sy0 = std::max(0, static_cast<int>(std::lround(s.origin.y)));
    int x1 = std::min(bitmap->width, static_cast<int>(std::lround(s.origin.x + regionW)));
    int y1 = std::min(bitmap->height, static_cast<int>(std::lround(s.origin.y + regionH)));
    if (x1 <= sx0 || y1 <= sy0 || s.size.width <= 0 || s.size.height <= 0) return;

    // A tint multiplies a copy of the region only (a tinted sprite of a large sheet stays cheap).
    int x0 = sx0, y0 = sy0;
    cairo_surface_t* texture = nullptr;
    if (isWhite(command.color)) {
        texture = m_surfaces->of(*bitmap);
    } else {
        texture = m_surfaces->tintedRegion(*bitmap, sx0, sy0, x1 - sx0, y1 - sy0, command.color);
        // The tinted copy begins at the region's corner, so the box moves to the origin, ends
        // before start: (64, 32) to (96, 48) becomes (0, 0) to (32, 16).
        x1 -= x0, y1 -= y0;
        x0 = y0 = 0;
    }
    const cairo_matrix_t nodeToSource = sourceMatrix(command);
    useNodeSpace(command);
    cairo_matrix_t nodeToPicture;
    cairo_get_matrix(m_cr, &nodeToPicture);
    if (m_unalignedClips == 0) {
        // Composited directly over the quad's box of whole pixels. A quad that is not turned
        // is snapped to that box (crisp edges, one texel per pixel at its own size); a turned
        // one samples transparency outside its region, which smooths its edges.
        const bool aligned = isAxisAligned(nodeToPicture);
        double xs[4] = {r.origin.x, r.origin.x + r.size.width, r.origin.x, r.origin.x + r.size.width};
        double ys[4] = {r.origin.y, r.origin.y, r.origin.y + r.size.height, r.origin.y + r.size.height};
        for (int i = 0; i < 4; ++i) cairo_matrix_transform_point(&nodeToPicture, &xs[i], &ys[i]);
        const double minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
        const double minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
        // An aligned quad from x 10.4 to 20.4 snaps to 10 and 20; the bounds of a turned one widen
        // to 10 and 21, so that no partly covered pixel is lost.
        const int left = static_cast<int>(aligned ? std::lround(minX) : std::floor(minX));
        const int right = static_cast<int>(aligned ? std::lround(maxX) : std::ceil(maxX));
        const int top = static_cast<int>(aligned ? std::lround(minY) : std::floor(minY));
        const int bottom = static_cast<int>(aligned ? std::lround(maxY) : std::ceil(maxY));
        if (right <= left || bottom <= top) return;
        cairo_matrix_t pictureToNode = nodeToPicture;
        if (cairo_matrix_invert(&pictureToNode) != CAIRO_STATUS_SUCCESS) return;
        cairo_matrix_t pictureToSource;
        // Works backwards from a picture pixel: picture to node, then node to the texel to read.
        cairo_matrix_multiply(&pictureToSource, &pictureToNode, &nodeToSource);
        compositeRegion(texture, x0, y0, x1 - x0, y1 - y0, pictureToSource, aligned, left, top, right - left,
                        bottom - top, command.color.a);
        return;
    }
    // Inside a turned clip: through cairo, which clips to any path.
    SurfacePtr region(cairo_surface_create_for_rectangle(texture, x0, y0, x1 - x0, y1 - y0));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(region.get());
    // PAD repeats the edge texels, so bilinear sampling does not blend the region's border with
    // transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_matrix(pattern, &nodeToSource);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    fillWithAlpha(pattern, command.color.a);
    cairo_pattern_destroy(pattern);
}

void Painter::compositeRegion(cairo_surface_t* texture, int rx, int ry, int rw, int rh, cairo_matrix_t pictureToSource,
                              bool aligned, int left, int top, int width, int height, uint8_t alpha) {
    auto* base = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(texture));
    const int textureStride = cairo_image_surface_get_stride(texture);
    // The region as an image of its own, so sampling never leaves it.
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, rw, rh, reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(base) + size_t(ry) * textureStride) + rx,
        textureStride);
    const bool texelPerPixel = aligned && isUnitOrSwap(pictureToSource);
    // Pixman applies the transform to source coordinates that start here; starting at the box's
    // own picture position lets pictureToSource serve as the transform unchanged.
    int sourceX = left, sourceY = top;
    if (texelPerPixel) {
        // Snapping the quad to whole pixels can leave the offsets a fraction off; rounding puts
        // each sample on one texel.
        for (double* v : {&pictureToSource.xx, &pictureToSource.xy, &pictureToSource.yx, &pictureToSource.yy,
                          &pictureToSource.x0, &pictureToSource.y0})
            *v = std::round(*v);
    }
    // A plain shift needs no transform, so the offset goes into the reading position: with left
    // 100 and x0 -100, reading starts at texel 0. Mirrored and quarter-turned quads still take the
    // transform.
    const bool copy = texelPerPixel && pictureToSource.xx == 1 && pictureToSource.yy == 1;
    if (copy) {
        sourceX += static_cast<int>(pictureToSource.x0);
        sourceY += static_cast<int>(pictureToSource.y0);
    } else {
        pixman_transform_t transform;
        pixman_transform_init_identity(&transform);
        transform.matrix[0][0] = pixman_double_to_fixed(pictureToSource.xx);
        transform.matrix[0][1] = pixman_double_to_fixed(pictureToSource.xy);
        transform.matrix[0][2] = pixman_double_to_fixed(pictureToSource.x0);
        transform.matrix[1][0] = pixman_double_to_fixed(pictureToSource.yx);
        transform.matrix[1][1] = pixman_double_to_fixed(pictureToSource.yy);
        transform.matrix[1][2] = pixman_double_to_fixed(pictureToSource.y0);
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, texelPerPixel ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(source, aligned ? PIXMAN_REPEAT_PAD : PIXMAN_REPEAT_NONE);
    }
    pixman_image_t* mask = nullptr;
    if (alpha != 255) {
        // 257 stretches 8 bits to pixman's 16: 128 becomes 32896, and 255 would reach 65535. Only
        // the mask's alpha takes part, so its black does not darken the quad.
        const pixman_color_t shade{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
        mask = pixman_image_create_solid_fill(&shade);
    }
    // The clip: the innermost box of the clip stack (all boxes, as no turned clip is open).
    int x = left, y = top, w = width, h = height;
    if (!m_clipBoxes.empty()) {
        const ClipBox& clip = m_clipBoxes.back();
        const int cx0 = std::max(x, clip.x0), cy0 = std::max(y, clip.y0);
        const int cx1 = std::min(x + w, clip.x1), cy1 = std::min(y + h, clip.y1);
        // Cutting the left or top side moves the reading position by the same amount, so the image
        // is cropped and not shifted: a box from x 10 clipped at 15 starts reading 5 further on.
        sourceX += cx0 - x, sourceY += cy0 - y;
        x = cx0, y = cy0, w = cx1 - cx0, h = cy1 - cy0;
    }
    if (w > 0 && h > 0) {
        // Cairo may hold drawing back or cache the surface, so it is flushed before its memory is
        // written directly and told afterwards which part changed.
        cairo_surface_flush(m_target);
        pixman_image_composite32(PIXMAN_OP_OVER, source, mask, m_pixmanTarget, sourceX, sourceY, 0, 0, x, y, w, h);
        cairo_surface_mark_dirty_rectangle(m_target, x, y, w, h);
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(source);
}

// Fills the current path with the pattern at the opacity.
void Painter::fillWithAlpha(cairo_pattern_t* pattern, uint8_t alpha) {
    cairo_set_source(m_cr, pattern);
    if (alpha == 255) {
        cairo_fill(m_cr);
        return;
    }
    // Cairo has no fill with an opacity, so the path becomes a clip and the whole clip is painted;
    // the restore takes it off again. Both branches use up the path.
    cairo_save(m_cr);
    cairo_clip(m_cr);
    cairo_paint_with_alpha(m_cr, alpha / 255.0);
    cairo_restore(m_cr);
}

void Painter::placeholder(const DrawCommand& command) {
    const Rect& r = command.rect;
    useNodeSpace(command);
    cairo_rectangle(m_cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
    setSource(m_cr, kPlaceholderFill, command.color.a);
    // The path is kept for the outline. Its points went to picture space when they were added, so
    // resetting the matrix below affects the line width but not the shape.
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
    // Node y grows upwards but text layout runs down, so y is turned over; the box then spans (0,
    // 0) to r.size in layout coordinates.
    cairo_scale(m_cr, 1, -1);
    setSource(m_cr, command.color, command.color.a);
    const bool boxed = command.style.dimensions.width > 0 || command.style.dimensions.height > 0;
    if (boxed) {
        // A label of given dimensions shows no text beyond them.
        cairo_save(m_cr);
        cairo_rectangle(m_cr, 0, 0, r.size.width, r.size.height);
        cairo_clip(m_cr);
    }
    showText(m_cr, command.text, command.style, r.size);
    if (boxed) cairo_restore(m_cr);
}

void Painter::pushClip(const DrawCommand& command) {
    const Rect& r = command.rect;
    // Matched by the restore in popClip, which takes the clip off and brings back the earlier
    // matrix.
    cairo_save(m_cr);
    useNodeSpace(command);
    const double w = std::max(0.0f, r.size.width), h = std::max(0.0f, r.size.height);
    cairo_matrix_t nodeToPicture;
    cairo_get_matrix(m_cr, &nodeToPicture);
    const bool aligned = isAxisAligned(nodeToPicture);
    if (aligned) {
        // Whole pixels, the same box for cairo and for the direct composites.
        double ax = r.origin.x, ay = r.origin.y, bx = r.origin.x + w, by = r.origin.y + h;
        cairo_matrix_transform_point(&nodeToPicture, &ax, &ay);
        cairo_matrix_transform_point(&nodeToPicture, &bx, &by);
        ClipBox box{static_cast<int>(std::lround(std::min(ax, bx))), static_cast<int>(std::lround(std::min(ay, by))),
                    static_cast<int>(std::lround(std::max(ax, bx))), static_cast<int>(std::lround(std::max(ay, by)))};
        // Each stored box is already cut to the ones around it, so compositeRegion needs only the
        // last: 60 to 140 inside 0 to 100 gives 60 to 100.
        if (!m_clipBoxes.empty()) {
            const ClipBox& outer = m_clipBoxes.back();
            box = ClipBox{std::max(box.x0, outer.x0), std::max(box.y0, outer.y0), std::min(box.x1, outer.x1),
                          std::min(box.y1, outer.y1)};
        }
        // Boxes that do not overlap leave the end before the start: 80 to 120 inside 0 to 50 gives
        // 80 to 50. Raising the end to 80 makes an empty box, which hides everything drawn under
        // it.
        box.x1 = std::max(box.x1, box.x0);
        box.y1 = std::max(box.y1, box.y0);
        m_clipBoxes.push_back(box);
        cairo_identity_matrix(m_cr);
        cairo_rectangle(m_cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
    } else {
        // A turned clip has no entry in m_clipBoxes, so while this count is above 0 quad must
        // leave the clipping to cairo.
        ++m_unalignedClips;
        cairo_rectangle(m_cr, r.origin.x, r.origin.y, w, h);
    }
    // Records which kind of clip was opened, so that popClip undoes the matching box or count.
    m_clips.push_back(aligned);
    cairo_clip(m_cr);
}

void Painter::popClip() {
    // A pop without an open clip is ignored, which keeps cairo_restore paired with a save.
    if (m_clips.empty()) return;
    cairo_restore(m_cr);
    if (m_clips.back()) m_clipBoxes.pop_back();
    else --m_unalignedClips;
    m_clips.pop_back();
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the picture conversion writes little-endian words");

Picture Painter::picture() const {
    cairo_surface_flush(m_target);
    // 255 / a in 16.16 fixed point, to undo the premultiplication without a division per pixel.
    static const std::array<uint32_t, 256> unpremultiply = [] {
        std::array<uint32_t, 256> table{};
        // a / 2 rounds to nearest. For a = 128 the entry is (16711680 + 64) / 128 = 130560, so a
        // stored red of 64 comes out as (64 * 130560 + 32768) >> 16 = 128. Entry 0 stays 0, so a
        // fully transparent pixel becomes four zero bytes.
        for (uint32_t a = 1; a < 256; ++a) table[a] = (255u * 65536u + a / 2) / a;
        return table;
    }();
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
            uint32_t rgba;
            if (a == 255) {
                // Opaque: only the byte order changes (ARGB words to R, G, B, A bytes).
                rgba = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
            } else {
                const uint32_t k = unpremultiply[a];
                // The cap catches a channel larger than its alpha. The sum fits 32 bits even at
                // its largest, 255 * 16711680 + 0x8000.
                const uint32_t r = std::min(255u, (((p >> 16) & 0xff) * k + 0x8000) >> 16);
                const uint32_t g = std::min(255u, (((p >> 8) & 0xff) * k + 0x8000) >> 16);
                const uint32_t b = std::min(255u, ((p & 0xff) * k + 0x8000) >> 16);
                rgba = r | (g << 8) | (b << 16) | (a << 24);
            }
            std::memcpy(out, &rgba, 4);  // little-endian words: the bytes R, G, B, A
        }
    }
    return picture;
}

}  // namespace plat::render
