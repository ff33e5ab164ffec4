/*
 * Shows a rectangle of a texture as a node, taken from an image file, a texture or a cached sprite
 * frame. The creators that take a resource hand it to an init method, or build a placeholder when
 * the lookup gives null. The texture and the frame path both go through setTexture, which also
 * checks a parent batch node, and applyRect, which sets rectangle, rotation and content size
 * together. draw reads that stored state, so frame, texture, rectangle and offset have to change
 * as a set.
 */
#include "engine/ui/Sprite.h"

#include "engine/base/Log.h"
#include "engine/core/DrawList.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/ImageFile.h"
#include "engine/ui/SpriteBatchNode.h"

namespace plat {

namespace {

// The log line is written here because becomePlaceholder itself logs nothing. `function` and
// `what` tell the reader which creator was called and which kind of resource it lacked.
Sprite* placeholder(const char* function, const std::string& requested, const char* what) {
    log("Sprite::%s: no %s \"%s\", showing an empty sprite", function, what, requested.c_str());
    Sprite* sprite = createNode<Sprite>();
    sprite->becomePlaceholder(requested);
    return sprite;
}

}  // namespace

Sprite::Sprite() { m_anchorPoint = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (m_frame) m_frame->release();
    if (m_texture) m_texture->release();
}

Sprite* Sprite::create() { return createNode<Sprite>(); }

// The file lookup wins: a name that is both an image file and a cached frame shows the whole file,
// and the frame cache is asked only after textureOfImageFile gives null.
Sprite* Sprite::create(const std::string& file) {
    if (Texture2D* texture = textureOfImageFile(file)) return createWithTexture(texture);
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(file))
        return createWithSpriteFrame(frame);
    return placeholder("create", file, "image file or sprite frame");
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    if (Texture2D* texture = textureOfImageFile(file)) return createWithTexture(texture, rect);
    return placeholder("create", file, "image file");
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return placeholder("createWithTexture", "", "texture");
    Sprite* sprite = createNode<Sprite>();
    sprite->initWithTexture(texture);
    return sprite;
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return placeholder("createWithTexture", "", "texture");
    Sprite* sprite = createNode<Sprite>();
    sprite->initWithTexture(texture, rect);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return placeholder("createWithSpriteFrame", "", "sprite frame");
    Sprite* sprite = createNode<Sprite>();
    sprite->initWithSpriteFrame(frame);
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) return placeholder("createWithSpriteFrameName", name, "sprite frame");
    return createWithSpriteFrame(frame);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    Rect rect;
    if (texture) rect.size = texture->contentSize();
    return initWithTexture(texture, rect);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    m_placeholder = false;
    m_requestedName.clear();
    // Dropped before setTexture, whose batch check logs spriteFrameName(). That prefers the
    // frame's name to the texture's key, so a frame still held here would be named in place of the
    // new texture.
    assignRetained(m_frame, static_cast<SpriteFrame*>(nullptr));
    setTexture(texture);
    applyRect(rect, rotated, rect.size);
    m_offset = Vec2();
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    m_placeholder = false;
    m_requestedName.clear();
    setSpriteFrame(frame);
    return true;
}

void Sprite::becomePlaceholder(const std::string& requested) {
    assignRetained(m_frame, static_cast<SpriteFrame*>(nullptr));
    // Assigned directly and not through setTexture, so a placeholder inside a batch node does not
    // also log a texture mismatch.
    assignRetained(m_texture, static_cast<Texture2D*>(nullptr));
    applyRect(Rect(), false, Size());
    m_placeholder = true;
    m_requestedName = requested;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Stored before setTexture runs, so that a mismatch logged by the batch check names the new
    // frame.
    assignRetained(m_frame, frame);
    if (!frame) {
        setTexture(nullptr);
        applyRect(Rect(), false, Size());
        m_offset = Vec2();
        return;
    }
    m_placeholder = false;
    m_requestedName.clear();
    setTexture(frame->texture());
    applyRect(frame->rect(), frame->rotated(), frame->originalSize());
    m_offset = frame->offset();
}

bool Sprite::setSpriteFrameByName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(name);
    if (!frame) {
        log("Sprite::setSpriteFrameByName: no sprite frame \"%s\", keeping \"%s\"", name.c_str(),
            spriteFrameName().c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

std::string Sprite::spriteFrameName() const {
    if (m_frame) return m_frame->name();
    if (m_texture) return m_texture->key();
    return std::string();
}

void Sprite::setTexture(Texture2D* texture) {
    assignRetained(m_texture, texture);
    checkBatchTexture();
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // The frame is kept only if both rectangle and rotation match it. The one-argument overload
    // passes false for the rotation, so it drops a rotated frame even when given that frame's own
    // rectangle.
    if (m_frame && !(m_frame->rect() == rect && m_frame->rotated() == rotated))
        assignRetained(m_frame, static_cast<SpriteFrame*>(nullptr));
    applyRect(rect, rotated, untrimmedSize);
}

void Sprite::applyRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    m_rect = rect;
    m_rectRotated = rotated;
    setContentSize(untrimmedSize);
}

SpriteBatchNode* Sprite::batchNode() const { return dynamic_cast<SpriteBatchNode*>(m_parent); }

// Only logs; the sprite keeps its texture. Textures are compared by pointer, so two objects with
// equal keys still count as different.
void Sprite::checkBatchTexture() const {
    SpriteBatchNode* batch = batchNode();
    if (batch && m_texture != batch->texture())
        log("SpriteBatchNode: child sprite \"%s\" does not use the batch texture \"%s\"",
            spriteFrameName().c_str(), batch->textureKey().c_str());
}

void Sprite::draw(DrawList& list, const DrawState& state) const {
    if (!m_texture) return;
    const Size shown = m_rect.size;
    const float offsetX = m_flipX ? -m_offset.x : m_offset.x;
    const float offsetY = m_flipY ? -m_offset.y : m_offset.y;
    // Centres the trimmed image in the content size, then shifts it by the offset. With content
    // 100x80, rectangle 60x40 and offset (5, -3) it starts at x = 20 + 5 = 25, y = 20 - 3 = 17.
    // Flipped in x the offset is mirrored too, giving x = 20 - 5 = 15, so the transparent margins
    // swap sides with the picture.
    const Rect where((m_contentSize.width - shown.width) / 2 + offsetX,
                     (m_contentSize.height - shown.height) / 2 + offsetY, shown.width, shown.height);
    list.quad(state, where, m_texture, m_rect, m_rectRotated, m_flipX, m_flipY);
}

}  // namespace plat
