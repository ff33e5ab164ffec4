/*
 * Fills the window's table of calls from the client library's exports. The exports are first
 * looked up into local pointers, and the table is written once all are found, so a failed load
 * leaves it as it was. The pointers lead into the library, which must stay open as long as the
 * table is in use.
 */
#include "WindowCalls.h"

bool loadWindowCalls(void* library, plat::window::AppCalls& app) {
    using Render = void (*)(void*, void*, float);
    using Plain = void (*)(void*, void*);
    using TouchAt = void (*)(int, float, float);
    using TouchId = void (*)(int);
    using Text = void (*)(const char*);
    using Key = void (*)();
    using Query = bool (*)();

    Render render = nullptr;
    Plain pause = nullptr, resume = nullptr, destroy = nullptr;
    TouchAt began = nullptr, moved = nullptr, ended = nullptr;
    TouchId cancelled = nullptr;
    Text insertText = nullptr;
    Key deleteBackward = nullptr, pressReturn = nullptr, back = nullptr;
    Query appEnded = nullptr;
    // The && chain stops at the first export that is missing, so stderr names just that one.
    const bool found =
        lookUpExport(library, render, "Java_com_io_kwel_PlazaRenderer_nativeRender") &&
        lookUpExport(library, pause, "Java_com_io_kwel_PlazaRenderer_nativeOnPause") &&
        lookUpExport(library, resume, "Java_com_io_kwel_PlazaRenderer_nativeOnResume") &&
        lookUpExport(library, destroy, "Java_com_io_kwel_PlazaRenderer_nativeOnDestroy") &&
        lookUpExport(library, began, "plat_touch_began") && lookUpExport(library, moved, "plat_touch_moved") &&
        lookUpExport(library, ended, "plat_touch_ended") && lookUpExport(library, cancelled, "plat_touch_cancelled") &&
        lookUpExport(library, insertText, "plat_insert_text") && lookUpExport(library, deleteBackward, "plat_delete_backward") &&
        lookUpExport(library, pressReturn, "plat_press_return") && lookUpExport(library, back, "plat_key_back") &&
        lookUpExport(library, appEnded, "plat_app_ended");
    if (!found) return false;

    // No Java VM on a desktop: the renderer's exports get no JNI environment.
    app.step = [render](float dt) { render(nullptr, nullptr, dt); };
    app.touchBegan = began;
    app.touchMoved = moved;
    app.touchEnded = ended;
    app.touchCancelled = cancelled;
    // Wrapped because the export takes a C string; the pointer is good for the length of this
    // call.
    app.insertText = [insertText](const std::string& utf8) { insertText(utf8.c_str()); };
    app.deleteBackward = deleteBackward;
    app.pressReturn = pressReturn;
    app.backKey = back;
    // The lambdas capture the pointers by value, as the locals are gone once this function
    // returns.
    app.enterBackground = [pause] { pause(nullptr, nullptr); };
    app.enterForeground = [resume] { resume(nullptr, nullptr); };
    app.destroy = [destroy] { destroy(nullptr, nullptr); };
    app.hasEnded = appEnded;
    return true;
}
