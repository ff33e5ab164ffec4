/*
 * Closed-edge geometry tests and sscanf-based parsing for the value types.
 */
#include "engine/base/Types.h"

#include <cmath>
#include <cstdio>

namespace plat {

float Vec2::distance(const Vec2& o) const { return std::hypot(x - o.x, y - o.y); }

bool Rect::containsPoint(const Vec2& p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

bool Rect::intersects(const Rect& o) const {
    // Negates the four ways to be apart. The strict comparisons make touching edges intersect:
    // {0,0,10,10} and {10,0,5,5} do, because 10 < 10 is false.
    return !(maxX() < o.minX() || o.maxX() < minX() || maxY() < o.minY() || o.maxY() < minY());
}

Vec2 pointFromString(const std::string& text) {
    float x = 0, y = 0;
    // Blanks in the format match any whitespace or none, so "{1,2}" and " { 1 , 2 }" both parse.
    if (std::sscanf(text.c_str(), " { %f , %f }", &x, &y) != 2) return {};
    return {x, y};
}

Size sizeFromString(const std::string& text) {
    float w = 0, h = 0;
    if (std::sscanf(text.c_str(), " { %f , %f }", &w, &h) != 2) return {};
    return {w, h};
}

Rect rectFromString(const std::string& text) {
    float x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(text.c_str(), " { { %f , %f } , { %f , %f } }", &x, &y, &w, &h) != 4) return {};
    return {x, y, w, h};
}

}  // namespace plat
