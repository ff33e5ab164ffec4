#pragma once
// The base of buttons, sliders and edit boxes: a node that takes targeted touches, has a state
// (enabled, selected, highlighted) and sends control events to (target, selector) pairs.
// Main loop thread only.
//
// A control stands at its anchor point (centre by default), unlike other layers, and is as
// large as its content. It takes touches while running (touch priority 1, swallowing, unless
// set otherwise) and claims a touch only when it is enabled, visible with every ancestor, and
// the touch lands on its content rectangle at a point no clipping ancestor hides.
//
// Targets are not retained (they usually own the control). The control stays alive while it
// sends its events, so a call-back may remove it.
#include <functional>
#include <vector>

#include "engine/base/Selectors.h"
#include "engine/core/Layer.h"

namespace plat {

// Control events, as bits of an event mask.
enum ControlEvent : unsigned {
    kControlEventTouchDown = 0x1,
    kControlEventTouchDragInside = 0x2,
    kControlEventTouchDragOutside = 0x4,
    kControlEventTouchDragEnter = 0x8,
    kControlEventTouchDragExit = 0x10,
    kControlEventTouchUpInside = 0x20,
    kControlEventTouchUpOutside = 0x40,
    kControlEventTouchCancel = 0x80,
    kControlEventValueChanged = 0x100,
};

// The look a control shows.
enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Control : public Layer {
public:
    using Handler = std::function<void(Ref* sender, unsigned event)>;
    static constexpr int kDefaultTouchPriority = 1;

    bool init() override;
    const char* className() const override { return "Control"; }

    // Calls (target->*selector)(control, event) for each event of the mask that is sent.
    void addTarget(Ref* target, SEL_Control selector, unsigned events);
    void addHandler(Handler handler, unsigned events);
    // Removes the pairs of that target (and selector, when one is given) from the events.
    void removeTarget(Ref* target, SEL_Control selector, unsigned events);
    // Sends every event of the mask, lowest bit first, to the registered pairs.
    void sendActions(unsigned events);

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    virtual void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Disabled over highlighted over selected over normal.
    ControlState state() const;
    ControlState getState() const { return state(); }

    // True when the touch reaches the control (see above; enabled or not).
    bool isTouchInside(const Touch* touch) const;

protected:
    // The control may claim a touch that lands on it now.
    bool canTakeTouch(const Touch* touch) const;
    // Called when the state changed: show the matching look.
    virtual void needsLayout() {}

private:
    struct Entry {
        Ref* target;
        SEL_Control selector;
        Handler handler;
        unsigned events;
    };
    std::vector<Entry> m_entries;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
};

}  // namespace plat
