#pragma once
// A stage for the modal panels: a 1440 x 900 window through plat::test::Stage with the
// project's resources, one running scene holding a button under everything (at the window
// centre, where a box stands) and one in the bottom-left corner, and a recorder of the buttons
// a panel reports.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/TouchDispatcher.h"
#include "engine/testing/Stage.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "tests/support/ProjectResources.h"

// Writes down the tag of every button a panel reports.
class PressRecorder : public plat::Ref {
public:
    void onButton(plat::Node* button) { tags.push_back(button ? button->getTag() : -1); }
    std::vector<int> tags;
};

class ModalStage : public ::testing::Test {
protected:
    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        options.frameDt = 0.01f;
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        m_scene = plat::Scene::create();
        m_under = plat::MenuItem::create([](plat::Ref*) {});
        m_under->setContentSize(plat::Size(200, 100));
        m_under->setAnchorPoint(plat::Vec2(0.5f, 0.5f));
        m_corner = plat::MenuItem::create([](plat::Ref*) {});
        m_corner->setContentSize(plat::Size(100, 100));
        m_corner->setAnchorPoint(plat::Vec2(0.5f, 0.5f));
        m_corner->setPosition(-650, -380);
        m_scene->addChild(plat::Menu::create(m_under, m_corner, nullptr));
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override { m_stage.reset(); }

    plat::test::Stage& stage() { return *m_stage; }
    plat::Scene* scene() const { return m_scene; }
    static int priorityOf(plat::TouchDelegate* delegate) {
        return plat::TouchDispatcher::getInstance()->priorityOf(delegate, 12345);
    }
    // The scene's children of class T.
    template <class T>
    std::vector<T*> childrenOf() const {
        std::vector<T*> found;
        for (plat::Node* child : m_scene->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) found.push_back(typed);
        return found;
    }

    // Lies under the window centre: the box's middle.
    plat::MenuItem* m_under = nullptr;
    // Bottom-left corner: outside any box.
    plat::MenuItem* m_corner = nullptr;
    PressRecorder recorder;

private:
    std::unique_ptr<plat::test::Stage> m_stage;
    plat::Scene* m_scene = nullptr;
};
