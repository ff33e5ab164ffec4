#pragma once
// A stage for widget tests: a 1440 x 900 window through plat::test::Stage, one running scene,
// sprite frames cut from a virtual sheet, a (target, selector) recorder of control events and
// the draw commands a node adds by itself. CatchAllLayer (UiFixture.h) stands for what lies
// behind a widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/DrawList.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/testing/Stage.h"
#include "UiFixture.h"  // CatchAllLayer

namespace plat::uitest {

// What the node draws itself, in its node space (textures kept alive by their cache).
inline std::vector<DrawCommand> ownCommands(const Node* node) {
    DrawList list;
    node->draw(list, DrawState());
    return list.commands();
}

class WidgetStage : public ::testing::Test {
protected:
    void SetUp() override {
        m_stage = std::make_unique<test::Stage>(test::Stage::boot());
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override { m_stage.reset(); }

    test::Stage& stage() { return *m_stage; }
    Scene* scene() const { return m_scene; }

    // A frame of the rectangle cut from a virtual 1024 x 1024 sheet, cached under `name`.
    static SpriteFrame* addFrame(const std::string& name, const Rect& rect, bool rotated = false) {
        Texture2D* texture = TextureCache::getInstance()->registerVirtual("widgets.png", 1024, 1024);
        auto* frame = new SpriteFrame(texture, rect, rotated);
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        frame->release();
        return SpriteFrameCache::getInstance()->spriteFrameByName(name);
    }
    static SpriteFrame* addFrame(const std::string& name, float w, float h) { return addFrame(name, Rect(0, 0, w, h)); }

private:
    std::unique_ptr<test::Stage> m_stage;
    Scene* m_scene = nullptr;
};

// Records the control events its selector receives.
class EventRecorder : public Ref {
public:
    void onEvent(Ref* sender, unsigned event) { events.push_back({sender, event}); }
    int count(unsigned event) const {
        int n = 0;
        for (const auto& e : events) n += e.second == event;
        return n;
    }
    std::vector<std::pair<Ref*, unsigned>> events;
};

}  // namespace plat::uitest
