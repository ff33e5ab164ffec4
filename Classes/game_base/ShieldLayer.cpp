/*
 * Blocks input behind a panel with an invisible touch-claiming layer, and dims what lies behind it
 * with a separate sprite.
 */
#include "game_base/ShieldLayer.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/Sprite.h"

ShieldLayer* ShieldLayer::create(int priority) {
    auto* layer = new ShieldLayer();
    if (!layer->initWithPriority(priority)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ShieldLayer::initWithPriority(int priority) {
    if (!Layer::init()) return false;
    setTouchPriority(priority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool ShieldLayer::onTouchBegan(plat::Touch* touch) {
    (void)touch;
    // Claiming the touch is what lets the swallow flag keep it from listeners further down the
    // order.
    return true;
}

void pfCreateMaskLayer(plat::Node* node, ShieldLayer** shieldOut) {
    if (!node) return;
    ShieldLayer* shield = ShieldLayer::create(kShieldPriority);
    if (plat::Scene* scene = plat::Director::getInstance()->getRunningScene()) {
        // The shield belongs to the scene and not to node, so removing node leaves it in place;
        // the caller needs shieldOut to take it away.
        scene->addChild(shield);
    } else {
        plat::log("pfCreateMaskLayer: no running scene for the shield");
    }
    if (shieldOut) *shieldOut = shield;
    node->addChild(plat::Sprite::createWithSpriteFrameName("bg_mark.png"), kMaskSpriteZOrder);
}
