/*
 * Drives the application shell through launch, renderer restart, background and foreground,
 * language choice and destruction, and checks the state each step leaves behind. The tests call
 * the app entry points and read the outcome from recorders: GL hook calls, notification posts,
 * audio calls and captured log lines. These recorders accumulate, so several tests clear one right
 * before the step they measure. Queued notifications and the logon scene are looked at only after
 * frames have run, because delivery depends on the main loop.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ShellFixture.h"
#include "engine/core/GLState.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/services/AnimationCache.h"
#include "engine/services/SpriteFrameCache.h"
#include "game_base/StringData.h"
#include "net/SocketQueue.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GlobalUnits.h"
#include "room/ServerItem.h"
#include "plazz/HostBridge.h"
#include "plazz/MTData.h"
#include "plazz/MTNotification.h"
#include "plazz/NotificationNames.h"

namespace {

// The body launches nothing itself: the fixture has already done so, and the test only reads the
// resulting state.
TEST_F(ShellTest, LaunchConfiguresTheEngineAndShowsTheLogonScene) {
    EXPECT_EQ(plat::Application::createdCount(), 1);
    EXPECT_TRUE(plat::TextureOptions::pvrPremultipliedAlpha());
    // The key parts of the deployment's resources, in order.
    EXPECT_EQ(plat::TextureOptions::pvrKeyPart(0), 0x5a3c91e7u);
    EXPECT_EQ(plat::TextureOptions::pvrKeyPart(3), 0x94f2306du);
    EXPECT_EQ(director()->projection(), plat::Director::Projection::TwoD);
    EXPECT_DOUBLE_EQ(director()->animationInterval(), 1.0 / 30);

    // The window and the design size differ in shape: 800/1440 is about 0.556 and 480/900 about
    // 0.533, so an exact fit needs a separate scale for each axis.
    plat::GLView* view = director()->openGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frameSize(), plat::Size(800, 480));
    EXPECT_EQ(view->designResolutionSize(), plat::Size(1440, 900));
    EXPECT_EQ(view->resolutionPolicy(), plat::ResolutionPolicy::ExactFit);

    // The hub delivers its queue from the scheduler; without this entry, posted notifications
    // would stay pending.
    EXPECT_TRUE(director()->getScheduler()->isScheduled(plat::scheduleSel(&MTNotification::post),
                                                        MTNotification::shared()));
    EXPECT_EQ(CGPMachineID::GetDeviceIDSource(), &GetDeviceIDJNI);
    frames(1);
    EXPECT_EQ(runningClass(), "LogonScene");
}

TEST_F(ShellTest, RendererRestartRestoresGlStateWithoutASecondDelegate) {
    // Drops the calls recorded so far, so that the counts of 2 below belong to the two restarts
    // alone.
    plat::GLStateHooks::reset();
    appRendererStart(800, 480);
    appRendererStart(800, 480);
    EXPECT_EQ(plat::Application::createdCount(), 1);
    EXPECT_EQ(plat::Application::liveCount(), 1);
    const auto& calls = plat::GLStateHooks::calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "invalidateStateCache"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "reloadDefaultShaders"), 2);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "initPrimitives"), 2);
    EXPECT_EQ(director()->glDefaultValuesCount(), 2);
    // The comparison adds 0 or 1 per post. This log is not cleared first, so a total of 2 also
    // shows that it held no such post before the restarts.
    int foreground = 0;
    for (const auto& post : center()->postLog()) foreground += post.name == EVENT_COME_TO_FOREGROUND;
    EXPECT_EQ(foreground, 2);
}

TEST_F(ShellTest, BackgroundStopsEverythingAndPausesOnlyTheMusic) {
    frames(1);
    auto* audio = plat::AudioEngine::getInstance();
    audio->playBackgroundMusic("sounds/baccarat/_bg_music.mp3", true);
    audio->playEffect("sounds/_send_card.mp3");
    audio->clearLog();
    center()->clearPostLog();

    appEnterBackground();
    const auto framesBefore = director()->frameCount();
    // Posted while in the background: the 30 frames asked for next must neither advance the
    // director nor deliver it, so it is still pending afterwards.
    MTNotification::shared()->postNotify(MODE_COMPLETER);
    frames(30);
    EXPECT_EQ(director()->frameCount(), framesBefore);
    EXPECT_EQ(runningClass(), "LogonScene");
    EXPECT_EQ(MTNotification::shared()->pendingCount(), 1u);

    appEnterForeground();
    // Later posts are allowed, but the pause must come first and the resume second. The assertion
    // also guards the two index accesses.
    ASSERT_GE(center()->postLog().size(), 2u);
    EXPECT_EQ(center()->postLog()[0].name, GAME_PAUSE);
    EXPECT_EQ(center()->postLog()[1].name, GAME_RESUME);
    // Exactly two calls means the running effect was not touched, which the active effect count
    // confirms.
    ASSERT_EQ(audio->calls().size(), 2u);
    EXPECT_EQ(audio->calls()[0].op, "pauseMusic");
    EXPECT_EQ(audio->calls()[1].op, "resumeMusic");
    EXPECT_EQ(audio->activeEffects().size(), 1u);

    // With the loop running again, the notification held back above leaves the queue.
    frames(2);
    EXPECT_EQ(MTNotification::shared()->pendingCount(), 0u);
}

TEST_F(ShellTest, ForegroundLeavesTheMusicPausedWhileTheSoundSwitchIsOff) {
    frames(1);
    auto* audio = plat::AudioEngine::getInstance();
    // What the sound helpers leave behind with the switch off: the music started and paused.
    audio->playBackgroundMusic("sounds/baccarat/_bg_music.mp3", true);
    audio->pauseBackgroundMusic();
    // The switch is a global shared with later tests. The destructor turns it on again even when
    // an assertion leaves the test early.
    struct SwitchBackOn {
        ~SwitchBackOn() { gGlobalUnits.m_bIsPlaySound = true; }
    } restore;
    gGlobalUnits.m_bIsPlaySound = false;
    center()->clearPostLog();

    appEnterBackground();
    appEnterForeground();
    EXPECT_EQ(audio->musicState(), plat::AudioEngine::MusicState::Paused);
    // The resume notification is still posted with the switch off; only the music is held back.
    ASSERT_EQ(center()->postLog().size(), 2u);
    EXPECT_EQ(center()->postLog()[1].name, GAME_RESUME);

    // The second round starts from music that was already paused. With the switch on, returning to
    // the foreground starts it again.
    gGlobalUnits.m_bIsPlaySound = true;
    appEnterBackground();
    EXPECT_EQ(audio->musicState(), plat::AudioEngine::MusicState::Paused);
    appEnterForeground();
    EXPECT_EQ(audio->musicState(), plat::AudioEngine::MusicState::Playing);
}

TEST_F(ShellTest, LanguageChosenByTheRunnerReachesTheStringTable) {
    // The table is dropped before each choice, so that a lookup cannot be answered from texts
    // loaded for another language.
    StringData::purge();
    appSetLanguage("en");
    EXPECT_EQ(StringData::shared()->stringFromKey("exit_game"), "Quit");
    StringData::purge();
    appSetLanguage("zh");
    EXPECT_EQ(StringData::shared()->stringFromKey("exit_game"), "退出游戏");
}

TEST_F(ShellTest, DestructionPurgesInItsOrder) {
    frames(1);
    // Leaves a notification with data in the queue, so the hub is purged while it still holds
    // something.
    MTNotification::shared()->postNotify(MODE_COMPLETER, MTData::create(7));
    plat::LogCapture capture;
    appDestroy();
    EXPECT_FALSE(MTNotification::exists());
    EXPECT_EQ(MTSocketQueue::existing(), nullptr);
    std::vector<std::string> steps;
    // rfind with position 0 tests for a prefix. "AppDelegate: " has 13 characters, so substr(13)
    // keeps just the step's text.
    for (const std::string& line : capture.lines())
        if (line.rfind("AppDelegate: ", 0) == 0) steps.push_back(line.substr(13));
    // The whole list is compared, so an added, lost or swapped step fails. No room session is open
    // here, hence no step for closing one.
    const std::vector<std::string> expected = {
        "application destruction",
        "sprite-frame cache purged",
        "animation cache purged",
        "socket queue and notification hub purged",
        "game key table purged",
        "game list purged",
        "static data purged",
        "string table purged",
        "parameters purged",
        "announcement bar released",
        "sound manager purged",
    };
    EXPECT_EQ(steps, expected);
}

}  // namespace

namespace {

TEST_F(ShellTest, DestructionClosesAnOpenRoomSessionFirst) {
    frames(1);
    IServerItem* room = IServerItem::create();
    ASSERT_NE(room, nullptr);
    plat::LogCapture capture;
    appDestroy();
    std::vector<std::string> steps;
    for (const std::string& line : capture.lines())
        if (line.rfind("AppDelegate: ", 0) == 0) steps.push_back(line.substr(13));
    ASSERT_GE(steps.size(), 2u);
    // Step 0 is the destruction message, so index 1 puts the closing ahead of the purges.
    EXPECT_EQ(steps[1], "room session closed");
    IServerItem::destory();
}

}  // namespace
