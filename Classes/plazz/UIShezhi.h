#pragma once
// UIShezhi: the hall's modal settings panel: the music and effect volume sliders (0..100) and
// a close button. A slider change takes effect at once through SoundManager; the volumes are
// written to the stored settings when the panel goes, and only when a slider changed. A stored
// volume beyond the range shows as the slider's end. Main loop thread only.
//
// Stable names for drivers: kMusicSliderName, kEffectSliderName, kCloseButtonName.
#include "engine/core/Node.h"

namespace plat {
class ControlSlider;
}

class ShieldLayer;

class UIShezhi : public plat::Node {
public:
    static constexpr int kMusicTag = 100;
    static constexpr int kEffectTag = 101;
    static constexpr int kTouchPriority = -129;
    static constexpr const char* kFrames = "vm_plaza/plist/setting.plist";
    static constexpr const char* kTexture = "vm_plaza/plist/setting.pvr.ccz";
    static constexpr const char* kMusicSliderName = "setting_music";
    static constexpr const char* kEffectSliderName = "setting_effect";
    static constexpr const char* kCloseButtonName = "setting_close";

    static UIShezhi* create();
    ~UIShezhi() override;
    const char* className() const override { return "UIShezhi"; }
    bool init() override;
    void onExit() override;

    void onValueChanged(plat::Ref* sender, unsigned event);
    void onCloseClick(plat::Ref* sender);

    // The process-wide settings-changed flag (cleared when a panel is built).
    static bool settingsChanged();
    ShieldLayer* shield() const { return m_pShield; }

private:
    plat::ControlSlider* addSlider(plat::Node* background, float y, int tag, float value, const char* name,
                                   const char* labelKey);

    ShieldLayer* m_pShield = nullptr;  // retained; a child of the running scene
};
