/*
 * Keeps backgrounds, titles and title colours in maps keyed by ControlState and shows the entry
 * for the current state, or the Normal one where that state has none. Changes to the looks end in
 * needsLayout, which sizes and centres the children again and picks the visible background. The
 * touch handlers share m_pushed and m_touchId, so one finger at a time drives the button. They
 * move the highlight through setHighlighted, which also zooms, and report to targets through
 * sendActions.
 */
#include "engine/ui/ControlButton.h"

#include "engine/ui/HitTest.h"
#include "engine/ui/LabelProtocol.h"

namespace plat {

ControlButton* ControlButton::create() { return createNode<ControlButton>(); }

ControlButton* ControlButton::create(Scale9Sprite* normalBackground) {
    ControlButton* button = create();
    if (button) button->setBackgroundForState(normalBackground, ControlState::Normal);
    return button;
}

ControlButton* ControlButton::create(Node* title, Scale9Sprite* normalBackground) {
    ControlButton* button = create(normalBackground);
    if (button) button->setTitleLabel(title);
    return button;
}

void ControlButton::setTitleLabel(Node* title) {
    // Setting the same node again must stop here, or the next step would remove the very node that
    // is to be shown.
    if (title == m_title) return;
    if (m_title) removeChild(m_title, true);
    // A node that is not a LabelProtocol counts as no title: the old one is gone and nothing takes
    // its place.
    m_title = dynamic_cast<LabelProtocol*>(title) ? title : nullptr;
    if (!m_title) return;
    // The label's own text and colour become the Normal entries because needsLayout writes the
    // stored values back into the label. Entries for other states stay as they were.
    m_titles[ControlState::Normal] = dynamic_cast<LabelProtocol*>(title)->getString();
    m_titleColors[ControlState::Normal] = title->getColor();
    addChild(title, 1);
    needsLayout();
}

void ControlButton::setTitleForState(const std::string& title, ControlState state) {
    m_titles[state] = title;
    needsLayout();
}

std::string ControlButton::titleForState(ControlState state) const {
    auto it = m_titles.find(state);
    if (it == m_titles.end()) it = m_titles.find(ControlState::Normal);
    return it == m_titles.end() ? std::string() : it->second;
}

void ControlButton::setTitleColorForState(const Color3B& color, ControlState state) {
    m_titleColors[state] = color;
    needsLayout();
}

Color3B ControlButton::titleColorForState(ControlState state) const {
    auto it = m_titleColors.find(state);
    if (it == m_titleColors.end()) it = m_titleColors.find(ControlState::Normal);
    return it == m_titleColors.end() ? Color3B(255, 255, 255) : it->second;
}

void ControlButton::setBackgroundForState(Scale9Sprite* background, ControlState state) {
    // The Normal background is the fallback for the other states and gives the default size below,
    // so null is ignored for it.
    if (!background && state == ControlState::Normal) return;
    auto it = m_backgrounds.find(state);
    if (it != m_backgrounds.end()) {
        if (it->second == background) return;
        removeChild(it->second, true);
        // Without the erase, a null background would leave the removed sprite in the map, where
        // currentBackground could still find it.
        m_backgrounds.erase(it);
    }
    if (background) {
        m_backgrounds[state] = background;
        addChild(background, -1);
    }
    // Until setPreferredSize is called the button follows its normal background: one of 120 by 40
    // makes the button 120 by 40. After setPreferredSize(200, 60), a new background is stretched
    // to 200 by 60 instead.
    if (state == ControlState::Normal && !m_preferredSizeSet) m_preferredSize = background->originalSize();
    needsLayout();
}

Scale9Sprite* ControlButton::backgroundForState(ControlState state) const {
    auto it = m_backgrounds.find(state);
    return it == m_backgrounds.end() ? nullptr : it->second;
}

Scale9Sprite* ControlButton::currentBackground() const {
    if (Scale9Sprite* own = backgroundForState(state())) return own;
    return backgroundForState(ControlState::Normal);
}

std::string ControlButton::currentBackgroundFrame() const {
    Scale9Sprite* shown = currentBackground();
    return shown ? shown->spriteFrameName() : std::string();
}

void ControlButton::setPreferredSize(const Size& size) {
    m_preferredSize = size;
    m_preferredSizeSet = true;
    needsLayout();
}

// Hidden backgrounds are laid out too, so a change of state only has to switch visibility. Text or
// colour set directly on the title node lasts until the next layout, which overwrites it from the
// maps.
void ControlButton::needsLayout() {
    setContentSize(m_preferredSize);
    Scale9Sprite* shown = currentBackground();
    for (auto& entry : m_backgrounds) {
        Scale9Sprite* background = entry.second;
        background->setPreferredSize(m_preferredSize);
        background->setAnchorPoint(Vec2(0.5f, 0.5f));
        background->setPosition(Vec2(m_preferredSize.width / 2, m_preferredSize.height / 2));
        background->setVisible(background == shown);
    }
    if (auto* label = dynamic_cast<LabelProtocol*>(m_title)) {
        label->setString(titleForState(state()));
        m_title->setColor(titleColorForState(state()));
        m_title->setAnchorPoint(Vec2(0.5f, 0.5f));
        m_title->setPosition(Vec2(m_preferredSize.width / 2, m_preferredSize.height / 2));
    }
}

void ControlButton::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    // Passing false restores the scale even if zoom on touch down was switched off during the
    // press.
    applyZoom(highlighted && m_zoomOnTouchDown);
}

void ControlButton::applyZoom(bool zoomed) {
    // Repeated calls must not compound the zoom: from scale 1, a second pass would give 1.21
    // instead of 1.1 and save 1.1 as the scale to return to.
    if (zoomed == m_zoomed) return;
    if (zoomed) {
        m_unzoomedScaleX = getScaleX();
        m_unzoomedScaleY = getScaleY();
        setScale(m_unzoomedScaleX * kZoomFactor, m_unzoomedScaleY * kZoomFactor);
    } else {
        setScale(m_unzoomedScaleX, m_unzoomedScaleY);
    }
    m_zoomed = zoomed;
}

bool ControlButton::onTouchBegan(Touch* touch) {
    // A second finger is refused while the first one holds the button.
    if (m_pushed || !canTakeTouch(touch)) return false;
    m_pushed = true;
    m_touchId = touch->id();
    setHighlighted(true);
    sendActions(kControlEventTouchDown);
    return true;
}

void ControlButton::onTouchMoved(Touch* touch) {
    if (!m_pushed || touch->id() != m_touchId) return;
    // A button disabled or hidden during the press drops it without an event; the later release
    // then finds m_pushed false and sends nothing.
    if (!isEnabled() || !isVisibleInTree(this)) {
        m_pushed = false;
        setHighlighted(false);
        return;
    }
    // The highlight doubles as the memory of where the finger was at the last move: inside while
    // not highlighted means it has just come back, outside while highlighted means it has just
    // left.
    const bool inside = isTouchInside(touch);
    if (inside && !isHighlighted()) {
        setHighlighted(true);
        sendActions(kControlEventTouchDragEnter);
    } else if (inside) {
        sendActions(kControlEventTouchDragInside);
    } else if (isHighlighted()) {
        setHighlighted(false);
        sendActions(kControlEventTouchDragExit);
    } else {
        sendActions(kControlEventTouchDragOutside);
    }
}

void ControlButton::onTouchEnded(Touch* touch) {
    if (!m_pushed || touch->id() != m_touchId) return;
    // The press is cleared before any action goes out, so a target called from here finds the
    // button released and at its normal scale.
    m_pushed = false;
    setHighlighted(false);
    if (!isEnabled() || !isVisibleInTree(this)) return;
    sendActions(isTouchInside(touch) ? kControlEventTouchUpInside : kControlEventTouchUpOutside);
}

void ControlButton::onTouchCancelled(Touch* touch) {
    if (!m_pushed || touch->id() != m_touchId) return;
    m_pushed = false;
    setHighlighted(false);
    sendActions(kControlEventTouchCancel);
}

void ControlButton::onExit() {
    // A press left set would make onTouchBegan refuse touches once the button is back on stage. No
    // event is sent for it.
    m_pushed = false;
    if (isHighlighted()) setHighlighted(false);
    Control::onExit();
}

}  // namespace plat
