/*
 * Maps between the device frame and the design resolution. The sizes and policy are only stored by
 * the setters; scales, visible area and point conversion are worked out from them at each call, so
 * a new frame size takes effect at once. The conversions build on scaleX() and scaleY(), which
 * must agree with each other on the policy.
 */
#include "engine/core/GLView.h"

#include <algorithm>

namespace plat {

namespace {
GLView* g_shared = nullptr;
}

GLView* GLView::create() {
    GLView* view = new GLView;
    view->autorelease();
    return view;
}

// Created on first use and not autoreleased: g_shared holds the creation reference until
// purgeShared(), after which the next call makes a new view.
GLView* GLView::getInstance() {
    if (!g_shared) g_shared = new GLView;
    return g_shared;
}

void GLView::purgeShared() {
    if (g_shared) g_shared->release();
    g_shared = nullptr;
}

void GLView::setFrameSize(float width, float height) { m_frameSize = Size(width, height); }

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    m_designSize = Size(width, height);
    m_policy = policy;
    m_hasDesign = true;
    // Counts calls, including those that repeat the current values.
    ++m_designChanges;
}

Size GLView::designResolutionSize() const { return m_hasDesign ? m_designSize : m_frameSize; }

// For a 1920 x 1080 frame and a 960 x 640 design the ratios are 2 and 1.6875: ExactFit returns 2
// here and 1.6875 from scaleY(), NoBorder 2 from both, ShowAll 1.6875 from both.
float GLView::scaleX() const {
    const Size design = designResolutionSize();
    // Avoids dividing by an empty design size, as before any size is set.
    if (design.width <= 0 || design.height <= 0) return 1;
    const float sx = m_frameSize.width / design.width;
    const float sy = m_frameSize.height / design.height;
    switch (m_policy) {
        case ResolutionPolicy::ExactFit: return sx;
        case ResolutionPolicy::NoBorder: return std::max(sx, sy);
        case ResolutionPolicy::ShowAll: return std::min(sx, sy);
    }
    return sx;
}

float GLView::scaleY() const {
    const Size design = designResolutionSize();
    if (design.width <= 0 || design.height <= 0) return 1;
    const float sx = m_frameSize.width / design.width;
    const float sy = m_frameSize.height / design.height;
    switch (m_policy) {
        case ResolutionPolicy::ExactFit: return sy;
        case ResolutionPolicy::NoBorder: return std::max(sx, sy);
        case ResolutionPolicy::ShowAll: return std::min(sx, sy);
    }
    return sy;
}

Vec2 GLView::framePointToDesign(const Vec2& framePoint) const {
    const Size design = designResolutionSize();
    const float sx = scaleX(), sy = scaleY();
    // With an empty frame there is no scale to divide by, so only the y axis is flipped.
    if (sx <= 0 || sy <= 0) return Vec2(framePoint.x, design.height - framePoint.y);
    // Border on each side, negative where NoBorder crops. ShowAll in the example at scaleX():
    // (1920 - 960 * 1.6875) / 2 = 150, so frame point (150, 0) becomes design point (0, 640).
    const float left = (m_frameSize.width - design.width * sx) / 2;
    const float top = (m_frameSize.height - design.height * sy) / 2;
    return Vec2((framePoint.x - left) / sx, design.height - (framePoint.y - top) / sy);
}

// Only NoBorder crops. With the numbers at scaleX(), 1920 / 2 by 1080 / 2 gives 960 x 540 visible
// of 960 x 640, and visibleOrigin() is (0, 50).
Size GLView::visibleSize() const {
    const Size design = designResolutionSize();
    if (m_policy != ResolutionPolicy::NoBorder || !m_hasDesign) return design;
    const float sx = scaleX(), sy = scaleY();
    if (sx <= 0 || sy <= 0) return design;
    return Size(m_frameSize.width / sx, m_frameSize.height / sy);
}

Vec2 GLView::visibleOrigin() const {
    const Size design = designResolutionSize();
    const Size visible = visibleSize();
    return Vec2((design.width - visible.width) / 2, (design.height - visible.height) / 2);
}

}  // namespace plat
