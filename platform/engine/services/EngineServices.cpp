/*
 * Brings the engine's singletons back to their start state in a fixed order. Registered resets run
 * first, then the dispatchers, caches and audio recorder, and last, on request, the file services.
 */
#include "engine/services/EngineServices.h"

#include <vector>

#include "engine/services/AnimationCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextInput.h"
#include "engine/services/TextureCache.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {

namespace {

// Being a function-local static, the list exists on first use, so a reset can be registered even
// during static initialisation.
std::vector<void (*)()>& serviceResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

}  // namespace

// Duplicates are not filtered: a function added twice runs twice per reset.
void addServiceReset(void (*reset)()) { serviceResets().push_back(reset); }

void resetEngineServices(bool includeFiles) {
    for (void (*reset)() : serviceResets()) reset();
    NotificationCenter::getInstance()->reset();
    TouchDispatcher::getInstance()->reset();
    KeypadDispatcher::getInstance()->reset();
    TextInputDispatcher::getInstance()->reset();
    // Animations hold frames and frames hold textures: release in that order.
    AnimationCache::getInstance()->purge();
    SpriteFrameCache::getInstance()->purge();
    TextureCache::getInstance()->reset();
    AudioEngine::getInstance()->reset();
    if (includeFiles) {
        FileUtils::getInstance()->reset();
        SettingsStore::getInstance()->setFilePath("");
    }
}

}  // namespace plat
