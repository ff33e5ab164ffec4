/*
 * Converts between a finger's position, a value and the picture. Touches go through valueAt to
 * setValue, which clamps, stores, lays out and then notifies; needsLayout turns the value back
 * into a thumb position and a progress width. m_tracking and m_touchId tie the slider to the
 * finger that began the drag.
 */
#include "engine/ui/ControlSlider.h"

#include <algorithm>

#include "engine/ui/HitTest.h"

namespace plat {

ControlSlider* ControlSlider::create(const std::string& track, const std::string& progress, const std::string& thumb) {
    return create(Sprite::create(track), Sprite::create(progress), Sprite::create(thumb));
}

ControlSlider* ControlSlider::create(Sprite* track, Sprite* progress, Sprite* thumb) {
    ControlSlider* slider = createNode<ControlSlider>();
    if (slider && !slider->initWithSprites(track, progress, thumb)) return nullptr;
    return slider;
}

bool ControlSlider::initWithSprites(Sprite* track, Sprite* progress, Sprite* thumb) {
    // All three sprites are checked before anything is stored or added, so a failed call leaves
    // the slider unchanged.
    if (!track || !progress || !thumb) return false;
    m_track = track;
    m_progress = progress;
    m_thumb = thumb;
    // Saved before the first layout crops the sprite; each later crop starts from this whole
    // rectangle, so the progress can grow again.
    m_progressRect = progress->textureRect();
    const Size size = track->getContentSize();
    setContentSize(size);
    track->setAnchorPoint(Vec2(0.5f, 0.5f));
    track->setPosition(Vec2(size.width / 2, size.height / 2));
    // Anchored at its left edge, the progress gets shorter or longer at its right end only.
    progress->setAnchorPoint(Vec2(0, 0.5f));
    progress->setPosition(Vec2(0, size.height / 2));
    thumb->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(track, 0);
    addChild(progress, 1);
    addChild(thumb, 2);
    needsLayout();
    return true;
}

void ControlSlider::setValue(float value) {
    const float clamped = std::clamp(value, m_minimum, m_maximum);
    // Dragging on past an end keeps giving the same clamped value and so sends no further events.
    if (clamped == m_value) return;
    m_value = clamped;
    needsLayout();
    sendActions(kControlEventValueChanged);
}

void ControlSlider::setMinimumValue(float minimum) {
    m_minimum = minimum;
    // std::clamp needs minimum <= maximum. With a maximum of 100, a minimum of 150 moves both
    // limits to 150, and the value follows.
    if (m_maximum < m_minimum) m_maximum = m_minimum;
    setValue(m_value);
    needsLayout();
}

void ControlSlider::setMaximumValue(float maximum) {
    m_maximum = maximum;
    if (m_minimum > m_maximum) m_minimum = m_maximum;
    setValue(m_value);
    // Needed even when the value stays the same, since its share changes: 50 of 100 puts the thumb
    // halfway, 50 of 200 at a quarter, and setValue returns early for both.
    needsLayout();
}

void ControlSlider::needsLayout() {
    if (!m_thumb) return;
    const float range = m_maximum - m_minimum;
    // Value 30 in 20 to 60 gives 0.25, so the thumb stands at x 50 on a track 200 wide. An empty
    // range puts it at the left end instead of dividing by zero.
    const float fraction = range > 0 ? (m_value - m_minimum) / range : 0;
    const Size size = getContentSize();
    m_thumb->setPosition(Vec2(size.width * fraction, size.height / 2));
    // The progress shows the left part of its image, as wide as the value's share of the track.
    Rect shown = m_progressRect;
    shown.size.width = std::min(m_progressRect.size.width, size.width * fraction);
    m_progress->setTextureRect(shown, m_progress->isTextureRectRotated(), shown.size);
    m_thumb->setColor(isHighlighted() ? Color3B(200, 200, 200) : Color3B(255, 255, 255));
    m_track->setOpacity(isEnabled() ? 255 : 128);
}

float ControlSlider::valueAt(const Touch* touch) const {
    const float width = getContentSize().width;
    // The inverse of the thumb placement in needsLayout; a finger beyond either end yields that
    // end's limit.
    const float x = convertToNodeSpace(touch->location()).x;
    const float fraction = width > 0 ? std::clamp(x / width, 0.0f, 1.0f) : 0;
    return m_minimum + fraction * (m_maximum - m_minimum);
}

bool ControlSlider::onTouchBegan(Touch* touch) {
    if (m_tracking || !isEnabled() || !isRunning() || !isVisibleInTree(this)) return false;
    // The thumb is tested on its own because it is centred on the value: at either end half of it
    // lies outside the slider's rectangle.
    if (!isTouchInside(touch) && !touchReaches(m_thumb, touch->location())) return false;
    m_tracking = true;
    m_touchId = touch->id();
    setHighlighted(true);
    setValue(valueAt(touch));
    return true;
}

void ControlSlider::onTouchMoved(Touch* touch) {
    if (m_tracking && touch->id() == m_touchId) setValue(valueAt(touch));
}

void ControlSlider::onTouchEnded(Touch* touch) {
    if (!m_tracking || touch->id() != m_touchId) return;
    m_tracking = false;
    setValue(valueAt(touch));
    setHighlighted(false);
}

void ControlSlider::onTouchCancelled(Touch* touch) {
    if (!m_tracking || touch->id() != m_touchId) return;
    // A cancelled drag keeps the last value it reached; the value from before the touch is not
    // restored.
    m_tracking = false;
    setHighlighted(false);
}

}  // namespace plat
