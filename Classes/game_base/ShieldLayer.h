#pragma once
// Touch shields: a layer that claims and swallows every touch at its priority, so nothing
// registered after a lower priority number is touched while it lives.
#include "engine/core/Layer.h"

class ShieldLayer : public plat::Layer {
public:
    static ShieldLayer* create(int priority);
    const char* className() const override { return "ShieldLayer"; }

    bool onTouchBegan(plat::Touch* touch) override;

private:
    bool initWithPriority(int priority);
};

// The priority every modal panel shields the screen at.
constexpr int kShieldPriority = -128;
// Below a panel: the dimming sprite's z order in the panel.
constexpr int kMaskSpriteZOrder = -127;

// With node present: a shield of priority -128 on the running scene (returned through
// shieldOut) and the dimming sprite "bg_mark.png" added to node at z -127. Nothing without node.
void pfCreateMaskLayer(plat::Node* node, ShieldLayer** shieldOut);
