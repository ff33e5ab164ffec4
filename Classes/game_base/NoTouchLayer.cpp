/*
 * Blocks touch input to whatever lies beneath by claiming each touch and doing nothing with it.
 * The layer itself and an inert menu item covering it both take part, at different priorities.
 */
#include "game_base/NoTouchLayer.h"

#include <limits>

#include "engine/ui/Menu.h"

using namespace plat;

NoTouchLayer* NoTouchLayer::create() {
    auto* layer = new NoTouchLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool NoTouchLayer::init() {
    if (!Layer::init()) return false;
    MenuItem* cover = MenuItem::create([](Ref*) {});
    cover->setContentSize(getContentSize());
    cover->setAnchorPoint(Vec2(0, 0));
    cover->setPosition(0, 0);
    Menu* menu = Menu::create(cover, nullptr);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kMenuPriority);
    addChild(menu);
    // Lower numbers are served first, so no other priority can come ahead of this one.
    setTouchPriority(std::numeric_limits<int>::min());
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

// Returning true claims the touch, without which it would not be swallowed.
bool NoTouchLayer::onTouchBegan(Touch* /*touch*/) { return true; }
void NoTouchLayer::onTouchMoved(Touch* /*touch*/) {}
void NoTouchLayer::onTouchEnded(Touch* /*touch*/) {}
