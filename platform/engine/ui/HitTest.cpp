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
    return Rect(0, 0, size.width, size.height).containsPoint(node->convertToNodeSpace(worldPoint));
}

}  // namespace plat
