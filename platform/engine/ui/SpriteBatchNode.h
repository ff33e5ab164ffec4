#pragma once
// A node that draws many sprites of one texture together. Its children must be sprites of
// its texture: any other child is still added (nothing is lost) but leaves a log line, as
// does a child sprite that later switches to another texture. The capacity is a hint; more
// children than that are accepted. Main loop thread only.
#include <string>

#include "engine/core/Node.h"
#include "engine/services/Texture2D.h"

namespace plat {

class SpriteBatchNode : public Node {
public:
    static constexpr unsigned kDefaultCapacity = 29;

    // The image file's texture (TextureCache). A missing file gives a batch without texture
    // (logged), which then complains about every child.
    static SpriteBatchNode* create(const std::string& textureFile, unsigned capacity = kDefaultCapacity);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, unsigned capacity = kDefaultCapacity);

    ~SpriteBatchNode() override;
    const char* className() const override { return "SpriteBatchNode"; }

    using Node::addChild;
    void addChild(Node* child, int zOrder, int tag) override;

    Texture2D* texture() const { return m_texture; }
    Texture2D* getTexture() const { return m_texture; }
    std::string textureKey() const { return m_texture ? m_texture->key() : std::string(); }
    unsigned capacity() const { return m_capacity; }

private:
    Texture2D* m_texture = nullptr;  // retained
    unsigned m_capacity = kDefaultCapacity;
};

}  // namespace plat
