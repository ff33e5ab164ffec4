/*
 * Keeps a control's state flags and its list of event receivers. Subclasses ask whether a touch
 * may be claimed, change the flags, which calls their layout hook, and send events, which reach
 * receivers in the order they were added.
 */
#include "engine/ui/Control.h"

#include "engine/ui/HitTest.h"

namespace plat {

bool Control::init() {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Size());
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void Control::addTarget(Ref* target, SEL_Control selector, unsigned events) {
    if (!target || !selector || !events) return;
    for (Entry& entry : m_entries) {
        if (entry.target == target && entry.selector == selector) {
            // Adding a known pair widens its mask: 0x1 and then 0x20 give one entry with 0x21, so
            // the pair is called once per event.
            entry.events |= events;
            return;
        }
    }
    m_entries.push_back({target, selector, nullptr, events});
}

void Control::addHandler(Handler handler, unsigned events) {
    // Handlers cannot be compared, so adding one twice calls it twice.
    if (handler && events) m_entries.push_back({nullptr, nullptr, std::move(handler), events});
}

void Control::removeTarget(Ref* target, SEL_Control selector, unsigned events) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->target == target && (!selector || it->selector == selector)) it->events &= ~events;
        // An entry goes only when no event is left: 0x21 without 0x20 stays as 0x1.
        it = it->events ? it + 1 : m_entries.erase(it);
    }
}

void Control::sendActions(unsigned events) {
    retain();
    // The test for zero ends the loop once the shift drops the top bit. The copy is made per bit,
    // so a pair removed by a call-back still gets the current event but not later ones.
    for (unsigned bit = 1; bit && bit <= events; bit <<= 1) {
        if (!(events & bit)) continue;
        // A call-back may add or remove targets: walk a copy.
        const std::vector<Entry> entries = m_entries;
        for (const Entry& entry : entries) {
            if (!(entry.events & bit)) continue;
            if (entry.handler)
                entry.handler(this, bit);
            else
                (entry.target->*entry.selector)(this, bit);
        }
    }
    release();
}

// The hook runs even if the value is unchanged, here and in the next two setters.
void Control::setEnabled(bool enabled) {
    m_enabled = enabled;
    needsLayout();
}

void Control::setSelected(bool selected) {
    m_selected = selected;
    needsLayout();
}

void Control::setHighlighted(bool highlighted) {
    m_highlighted = highlighted;
    needsLayout();
}

ControlState Control::state() const {
    if (!m_enabled) return ControlState::Disabled;
    if (m_highlighted) return ControlState::Highlighted;
    if (m_selected) return ControlState::Selected;
    return ControlState::Normal;
}

bool Control::isTouchInside(const Touch* touch) const { return touch && touchReaches(this, touch->location()); }

bool Control::canTakeTouch(const Touch* touch) const {
    return m_enabled && isRunning() && isVisibleInTree(this) && isTouchInside(touch);
}

}  // namespace plat
