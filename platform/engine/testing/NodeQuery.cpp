/*
 * Searches a node tree for tests and prints it as text. The finders share one depth-first walk,
 * collect, and differ in the predicate they pass and in whether they stop at the first match. A
 * parent is tested before its children, so results come in that order and the root itself can
 * match. Searches include hidden nodes; isShown is the separate check for visibility.
 */
#include "engine/testing/NodeQuery.h"

#include <cstdio>

#include "engine/core/Node.h"
#include "engine/ui/LabelProtocol.h"
#include "engine/ui/NodeFinder.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"

namespace plat::test {

namespace {

void collect(Node* node, const NodePredicate& predicate, std::vector<Node*>& out, bool firstOnly) {
    // Covers a null root, and in a first-match search makes the remaining siblings at each level
    // return at once after a hit.
    if (!node || (firstOnly && !out.empty())) return;
    if (predicate(node)) {
        out.push_back(node);
        if (firstOnly) return;
    }
    for (Node* child : node->getChildren()) collect(child, predicate, out, firstOnly);
}

std::string number(float value) {
    char text[32];
    // Six significant digits without trailing zeros: 12.50 prints as 12.5, and 1234567 as
    // 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value));
    return text;
}

void dumpNode(const Node* node, int depth, std::string& out) {
    // Two spaces per level, so a grandchild of the root is indented by four.
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += node->className();
    // Tag, name, size, frame and text are printed only when set, which keeps lines short; z and
    // position are always there.
    if (node->getTag() != Node::kInvalidTag) out += " tag=" + std::to_string(node->getTag());
    if (!node->getName().empty()) out += " name=\"" + node->getName() + "\"";
    out += " z=" + std::to_string(node->getZOrder());
    out += " pos=(" + number(node->getPositionX()) + "," + number(node->getPositionY()) + ")";
    const Size& size = node->getContentSize();
    // One non-zero side is enough to print the size, so a 0 by 20 node still shows it.
    if (size.width != 0 || size.height != 0) out += " size=" + number(size.width) + "x" + number(size.height);
    const std::string frame = frameShown(node);
    if (!frame.empty()) out += " frame=\"" + frame + "\"";
    if (const auto* label = dynamic_cast<const LabelProtocol*>(node)) out += " text=\"" + label->getString() + "\"";
    // Reports the node's own flag: a visible child under a hidden parent is not marked, although
    // isShown answers false for it.
    if (!node->isVisible()) out += " hidden";
    out += "\n";
    for (const Node* child : node->getChildren()) dumpNode(child, depth + 1, out);
}

}  // namespace

Node* findFirst(Node* root, const NodePredicate& predicate) {
    std::vector<Node*> found;
    collect(root, predicate, found, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<Node*> findAll(Node* root, const NodePredicate& predicate) {
    std::vector<Node*> found;
    collect(root, predicate, found, false);
    return found;
}

Node* byTag(Node* root, int tag) {
    // With Node::kInvalidTag this matches the first untagged node instead of finding nothing.
    return findFirst(root, [tag](const Node* n) { return n->getTag() == tag; });
}

std::vector<Node*> allByTag(Node* root, int tag) {
    return findAll(root, [tag](const Node* n) { return n->getTag() == tag; });
}

Node* byName(Node* root, const std::string& name) {
    // Capturing by reference is enough because the search finishes before this call returns.
    return findFirst(root, [&name](const Node* n) { return n->getName() == name; });
}

std::vector<std::string> labelTexts(Node* root, bool shownOnly) {
    std::vector<std::string> texts;
    for (Node* n : findAll(root, [](const Node* n) { return dynamic_cast<const LabelProtocol*>(n) != nullptr; })) {
        // Filtered after the search, so a label under a hidden ancestor is found first and then
        // dropped by isShown.
        if (shownOnly && !isShown(n)) continue;
        // The cast cannot give null here, as findAll kept just the nodes for which it succeeded.
        texts.push_back(dynamic_cast<const LabelProtocol*>(n)->getString());
    }
    return texts;
}

Node* labelWithText(Node* root, const std::string& text) {
    return findFirst(root, [&text](const Node* n) {
        // Nodes that are not labels give null and are passed over; the text must match in full.
        const auto* label = dynamic_cast<const LabelProtocol*>(n);
        return label && label->getString() == text;
    });
}

Sprite* spriteWithFrame(Node* root, const std::string& frameName) {
    // The downcast is valid because the predicate accepts a node only when dynamic_cast finds a
    // Sprite; a null result stays null.
    return static_cast<Sprite*>(findFirst(root, [&frameName](const Node* n) {
        const auto* sprite = dynamic_cast<const Sprite*>(n);
        return sprite && sprite->spriteFrameName() == frameName;
    }));
}

bool isShown(const Node* node) {
    // Running is asked of the node alone, while visibility must hold for it and each ancestor up
    // to the root.
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// A null node gives a default Vec2, so a test should check its search result before comparing
// positions.
Vec2 worldPosition(const Node* node) { return node ? node->convertToWorldSpaceAR(Vec2()) : Vec2(); }

Vec2 worldCentre(const Node* node) {
    if (!node) return Vec2();
    // Uses the middle of the world bounding box, which can differ from the point worldPosition
    // gives.
    const Rect box = node->worldBoundingBox();
    return Vec2(box.midX(), box.midY());
}

std::string dump(const Node* root) {
    std::string out;
    // A null root gives an empty string, while an existing node gives at least one line.
    if (root) dumpNode(root, 0, out);
    return out;
}

}  // namespace plat::test
