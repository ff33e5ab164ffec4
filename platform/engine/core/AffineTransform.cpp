/*
 * Composes, inverts and bounds 2D transforms, building each result in a new value.
 */
#include "engine/core/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace plat {

// Order matters: scale 2 after a move by 3 gives tx = 2 * 3 = 6, while the move after the scale
// gives 3.
AffineTransform AffineTransform::after(const AffineTransform& first) const {
    AffineTransform r;
    r.a = a * first.a + c * first.b;
    r.b = b * first.a + d * first.b;
    r.c = a * first.c + c * first.d;
    r.d = b * first.c + d * first.d;
    r.tx = a * first.tx + c * first.ty + tx;
    r.ty = b * first.tx + d * first.ty + ty;
    return r;
}

AffineTransform AffineTransform::inverted() const {
    const float det = a * d - b * c;
    // The limit is absolute: a uniform scale of 1e-7 has determinant 1e-14 and counts as not
    // invertible.
    if (std::fabs(det) < 1e-12f) return identity();
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // Scale 2 with tx 6 has determinant 4 and gives -12 / 4 = -3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Rect AffineTransform::applyToRect(const Rect& rect) const {
    // Rotation can make any corner the extreme one, so all four are needed.
    const Vec2 corners[4] = {apply({rect.minX(), rect.minY()}), apply({rect.maxX(), rect.minY()}),
                             apply({rect.minX(), rect.maxY()}), apply({rect.maxX(), rect.maxY()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace plat
