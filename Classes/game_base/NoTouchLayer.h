#pragma once
// A layer that sees every touch before anyone (the lowest priority number) and swallows it;
// it also holds a transparent menu item of its own size at menu priority -1280 that does
// nothing.
#include "engine/core/Layer.h"

class NoTouchLayer : public plat::Layer {
public:
    static constexpr int kMenuPriority = -1280;

    static NoTouchLayer* create();
    const char* className() const override { return "NoTouchLayer"; }
    bool init() override;

    bool onTouchBegan(plat::Touch* touch) override;
    void onTouchMoved(plat::Touch* touch) override;
    void onTouchEnded(plat::Touch* touch) override;
};
