#pragma once
// Paints draw lists into an offscreen picture with cairo. Main loop thread only.
//
// The world (the design resolution, origin bottom-left) maps to the picture by a scale and an
// offset (setWorldToPicture). Textured quads sample the texture's pixels bilinearly inside
// their source rectangle only (no bleeding from neighbouring frames); a tint multiplies them.
// A texture without pixels (virtual, or a file that does not decode) is drawn as a grey
// rectangle with a dark outline, so missing art shows. Clips nest and intersect; a PopClip
// without a PushClip is ignored, and clips left open end with the list.
#include <memory>

#include "engine/core/DrawList.h"
#include "render/Picture.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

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

    int m_width;
    int m_height;
    float m_scaleX = 1, m_scaleY = 1, m_offsetX = 0, m_offsetY = 0;
    cairo_surface_t* m_target = nullptr;
    cairo_t* m_cr = nullptr;
    int m_clipDepth = 0;
    std::unique_ptr<Surfaces> m_surfaces;  // texture surfaces of the list being painted
};

}  // namespace plat::render
