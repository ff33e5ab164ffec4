#pragma once
// What the runner's window calls in the loaded client library: one frame, pause, resume and
// destruction (the host renderer's exports) and the desktop platform layer's surface input
// (touches, text, backspace, return, the back key) and whether the app ended itself.
#include "window/Window.h"

// Looks the exports up in the dlopen()ed library; false (and the first one missing on stderr)
// when the library lacks any.
bool loadWindowCalls(void* library, plat::window::AppCalls& app);
