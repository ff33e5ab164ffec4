#pragma once
// Shared fixture of the engine-core tests: a clean engine with a 1440 x 900 view, frames of
// 1/30 s, and a recorder of life-cycle events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/EngineServices.h"

namespace plat::coretest {

constexpr float kFrame = 1.0f / 30;

inline std::vector<std::string>& events() {
    static std::vector<std::string> list;
    return list;
}

inline void record(const std::string& name, const char* what) { events().push_back(name + "." + what); }

// A node that records its life cycle as "<name>.<hook>" and can flag its destruction.
template <class Base>
class Recording : public Base {
public:
    explicit Recording(std::string name, bool* destroyed = nullptr)
        : m_label(std::move(name)), m_destroyed(destroyed) {}
    ~Recording() override {
        if (m_destroyed) *m_destroyed = true;
    }
    static Recording* make(const std::string& name, bool* destroyed = nullptr) {
        auto* node = new Recording(name, destroyed);
        node->init();
        node->autorelease();
        return node;
    }
    void onEnter() override {
        record(m_label, "onEnter");
        Base::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        record(m_label, "didFinish");
        Base::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        record(m_label, "exitStart");
        Base::onExitTransitionDidStart();
    }
    void onExit() override {
        record(m_label, "onExit");
        Base::onExit();
    }
    void cleanup() override {
        record(m_label, "cleanup");
        Base::cleanup();
    }
    // Timer selector that counts its calls and keeps the dt values.
    void tick(float dt) {
        ++ticks;
        dts.push_back(dt);
    }
    int ticks = 0;
    std::vector<float> dts;

private:
    std::string m_label;
    bool* m_destroyed;
};

using RecordingNode = Recording<Node>;
using RecordingScene = Recording<Scene>;

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        resetEngineCore();
        resetEngineServices();
        GLView* view = GLView::getInstance();
        view->setFrameSize(1440, 900);
        view->setDesignResolutionSize(1440, 900, ResolutionPolicy::ExactFit);
        director()->setOpenGLView(view);
        director()->setAnimationInterval(1.0 / 30);
        events().clear();
    }
    void TearDown() override {
        resetEngineCore();
        resetEngineServices();
        events().clear();
    }

    static Director* director() { return Director::getInstance(); }
    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop(dt);
    }
    // Runs `scene` as the first scene and applies it.
    static void runScene(Scene* scene) {
        director()->runWithScene(scene);
        frames(1);
    }
    // Frames until `pred` holds, at most `limit`; returns the number of frames run.
    template <class Pred>
    static int framesUntil(Pred pred, int limit) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (pred()) return i;
        }
        return -1;
    }
};

}  // namespace plat::coretest
