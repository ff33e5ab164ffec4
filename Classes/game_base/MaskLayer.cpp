/*
 * Masks the screen in two parts with different parents: the touch shield hangs on the running
 * scene, the dark sprite on the node.
 */
#include "game_base/MaskLayer.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/ui/Sprite.h"
#include "game_base/ShieldLayer.h"

using namespace plat;

void pfCreateMaskLayer(Node* node, ShieldLayer** shieldOut) {
    if (!node) return;
    Director* director = Director::getInstance();
    ShieldLayer* shield = ShieldLayer::create(kMaskShieldPriority);
    if (Scene* scene = director->runningScene()) scene->addChild(shield);
    if (shieldOut) *shieldOut = shield;
    Sprite* mark = Sprite::createWithSpriteFrameName("bg_mark.png");
    const Size window = director->winSize();
    // The window centre is converted because a child's position is read in its parent's
    // coordinates.
    mark->setPosition(node->convertToNodeSpace(Vec2(window.width / 2, window.height / 2)));
    node->addChild(mark, kMaskSpriteZOrder);
}
