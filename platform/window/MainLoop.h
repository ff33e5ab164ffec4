#pragma once
// The host's main loop with a window: one Window::runFrame each 1/fps seconds of real time,
// until the window is closed or `seconds` have run (negative: until closed). Returns the
// number of turns of the loop (a minimised window's turns run no step).
#include "window/Window.h"

namespace plat::window {

long runMainLoop(Window& window, const AppCalls& app, const FrameSource& source, int fps, double seconds);

}  // namespace plat::window
