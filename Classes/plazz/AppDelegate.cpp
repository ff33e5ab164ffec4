/*
 * Runs the application from launch to destruction on top of the engine's director. Launch sets
 * what textures and requests depend on, then gives the director its view, starts the logon scene
 * and hangs the notification hub on the scheduler. Background and foreground are mirror steps that
 * stop and restart the frames, handle the music and post a notification for the screens. The
 * destructor tears down in a fixed order, from the live room session through the engine caches and
 * data singletons to the sound manager, logging as it goes so that a hang or crash shows how far
 * it got.
 */
#include "plazz/AppDelegate.h"

#include <cstdlib>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/GLState.h"
#include "engine/core/Scheduler.h"
#include "engine/services/AnimationCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "game_base/SoundManager.h"
#include "game_base/StaticData.h"
#include "game_base/StringData.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GameKindData.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/HostBridge.h"
#include "room/ServerItem.h"
#include "plazz/LogonScene.h"
#include "plazz/MTNotification.h"
#include "plazz/NotificationNames.h"
#include "util/DeploymentSettings.h"

namespace {
constexpr float kHallDesignWidth = 1440;
constexpr float kHallDesignHeight = 900;
constexpr double kAnimationInterval = 1.0 / 30;
// Half the 1/30 second frame interval above, so the hub is due on each frame and not on every
// second one.
constexpr float kHubInterval = 0.016666668f;
}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    plat::log("AppDelegate: application destruction");
    // The session goes first, while the caches, hub and data tables purged below still exist.
    // Without a session there is nothing to close.
    if (IServerItem* room = CServerItem::GetExistingSession()) {
        room->IntermitConnect(true);
        plat::log("AppDelegate: room session closed");
    }
    hostEndServerListRequest();
    plat::SpriteFrameCache::getInstance()->purge();
    plat::log("AppDelegate: sprite-frame cache purged");
    plat::AnimationCache::getInstance()->purge();
    plat::log("AppDelegate: animation cache purged");
    MTNotification::purge();
    plat::log("AppDelegate: socket queue and notification hub purged");
    GameKindData::purge();
    plat::log("AppDelegate: game key table purged");
    CServerListData::purge();
    plat::log("AppDelegate: game list purged");
    StaticData::purge();
    plat::log("AppDelegate: static data purged");
    StringData::purge();
    plat::log("AppDelegate: string table purged");
    CParameterGlobal::purge();
    plat::log("AppDelegate: parameters purged");
    // The node owns the announcement mission, so the mission goes with it.
    AnnouncementNode::release();
    plat::log("AppDelegate: announcement bar released");
    SoundManager::purge();
    plat::log("AppDelegate: sound manager purged");
}

bool AppDelegate::applicationDidFinishLaunching() {
    plat::TextureOptions::setPVRPremultipliedAlpha(true);
    // The texture settings have to stand before the logon scene is built below, since its images
    // are loaded with them.
    const auto& key = DeploymentSettings::shared()->textureKey();
    for (int part = 0; part < 4; ++part) plat::TextureOptions::setPVRKeyPart(part, key[part]);

    // The seed counts whole seconds, so two launches within the same second draw the same
    // sequence.
    srand48(static_cast<long>(std::time(nullptr)));
    // The logon and room requests carry the host's device id.
    CGPMachineID::SetDeviceIDSource(&GetDeviceIDJNI);

    plat::Director* director = plat::Director::getInstance();
    // From here on the director has a view, which is how appRendererStart tells a re-created
    // context from the first launch.
    director->setOpenGLView(plat::GLView::getInstance());
    director->setProjection(plat::Director::Projection::TwoD);
    director->setAnimationInterval(kAnimationInterval);

    director->runWithScene(LogonScene::scene());
    // After the first scene exists: what it read as the window size is the frame size.
    plat::GLView::getInstance()->setDesignResolutionSize(kHallDesignWidth, kHallDesignHeight,
                                                         plat::ResolutionPolicy::ExactFit);

    director->getScheduler()->schedule(plat::scheduleSel(&MTNotification::post), MTNotification::shared(),
                                       kHubInterval, false);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    plat::Director::getInstance()->stopAnimation();
    plat::AudioEngine::getInstance()->pauseBackgroundMusic();
    plat::NotificationCenter::getInstance()->postNotification(GAME_PAUSE);
}

void AppDelegate::applicationWillEnterForeground() {
    plat::Director::getInstance()->startAnimation();
    // With the sound switched off the music was paused on purpose: coming back must not
    // start it again behind the player's back.
    if (gGlobalUnits.m_bIsPlaySound) plat::AudioEngine::getInstance()->resumeBackgroundMusic();
    plat::NotificationCenter::getInstance()->postNotification(GAME_RESUME);
}
