#pragma once
// What a node asks the renderer to draw: a flat list of commands in world space (the design
// resolution, origin bottom-left), filled by a walk over the running scene and painted by a
// renderer (the software renderer, or a test that only reads the list). Main loop thread only.
//
// The walk (render/SceneWalker) visits a node that is visible: children of negative z first,
// then the node's own draw(), then the other children, then drawAfterChildren(). It hands each
// node the transform from its node space to the world and the opacity and colour it shows
// after the cascade of its ancestors. A node adds commands in its own node space; the walk's
// transform goes with every command, so a node never multiplies transforms itself.
//
// Textures are retained by the list while it lives, so a picture can be painted after the
// frame in which it was walked.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/AffineTransform.h"

namespace plat {

class Texture2D;

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

// What the walk hands to Node::draw.
struct DrawState {
    AffineTransform toWorld;      // node space -> world space
    uint8_t opacity = 255;        // after the cascade
    Color3B color;                // after the cascade (a tint: multiplies the texture)
};

// A text as a label shows it; laid out and measured by the text layout of the renderer
// (render/text/TextLayout.h): a Text command's rect is the label's box, the text aligned in it.
struct TextStyle {
    std::string fontName;         // "" = the default font
    float fontSize = 12;
    Size dimensions;              // 0 x 0: as large as the text
    TextHAlignment hAlignment = TextHAlignment::Center;
    TextVAlignment vAlignment = TextVAlignment::Top;
};

struct DrawCommand {
    enum class Kind {
        TexturedQuad,   // `source` of `texture` stretched over `rect`
        SolidRect,      // `rect` filled with `color`
        Text,           // `text` laid out in `rect` with `style`, filled with `color`
        PushClip,       // later commands are clipped to `rect` (intersected with outer clips)
        PopClip,        // ends the innermost PushClip
    };
    Kind kind = Kind::SolidRect;
    AffineTransform toWorld;      // node space -> world space of `rect`
    Rect rect;                    // in node space
    Color4B color;                // tint (rgb) and opacity (a); the fill of a SolidRect

    // TexturedQuad
    Texture2D* texture = nullptr;
    Rect source;                  // in texture pixels, origin top-left as in the image file; the
                                  // size as shown (a rotated frame's stored region is
                                  // source.height wide and source.width high)
    bool sourceRotated = false;   // the frame is stored turned 90 degrees clockwise in the sheet
    bool flipX = false;
    bool flipY = false;

    // Text
    std::string text;
    TextStyle style;
};

class DrawList {
public:
    DrawList() = default;
    DrawList(const DrawList&) = delete;
    DrawList& operator=(const DrawList&) = delete;
    DrawList(DrawList&& other) noexcept;
    DrawList& operator=(DrawList&& other) noexcept;
    ~DrawList();

    void quad(const DrawState& state, const Rect& rect, Texture2D* texture, const Rect& source,
              bool sourceRotated = false, bool flipX = false, bool flipY = false);
    void solidRect(const DrawState& state, const Rect& rect, const Color4B& color);
    void text(const DrawState& state, const Rect& rect, const std::string& text, const TextStyle& style);
    void pushClip(const DrawState& state, const Rect& rect);
    void popClip();

    const std::vector<DrawCommand>& commands() const { return m_commands; }
    void clear();

private:
    std::vector<DrawCommand> m_commands;
};

}  // namespace plat
