/*
 * Drives the director frame by frame and checks when scene changes take effect, in which order the
 * scenes' hooks run and which scenes stay on the stack. A request such as replaceScene or
 * pushScene waits for the next frame, which applies it after actions, timers and the HTTP delivery
 * hook. Recording scenes append their hooks to the shared events() list; tests clear it shortly
 * before the frames of interest, so an expected list covers just those frames. Further tests cover
 * touch and back-key routing, a stopped director, view scaling and purge.
 */
#include "engine/core/Director.h"

#include "CoreFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/services/TouchDispatcher.h"

namespace plat::coretest {
namespace {

using DirectorTest = CoreTest;

// A layer that claims every touch and counts the touches it began.
class TouchLayer : public Recording<Layer> {
public:
    using Recording<Layer>::Recording;
    // Hides the make of the base, which would build a plain Recording<Layer> without the touch and
    // key counters.
    static TouchLayer* make(const std::string& name) {
        auto* layer = new TouchLayer(name);
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch*) override {
        ++began;
        return true;
    }
    void keyBackClicked() override { ++backs; }
    int began = 0;
    int backs = 0;
};

// Sends a complete touch, began and ended, because the Touch lives on the stack and must not stay
// claimed after the function returns. TouchLayer ignores the position, so the default serves its
// tests.
int touchOnce(const Vec2& at = Vec2(10, 10)) {
    Touch touch(1, at);
    TouchDispatcher::getInstance()->dispatchBegan(&touch);
    TouchDispatcher::getInstance()->dispatchEnded(&touch);
    return 0;
}

TEST_F(DirectorTest, SceneChangesApplyAtTheNextFrame) {
    auto* first = RecordingScene::make("first");
    director()->runWithScene(first);
    // The request alone enters nothing: there is no running scene and no hook has run until a
    // frame passes.
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_TRUE(events().empty());
    frames(1);
    EXPECT_EQ(director()->runningScene(), first);
    EXPECT_EQ(events(), (std::vector<std::string>{"first.onEnter", "first.didFinish"}));

    // Requested from inside a timer: the caller stays running for the rest of the frame.
    auto* second = RecordingScene::make("second");
    bool stillRunningAfterRequest = false;
    first->schedule(
        [&](float) {
            director()->replaceScene(second);
            stillRunningAfterRequest = first->isRunning() && director()->runningScene() == first;
        },
        0, "switch");
    // The replace drops the director's hold on the scene. This reference keeps it alive for the
    // isScheduled check after the switch.
    first->retain();
    events().clear();
    frames(1);
    EXPECT_TRUE(stillRunningAfterRequest);
    EXPECT_EQ(director()->runningScene(), second);
    EXPECT_EQ(events(), (std::vector<std::string>{"first.exitStart", "first.onExit", "first.cleanup",
                                                  "second.onEnter", "second.didFinish"}));
    EXPECT_FALSE(first->isScheduled("switch"));  // cleaned up by the replace
    static_cast<Ref*>(first)->release();
    ASSERT_EQ(director()->sceneLog().size(), 2u);
    EXPECT_EQ(director()->sceneLog()[0].kind, "run");
    EXPECT_EQ(director()->sceneLog()[1].kind, "replace");
    EXPECT_EQ(director()->sceneLog()[1].transition, "");
}

TEST_F(DirectorTest, TwoReplacesBeforeTheNextFrameLastOneWins) {
    runScene(RecordingScene::make("home"));
    bool discardedGone = false;
    // Made with new instead of make, so the pool holds no reference. Once the test releases its
    // own, the pending request is the sole owner, and the second replaceScene destroys the scene
    // at once instead of at the next drain.
    auto* discarded = new RecordingScene("discarded", &discardedGone);
    discarded->init();
    auto* kept = RecordingScene::make("kept");
    director()->replaceScene(discarded);
    static_cast<Ref*>(discarded)->release();
    director()->replaceScene(kept);
    EXPECT_TRUE(discardedGone);  // built and dropped, never entered
    events().clear();
    frames(1);
    EXPECT_EQ(director()->runningScene(), kept);
    EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{kept}));
    for (const std::string& e : events()) EXPECT_EQ(e.find("discarded"), std::string::npos) << e;
    // One entry for the run and one for the replace that was applied; the dropped request leaves
    // none.
    EXPECT_EQ(director()->sceneLog().size(), 2u);
}

TEST_F(DirectorTest, PushKeepsTheCoveredSceneAndReplaceOnlySwapsTheTop) {
    auto* server = RecordingScene::make("server");
    runScene(server);
    server->schedule(scheduleSel(&RecordingScene::tick), 2.0f);  // waits while covered
    frames(30);

    auto* game = RecordingScene::make("game");
    director()->pushScene(game);
    events().clear();
    // Timers run before the scene change, so the server's timer still gets this frame. That makes
    // 31 of the 60 frames its 2 s interval needs; the covered frames that follow add nothing.
    frames(1);
    // Covered: exited, not cleaned up.
    EXPECT_EQ(events(), (std::vector<std::string>{"server.exitStart", "server.onExit", "game.onEnter",
                                                  "game.didFinish"}));
    EXPECT_FALSE(server->isRunning());
    EXPECT_TRUE(server->isScheduled(scheduleSel(&RecordingScene::tick)));
    frames(120);
    EXPECT_EQ(server->ticks, 0);

    // Replacing the game scene leaves the server scene underneath, neither running nor cleaned.
    auto* rooms = RecordingScene::make("rooms");
    director()->replaceScene(rooms);
    events().clear();
    frames(1);
    // The replace took away game alone. The server scene had no hook called and kept its timer.
    EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{server, rooms}));
    EXPECT_EQ(events(), (std::vector<std::string>{"game.exitStart", "game.onExit", "game.cleanup",
                                                  "rooms.onEnter", "rooms.didFinish"}));
    EXPECT_TRUE(server->isScheduled(scheduleSel(&RecordingScene::tick)));

    // Popping uncovers it: its timer goes on from where it stood (31 of 60 frames).
    director()->popScene();
    // The pop is applied after this frame's timers, so the server's timer does not advance yet.
    // The next 28 frames bring it from 31 to 59, and one more makes it fire.
    frames(1);
    EXPECT_EQ(director()->runningScene(), server);
    frames(28);
    EXPECT_EQ(server->ticks, 0);
    frames(1);
    EXPECT_EQ(server->ticks, 1);
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirector) {
    auto* only = RecordingScene::make("only");
    runScene(only);
    director()->popScene();
    // The end is reported as soon as the last scene is popped, but the scene itself leaves in the
    // next frame. After that frame mainLoop no longer counts frames.
    EXPECT_TRUE(director()->hasEnded());
    events().clear();
    frames(1);
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"only.exitStart", "only.onExit", "only.cleanup"}));
    const unsigned long long count = director()->frameCount();
    frames(5);
    EXPECT_EQ(director()->frameCount(), count);
}

struct TransitionCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    TransitionScene* (*make)(float, Scene*);
};

TEST_F(DirectorTest, TransitionEntersAtOnceAndHandsOverAfterItsDuration) {
    const TransitionCase cases[] = {
        {"TransitionFade", [](float d, Scene* s) -> TransitionScene* { return TransitionFade::create(d, s); }},
        {"TransitionSlideInB", [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInB::create(d, s); }},
        {"TransitionSlideInR", [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInR::create(d, s); }},
        {"TransitionSlideInL", [](float d, Scene* s) -> TransitionScene* { return TransitionSlideInL::create(d, s); }},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty scene stack and log, since it starts with runWithScene and
        // expects exactly two log entries. The director is given its view again after the reset.
        resetEngineCore();
        director()->setOpenGLView(GLView::getInstance());
        auto* out = RecordingScene::make("out");
        runScene(out);
        auto* in = RecordingScene::make("in");
        TransitionScene* transition = c.make(0.5f, in);
        director()->replaceScene(transition);
        events().clear();
        frames(1);  // frame K
        // The outgoing scene has only begun to leave and the incoming one has only entered, so
        // both are running. The other half of the hooks comes when the transition ends.
        EXPECT_EQ(events(), (std::vector<std::string>{"out.exitStart", "in.onEnter"}));
        EXPECT_EQ(director()->runningScene(), transition);
        EXPECT_TRUE(director()->isInTransition());
        EXPECT_TRUE(out->isRunning());
        EXPECT_TRUE(in->isRunning());
        EXPECT_FALSE(TouchDispatcher::getInstance()->isDispatchEvents());

        events().clear();
        // The frame of the switch does not count towards the duration: 0.5 s is 15 frames after
        // it. In these 14 nothing is reported, and the next one hands over.
        frames(14);
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(director()->runningScene(), transition);
        frames(1);  // 15 frames = 0.5 s after the switch
        EXPECT_EQ(events(), (std::vector<std::string>{"out.onExit", "out.cleanup", "in.didFinish"}));
        EXPECT_EQ(director()->runningScene(), in);
        // The transition scene has taken itself off the stack and left the incoming scene in its
        // place.
        EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{in}));
        EXPECT_TRUE(TouchDispatcher::getInstance()->isDispatchEvents());
        // The slides move the incoming scene in from outside the window, so it has to end exactly
        // at the origin.
        EXPECT_EQ(in->getPosition(), Vec2(0, 0));
        EXPECT_TRUE(in->isVisible());
        ASSERT_EQ(director()->sceneLog().size(), 2u);
        EXPECT_EQ(director()->sceneLog()[1].transition, c.name);
        EXPECT_FLOAT_EQ(director()->sceneLog()[1].duration, 0.5f);
    }
}

TEST_F(DirectorTest, SlideInFromTheBottomStartsBelowTheWindow) {
    runScene(Scene::create());
    Scene* in = Scene::create();
    director()->replaceScene(TransitionSlideInB::create(0.5f, in));
    frames(1);
    // The window is 900 high, so at -900 the scene sits fully below it.
    EXPECT_EQ(in->getPosition(), Vec2(0, -900));
    frames(7);  // 7 of 15 frames
    // The slide is linear: with 7 of 15 frames done, 8/15 of the 900 remain, which puts the scene
    // at -480.
    EXPECT_NEAR(in->getPositionY(), -900 * (1 - 7.0f / 15), 1e-2);
}

TEST_F(DirectorTest, PushWithATransitionKeepsTheCoveredScene) {
    auto* server = RecordingScene::make("server");
    runScene(server);
    auto* game = RecordingScene::make("game");
    director()->pushScene(TransitionFade::create(0.5f, game));
    events().clear();
    // One frame for the switch and 15 for the 0.5 s. The list has no server.cleanup, because a
    // covered scene will be entered again and must keep its timers and actions.
    frames(16);
    EXPECT_EQ(events(), (std::vector<std::string>{"server.exitStart", "game.onEnter", "server.onExit",
                                                  "game.didFinish"}));
    EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{server, game}));
    EXPECT_EQ(director()->sceneLog().back().kind, "push");
}

TEST_F(DirectorTest, ReplaceDuringATransitionCutsItShort) {
    auto* a = RecordingScene::make("a");
    runScene(a);
    auto* b = RecordingScene::make("b");
    director()->replaceScene(TransitionSlideInR::create(0.5f, b));
    // One frame for the switch and 4 of the 15 of the slide, so the next request arrives in the
    // middle of it.
    frames(5);
    auto* c = RecordingScene::make("c");
    director()->replaceScene(c);
    events().clear();
    frames(1);
    // Scene a had its exitStart when the slide began, so only its last two hooks are left. Scene b
    // goes through the full exit although it never got didFinish.
    EXPECT_EQ(events(), (std::vector<std::string>{"a.onExit", "a.cleanup", "b.exitStart", "b.onExit",
                                                  "b.cleanup", "c.onEnter", "c.didFinish"}));
    EXPECT_EQ(director()->runningScene(), c);
    EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{c}));
    EXPECT_TRUE(TouchDispatcher::getInstance()->isDispatchEvents());
}

TEST_F(DirectorTest, PushDuringATransitionKeepsItsIncomingSceneUnderneath) {
    runScene(RecordingScene::make("a"));
    auto* b = RecordingScene::make("b");
    director()->replaceScene(TransitionSlideInL::create(0.5f, b));
    frames(5);
    auto* c = RecordingScene::make("c");
    director()->pushScene(c);
    events().clear();
    frames(1);
    // As with a replace, a is finished off first. Scene b is covered instead of dropped, so it
    // exits without cleanup and takes the transition's place on the stack.
    EXPECT_EQ(events(), (std::vector<std::string>{"a.onExit", "a.cleanup", "b.exitStart", "b.onExit",
                                                  "c.onEnter", "c.didFinish"}));
    EXPECT_EQ(director()->sceneStack(), (std::vector<Scene*>{b, c}));
    director()->popScene();
    events().clear();
    frames(1);
    EXPECT_EQ(director()->runningScene(), b);
    // The pop enters b a second time, and now it gets the didFinish that the cut transition had
    // kept from it.
    EXPECT_EQ(events(), (std::vector<std::string>{"c.exitStart", "c.onExit", "c.cleanup", "b.onEnter",
                                                  "b.didFinish"}));
}

TEST_F(DirectorTest, TouchesAreOffWhileATransitionRuns) {
    auto* first = RecordingScene::make("first");
    runScene(first);
    Scene* next = Scene::create();
    auto* layer = TouchLayer::make("layer");
    layer->setTouchEnabled(true);
    next->addChild(layer);
    director()->replaceScene(TransitionFade::create(0.5f, next));
    frames(1);
    EXPECT_TRUE(layer->isTouchRegistered());  // entered at the start of the transition
    // The layer is registered, but the dispatcher is switched off as a whole during a transition.
    // Touches are lost in the first frame and after 14 more; the 15th turns dispatch on again.
    touchOnce();
    frames(14);
    touchOnce();
    EXPECT_EQ(layer->began, 0);
    frames(1);
    touchOnce();
    EXPECT_EQ(layer->began, 1);
}

TEST_F(DirectorTest, LayerTakesTouchesOnlyWhileRunningAndEnabled) {
    auto* scene = RecordingScene::make("scene");
    auto* layer = TouchLayer::make("layer");
    layer->setTouchEnabled(true);
    layer->setTouchPriority(-128);
    scene->addChild(layer);
    // Enabling touch on a layer that is not running just stores the wish; the layer registers when
    // its scene is entered.
    EXPECT_FALSE(layer->isTouchRegistered());  // not running yet
    runScene(scene);
    EXPECT_EQ(TouchDispatcher::getInstance()->priorityOf(layer, 99), -128);
    touchOnce();
    EXPECT_EQ(layer->began, 1);

    // A change of priority on a registered layer reaches the dispatcher at once, without disabling
    // and enabling touch again.
    layer->setTouchPriority(-10);
    EXPECT_EQ(TouchDispatcher::getInstance()->priorityOf(layer, 99), -10);
    layer->setTouchEnabled(false);
    touchOnce();
    EXPECT_EQ(layer->began, 1);
    layer->setTouchEnabled(true);
    // Without this reference the removal could destroy the layer, and the checks after it would
    // read freed memory.
    layer->retain();
    layer->removeFromParent();
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(layer));
    touchOnce();
    EXPECT_EQ(layer->began, 1);
    static_cast<Ref*>(layer)->release();
}

TEST_F(DirectorTest, BackKeyReachesRunningKeypadEnabledLayers) {
    auto* scene = RecordingScene::make("scene");
    auto* layer = TouchLayer::make("layer");
    layer->setKeypadEnabled(true);
    scene->addChild(layer);
    // The layer is keypad-enabled but its scene has not been run, so the key does not reach it.
    // Both conditions are needed, as the last dispatch shows from the other side.
    director()->keypadDispatcher()->dispatchBack();
    EXPECT_EQ(layer->backs, 0);
    runScene(scene);
    director()->keypadDispatcher()->dispatchBack();
    EXPECT_EQ(layer->backs, 1);
    layer->setKeypadEnabled(false);
    director()->keypadDispatcher()->dispatchBack();
    EXPECT_EQ(layer->backs, 1);
}

TEST_F(DirectorTest, StoppedAnimationRunsNothingAtAll) {
    auto* scene = RecordingScene::make("scene");
    runScene(scene);
    Node* node = Node::create();
    scene->addChild(node);
    node->runAction(MoveBy::create(1, Vec2(30, 0)));
    scene->schedule(scheduleSel(&RecordingScene::tick), 0);
    // An interval of 0 fires in each frame, and the move covers 30 units in 30 frames: three
    // frames give 3 ticks and x = 3.
    frames(3);
    director()->stopAnimation();
    director()->replaceScene(Scene::create());
    Node* pooled = Node::create();
    // One reference belongs to the pool and one to the test, so the count tells whether a drain
    // has happened: 2 before, 1 after.
    pooled->retain();
    frames(100);
    EXPECT_EQ(scene->ticks, 3);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
    EXPECT_EQ(director()->runningScene(), scene);
    EXPECT_EQ(pooled->refCount(), 2u);  // the pool was not drained either
    director()->startAnimation();
    frames(1);
    // The replace requested while stopped was kept and is applied in the first frame after the
    // restart. Only the address of the old scene is compared, since the director has let go of it.
    EXPECT_NE(director()->runningScene(), scene);
    EXPECT_EQ(pooled->refCount(), 1u);
    static_cast<Ref*>(pooled)->release();
}

TEST_F(DirectorTest, WindowSizeIsTheDesignResolution) {
    GLView* view = GLView::getInstance();
    // The frame size differs from the design size on purpose, so a window size taken from the
    // frame would fail the checks below.
    view->setFrameSize(1280, 720);
    view->setDesignResolutionSize(1440, 900, ResolutionPolicy::ExactFit);
    EXPECT_EQ(director()->winSize(), Size(1440, 900));
    EXPECT_EQ(director()->visibleSize(), Size(1440, 900));
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    EXPECT_EQ(director()->winSize(), Size(960, 640));
    // New scenes and layers take the window size of their creation.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(960, 640));
    EXPECT_EQ(LayerColor::create(Color4B(0, 0, 0, 128))->getContentSize(), Size(960, 640));
    EXPECT_EQ(LayerColor::create(Color4B(0, 0, 0, 128), 10, 20)->getContentSize(), Size(10, 20));
}

struct PolicyCase {
    ResolutionPolicy policy;
    Size frame;
    Size visible;
    float scaleX, scaleY;
};

TEST_F(DirectorTest, ResolutionPolicies) {
    // The frame is 1920/960 = 2 times as wide and 1080/640 = 1.6875 times as high as the design.
    // ExactFit uses both factors, ShowAll the smaller and NoBorder the larger. With NoBorder just
    // 1080/2 = 540 of the 640 design units fit in height.
    const PolicyCase cases[] = {
        {ResolutionPolicy::ExactFit, {1920, 1080}, {960, 640}, 2.0f, 1.6875f},
        {ResolutionPolicy::ShowAll, {1920, 1080}, {960, 640}, 1.6875f, 1.6875f},
        {ResolutionPolicy::NoBorder, {1920, 1080}, {960, 540}, 2.0f, 2.0f},
    };
    for (const PolicyCase& c : cases) {
        // A separate view for each case leaves the shared one, which the director uses, untouched.
        GLView* view = GLView::create();
        view->setFrameSize(c.frame.width, c.frame.height);
        view->setDesignResolutionSize(960, 640, c.policy);
        EXPECT_EQ(view->designResolutionSize(), Size(960, 640));
        EXPECT_EQ(view->visibleSize(), c.visible);
        EXPECT_FLOAT_EQ(view->scaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->scaleY(), c.scaleY);
    }
}

TEST_F(DirectorTest, FrameRunsActionsUpdatesTimersHttpDeliverySceneChangeThenDrainsThePool) {
    auto* from = RecordingScene::make("from");
    runScene(from);
    auto* to = RecordingScene::make("to");
    Node* node = Node::create();
    from->addChild(node);
    node->runAction(CallFunc::create([] { record("action", "step"); }));
    from->schedule(
        [&](float) {
            record("timer", "fire");
            // Requested while the timers run, yet the HTTP hook that comes later in the frame must
            // still see the old scene as the running one.
            director()->replaceScene(to);
        },
        0, "t");
    bool pooledAlive = false;
    bool* alive = &pooledAlive;
    director()->setHttpDeliveryHook([&, alive] {
        record("http", director()->runningScene() == from ? "beforeSwitch" : "afterSwitch");
        // An object autoreleased now lives until the end of this frame.
        struct Flag : Ref {
            explicit Flag(bool* f) : flag(f) { *flag = true; }
            ~Flag() override { *flag = false; }
            bool* flag;
        };
        (new Flag(alive))->autorelease();
        // Clearing the hook from inside makes it run once. It comes last because the closure and
        // its captures may go away with it.
        director()->setHttpDeliveryHook(nullptr);
    });
    events().clear();
    frames(1);
    EXPECT_EQ(events(), (std::vector<std::string>{"action.step", "timer.fire", "http.beforeSwitch",
                                                  "from.exitStart", "from.onExit", "from.cleanup",
                                                  "to.onEnter", "to.didFinish"}));
    EXPECT_FALSE(pooledAlive);
}

TEST_F(DirectorTest, PurgeLeavesNothingBehind) {
    auto* scene = RecordingScene::make("scene");
    runScene(scene);
    scene->schedule(scheduleSel(&RecordingScene::tick), 0);
    // This push is still pending when the purge comes. The pushed scene never enters, so the
    // events belong to the running scene alone.
    director()->pushScene(Scene::create());
    // Stopped on purpose, so that isAnimating after the purge shows that the flag went back to its
    // initial state.
    director()->stopAnimation();
    events().clear();
    Director::purge();
    EXPECT_EQ(events(), (std::vector<std::string>{"scene.exitStart", "scene.onExit", "scene.cleanup"}));
    EXPECT_EQ(director()->runningScene(), nullptr);
    EXPECT_TRUE(director()->sceneStack().empty());
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(director()->scheduler()->targetCount(), 1u);  // the action manager's update only
    EXPECT_EQ(director()->openGLView(), nullptr);
}

}  // namespace
}  // namespace plat::coretest
