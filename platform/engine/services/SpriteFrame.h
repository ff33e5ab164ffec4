#pragma once
// A named rectangle of a texture: the frame of a sprite. It retains its texture, so a texture
// whose frames are cached is not "unused". Main loop thread only.
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/services/Texture2D.h"

namespace plat {

class SpriteFrame : public Ref {
public:
    // `rect` is the frame's rectangle in the texture (before rotation), `offset` the trimmed
    // image's offset from the centre of the original, `originalSize` the untrimmed size.
    SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated = false, const Vec2& offset = Vec2(),
                const Size& originalSize = Size());
    ~SpriteFrame() override;
    // A new frame (autoreleased) of the whole texture rectangle given.
    static SpriteFrame* create(Texture2D* texture, const Rect& rect);

    const std::string& name() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    Texture2D* texture() const { return m_texture; }
    // "" without a texture.
    std::string textureKey() const { return m_texture ? m_texture->key() : std::string(); }
    const Rect& rect() const { return m_rect; }
    bool rotated() const { return m_rotated; }
    const Vec2& offset() const { return m_offset; }
    // The untrimmed size (the rectangle's size when none was given).
    const Size& originalSize() const { return m_originalSize; }

private:
    std::string m_name;
    Texture2D* m_texture;
    Rect m_rect;
    bool m_rotated;
    Vec2 m_offset;
    Size m_originalSize;
};

}  // namespace plat
