#pragma once
// The loading overlay: a turning wheel at the window centre over an optional dark shadow. It
// shields every touch below it (priority -128) and may remove itself after an alive time.
// The free functions keep at most one overlay (tag 222) on the running scene. Main loop only.
#include "engine/core/Layer.h"

namespace plat {
class LayerColor;
class Sprite;
}  // namespace plat

constexpr int kLoadingTag = 222;
constexpr int kLoadingZOrder = 128;
// The overlay's frame file, loaded while an overlay exists.
constexpr const char* kLoadingFrames = "vm_plaza/animation/loading_phone.plist";

class Loading2Layer : public plat::Layer {
public:
    static Loading2Layer* create();
    ~Loading2Layer() override;
    const char* className() const override { return "Loading2Layer"; }
    bool init() override;

    // The wheel (the type changes nothing of the look).
    void setLoadingType(int type);
    // A black layer of opacity 128 behind the wheel.
    void showShadow();
    // After `seconds` the overlay removes itself from its parent.
    void setAliveTime(int seconds);

    int loadingType() const { return m_type; }

private:
    Loading2Layer();
    void endOfLife(float dt);

    int m_type = 0;
    plat::Sprite* m_background = nullptr;  // children
    plat::Sprite* m_wheel = nullptr;
    plat::LayerColor* m_shadow = nullptr;
};

// Replaces any overlay of the running scene by a new one with its shadow and alive time.
void pfShowLoading(int type, int aliveTime);
// Removes the overlay from the running scene.
void pfHideLoading();
