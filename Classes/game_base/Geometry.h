#pragma once
// Distances and triangle areas for hit tests on slanted shapes.
#include <array>

#include "engine/base/Types.h"

float pointDistance(const plat::Vec2& a, const plat::Vec2& b);
// Heron's formula on the three side lengths.
float triangleArea(const plat::Vec2& a, const plat::Vec2& b, const plat::Vec2& c);
// True when the areas of p with the triangle's three sides add up to its area within 10.
bool pfTriangleContainsPoint(const std::array<plat::Vec2, 3>& triangle, const plat::Vec2& p);
