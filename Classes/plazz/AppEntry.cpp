/*
 * Turns the host's lifecycle calls into calls on the one application delegate and the engine's
 * director. The first renderer start creates and runs the delegate, and later ones only rebuild
 * what the lost GL context held. Paths and language are plain settings to be made before that
 * first start, since the logon scene already loads with them.
 */
#include "plazz/AppEntry.h"

#include <memory>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/GLState.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "game_base/StringData.h"
#include "host/JavaVM.h"
#include "plazz/AppDelegate.h"
#include "plazz/NotificationNames.h"

namespace {
// Null before the first renderer start and after appDestroy, so background and foreground calls at
// those times do nothing.
std::unique_ptr<AppDelegate> s_app;
}

jint appLibraryLoad(JavaVM* vm) {
    plat::host::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

void appRendererStart(int width, int height) {
    plat::Director* director = plat::Director::getInstance();
    if (!director->openGLView()) {
        // The frame size comes first because launching already builds a scene that reads it.
        plat::GLView::getInstance()->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        s_app = std::make_unique<AppDelegate>();
        s_app->run();
        return;
    }
    // The cached GL state describes the old context, so it is dropped before shaders, primitives
    // and textures are made anew. Listeners hear of the return only once those are back.
    plat::GLStateHooks::invalidateStateCache();
    plat::GLStateHooks::reloadDefaultShaders();
    plat::GLStateHooks::initPrimitives();
    plat::TextureCache::getInstance()->reloadAllTextures();
    plat::NotificationCenter::getInstance()->postNotification(EVENT_COME_TO_FOREGROUND);
    director->setGLDefaultValues();
}

void appFrame(float dt) { plat::Director::getInstance()->mainLoop(dt); }

void appEnterBackground() {
    if (s_app) s_app->applicationDidEnterBackground();
}

void appEnterForeground() {
    if (s_app) s_app->applicationWillEnterForeground();
}

void appDestroy() {
    // The delegate's destructor still uses engine singletons, so it runs before the director ends.
    s_app.reset();
    plat::Director::getInstance()->end();
}

bool appRunning() { return s_app != nullptr; }

void appSetResourceRoot(const char* directory) { plat::FileUtils::getInstance()->setResourceRoot(directory); }

void appSetWritablePath(const char* directory) { plat::FileUtils::getInstance()->setWritablePath(directory); }

void appAddSearchPath(const char* directory) {
    if (directory) plat::FileUtils::getInstance()->addSearchPath(directory);
}

void appSetLanguage(const char* language) {
    if (language) StringData::setLanguage(language);
}
