/*
 * Tests whether a point lies in a triangle by comparing areas. The point forms one smaller
 * triangle with each side; inside, these add up to the whole, outside they exceed it.
 */
#include "game_base/Geometry.h"

#include <cmath>

namespace {
constexpr float kAreaTolerance = 10;
}

float pointDistance(const plat::Vec2& a, const plat::Vec2& b) { return std::hypot(a.x - b.x, a.y - b.y); }

float triangleArea(const plat::Vec2& a, const plat::Vec2& b, const plat::Vec2& c) {
    const double ab = pointDistance(a, b), bc = pointDistance(b, c), ca = pointDistance(c, a);
    const double s = (ab + bc + ca) / 2;
    const double product = s * (s - ab) * (s - bc) * (s - ca);
    // Rounding can make the product of a flat triangle slightly negative.
    return product > 0 ? static_cast<float>(std::sqrt(product)) : 0.0f;
}

bool pfTriangleContainsPoint(const std::array<plat::Vec2, 3>& triangle, const plat::Vec2& p) {
    const plat::Vec2& a = triangle[0];
    const plat::Vec2& b = triangle[1];
    const plat::Vec2& c = triangle[2];
    // For (0,0), (10,0), (0,10) the area is 50; the point (10,10) gives 50 + 50 + 50 = 150, so it
    // is outside.
    const float parts = triangleArea(p, a, b) + triangleArea(p, b, c) + triangleArea(p, c, a);
    return std::fabs(parts - triangleArea(a, b, c)) <= kAreaTolerance;
}
