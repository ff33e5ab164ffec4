/*
 * Turns the host's finger events into Touch objects and hands them to the touch dispatcher. A
 * touch lives in m_down from began until ended, cancelled or reset, and moved updates that same
 * object. Points are converted through the director's GL view, or the shared one when the director
 * has none.
 */
#include "engine/core/SurfaceTouches.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/services/Touch.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {

namespace {

Vec2 toDesign(const Vec2& framePoint) {
    const GLView* view = Director::getInstance()->openGLView();
    if (!view) view = GLView::getInstance();
    return view->framePointToDesign(framePoint);
}

}  // namespace

void SurfaceTouches::Release::operator()(Touch* touch) const { touch->release(); }

SurfaceTouches::~SurfaceTouches() = default;

SurfaceTouches* SurfaceTouches::getInstance() {
    static SurfaceTouches instance;
    return &instance;
}

// Moves ownership to the caller and erases the entry, so during an end or cancel callback the
// touch is no longer counted as down, yet stays alive even if the callback resets the list.
SurfaceTouches::TouchRef SurfaceTouches::take(int id) {
    auto it = m_down.find(id);
    if (it == m_down.end()) return nullptr;
    TouchRef touch = std::move(it->second);
    m_down.erase(it);
    return touch;
}

void SurfaceTouches::began(int id, const Vec2& framePoint) {
    cancelled(id);
    TouchRef touch(new Touch(id, toDesign(framePoint)));
    // Read before the move, which leaves touch null.
    Touch* raw = touch.get();
    m_down[id] = std::move(touch);
    TouchDispatcher::getInstance()->dispatchBegan(raw);
}

void SurfaceTouches::moved(int id, const Vec2& framePoint) {
    auto it = m_down.find(id);
    if (it == m_down.end()) return;
    Touch* touch = it->second.get();
    touch->moveTo(toDesign(framePoint));
    TouchDispatcher::getInstance()->dispatchMoved(touch);
}

void SurfaceTouches::ended(int id, const Vec2& framePoint) {
    TouchRef touch = take(id);
    if (!touch) return;
    const Vec2 point = toDesign(framePoint);
    if (touch->location() != point) touch->moveTo(point);
    TouchDispatcher::getInstance()->dispatchEnded(touch.get());
}

void SurfaceTouches::cancelled(int id) {
    TouchRef touch = take(id);
    if (touch) TouchDispatcher::getInstance()->dispatchCancelled(touch.get());
}

void SurfaceTouches::reset() { m_down.clear(); }

}  // namespace plat
