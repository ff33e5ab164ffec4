/*
 * Connects layers to the touch and back-key dispatchers, and draws a layer filled with one colour.
 * The enabled flags hold what the caller asked for and the registered flags what has been set up
 * with the dispatchers. Enabling a layer that is not running only stores the wish, which onEnter
 * carries out later; onExit withdraws both registrations but leaves the wishes, so entering again
 * restores them.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {

Layer* Layer::create() { return createNode<Layer>(); }

Layer::~Layer() {
    // Normally done on exit; a layer destroyed while registered must not stay in the lists.
    unregisterTouch();
    unregisterKeypad();
}

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The window size is read once, here; nothing in this class follows a later change.
    setContentSize(Director::getInstance()->winSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher::getInstance()->addTargetedDelegate(this, m_touchPriority, m_swallowsTouches);
    // An override must set this flag as well, or unregisterTouch returns early and the delegate is
    // never removed.
    m_touchRegistered = true;
}

// The flag makes repeated calls harmless, as when the destructor runs after onExit.
void Layer::unregisterTouch() {
    if (!m_touchRegistered) return;
    TouchDispatcher::getInstance()->removeDelegate(this);
    m_touchRegistered = false;
}

void Layer::registerKeypad() {
    if (m_keypadRegistered) return;
    KeypadDispatcher::getInstance()->addDelegate(this);
    m_keypadRegistered = true;
}

void Layer::unregisterKeypad() {
    if (!m_keypadRegistered) return;
    KeypadDispatcher::getInstance()->removeDelegate(this);
    m_keypadRegistered = false;
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled) return;
    m_touchEnabled = enabled;
    if (!m_running) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        unregisterTouch();
}

void Layer::setTouchPriority(int priority) {
    if (m_touchPriority == priority) return;
    m_touchPriority = priority;
    if (m_touchRegistered) TouchDispatcher::getInstance()->setPriority(priority, this);
}

void Layer::setSwallowsTouches(bool swallows) {
    if (m_swallowsTouches == swallows) return;
    m_swallowsTouches = swallows;
    // Swallowing is passed only at registration, so a change means registering again.
    if (m_touchRegistered) {
        unregisterTouch();
        registerWithTouchDispatcher();
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) return;
    m_keypadEnabled = enabled;
    if (!m_running) return;
    if (enabled)
        registerKeypad();
    else
        unregisterKeypad();
}

bool Layer::onTouchBegan(Touch*) { return false; }
void Layer::onTouchMoved(Touch*) {}
void Layer::onTouchEnded(Touch*) {}
void Layer::onTouchCancelled(Touch*) {}

void Layer::keyBackClicked() {}

void Layer::onEnter() {
    // Registered before the children, so that children at the same priority (registered
    // later) see touches first.
    if (m_touchEnabled && !m_touchRegistered) registerWithTouchDispatcher();
    // No test of the registered flag is needed, since registerKeypad makes its own.
    if (m_keypadEnabled) registerKeypad();
    Node::onEnter();
}

void Layer::onExit() {
    unregisterTouch();
    unregisterKeypad();
    Node::onExit();
}

// --- LayerColor ------------------------------------------------------------------------------

LayerColor* LayerColor::create() { return create(Color4B(0, 0, 0, 0)); }

LayerColor* LayerColor::create(const Color4B& color) {
    LayerColor* layer = new LayerColor;
    // init must come first: it sets the window size, which would otherwise replace the size given
    // by initWithColor.
    if (!layer->init() || !layer->initWithColor(color)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    LayerColor* layer = new LayerColor;
    if (!layer->init() || !layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->winSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    m_color = Color3B(color.r, color.g, color.b);
    // The alpha is kept as the node's opacity, so the fade actions work on the fill.
    m_opacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

// Takes colour and opacity from the draw state and not from the layer's own members; only the size
// is its own.
void LayerColor::draw(DrawList& list, const DrawState& state) const {
    list.solidRect(state, Rect(0, 0, m_contentSize.width, m_contentSize.height),
                   Color4B(state.color.r, state.color.g, state.color.b, state.opacity));
}

}  // namespace plat
