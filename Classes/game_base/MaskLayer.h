#pragma once
// The modal mask: a ShieldLayer at touch priority -128 on the running scene (given back
// through shieldOut) and the dark "bg_mark.png" sprite under the node's content (z -127),
// centred on the window. Nothing happens without a node.
#include "engine/core/Node.h"

class ShieldLayer;

constexpr int kMaskShieldPriority = -128;
constexpr int kMaskSpriteZOrder = -127;

void pfCreateMaskLayer(plat::Node* node, ShieldLayer** shieldOut);
