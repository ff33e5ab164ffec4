/*
 * Ties a texture's lifetime to its frames: the constructor retains the texture and the destructor
 * releases it, both skipping null.
 */
#include "engine/services/SpriteFrame.h"

namespace plat {

SpriteFrame::SpriteFrame(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize)
    : m_texture(texture),
      m_rect(rect),
      m_rotated(rotated),
      m_offset(offset),
      m_originalSize(originalSize.width > 0 || originalSize.height > 0 ? originalSize : rect.size) {
    if (m_texture) m_texture->retain();
}

SpriteFrame::~SpriteFrame() {
    if (m_texture) m_texture->release();
}

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    auto* frame = new SpriteFrame(texture, rect);
    // The creation reference goes to the autorelease pool, so a caller keeping the frame must
    // retain it.
    frame->autorelease();
    return frame;
}

}  // namespace plat
