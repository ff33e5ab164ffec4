#include "game_base/ShieldLayer.h"

using namespace plat;

ShieldLayer* ShieldLayer::create(int priority) {
    auto* layer = new ShieldLayer();
    if (!layer->init(priority)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ShieldLayer::init(int priority) {
    if (!Layer::init()) return false;
    setTouchPriority(priority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool ShieldLayer::onTouchBegan(Touch* /*touch*/) { return true; }
