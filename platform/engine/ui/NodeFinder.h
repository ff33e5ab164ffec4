#pragma once
// NodeFinder: the read-only look into the running scene that the desktop runner's autopilot
// uses to find what a person would see and tap. Main loop thread only.
//
// A query is "<key>:<value>": "name:logon_account", "tag:3", "class:EditBox",
// "frame:btn_back1.png" (a sprite showing that frame or image file). Only nodes that
// are shown count (visible with every ancestor, in the running scene); the first one in tree
// order (a node before its children) wins. A path "tag:999 > tag:1" looks for each part under
// the node the part before it found.
#include <string>

#include "engine/base/Types.h"

namespace plat {

class Node;

// The first shown node of the running scene matching the query; null when none (or the query
// is malformed).
Node* findShownNode(const std::string& query);
// The frame (or image file) a sprite or nine-slice sprite shows; "" for other nodes.
std::string frameShown(const Node* node);
// The node's world bounding box in surface pixels, origin top-left (where touches land).
Rect surfaceRectOf(const Node* node);

}  // namespace plat
