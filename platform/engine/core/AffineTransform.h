#pragma once
// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include "engine/base/Types.h"

namespace plat {

struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The transform that applies `first`, then this.
    AffineTransform after(const AffineTransform& first) const;
    // The inverse (identity when not invertible, as for a node scaled to 0).
    AffineTransform inverted() const;
    // Bounding box of the transformed rectangle.
    Rect applyToRect(const Rect& r) const;
};

}  // namespace plat
