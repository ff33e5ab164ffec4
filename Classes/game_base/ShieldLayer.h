#pragma once
// A layer that swallows every touch at its priority (the modal mask uses -128).
#include "engine/core/Layer.h"

class ShieldLayer : public plat::Layer {
public:
    static ShieldLayer* create(int priority);
    const char* className() const override { return "ShieldLayer"; }
    bool init(int priority);
    bool onTouchBegan(plat::Touch* touch) override;
};
