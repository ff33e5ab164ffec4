/*
 * Each test starts from freshly reset engine singletons with a scene already running, and ends by
 * resetting core and services again. In between, a test adds nodes to the scene, steps time in
 * fixed frames and sends touches by id. A touch stays in a map from touchDown to touchUp, so a
 * move or an up needs an earlier down with the same id. CatchAllLayer, given its own priority,
 * shows which touches get past a widget.
 */
#pragma once
// A small stage for widget tests: a 1440 x 900 window, one running scene, virtual sprite
// frames, frame stepping and raw touches through the engine's touch dispatcher.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/EngineServices.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/services/Touch.h"
#include "engine/services/TouchDispatcher.h"

namespace plat::uitest {

constexpr float kFrame = 1.0f / 30;

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        resetEngineCore();
        resetEngineServices();
        GLView* view = GLView::create();
        view->setFrameSize(1440, 900);
        // Frame and design sizes are equal, so the scale is 1 and touch points use the same
        // numbers as scene positions.
        view->setDesignResolutionSize(1440, 900, ResolutionPolicy::ExactFit);
        Director::getInstance()->setOpenGLView(view);
        m_scene = Scene::create();
        Director::getInstance()->runWithScene(m_scene);
        frame();
    }

    void TearDown() override {
        // A test may end with touches still down; the map holds the reference from new, so it is
        // given up here.
        for (auto& entry : m_touches) entry.second->release();
        m_touches.clear();
        resetEngineCore();
        resetEngineServices();
        AutoreleasePool::instance().drain();
    }

    Scene* scene() const { return m_scene; }
    void frame() { Director::getInstance()->mainLoop(kFrame); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }

    // A frame of `w` x `h` cut from a virtual sheet texture, cached under `name`.
    static SpriteFrame* addFrame(const std::string& name, float w, float h,
                                 const std::string& sheet = "sheet.png") {
        Texture2D* texture = TextureCache::getInstance()->registerVirtual(sheet, 1024, 1024);
        // Every frame is cut from the sheet's origin, so frames on one sheet overlap and differ
        // only in size.
        auto* frame = new SpriteFrame(texture, Rect(0, 0, w, h));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        // Gives up the reference from new; the returned pointer is the cache's, not the caller's
        // to release.
        frame->release();
        return SpriteFrameCache::getInstance()->spriteFrameByName(name);
    }

    void touchDown(int id, const Vec2& p) {
        auto* touch = new Touch(id, p);
        m_touches[id] = touch;
        TouchDispatcher::getInstance()->dispatchBegan(touch);
    }
    void touchMove(int id, const Vec2& p) {
        // An id that is not down makes at() throw std::out_of_range.
        Touch* touch = m_touches.at(id);
        touch->moveTo(p);
        TouchDispatcher::getInstance()->dispatchMoved(touch);
    }
    void touchUp(int id, const Vec2& p) {
        Touch* touch = m_touches.at(id);
        touch->moveTo(p);
        // The id is free again before the handlers run, while the local pointer keeps the touch
        // alive until the release below.
        m_touches.erase(id);
        TouchDispatcher::getInstance()->dispatchEnded(touch);
        touch->release();
    }
    void tap(const Vec2& p) {
        // Id 99 is taken by tap, so a test should not hold it down itself.
        touchDown(99, p);
        touchUp(99, p);
    }

private:
    Scene* m_scene = nullptr;
    std::map<int, Touch*> m_touches;
};

// A layer that claims every touch at its priority and counts what reaches it.
class CatchAllLayer : public Layer {
public:
    static CatchAllLayer* create(int priority, bool swallows = true) {
        auto* layer = createNode<CatchAllLayer>();
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        return layer;
    }
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    void onTouchEnded(Touch*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

}  // namespace plat::uitest
