/*
 * Shows money amounts as chip sprites. An amount is broken down into chip values, and each value
 * becomes a sprite in one batch node, placed at a point or scattered over a rectangle, either at
 * once or by a short flight. Scale and pile mode are read when a chip is placed; a later scale
 * change also reaches chips already lying there, a pile change does not.
 */
#include "game_base/JettonLayer.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/core/IntervalActions.h"
#include "engine/services/SpriteFrameCache.h"

using namespace plat;

namespace {
// Passing this as the start means no flight, so chips cannot be made to fly from exactly (0, 0).
const Vec2 kNoStart(0, 0);
}

JettonLayer* JettonLayer::create() {
    auto* layer = new JettonLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// The seed is shared by the whole process, so each new layer restarts the lrand48 sequence that
// the scattering uses.
JettonLayer::JettonLayer() { srand48(static_cast<long>(std::time(nullptr))); }

bool JettonLayer::init() {
    if (!Layer::init()) return false;
    // Must stay in ascending order: decompose walks it from the back to take the largest chips
    // first.
    m_values = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000, 100000, 1000000};
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_public/pub_game.plist");
    m_pBatch = SpriteBatchNode::create("vm_public/pub_game.pvr.ccz", kBatchCapacity);
    addChild(m_pBatch);
    return true;
}

std::vector<int> JettonLayer::decompose(long amount) const {
    std::vector<int> chips;
    if (amount <= 0) return chips;
    for (auto value = m_values.rbegin(); value != m_values.rend(); ++value) {
        // 1270 gives 1000, 200, 50 and 20; the remainder after each value is passed down to the
        // next smaller one.
        for (long n = amount / *value; n > 0; --n) chips.push_back(*value);
        amount %= *value;
    }
    return chips;
}

std::string JettonLayer::jettonFrameName(int value) {
    char name[32];
    // 500 gives "chip5.png" and 50 gives "chip0_5.png".
    if (value >= 100) {
        std::snprintf(name, sizeof name, "chip%d.png", value / 100);
    } else {
        std::snprintf(name, sizeof name, "chip0_%d.png", value / 10);
    }
    return name;
}

Sprite* JettonLayer::createJetton(int value) { return Sprite::createWithSpriteFrameName(jettonFrameName(value)); }

void JettonLayer::placeJetton(int value, int index, const Vec2& place, const Vec2& from) {
    Sprite* chip = createJetton(value);
    chip->setScale(m_fJettonScale);
    m_pBatch->addChild(chip);
    // In pile mode each chip sits 5 units above the one before, so the third is raised by 10.
    const float rise = m_bIsPile ? 5.0f * static_cast<float>(index) : 0.0f;
    const Vec2 target(place.x, place.y + rise);
    if (from == kNoStart) {
        chip->setPosition(target);
    } else {
        chip->setPosition(from);
        chip->runAction(MoveTo::create(kMoveSeconds, target));
    }
}

void JettonLayer::addJetton(long amount, const Vec2& target, const Vec2& from) {
    int index = 0;
    for (int value : decompose(amount)) placeJetton(value, index++, target, from);
}

void JettonLayer::addJetton(long amount, const Rect& rect, const Vec2& from) {
    // A rectangle of 20 or less in a dimension leaves no room to scatter: the chips keep to
    // its middle on that axis instead of dividing by zero or a negative span.
    const long spanX = static_cast<long>(rect.size.width) - 20;
    const long spanY = static_cast<long>(rect.size.height) - 20;
    int index = 0;
    for (int value : decompose(amount)) {
        const long r1 = lrand48();
        const long r2 = lrand48();
        // A width of 120 leaves a span of 100 and offsets of 10 to 109, keeping chip positions
        // about 10 away from either edge.
        const int x = static_cast<int>(rect.origin.x + (spanX > 0 ? r1 % spanX + 10 : rect.size.width / 2));
        const int y = static_cast<int>(rect.origin.y + (spanY > 0 ? r2 % spanY + 10 : rect.size.height / 2));
        plat::log("%d %d", x, y);
        placeJetton(value, index++, Vec2(static_cast<float>(x), static_cast<float>(y)), from);
    }
}

void JettonLayer::moveAllJettonTo(const Vec2& point) {
    // All chips get the same target, so a pile's rise is lost on arrival.
    for (Node* chip : m_pBatch->getChildren()) chip->runAction(MoveTo::create(kMoveSeconds, point));
}

void JettonLayer::clearAllJetton() { m_pBatch->removeAllChildren(); }

void JettonLayer::setJettonScale(float scale) {
    m_fJettonScale = scale;
    for (Node* chip : m_pBatch->getChildren()) chip->setScale(scale);
}
