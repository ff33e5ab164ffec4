// Exports of the platform layer for the desktop runner's snapshots (no Java host calls them):
// which scene is shown and its picture. Main loop thread, between frames.
#include <jni.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "render/SceneRenderer.h"

// The running scene; null while none runs or a transition shows two.
extern "C" JNIEXPORT const void* plat_shown_scene() {
    const plat::Scene* scene = plat::Director::getInstance()->runningScene();
    if (!scene || dynamic_cast<const plat::TransitionScene*>(scene)) return nullptr;
    return scene;
}

// The class name of the shown scene ("" when plat_shown_scene() is null).
extern "C" JNIEXPORT const char* plat_shown_scene_class() {
    const auto* scene = static_cast<const plat::Scene*>(plat_shown_scene());
    return scene ? scene->className() : "";
}

// Writes the running scene as drawn to a PNG file; 1 when written.
extern "C" JNIEXPORT int plat_snapshot_png(const char* path) {
    return path && plat::render::writePng(plat::render::renderRunningScene(), path) ? 1 : 0;
}

// Draws the running scene and returns its straight-alpha RGBA pixels (rows top first), valid
// until the next call; the frame size goes to width and height.
extern "C" JNIEXPORT const unsigned char* plat_render_picture(int* width, int* height) {
    static plat::render::Picture picture;
    picture = plat::render::renderRunningScene();
    if (width) *width = picture.width;
    if (height) *height = picture.height;
    return picture.rgba.data();
}

// Figures of the engine's live objects, for the runner's long runs: nodes alive, cached
// textures, notification observers and the scenes on the director's stack.
extern "C" JNIEXPORT void plat_engine_figures(int* nodes, int* textures, int* observers, int* scenes) {
    if (nodes) *nodes = plat::Node::liveCount();
    if (textures) *textures = static_cast<int>(plat::TextureCache::getInstance()->textureCount());
    if (observers) *observers = plat::NotificationCenter::getInstance()->observerCount();
    if (scenes) *scenes = static_cast<int>(plat::Director::getInstance()->sceneStack().size());
}
