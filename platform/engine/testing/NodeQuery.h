#pragma once
// Looking into a node tree for tests: finding nodes by tag, name, class or what they show,
// telling whether a node is on screen, and a text dump of a tree. Main loop thread only.
//
// Searches go depth first, a node before its children, children in z order; the root itself
// is included.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace plat {
class Node;
class Sprite;
}  // namespace plat

namespace plat::test {

using NodePredicate = std::function<bool(const Node*)>;

Node* findFirst(Node* root, const NodePredicate& predicate);
std::vector<Node*> findAll(Node* root, const NodePredicate& predicate);

template <class T>
T* findFirstOf(Node* root, const std::function<bool(const T*)>& predicate = nullptr) {
    return static_cast<T*>(findFirst(root, [&](const Node* n) {
        const T* typed = dynamic_cast<const T*>(n);
        return typed && (!predicate || predicate(typed));
    }));
}

Node* byTag(Node* root, int tag);
std::vector<Node*> allByTag(Node* root, int tag);
Node* byName(Node* root, const std::string& name);

// Texts of every label (text or number label) in tree order; with `shownOnly`, of the
// labels shown on screen only.
std::vector<std::string> labelTexts(Node* root, bool shownOnly = false);
// The first label showing exactly `text`.
Node* labelWithText(Node* root, const std::string& text);
// The first sprite showing the frame (or texture key) `frameName`.
Sprite* spriteWithFrame(Node* root, const std::string& frameName);

// Visible with every ancestor visible, and running (in the running scene or a scene a
// transition shows).
bool isShown(const Node* node);
// Where the node's anchor point is in the world.
Vec2 worldPosition(const Node* node);
// The centre of the node's world bounding box (where a finger taps it).
Vec2 worldCentre(const Node* node);

// One line per node, indented two spaces per level:
//   <Class> [tag=<t>] [name="<n>"] z=<z> pos=(<x>,<y>) [size=<w>x<h>] [frame="<f>"] [text="<t>"] [hidden]
// Numbers are printed with up to 6 significant digits.
std::string dump(const Node* root);

}  // namespace plat::test
