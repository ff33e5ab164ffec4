#pragma once
// A slider: a track, the progress drawn over it from the left up to the value, and a thumb at
// the value. Main loop thread only.
//
// The slider is as large as its track. The value lies in [minimum, maximum] (0 and 100 by
// default); setValue clamps it, and sends ValueChanged when the value it keeps changes, whether
// a finger or the program set it (so a screen sets the initial value before it adds its target
// when that first value must not count as a change). A touch that begins on the track or the
// thumb claims the touch and moves the value to the finger's x along the track, then follows
// the finger until it is released.
#include <string>

#include "engine/ui/Control.h"
#include "engine/ui/Sprite.h"

namespace plat {

class ControlSlider : public Control {
public:
    // Image files or sprite frame names (as Sprite::create takes them).
    static ControlSlider* create(const std::string& track, const std::string& progress, const std::string& thumb);
    static ControlSlider* create(Sprite* track, Sprite* progress, Sprite* thumb);

    const char* className() const override { return "ControlSlider"; }
    bool initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb);

    void setValue(float value);
    float value() const { return m_value; }
    float getValue() const { return m_value; }
    // A minimum above the maximum raises the maximum (and the other way round); the value is
    // clamped again.
    void setMinimumValue(float minimum);
    void setMaximumValue(float maximum);
    float minimumValue() const { return m_minimum; }
    float maximumValue() const { return m_maximum; }

    Sprite* trackSprite() const { return m_track; }
    Sprite* progressSprite() const { return m_progress; }
    Sprite* thumbSprite() const { return m_thumb; }

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

protected:
    void needsLayout() override;

private:
    float valueAt(const Touch* touch) const;

    Sprite* m_track = nullptr;     // children
    Sprite* m_progress = nullptr;
    Sprite* m_thumb = nullptr;
    Rect m_progressRect;           // the progress image's whole rectangle
    float m_value = 0;
    float m_minimum = 0;
    float m_maximum = 100;
    bool m_tracking = false;
    int m_touchId = 0;
};

}  // namespace plat
