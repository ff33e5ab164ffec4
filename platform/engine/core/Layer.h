#pragma once
// Layers: full-window nodes that take targeted touches and the back key.
// Main loop thread only.
//
// A layer takes touches while it is running and touch-enabled: it registers with the touch
// dispatcher on enter (or when enabled while running) and unregisters on exit (or when
// disabled). Defaults: priority 0, swallowing. onTouchBegan answers false unless overridden,
// so an enabled layer that does not override it claims nothing. The back key reaches
// keyBackClicked while the layer is running and keypad-enabled.
#include "engine/core/Node.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/Touch.h"

namespace plat {

class Layer : public Node, public TouchDelegate, public KeypadDelegate {
public:
    static Layer* create();
    ~Layer() override;
    bool init() override;
    const char* className() const override { return "Layer"; }

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return m_touchPriority; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return m_swallowsTouches; }
    // Whether the layer is registered with the touch dispatcher now.
    bool isTouchRegistered() const { return m_touchRegistered; }

    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    Ref* touchDelegateRef() override { return this; }

    void keyBackClicked() override;
    Ref* keypadDelegateRef() override { return this; }

    void onEnter() override;
    void onExit() override;

protected:
    // Registers with the touch dispatcher (priority, swallowing); overridable for layers that
    // register differently.
    virtual void registerWithTouchDispatcher();
    void unregisterTouch();
    void registerKeypad();
    void unregisterKeypad();

    bool m_touchEnabled = false;
    int m_touchPriority = 0;
    bool m_swallowsTouches = true;
    bool m_touchRegistered = false;
    bool m_keypadEnabled = false;
    bool m_keypadRegistered = false;
};

// A layer filled with one colour and opacity (full window by default).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    bool initWithColor(const Color4B& color, float width, float height);
    const char* className() const override { return "LayerColor"; }
    // The colour with the opacity as alpha.
    Color4B color4() const { return Color4B(m_color.r, m_color.g, m_color.b, m_opacity); }
    void draw(DrawList& list, const DrawState& state) const override;
};

}  // namespace plat
