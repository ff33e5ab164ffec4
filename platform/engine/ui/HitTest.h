#pragma once
// Hit tests every touch-taking widget shares (menus now; buttons, sliders, edit boxes and
// scroll views use the same rules). Main loop thread only.
#include "engine/base/Types.h"

namespace plat {

class Node;

// True when the node and every ancestor are visible.
bool isVisibleInTree(const Node* node);
// True when the world point lies on the node's content rectangle (edges included), through
// the node's whole transform (position, anchor, scale, rotation of it and its ancestors).
bool containsWorldPoint(const Node* node, const Vec2& worldPoint);

}  // namespace plat
