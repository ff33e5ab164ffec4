#pragma once
// A layer that forwards its touches to a sink. Enabled, it registers at priority 1 and
// swallows what it claims (every touch that begins while a sink is set).
#include "engine/core/Layer.h"

class ITouchSink {
public:
    virtual ~ITouchSink() = default;
    virtual bool touchBegan(plat::Touch* touch) = 0;
    virtual void touchMoved(plat::Touch* touch) = 0;
    virtual void touchEnded(plat::Touch* touch) = 0;
};

class TouchLayer : public plat::Layer {
public:
    static constexpr int kTouchPriority = 1;

    static TouchLayer* create();
    const char* className() const override { return "TouchLayer"; }
    bool init() override;

    // The sink is not owned; clear it (null) before it goes away.
    void setSink(ITouchSink* sink) { m_pSink = sink; }
    ITouchSink* sink() const { return m_pSink; }

    bool onTouchBegan(plat::Touch* touch) override;
    void onTouchMoved(plat::Touch* touch) override;
    void onTouchEnded(plat::Touch* touch) override;

private:
    ITouchSink* m_pSink = nullptr;
};
