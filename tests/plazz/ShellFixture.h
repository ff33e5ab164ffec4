/*
 * Starts the application at 800 by 480 before each test and takes it down afterwards, so that a
 * test drives it frame by frame. SetUp resets the engine core and the shared services before
 * appRendererStart, so that the start does not meet what an earlier test left in them. The helpers
 * then step time in frames of a thirtieth of a second and read the director's running scene.
 */
#pragma once
// A started application on a clean engine: what the host's renderer start leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Scene.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "plazz/AppEntry.h"
#include "tests/support/ProjectResources.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        plat::resetEngineCore();
        plat::NotificationCenter::getInstance()->reset();
        plat::AudioEngine::getInstance()->reset();
        plat::TextureCache::getInstance()->reset();
        plat::FileUtils::getInstance()->reset();
        plaza::test::useProjectResources();
        plat::Application::resetCounters();
        appRendererStart(800, 480);
    }

    void TearDown() override {
        // Every sound the client played is a file of the resources.
        for (const std::string& path : plaza::test::missingPlayedSounds()) ADD_FAILURE() << "no sound file " << path;
        if (appRunning()) appDestroy();
        plat::resetEngineCore();
        plat::setLogEcho(true);
    }

    static constexpr float kFrame = 1.0f / 30;

    void frames(int count) {
        for (int i = 0; i < count; ++i) appFrame(kFrame);
    }
    // The added half rounds to the nearest frame: 0.5 s divided by the float kFrame falls just
    // under 15, which plain truncation would cut to 14.
    void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }

    plat::Director* director() { return plat::Director::getInstance(); }
    plat::NotificationCenter* center() { return plat::NotificationCenter::getInstance(); }

    std::string runningClass() {
        plat::Scene* scene = director()->getRunningScene();
        return scene ? scene->className() : "";
    }

    // Number of message boxes on the running scene.
    int popups();
};
