/*
 * Runs the resets of the engine core in a fixed order, scenes first and input state last.
 */
#include "engine/core/EngineReset.h"

#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/GLState.h"
#include "engine/core/GLView.h"
#include "engine/core/SurfaceTouches.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {

void resetEngineCore() {
    Director::purge();
    // Drained right after the purge, so objects the leaving scenes autoreleased are gone before
    // the view and dispatchers are reset.
    AutoreleasePool::instance().drain();
    GLView::purgeShared();
    GLStateHooks::reset();
    TextureOptions::reset();
    Application::resetCounters();
    TouchDispatcher::getInstance()->reset();
    SurfaceTouches::getInstance()->reset();
    KeypadDispatcher::getInstance()->reset();
}

}  // namespace plat
