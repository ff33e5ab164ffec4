#pragma once
// One finger on the screen and the interface of objects that take targeted touches.
// Main loop thread only.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace plat {

// A touch in world (design-resolution) coordinates. The start location is where the touch
// began; the previous location is where it was before the last move.
class Touch : public Ref {
public:
    Touch() = default;
    Touch(int id, const Vec2& location) { setTouchInfo(id, location); }

    int id() const { return m_id; }
    Vec2 location() const { return m_location; }
    Vec2 previousLocation() const { return m_previousLocation; }
    Vec2 startLocation() const { return m_startLocation; }
    // Movement since the previous location.
    Vec2 delta() const { return m_location - m_previousLocation; }

    // Starts the touch: every location becomes `location`.
    void setTouchInfo(int id, const Vec2& location);
    // Moves the touch: the previous location becomes the current one.
    void moveTo(const Vec2& location);

private:
    int m_id = 0;
    Vec2 m_location;
    Vec2 m_previousLocation;
    Vec2 m_startLocation;
};

// Receives touches from the TouchDispatcher. Answering true from onTouchBegan claims the
// touch: only claimers receive its moves, its end and its cancellation.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    virtual bool onTouchBegan(Touch* touch) = 0;
    virtual void onTouchMoved(Touch* touch) { (void)touch; }
    virtual void onTouchEnded(Touch* touch) { (void)touch; }
    virtual void onTouchCancelled(Touch* touch) { (void)touch; }
    // The object the dispatcher retains while it delivers a touch, so that a delegate removed
    // and released from inside a callback lives until the dispatch returns (usually the node
    // itself). Null for delegates that are not reference-counted.
    virtual Ref* touchDelegateRef() { return nullptr; }
};

}  // namespace plat
