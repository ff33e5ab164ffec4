#pragma once
// A frame source for a window without a renderer: a gradient (red grows to the right, green
// downwards) under a blue bar that moves one column each frame, so a flipped, shifted or stale
// picture shows at a glance.
#include "window/Window.h"

namespace plat::window {

FrameSource testPattern(int width, int height);

}  // namespace plat::window
