/*
 * Holds one retained texture and compares it with that of each child added through addChild. A
 * mismatch is only logged, and the child is added all the same. A sprite that changes its texture
 * later is checked from its own side, in Sprite::setTexture.
 */
#include "engine/ui/SpriteBatchNode.h"

#include "engine/base/Log.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Sprite.h"

namespace plat {

SpriteBatchNode* SpriteBatchNode::create(const std::string& textureFile, unsigned capacity) {
    // A null result is logged and still passed on, so the caller gets a batch node without
    // texture, not null.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) log("SpriteBatchNode::create: no texture \"%s\"", textureFile.c_str());
    return createWithTexture(texture, capacity);
}

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, unsigned capacity) {
    auto* batch = createNode<SpriteBatchNode>();
    assignRetained(batch->m_texture, texture);
    batch->m_capacity = capacity;
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() {
    if (m_texture) m_texture->release();
}

void SpriteBatchNode::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        Node::addChild(child, zOrder, tag);  // logs the null child
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    // The cast gives null for other node types, so they are logged by class name and their texture
    // is not looked at.
    if (!sprite)
        log("SpriteBatchNode::addChild: child %s is not a sprite", child->className());
    else if (sprite->texture() != m_texture)
        log("SpriteBatchNode::addChild: child sprite \"%s\" does not use the batch texture \"%s\"",
            sprite->spriteFrameName().c_str(), textureKey().c_str());
    Node::addChild(child, zOrder, tag);
}

}  // namespace plat
