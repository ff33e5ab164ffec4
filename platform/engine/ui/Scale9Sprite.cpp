/*
 * Keeps one image, cut by its insets, and draws it as up to nine quads. The factories look up a
 * frame or texture and pass it through an init method to setImage, which takes ownership and
 * resets the size. On draw, effectiveInsets gives the source cuts, spanOf fits them to the content
 * size, and sheetRegion maps each slice into the texture. Insets are stored as given and made
 * valid at draw time, so they may be changed at any moment.
 */
#include "engine/ui/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/DrawList.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/ImageFile.h"

namespace plat {

namespace {

// A failed lookup still yields a sprite without an image, which draw skips, so callers need not
// handle a missing picture separately.
Scale9Sprite* emptyFor(const char* function, const std::string& requested, const char* what) {
    log("Scale9Sprite::%s: no %s \"%s\", showing an empty nine-slice sprite", function, what, requested.c_str());
    return Scale9Sprite::create();
}

// Lengths of the two caps and the middle of one axis drawn at `size`.
struct Span {
    float low, middle, high;
};

// With caps of 10 and 30, a size of 100 gives 10, 60, 30. A size of 20 is less than the caps' 40,
// so both are halved to 5 and 15 and the middle is 0.
Span spanOf(float low, float high, float size) {
    const float caps = low + high;
    if (size >= caps) return {low, size - caps, high};
    const float k = caps > 0 ? size / caps : 0;
    return {low * k, 0, high * k};
}

}  // namespace

Scale9Sprite::~Scale9Sprite() {
    if (m_frame) m_frame->release();
    if (m_texture) m_texture->release();
}

Scale9Sprite* Scale9Sprite::create() {
    Scale9Sprite* sprite = createNode<Scale9Sprite>();
    if (sprite) sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return emptyFor("createWithSpriteFrame", "", "sprite frame");
    Scale9Sprite* sprite = create();
    sprite->initWithSpriteFrame(frame, capInsets);
    return sprite;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    // Checked here although createWithSpriteFrame checks too, because only here is the name known
    // for the log line.
    if (!frame) return emptyFor("createWithSpriteFrameName", name, "sprite frame");
    return createWithSpriteFrame(frame, capInsets);
}

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = textureOfImageFile(file);
    if (!texture) return emptyFor("create", file, "image file");
    Scale9Sprite* sprite = create();
    sprite->initWithTexture(texture, rect, capInsets);
    return sprite;
}

// A null frame returns false and leaves the former image in place.
bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    setImage(frame->texture(), frame, frame->rect(), frame->rotated(), capInsets);
    return true;
}

bool Scale9Sprite::initWithTexture(Texture2D* texture, const Rect& rect, const Rect& capInsets) {
    if (!texture) return false;
    Rect whole = rect;
    // One side of zero or less is enough to take the whole texture; the other side and the origin
    // are then ignored.
    if (whole.size.width <= 0 || whole.size.height <= 0) whole = Rect(0, 0, texture->contentSize().width, texture->contentSize().height);
    setImage(texture, nullptr, whole, false, capInsets);
    return true;
}

void Scale9Sprite::setImage(Texture2D* texture, SpriteFrame* frame, const Rect& rect, bool rotated,
                            const Rect& capInsets) {
    // The new objects are retained before the old ones are released: when the same texture or
    // frame is set again, releasing first could destroy it.
    if (texture) texture->retain();
    if (frame) frame->retain();
    if (m_texture) m_texture->release();
    if (m_frame) m_frame->release();
    m_texture = texture;
    m_frame = frame;
    m_rect = rect;
    m_rotated = rotated;
    m_originalSize = rect.size;
    m_capInsets = capInsets;
    // This overwrites the displayed size, so a preferred size has to be set after the image, not
    // before.
    setContentSize(m_originalSize);
}

std::string Scale9Sprite::spriteFrameName() const {
    if (m_frame) return m_frame->name();
    return m_texture ? m_texture->key() : std::string();
}

Rect Scale9Sprite::effectiveInsets() const {
    const float w = m_originalSize.width, h = m_originalSize.height;
    // Insets count as unset only when the origin is zero as well. A 30 by 60 image then gets the
    // middle (10, 20, 10, 20).
    if (m_capInsets.size.width <= 0 && m_capInsets.size.height <= 0 && m_capInsets.origin == Vec2())
        return Rect(w / 3, h / 3, w / 3, h / 3);
    // The origin is limited first, so that w - x and h - y below can't be negative; std::clamp
    // needs its lower bound not to exceed the upper one.
    const float x = std::clamp(m_capInsets.origin.x, 0.0f, w);
    const float y = std::clamp(m_capInsets.origin.y, 0.0f, h);
    return Rect(x, y, std::clamp(m_capInsets.size.width, 0.0f, w - x), std::clamp(m_capInsets.size.height, 0.0f, h - y));
}

Rect Scale9Sprite::sheetRegion(const Rect& slice) const {
    if (!m_rotated)
        return Rect(m_rect.origin.x + slice.origin.x, m_rect.origin.y + slice.origin.y, slice.size.width,
                    slice.size.height);
    // Turned 90 degrees clockwise: the image's top-left corner is at the region's top-right.
    const float imageHeight = m_rect.size.height;
    // Along the sheet, the image's x runs down and its y runs leftwards. For a 40 by 20 image
    // stored at (100, 50), the slice (0, 0, 10, 5) gives x = 100 + 20 - 0 - 5 = 115 and y = 50.
    // The size stays 10 by 5, though the slice covers 5 by 10 in the sheet.
    return Rect(m_rect.origin.x + imageHeight - slice.origin.y - slice.size.height, m_rect.origin.y + slice.origin.x,
                slice.size.width, slice.size.height);
}

// Source rows count from the top and node rows from the bottom, so the two are walked in opposite
// directions. An image of 30 by 30 with default insets, drawn 100 wide, gets columns of 10, 80 and
// 10.
void Scale9Sprite::draw(DrawList& list, const DrawState& state) const {
    if (!m_texture) return;
    const Rect inset = effectiveInsets();
    const Size& image = m_originalSize;
    // Source spans of the image (x left to right, y top to bottom as in the file).
    const float srcX[3] = {inset.origin.x, inset.size.width, image.width - inset.maxX()};
    const float srcY[3] = {inset.origin.y, inset.size.height, image.height - inset.maxY()};
    const Span cols = spanOf(srcX[0], srcX[2], m_contentSize.width);
    const Span rows = spanOf(srcY[2], srcY[0], m_contentSize.height);  // node space: bottom row first
    const float dstW[3] = {cols.low, cols.middle, cols.high};
    const float dstH[3] = {rows.low, rows.middle, rows.high};  // bottom, middle, top

    float srcTop = 0;
    for (int row = 0; row < 3; ++row) {  // image rows top to bottom
        // Image row 0, the top one, goes to node row 2, whose y is the sum of the two heights
        // beneath it.
        const int nodeRow = 2 - row;
        float dstY = 0;
        for (int r = 0; r < nodeRow; ++r) dstY += dstH[r];
        float srcLeft = 0, dstX = 0;
        for (int col = 0; col < 3; ++col) {
            const Rect dst(dstX, dstY, dstW[col], dstH[nodeRow]);
            const Rect src(srcLeft, srcTop, srcX[col], srcY[row]);
            // Slices without area are left out, such as the middle when the caps fill the size, or
            // a cap whose inset is 0.
            if (dst.size.width > 0 && dst.size.height > 0 && src.size.width > 0 && src.size.height > 0)
                list.quad(state, dst, m_texture, sheetRegion(src), m_rotated);
            // The source and target positions advance even when the quad was skipped, or the later
            // columns would shift.
            srcLeft += srcX[col];
            dstX += dstW[col];
        }
        srcTop += srcY[row];
    }
}

}  // namespace plat
