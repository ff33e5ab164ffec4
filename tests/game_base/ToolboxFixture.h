#pragma once
// A booted engine over the project's resources (Chinese string table, no app delegate), with
// the sound switch, theme and radix point back to their defaults and the toolbox singletons
// released after each test.
#include <memory>

#include <gtest/gtest.h>

#include "engine/services/SettingsStore.h"
#include "engine/testing/Stage.h"
#include "game_base/SoundManager.h"
#include "game_base/StaticData.h"
#include "game_base/StringData.h"
#include "plaza_services/GlobalUnits.h"
#include "plaza_services/ParameterGlobal.h"

namespace plaza::test {

class ToolboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        stage->settings().clear();  // no volumes stored by an earlier run
        gGlobalUnits.DefaultParameter();
        StringData::setLanguage("");
    }
    void TearDown() override {
        SoundManager::purge();
        StringData::purge();
        StringData::setLanguage("");
        StaticData::purge();
        CParameterGlobal::purge();
        gGlobalUnits.DefaultParameter();
        stage.reset();
    }

    std::unique_ptr<plat::test::Stage> stage;
};

}  // namespace plaza::test
