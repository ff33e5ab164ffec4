#pragma once
// A 960 x 640 table on the test stage with the project's art and the public game sheet
// loaded, the global options at their defaults, and an empty scene running.
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "plaza_services/GlobalUnits.h"
#include "tests/support/ProjectResources.h"

class TableStageTest : public ::testing::Test {
protected:
    void SetUp() override {
        gGlobalUnits.DefaultParameter();
        plat::test::StageOptions options;
        options.frameSize = plat::Size(960, 640);
        options.beforeLaunch = [] { plaza::test::useProjectResources(); };
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(std::move(options)));
        plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_public/pub_game.plist");
        m_scene = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override {
        m_stage.reset();
        gGlobalUnits.DefaultParameter();
    }

    plat::test::Stage& stage() { return *m_stage; }
    plat::Scene* scene() { return m_scene; }

private:
    std::unique_ptr<plat::test::Stage> m_stage;
    plat::Scene* m_scene = nullptr;
};
