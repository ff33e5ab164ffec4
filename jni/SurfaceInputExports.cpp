// The desktop platform layer's input exports: what a device's platform layer hands the engine
// from its surface and keyboard. The desktop runner's window calls them on the main loop
// thread, between frames. Touch points are surface pixels, origin top-left.
#include <jni.h>

#include "engine/base/Types.h"
#include "engine/core/Director.h"
#include "engine/core/SurfaceTouches.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/TextInput.h"

extern "C" {

JNIEXPORT void plat_touch_began(int id, float x, float y) {
    plat::SurfaceTouches::getInstance()->began(id, plat::Vec2(x, y));
}

JNIEXPORT void plat_touch_moved(int id, float x, float y) {
    plat::SurfaceTouches::getInstance()->moved(id, plat::Vec2(x, y));
}

JNIEXPORT void plat_touch_ended(int id, float x, float y) {
    plat::SurfaceTouches::getInstance()->ended(id, plat::Vec2(x, y));
}

JNIEXPORT void plat_touch_cancelled(int id) { plat::SurfaceTouches::getInstance()->cancelled(id); }

// UTF-8 text typed on the keyboard, to the focused edit box.
JNIEXPORT void plat_insert_text(const char* utf8) {
    if (utf8) plat::TextInputDispatcher::getInstance()->insertText(utf8);
}

JNIEXPORT void plat_delete_backward() { plat::TextInputDispatcher::getInstance()->deleteBackward(); }

JNIEXPORT void plat_press_return() { plat::TextInputDispatcher::getInstance()->pressReturn(); }

// The device's back key.
JNIEXPORT void plat_key_back() { plat::KeypadDispatcher::getInstance()->dispatchBack(); }

// Whether the application ended itself (the host then finishes its activity).
JNIEXPORT bool plat_app_ended() { return plat::Director::getInstance()->hasEnded(); }

}  // extern "C"
