#pragma once
// A textured rectangle: the whole texture, a rectangle of it, or a sprite frame. Main loop
// thread only.
//
// The sprite retains its texture and the frame it shows. Its content size is the frame's
// original (untrimmed) size, or the rectangle's size when it shows a plain texture rectangle.
// A sprite asked for a frame or file that does not exist is an empty placeholder (no texture,
// zero size, isPlaceholder()) and leaves a log line: callers never get a null sprite for a
// missing resource, and a test can still tell that nothing real is shown.
//
// What the sprite displays, for tests: spriteFrameName() is the name of the frame it shows,
// or, when it shows a texture (a file or a texture rectangle), the texture's key; "" for an
// empty sprite or a placeholder.
#include <string>

#include "engine/core/Node.h"
#include "engine/services/SpriteFrame.h"
#include "engine/services/Texture2D.h"

namespace plat {

class SpriteBatchNode;

class Sprite : public Node {
public:
    // An empty sprite without texture (a container).
    static Sprite* create();
    // The image file's whole texture. A name that is not a file but a cached sprite frame
    // shows that frame (resource names do not say whether they are files or frames).
    static Sprite* create(const std::string& file);
    // A rectangle (in pixels) of the image file's texture.
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    ~Sprite() override;
    const char* className() const override { return "Sprite"; }

    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    // Turns the sprite into an empty placeholder for `requested` (logged by the caller).
    void becomePlaceholder(const std::string& requested);

    // --- what is shown --------------------------------------------------------------------------
    // Shows the frame: its texture, rectangle and original size. Null shows nothing.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // The cached frame of that name; false (a log line, the current frame kept) when missing.
    bool setSpriteFrameByName(const std::string& name);
    // The frame shown, or null (a texture rectangle, or nothing).
    SpriteFrame* spriteFrame() const { return m_frame; }
    SpriteFrame* getSpriteFrame() const { return m_frame; }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == m_frame; }
    std::string spriteFrameName() const;
    bool isPlaceholder() const { return m_placeholder; }
    // The frame or file name a placeholder stands for ("" otherwise).
    const std::string& requestedName() const { return m_requestedName; }

    // The texture shown (null when empty). Setting a texture keeps the rectangle.
    Texture2D* texture() const { return m_texture; }
    Texture2D* getTexture() const { return m_texture; }
    virtual void setTexture(Texture2D* texture);

    // A rectangle of the texture, in pixels; the content size becomes its size. A rectangle
    // other than the shown frame's means the sprite no longer shows that frame.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& textureRect() const { return m_rect; }
    const Rect& getTextureRect() const { return m_rect; }
    bool isTextureRectRotated() const { return m_rectRotated; }
    // Offset of a trimmed frame's image from the centre of its original size.
    const Vec2& offsetPosition() const { return m_offset; }

    void setFlipX(bool flip) { m_flipX = flip; }
    void setFlipY(bool flip) { m_flipY = flip; }
    bool isFlipX() const { return m_flipX; }
    bool isFlipY() const { return m_flipY; }

    // The batch node the sprite is a child of (null otherwise).
    SpriteBatchNode* batchNode() const;

    // The texture rectangle, placed where a trimmed frame's image sits in the content size.
    void draw(DrawList& list, const DrawState& state) const override;

private:
    void applyRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    void checkBatchTexture() const;

    Texture2D* m_texture = nullptr;  // retained
    SpriteFrame* m_frame = nullptr;  // retained
    Rect m_rect;
    bool m_rectRotated = false;
    Vec2 m_offset;
    bool m_flipX = false;
    bool m_flipY = false;
    bool m_placeholder = false;
    std::string m_requestedName;
};

}  // namespace plat
