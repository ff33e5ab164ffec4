#pragma once
// A scroll view: a rectangle of the view size that shows part of a larger container and moves
// it with the finger. Main loop thread only.
//
// The scroll view stands by its bottom-left corner (like layers) and its own content size is
// the view size. Children added to it go into the container (and removeChild takes them out of
// it); setContentSize sets the container's size (the scrolled content), contentSize() reads it.
// The content offset is the container's position: (0, 0) shows the content's bottom-left corner
// at the view's; minContainerOffset() = view size - content size and maxContainerOffset() =
// (0, 0) bound it per axis. A content narrower than the view rests at its left edge (x 0), one
// lower than the view at its top (y = view height - content height).
//
// Touches (priority 0, not swallowing, unless set otherwise): a touch that begins inside the
// view rectangle (not hidden by a clipping ancestor) is claimed; its moves drag the container
// along the view's direction(s). Bounceable (the default), a drag may go past an end and the
// offset is pulled back inside the limits at once when the finger is released (no inertia);
// not bounceable, the offset stays inside the limits. The delegate hears didScroll after every
// change of the offset, synchronously (so a delegate may set the offset again from inside the
// call). setContentOffset(offset, true) moves there in 0.15 s, telling the delegate every frame.
//
// Clipping (on by default): the view draws its children only inside its rectangle and touches
// outside it do not reach them (ClippingArea).
#include "engine/core/Layer.h"
#include "engine/ui/HitTest.h"

namespace plat {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void didScroll(ScrollView* view) { (void)view; }
    virtual void didZoom(ScrollView* view) { (void)view; }
};

enum class ScrollViewDirection { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

class ScrollView : public Layer, public ClippingArea {
public:
    static constexpr float kAnimationDuration = 0.15f;
    static constexpr int kDefaultTouchPriority = 0;

    // A null container is an empty node made by the view.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    static ScrollView* create() { return create(Size(200, 200)); }

    ~ScrollView() override;
    const char* className() const override { return "ScrollView"; }
    bool initWithViewSize(const Size& viewSize, Node* container);

    using Node::addChild;
    // Into the container (the container itself goes to the view).
    void addChild(Node* child, int zOrder, int tag) override;
    // A child of the container is removed from it.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren(bool cleanup = true) override;

    Node* container() const { return m_container; }
    Node* getContainer() const { return m_container; }
    // Replaces the container (offset (0, 0)).
    void setContainer(Node* container);
    void setViewSize(const Size& size);
    const Size& viewSize() const { return m_viewSize; }
    const Size& getViewSize() const { return m_viewSize; }
    // The scrolled content's size (the container's); the offset is kept inside the new limits
    // when not bounceable.
    void setContentSize(const Size& size) override;
    const Size& contentSize() const;
    void setDirection(ScrollViewDirection direction) { m_direction = direction; }
    ScrollViewDirection direction() const { return m_direction; }
    ScrollViewDirection getDirection() const { return m_direction; }

    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 contentOffset() const;
    Vec2 getContentOffset() const { return contentOffset(); }
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2(0, 0); }
    // The offset moved inside the limits.
    Vec2 clampedOffset(const Vec2& offset) const;
    bool isAnimating() const { return m_animating; }

    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }
    void setClippingToBounds(bool clipping) { m_clipping = clipping; }
    bool isClippingToBounds() const { return m_clipping; }
    // Not retained.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }

    // ClippingArea
    bool isClipping() const override { return m_clipping; }
    Rect clippingWorldRect() const override { return worldBoundingBox(); }

    void draw(DrawList& list, const DrawState& state) const override;
    void drawAfterChildren(DrawList& list, const DrawState& state) const override;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;
    void update(float dt) override;

protected:
    // Told after every change of the offset; tells the delegate.
    virtual void notifyScrolled();
    // The container moved to the offset (no clamping), then notifyScrolled.
    void moveContainerTo(const Vec2& offset);
    // How far the claimed touch has gone from where it began (in the view's space).
    float touchTravel() const { return m_touchTravel; }

    Node* m_container = nullptr;  // child
    Size m_viewSize;
    ScrollViewDirection m_direction = ScrollViewDirection::Both;
    ScrollViewDelegate* m_delegate = nullptr;

private:
    void stopAnimation();

    bool m_bounceable = true;
    bool m_clipping = true;
    bool m_dragging = false;
    bool m_touchMoved = false;
    int m_touchId = 0;
    Vec2 m_touchStart;  // in node space
    float m_touchTravel = 0;
    bool m_animating = false;
    Vec2 m_animationFrom, m_animationTo;
    float m_animationTime = 0, m_animationDuration = 0;
};

}  // namespace plat
