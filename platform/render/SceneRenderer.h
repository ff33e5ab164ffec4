#pragma once
// The software renderer's front door: the running scene as a picture, for the window, the
// desktop runner's snapshots and the test stage. Main loop thread only.
#include "render/Picture.h"

namespace plat::render {

// The director's running scene at the GL view's frame size: the design resolution scaled by
// the view's policy (black borders where the policy leaves them). Black when no scene runs.
Picture renderRunningScene();

}  // namespace plat::render
