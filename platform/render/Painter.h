#pragma once
// Paints draw lists into an offscreen picture with cairo. Main loop thread only.
//
// The world (the design resolution, origin bottom-left) maps to the picture by a scale and an
// offset (setWorldToPicture). Textured quads sample the texture's pixels bilinearly inside
// their source rectangle only (no bleeding from neighbouring frames); a tint multiplies them.
// Quads are composited directly (pixman, cairo's compositor). One that is not turned or skewed
// on the picture is snapped to whole pixels, texel for pixel when drawn at its own size, as a
// device draws unscaled art crisply; a turned one gets smooth edges. Clips that are not turned
// are boxes of whole pixels; inside a turned clip quads are painted through cairo.
// A texture without pixels (virtual, or a file that does not decode) is drawn as a grey
// rectangle with a dark outline, so missing art shows. Clips nest and intersect; a PopClip
// without a PushClip is ignored, and clips left open end with the list.
#include <memory>
#include <vector>

#include "engine/core/DrawList.h"
#include "render/Picture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct _cairo_matrix cairo_matrix_t;
typedef union pixman_image pixman_image_t;

namespace plat::render {

class Painter {
public:
    Painter(int width, int height);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    // World point (x, y) lands on picture pixel (offsetX + x * scaleX, height - (offsetY + y * scaleY)).
    void setWorldToPicture(float scaleX, float scaleY, float offsetX, float offsetY);
    void clear(const Color4B& color);
    void paint(const DrawList& list);
    Picture picture() const;

private:
    struct Surfaces;
    void quad(const DrawCommand& command);
    void placeholder(const DrawCommand& command);
    void solidRect(const DrawCommand& command);
    void text(const DrawCommand& command);
    void pushClip(const DrawCommand& command);
    void useNodeSpace(const DrawCommand& command);
    void fillWithAlpha(cairo_pattern_t* pattern, uint8_t alpha);
    void popClip();
    void compositeRegion(cairo_surface_t* texture, int rx, int ry, int rw, int rh, cairo_matrix_t pictureToSource,
                         bool aligned, int left, int top, int width, int height, uint8_t alpha);

    int m_width;
    int m_height;
    float m_scaleX = 1, m_scaleY = 1, m_offsetX = 0, m_offsetY = 0;
    cairo_surface_t* m_target = nullptr;
    cairo_t* m_cr = nullptr;
    pixman_image_t* m_pixmanTarget = nullptr;  // the same pixels, for direct composites
    // Open clips: whether each is a box of whole pixels; the boxes intersected so far.
    struct ClipBox {
        int x0, y0, x1, y1;
    };
    std::vector<bool> m_clips;
    std::vector<ClipBox> m_clipBoxes;
    int m_unalignedClips = 0;
    std::unique_ptr<Surfaces> m_surfaces;  // texture surfaces of the list being painted
};

}  // namespace plat::render
