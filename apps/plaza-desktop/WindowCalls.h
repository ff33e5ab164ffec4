#pragma once
// What the runner's window calls in the loaded client library: one frame, pause, resume and
// destruction (the host renderer's exports) and the desktop platform layer's surface input
// (touches, text, backspace, return, the back key) and whether the app ended itself.
#include <dlfcn.h>

#include <cstdio>

#include "window/Window.h"

// Looks one export up in the dlopen()ed library; false (and its name on stderr) when missing.
template <class F>
bool lookUpExport(void* library, F& slot, const char* name) {
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot) std::fprintf(stderr, "plaza-desktop: %s missing from the library\n", name);
    return slot != nullptr;
}

// Looks the exports up in the dlopen()ed library; false (and the first one missing on stderr)
// when the library lacks any.
bool loadWindowCalls(void* library, plat::window::AppCalls& app);
