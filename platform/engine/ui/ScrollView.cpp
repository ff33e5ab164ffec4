/*
 * Moves a container node behind a fixed window, by touch, by a direct call or by a timed
 * animation. These three routes meet in moveContainerTo, which sets the container's position and
 * then tells the delegate; the position is the only record of the offset. Because addChild,
 * removeChild and setContentSize are redirected to the container, the view calls the Layer or Node
 * versions by name when it means itself. initWithViewSize must have run before offsets or content
 * size are read, since these use the container unchecked.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/DrawList.h"

namespace plat {

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    ScrollView* view = createNode<ScrollView>();
    if (view && !view->initWithViewSize(viewSize, container)) return nullptr;
    return view;
}

ScrollView::~ScrollView() = default;

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    setTouchPriority(kDefaultTouchPriority);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    setContainer(container ? container : Node::create());
    setViewSize(viewSize);
    return true;
}

void ScrollView::addChild(Node* child, int zOrder, int tag) {
    if (!child) return;
    // The container has to go to the view itself, or it would be added to itself. Children added
    // before there is a container also go to the view.
    if (child == m_container || !m_container)
        Layer::addChild(child, zOrder, tag);
    else
        m_container->addChild(child, zOrder, tag);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    if (child && m_container && child->getParent() == m_container)
        m_container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildren(bool cleanup) {
    // Only the container's children go; the container stays, as the other methods rely on it.
    if (m_container) m_container->removeAllChildren(cleanup);
}

void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    if (m_container) Layer::removeChild(m_container, true);
    m_container = container;
    m_container->setIgnoreAnchorPointForPosition(false);
    // With the anchor at (0, 0) and not ignored, the container's position is its bottom-left
    // corner, which is what the offset arithmetic assumes.
    m_container->setAnchorPoint(Vec2(0, 0));
    m_container->setPosition(Vec2(0, 0));
    Layer::addChild(m_container, 0, kInvalidTag);
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    // The override would resize the container, so the Node version is named here.
    Node::setContentSize(size);
}

void ScrollView::setContentSize(const Size& size) {
    if (!m_container) {  // during Layer::init: the view's own size
        Node::setContentSize(size);
        return;
    }
    m_container->setContentSize(size);
    // A bounceable view keeps its offset even if the new size leaves it outside the limits; the
    // next release of a drag pulls it back.
    if (!m_bounceable) moveContainerTo(clampedOffset(contentOffset()));
}

const Size& ScrollView::contentSize() const { return m_container->getContentSize(); }

Vec2 ScrollView::contentOffset() const { return m_container->getPosition(); }

// The container's scale counts. A view of 200 by 200 over content of 200 by 500 at scale 1 gives
// (0, -300).
Vec2 ScrollView::minContainerOffset() const {
    const Size& content = contentSize();
    return Vec2(m_viewSize.width - content.width * m_container->getScaleX(),
                m_viewSize.height - content.height * m_container->getScaleY());
}

// The inner min and max keep each range valid when the content is smaller than the view. For 100
// by 100 content in a 200 by 200 view, low is (100, 100), so x is held at 0 and y at 100. For
// low.y = -300, y may run from -300 to 0.
Vec2 ScrollView::clampedOffset(const Vec2& offset) const {
    const Vec2 low = minContainerOffset();
    const float x = std::clamp(offset.x, std::min(low.x, 0.0f), 0.0f);
    const float y = std::clamp(offset.y, low.y, std::max(low.y, 0.0f));
    return Vec2(x, y);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    // A running animation would overwrite the new offset at its next update. It is stopped before
    // the move, so that one started by the delegate during didScroll survives.
    stopAnimation();
    moveContainerTo(m_bounceable ? offset : clampedOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    const Vec2 target = m_bounceable ? offset : clampedOffset(offset);
    // This also keeps a zero duration out of the division in update.
    if (seconds <= 0) {
        stopAnimation();
        moveContainerTo(target);
        return;
    }
    // A call during an animation starts again from the place reached so far, with the full
    // duration.
    m_animationFrom = contentOffset();
    m_animationTo = target;
    m_animationTime = 0;
    m_animationDuration = seconds;
    // The update is scheduled only when none is running, which pairs it with the single
    // unscheduleUpdate in stopAnimation.
    if (!m_animating) scheduleUpdate();
    m_animating = true;
}

void ScrollView::update(float dt) {
    if (!m_animating) return;
    m_animationTime += dt;
    const float t = std::min(1.0f, m_animationTime / m_animationDuration);
    const Vec2 target = m_animationTo;
    // The animation ends before the last move, so the delegate sees isAnimating() false and can
    // start another one from didScroll. That move uses the target itself, which avoids a rounding
    // error in the final offset.
    if (t >= 1) stopAnimation();
    moveContainerTo(t >= 1 ? target : m_animationFrom + (target - m_animationFrom) * t);
}

void ScrollView::stopAnimation() {
    if (!m_animating) return;
    m_animating = false;
    unscheduleUpdate();
}

void ScrollView::moveContainerTo(const Vec2& offset) {
    // The position is set first, so the delegate reads the new offset.
    m_container->setPosition(offset);
    notifyScrolled();
}

void ScrollView::notifyScrolled() {
    if (m_delegate) m_delegate->didScroll(this);
}

void ScrollView::draw(DrawList& list, const DrawState& state) const {
    // The clip pushed here is popped in drawAfterChildren. Both test m_clipping, so the flag must
    // not change while the children are drawn.
    if (m_clipping) list.pushClip(state, Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

void ScrollView::drawAfterChildren(DrawList& list, const DrawState&) const {
    if (m_clipping) list.popClip();
}

bool ScrollView::onTouchBegan(Touch* touch) {
    // One touch is followed at a time; a second finger is refused while the first one drags.
    if (m_dragging || !isRunning() || !isVisibleInTree(this) || !touchReaches(this, touch->location())) return false;
    // A finger put down during an animation stops the content where it is.
    stopAnimation();
    m_dragging = true;
    m_touchMoved = false;
    m_touchId = touch->id();
    m_touchStart = convertToNodeSpace(touch->location());
    m_touchTravel = 0;
    return true;
}

void ScrollView::onTouchMoved(Touch* touch) {
    if (!m_dragging || touch->id() != m_touchId) return;
    const Vec2 now = convertToNodeSpace(touch->location());
    const Vec2 before = convertToNodeSpace(touch->previousLocation());
    const Vec2 fromStart = now - m_touchStart;
    // The greatest distance is kept, not the present one: a finger that goes 30 away and comes
    // back still has a travel of 30. It is measured before the direction filter, so sideways
    // movement counts in a vertical view too, though it does not set m_touchMoved.
    m_touchTravel = std::max(m_touchTravel, std::hypot(fromStart.x, fromStart.y));
    Vec2 delta = now - before;
    if (m_direction == ScrollViewDirection::Horizontal) delta.y = 0;
    if (m_direction == ScrollViewDirection::Vertical) delta.x = 0;
    if (m_direction == ScrollViewDirection::None) delta = Vec2();
    if (delta == Vec2()) return;
    m_touchMoved = true;
    const Vec2 offset = contentOffset() + delta;
    moveContainerTo(m_bounceable ? offset : clampedOffset(offset));
}

void ScrollView::onTouchEnded(Touch* touch) {
    if (!m_dragging || touch->id() != m_touchId) return;
    // Cleared before the pull-back, so the delegate finds the drag already over.
    m_dragging = false;
    // Pulled back at once when dragged past an end.
    const Vec2 inside = clampedOffset(contentOffset());
    // A release inside the limits moves nothing and does not call the delegate. With a lowest y of
    // -300, an offset of 40 returns to 0.
    if (inside != contentOffset()) moveContainerTo(inside);
}

// A cancelled touch needs the same pull-back, or the content would stay past its end.
void ScrollView::onTouchCancelled(Touch* touch) { onTouchEnded(touch); }

void ScrollView::onExit() {
    // A drag left open here would make onTouchBegan refuse new touches after the view enters a
    // scene again.
    m_dragging = false;
    stopAnimation();
    Layer::onExit();
}

}  // namespace plat
