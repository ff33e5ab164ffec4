#pragma once
// Hit tests every touch-taking widget shares (menus now; buttons, sliders, edit boxes and
// scroll views use the same rules). Main loop thread only.
#include "engine/base/Types.h"

namespace plat {

class Node;

// Implemented by nodes that show their children only inside a rectangle (scroll views and
// clipping nodes): a touch outside that rectangle does not reach the children it hides.
class ClippingArea {
public:
    virtual ~ClippingArea() = default;
    // False while clipping is switched off.
    virtual bool isClipping() const = 0;
    // The visible rectangle in world space.
    virtual Rect clippingWorldRect() const = 0;
};

// True when the node and every ancestor are visible.
bool isVisibleInTree(const Node* node);
// True when the world point lies on the node's content rectangle (edges included), through
// the node's whole transform (position, anchor, scale, rotation of it and its ancestors).
bool containsWorldPoint(const Node* node, const Vec2& worldPoint);
// True when a clipping ancestor of the node hides the world point.
bool isClippedAway(const Node* node, const Vec2& worldPoint);
// A touch at the world point reaches the node: it lies on the node and no ancestor clips it.
bool touchReaches(const Node* node, const Vec2& worldPoint);

}  // namespace plat
