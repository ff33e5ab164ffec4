/*
 * Decides whether a touch at a world point can reach a node, by testing its rectangle and walking
 * up its parents for hidden nodes and clipping areas.
 */
#include "engine/ui/HitTest.h"

#include "engine/core/Node.h"

namespace plat {

bool isVisibleInTree(const Node* node) {
    if (!node) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool containsWorldPoint(const Node* node, const Vec2& worldPoint) {
    if (!node) return false;
    const Size& size = node->getContentSize();
    // The point is brought into the node's own space, so scaled or moved nodes need only a plain
    // rectangle.
    return Rect(0, 0, size.width, size.height).containsPoint(node->convertToNodeSpace(worldPoint));
}

bool isClippedAway(const Node* node, const Vec2& worldPoint) {
    // Starts at the parent: a node's own clipping does not count against it.
    for (const Node* n = node ? node->getParent() : nullptr; n; n = n->getParent()) {
        const auto* area = dynamic_cast<const ClippingArea*>(n);
        if (area && area->isClipping() && !area->clippingWorldRect().containsPoint(worldPoint)) return true;
    }
    return false;
}

bool touchReaches(const Node* node, const Vec2& worldPoint) {
    return containsWorldPoint(node, worldPoint) && !isClippedAway(node, worldPoint);
}

}  // namespace plat
