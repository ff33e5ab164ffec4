/*
 * Hands touches to the sink, if one is set.
 */
#include "game_base/TouchLayer.h"

using namespace plat;

TouchLayer* TouchLayer::create() {
    auto* layer = new TouchLayer();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool TouchLayer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    return true;
}

// The sink's answer decides whether the touch is claimed; without a sink it is declined.
bool TouchLayer::onTouchBegan(Touch* touch) { return m_pSink && m_pSink->touchBegan(touch); }

// Checked again because the sink may be cleared during a touch.
void TouchLayer::onTouchMoved(Touch* touch) {
    if (m_pSink) m_pSink->touchMoved(touch);
}

void TouchLayer::onTouchEnded(Touch* touch) {
    if (m_pSink) m_pSink->touchEnded(touch);
}
