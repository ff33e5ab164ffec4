/*
 * Checks on which frame the scheduler calls its targets, with what elapsed time, and what happens
 * when timers are paused, replaced or removed, also from inside a call. A test schedules a target,
 * advances time with frames() at 1/30 s a frame and compares the frame numbers the target wrote
 * down. The last argument of the schedule calls is the paused flag, so false starts a timer right
 * away. Node timers are covered as well, since they follow whether the node is running.
 */
#include "engine/core/Scheduler.h"

#include "CoreFixture.h"
#include "engine/core/Actions.h"

namespace plat::coretest {
namespace {

// A plain engine object (not a node) with timer selectors.
class Ticker : public Ref {
public:
    // The flag is optional and is written from the destructor, so it has to outlive the object.
    explicit Ticker(bool* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~Ticker() override {
        if (m_destroyed) *m_destroyed = true;
    }
    // The hook runs last, so a test's onTick already sees the count that includes the current
    // call.
    void tick(float dt) {
        ++ticks;
        dts.push_back(dt);
        // Stores the director's own frame number, so a call that comes early or late shows up as a
        // wrong frame.
        fireFrames.push_back(Director::getInstance()->frameCount());
        if (onTick) onTick();
    }
    void other(float) { ++otherTicks; }
    int ticks = 0;
    int otherTicks = 0;
    std::vector<float> dts;
    std::vector<unsigned long long> fireFrames;
    std::function<void()> onTick;

private:
    bool* m_destroyed;
};

class SchedulerTest : public CoreTest {
protected:
    // The tickers are released after the base teardown, so they are still alive if it touches a
    // remaining timer.
    void TearDown() override {
        CoreTest::TearDown();
        for (Ticker* t : m_tickers) t->release();
    }
    Scheduler* scheduler() { return director()->scheduler(); }
    // A ticker the test keeps (released at the end), so it can be read after its timers end.
    Ticker* ticker() {
        // Starts with one reference that belongs to the test; the scheduler's hold on a target
        // comes on top of it.
        auto* t = new Ticker;
        m_tickers.push_back(t);
        return t;
    }

private:
    std::vector<Ticker*> m_tickers;
};

// One row of the table: the timer's settings and the frame its first call is due. A repeat of 0
// means a single call.
struct FirstFiring {
    float interval;
    unsigned repeat;
    float delay;
    unsigned long long frame;  // frame (1/30 s) of the first call
};

TEST_F(SchedulerTest, FirstCallComesAtTheExactFrameOfItsInterval) {
    // A delay takes the place of the first interval and is not added to it: interval 0.5 with
    // delay 2 fires at frame 60, not 75.
    const FirstFiring cases[] = {
        {1.0f, Scheduler::kRepeatForever, 0, 30}, {0.2f, Scheduler::kRepeatForever, 0, 6},
        {1.2f, Scheduler::kRepeatForever, 0, 36}, {8.0f, Scheduler::kRepeatForever, 0, 240},
        {0.0f, 0, 1.5f, 45},                      {0.0f, 0, 0.3f, 9},
        {0.5f, Scheduler::kRepeatForever, 2.0f, 60},
    };
    for (const FirstFiring& c : cases) {
        // The expected frames are absolute, so the frame count has to start over for each row. The
        // view is set again after the reset.
        resetEngineCore();
        director()->setOpenGLView(GLView::getInstance());
        Ticker* t = ticker();
        scheduler()->schedule(scheduleSel(&Ticker::tick), t, c.interval, c.repeat, c.delay, false);
        // Runs one frame too many, so a call that is one frame late is reported with its frame
        // number and not just as absent.
        frames(static_cast<int>(c.frame) + 1);
        ASSERT_FALSE(t->fireFrames.empty()) << "interval " << c.interval << " delay " << c.delay;
        EXPECT_EQ(t->fireFrames.front(), c.frame) << "interval " << c.interval << " delay " << c.delay;
        // The first dt covers the whole wait, for example 8 s at frame 240, and not just the last
        // frame.
        EXPECT_NEAR(t->dts.front(), c.frame * kFrame, 1e-4);
    }
}

TEST_F(SchedulerTest, RepeatingTimerFiresEveryIntervalAndRepeatCountsCallsAfterTheFirst) {
    Ticker* forever = ticker();
    Ticker* counted = ticker();
    scheduler()->schedule(scheduleSel(&Ticker::tick), forever, 1.0f, false);
    // Delay 1 s, then every 0.5 s, two calls after the first.
    scheduler()->schedule(scheduleSel(&Ticker::tick), counted, 0.5f, 2, 1.0f, false);
    frames(120);
    EXPECT_EQ(forever->fireFrames, (std::vector<unsigned long long>{30, 60, 90, 120}));
    // The delay ends at frame 30, and the two repeats follow 15 frames apart. After the last one
    // the timer is gone.
    EXPECT_EQ(counted->fireFrames, (std::vector<unsigned long long>{30, 45, 60}));
    EXPECT_FALSE(scheduler()->isScheduled(scheduleSel(&Ticker::tick), counted));
}

TEST_F(SchedulerTest, FastTimerRunsOncePerFrameWithTheTimeSinceItsLastCall) {
    Ticker* hub = ticker();
    scheduler()->schedule(scheduleSel(&Ticker::tick), hub, 0.016666668f, false);
    frames(10);
    ASSERT_EQ(hub->ticks, 10);  // no catch-up with a 1/60 s interval at 1/30 s frames
    // dt is the real time since the last call, 1/30 s, and not the shorter interval asked for.
    for (float dt : hub->dts) EXPECT_FLOAT_EQ(dt, kFrame);
}

TEST_F(SchedulerTest, OnceTimerOnANodeOutsideAnySceneFiresAfter45FramesWhenScheduledUnpaused) {
    auto* outside = RecordingNode::make("imp");
    outside->retain();
    // Goes to the scheduler directly with paused set to false. The node's own schedule() would
    // leave the timer waiting until the node runs in a scene.
    scheduler()->schedule(scheduleSel(&RecordingNode::tick), outside, 0, 0, 1.5f, false);
    frames(44);
    EXPECT_EQ(outside->ticks, 0);
    frames(1);
    EXPECT_EQ(outside->ticks, 1);
    frames(100);
    EXPECT_EQ(outside->ticks, 1);
    EXPECT_FALSE(scheduler()->isScheduled(scheduleSel(&RecordingNode::tick), outside));
    static_cast<Ref*>(outside)->release();
}

TEST_F(SchedulerTest, NodeTimersWaitWhileTheNodeIsNotRunningAndResumeWhereTheyStood) {
    auto* scene = RecordingScene::make("scene");
    runScene(scene);
    auto* node = RecordingNode::make("node");
    node->schedule(scheduleSel(&RecordingNode::tick), 1.0f);  // not in the scene yet: paused
    frames(60);
    EXPECT_EQ(node->ticks, 0);
    scene->addChild(node);
    frames(20);
    node->removeFromParent(false);  // leaves without cleanup: paused at 20/30
    frames(100);
    EXPECT_EQ(node->ticks, 0);
    scene->addChild(node);
    // The 20 frames from before the removal still count: 29 are reached here, and the next frame
    // completes the second.
    frames(9);
    EXPECT_EQ(node->ticks, 0);
    frames(1);
    EXPECT_EQ(node->ticks, 1);
}

TEST_F(SchedulerTest, SchedulingAgainKeepsTheElapsedTimeButUnscheduleRestartsIt) {
    Ticker* kept = ticker();
    Ticker* restarted = ticker();
    const SEL_Schedule sel = scheduleSel(&Ticker::tick);
    scheduler()->schedule(sel, kept, 0, 0, 1.5f, false);
    scheduler()->schedule(sel, restarted, 0, 0, 1.5f, false);
    frames(30);
    // The same selector and target are already registered, so the 30 frames waited so far are kept
    // and the call still comes at 45.
    scheduler()->schedule(sel, kept, 0, 0, 1.5f, false);
    // Removing the timer first loses its elapsed time, so the new one counts 45 frames from frame
    // 30 and fires at 75.
    scheduler()->unschedule(sel, restarted);
    scheduler()->schedule(sel, restarted, 0, 0, 1.5f, false);
    frames(15);
    EXPECT_EQ(kept->fireFrames, (std::vector<unsigned long long>{45}));
    EXPECT_EQ(restarted->ticks, 0);
    frames(30);
    EXPECT_EQ(restarted->fireFrames, (std::vector<unsigned long long>{75}));
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthersWithinThePass) {
    Ticker* self = ticker();
    Ticker* victim = ticker();
    const SEL_Schedule sel = scheduleSel(&Ticker::tick);
    self->onTick = [&] {
        if (self->ticks == 3) scheduler()->unschedule(scheduleSel(&Ticker::tick), self);
        // The victim, later in this pass, must not fire once it is unscheduled.
        if (self->ticks == 2) scheduler()->unscheduleAllForTarget(victim);
    };
    // The order of registration matters: self is called before the victim in a pass. Both fire at
    // frame 30, and at frame 60 self removes the victim before its turn, which leaves the victim
    // with one tick.
    scheduler()->schedule(sel, self, 1.0f, false);
    scheduler()->schedule(sel, victim, 1.0f, false);
    frames(150);
    EXPECT_EQ(self->ticks, 3);
    EXPECT_EQ(victim->ticks, 1);
    EXPECT_FALSE(scheduler()->isScheduled(sel, self));
}

TEST_F(SchedulerTest, TimersAddedDuringAPassStartWithTheNextPass) {
    Ticker* first = ticker();
    Ticker* late = ticker();
    // Adds both a selector timer and an update while a pass is running. They count in ticks and
    // otherTicks, so each can be checked by itself.
    first->onTick = [&] {
        scheduler()->schedule(scheduleSel(&Ticker::tick), late, 0, false);
        scheduler()->scheduleUpdate(late, [late](float) { ++late->otherTicks; }, 0, false);
    };
    scheduler()->schedule(scheduleSel(&Ticker::tick), first, 0, 0, 0, false);  // once, next frame
    frames(1);
    EXPECT_EQ(first->ticks, 1);
    EXPECT_EQ(late->ticks, 0);
    EXPECT_EQ(late->otherTicks, 0);
    frames(1);
    EXPECT_EQ(late->ticks, 1);
    EXPECT_EQ(late->otherTicks, 1);
    EXPECT_FLOAT_EQ(late->dts.front(), kFrame);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistrationBeforeTimers) {
    std::vector<std::string> order;
    Ticker* a = ticker();
    Ticker* b = ticker();
    Ticker* c = ticker();
    Ticker* d = ticker();
    a->onTick = [&] { order.push_back("timer"); };
    // Registered first but expected last, because updates run before timers whatever the order of
    // registration.
    scheduler()->schedule(scheduleSel(&Ticker::tick), a, 0, false);
    scheduler()->scheduleUpdate(b, [&](float) { order.push_back("b0"); }, 0, false);
    // Lower priorities run first, so -5 goes ahead of b although it was added later.
    scheduler()->scheduleUpdate(c, [&](float) { order.push_back("c-5"); }, -5, false);
    scheduler()->scheduleUpdate(d, [&](float) { order.push_back("d0"); }, 0, false);
    frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"c-5", "b0", "d0", "timer"}));
}

TEST_F(SchedulerTest, PausedTargetNeitherRunsNorAges) {
    Ticker* t = ticker();
    scheduler()->schedule(scheduleSel(&Ticker::tick), t, 1.0f, false);
    frames(15);
    scheduler()->pauseTarget(t);
    frames(100);
    EXPECT_EQ(t->ticks, 0);
    scheduler()->resumeTarget(t);
    // 15 frames before the pause and 14 after it make 29; the 100 paused frames add nothing.
    frames(14);
    EXPECT_EQ(t->ticks, 0);
    frames(1);
    EXPECT_EQ(t->ticks, 1);
}

TEST_F(SchedulerTest, TargetIsRetainedWhileScheduledAndReleasedAfterwards) {
    bool destroyed = false;
    // Not made through ticker(), whose extra reference would keep it alive. The flag shows the
    // destruction without touching the object.
    auto* t = new Ticker(&destroyed);
    scheduler()->schedule(scheduleSel(&Ticker::tick), t, 0, 0, 0.5f, false);
    t->release();  // the owner lets go; the pending timer keeps it alive
    frames(14);
    EXPECT_FALSE(destroyed);
    frames(1);  // fires, then the finished once-timer lets go
    EXPECT_TRUE(destroyed);
}

TEST_F(SchedulerTest, FunctionTimersAreKeyedPerTarget) {
    Ticker* t = ticker();
    int calls = 0;
    scheduler()->schedule([&](float) { ++calls; }, t, "a", 0, Scheduler::kRepeatForever, 0, false);
    // Steps of 1 and 100 show which timer ran: two frames of both give 202, and one more of "a"
    // alone gives 203.
    scheduler()->schedule([&](float) { calls += 100; }, t, "b", 0, Scheduler::kRepeatForever, 0, false);
    frames(2);
    EXPECT_EQ(calls, 202);
    scheduler()->unschedule("b", t);
    frames(1);
    EXPECT_EQ(calls, 203);
    EXPECT_TRUE(scheduler()->isScheduled("a", t));
    EXPECT_FALSE(scheduler()->isScheduled("b", t));
}

}  // namespace
}  // namespace plat::coretest

namespace plat::coretest {
namespace {

TEST_F(CoreTest, NodeDeletedDirectlyWhileScheduledIsNeverCalledAgain) {
    // An owner that deletes its observer node outright, with a notice still pending.
    auto* node = new RecordingNode("owned");
    // The node gets a timer, an update and an action, so each kind of registration has to
    // disappear with it.
    director()->scheduler()->schedule(scheduleSel(&RecordingNode::tick), node, 0, 0, 1.5f, false);
    node->scheduleUpdate();
    node->runAction(MoveBy::create(1, Vec2(1, 0)));
    // A direct delete does not wait for references to be given back, so nothing may point at the
    // node once its destructor has run.
    delete node;
    // Goes past the end of the action at frame 30 and the timer's due time at frame 45, when a
    // leftover entry would be called.
    frames(60);
    EXPECT_EQ(director()->scheduler()->targetCount(), 1u);  // the action manager only
    EXPECT_EQ(director()->actionManager()->targetCount(), 0u);
}

}  // namespace
}  // namespace plat::coretest
