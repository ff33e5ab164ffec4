#pragma once
// The walk over a scene that fills a draw list (see engine/core/DrawList.h for the rules a
// node sees). A node that is not visible is skipped with its subtree. Each node's transform
// is its parent's times its own (position, anchor point, scale, rotation, skew); its opacity
// and colour are its own, multiplied by its parent's shown ones when the parent cascades them.
// A transition shows its outgoing scene, then its incoming one, then its fade veil, then its
// own children (popups added to the running transition). Main loop thread only.
#include "engine/core/DrawList.h"
#include "engine/core/Node.h"

namespace plat::render {

// Commands of `root` and its subtree, in world space (root's parent space is the world).
DrawList walkScene(const Node* root);
// Appends the commands of `node` as a child of a parent with the given shown state.
void walkNode(const Node* node, const DrawState& parent, DrawList& list);

}  // namespace plat::render
