/*
 * Checks what notifications lead to: scene changes, notices, payment tips and a bank query. A post
 * on the notification centre runs its observers inside the call, while MTNotification::postNotify
 * queues it, from whichever thread, until the main loop's next frame. A scene change asked for by
 * a handler is applied one frame later still and then plays its transition. So the tests step a
 * frame before checking queued posts, and run past the 0.5 second transition before asking which
 * scene is running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "engine/core/Transition.h"
#include "game_base/StringData.h"
#include "plazz/MTData.h"
#include "plazz/MTNotification.h"
#include "plazz/MTNotificationImp.h"
#include "plazz/NotificationNames.h"

namespace {

// Records the names it observes, in order.
class Recorder : public plat::Ref {
public:
    // Observes from construction to destruction, so a Recorder must be made before the posts it is
    // to catch.
    explicit Recorder(std::vector<std::string> names) : m_names(std::move(names)) {
        for (const std::string& name : m_names)
            plat::NotificationCenter::getInstance()->addObserver(this, plat::notifySel(&Recorder::seen), name);
    }
    ~Recorder() override { plat::NotificationCenter::getInstance()->removeAllObservers(this); }
    // What is kept is the text carried by the data, not the notification's name. A missing object,
    // or one that is not MTData, is kept as an empty string.
    void seen(plat::Ref* object) {
        auto* data = dynamic_cast<MTData*>(object);
        m_seen.push_back(data ? data->m_str1 : "");
        // Runs after the entry is added, so the callback can tell from the size of m_seen which
        // delivery it is in.
        if (m_onSeen) m_onSeen();
    }
    std::vector<std::string> m_names;
    std::vector<std::string> m_seen;
    std::function<void()> m_onSeen;
};

// The last scene change, or null if there was none. The pointer leads into the director's log, so
// it should be used before further frames add to it.
const plat::Director::SceneChange* lastChange() {
    const auto& log = plat::Director::getInstance()->sceneLog();
    return log.empty() ? nullptr : &log.back();
}

struct Route {
    const char* name;
    const char* scene;
    const char* transition;
};

class HubRouting : public ShellTest, public ::testing::WithParamInterface<Route> {};

TEST_P(HubRouting, ReplacesTheRunningSceneWithItsTransition) {
    frames(1);
    MTNotification::shared()->postNotify(GetParam().name);
    frames(1);  // delivered: the replacement is requested
    frames(1);  // applied at the next frame step
    const auto* change = lastChange();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->kind, "replace");
    EXPECT_EQ(change->transition, GetParam().transition);
    EXPECT_FLOAT_EQ(change->duration, 0.5f);
    // Outlasts the 0.5 second transition; before that the transition itself is the running scene.
    seconds(0.6);
    EXPECT_EQ(runningClass(), GetParam().scene);
}

// The two mode notifications lead to the same scene and differ only in the side it slides in from.
INSTANTIATE_TEST_SUITE_P(SceneFlow, HubRouting,
                         ::testing::Values(Route{LOGON_COMPLETE, "LogonScene", "TransitionSlideInB"},
                                           Route{MODE_COMPLETER, "ModeScene", "TransitionSlideInR"},
                                           Route{MODE_COMPLETEL, "ModeScene", "TransitionSlideInL"},
                                           Route{ROOM_COMPLETE, "RoomScene", "TransitionSlideInR"}));

TEST_F(ShellTest, DeferredNotificationsArriveNextFrameInOrderFromAnyThread) {
    Recorder recorder({"first", "second"});
    MTNotification::shared()->postNotify("first", MTData::create(0, 0, 0, "main"));
    std::thread worker([] { MTNotification::shared()->postNotify("second", MTData::create(0, 0, 0, "worker")); });
    // Joining before the frame fixes the order: "first" is queued before the worker starts, and
    // "second" is in the queue before anything is delivered.
    worker.join();
    EXPECT_TRUE(recorder.m_seen.empty());
    frames(1);
    EXPECT_EQ(recorder.m_seen, (std::vector<std::string>{"main", "worker"}));
}

// Receive and connect threads post while the main loop runs its frames: nothing is lost and
// each thread's notifications arrive in the order it posted them.
TEST_F(ShellTest, PostsFromThreadsDuringFramesAllArriveInEachThreadsOrder) {
    constexpr unsigned kPerThread = 200;
    struct Counter : plat::Ref {
        std::vector<unsigned> seen;
        void hit(plat::Ref* object) {
            if (auto* data = dynamic_cast<MTData*>(object)) seen.push_back(data->m_dwData1);
        }
    };
    const std::vector<std::string> names = {"from_a", "from_b"};
    // Held by pointer, so a counter's address stays the same when the vector grows; the
    // notification centre has been given that address.
    std::vector<std::unique_ptr<Counter>> counters;
    // Made here and not auto-released: only the hub touches their counts once they are posted.
    std::vector<std::vector<MTData*>> payloads(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        counters.push_back(std::make_unique<Counter>());
        center()->addObserver(counters[i].get(), plat::notifySel(&Counter::hit), names[i]);
        for (unsigned k = 0; k < kPerThread; ++k) {
            // Each object starts with one reference, owned by the test. The payloads are complete
            // before the threads start, and the threads only read the vectors.
            payloads[i].push_back(new MTData);
            payloads[i].back()->m_dwData1 = k;
        }
    }
    std::atomic<size_t> finished{0};
    std::vector<std::thread> workers;
    for (size_t i = 0; i < names.size(); ++i) {
        workers.emplace_back([&finished, &payloads, &names, i] {
            for (MTData* data : payloads[i]) MTNotification::shared()->postNotify(names[i], data);
            // Counted after the thread's last post, so the frame loop keeps running for as long as
            // posts may still come.
            ++finished;
        });
    }
    // Frames run while the threads post, which is the overlap under test. The guard puts a limit
    // on the number of frames.
    for (int guard = 0; finished.load() < names.size() && guard < 100000; ++guard) frames(1);
    for (std::thread& worker : workers) worker.join();
    // Delivers what was posted after the loop's last frame had emptied the queue.
    frames(1);
    std::vector<unsigned> expected(kPerThread);
    for (unsigned k = 0; k < kPerThread; ++k) expected[k] = k;
    for (size_t i = 0; i < names.size(); ++i) {
        center()->removeAllObservers(counters[i].get());
        // Each counter must hold exactly 0 to 199 in order, so a lost, doubled or swapped
        // notification fails. How the two threads interleave is not checked.
        EXPECT_EQ(counters[i]->seen, expected) << names[i];
        for (MTData* data : payloads[i]) {
            // Back to the test's own reference: the queue has given up the one it held. The
            // release below then frees the object.
            EXPECT_EQ(data->refCount(), 1u);
            data->release();
        }
    }
    EXPECT_EQ(MTNotification::shared()->pendingCount(), 0u);
}

TEST_F(ShellTest, NotificationPostedWhileDeliveringWaitsForTheNextFrame) {
    Recorder recorder({"outer", "inner"});
    recorder.m_onSeen = [&] {
        // The callback also runs for "inner", when the size is already 2. Without this condition
        // each delivery would post another.
        if (recorder.m_seen.size() == 1) MTNotification::shared()->postNotify("inner", MTData::create(0, 0, 0, "in"));
    };
    MTNotification::shared()->postNotify("outer", MTData::create(0, 0, 0, "out"));
    frames(1);
    EXPECT_EQ(recorder.m_seen, (std::vector<std::string>{"out"}));
    frames(1);
    EXPECT_EQ(recorder.m_seen, (std::vector<std::string>{"out", "in"}));
}

TEST_F(ShellTest, QueuedObjectsAreKeptAliveUntilDelivered) {
    MTData* data = MTData::create(5);
    data->retain();
    MTNotification::shared()->postNotify("anything", data);
    EXPECT_EQ(data->refCount(), 3u);  // ours, the frame's pool, the queue
    frames(1);
    // The queue and the pool have both let go, although this test adds no observer for the name.
    // Our reference is the last one.
    EXPECT_EQ(data->refCount(), 1u);
    data->release();
}

TEST_F(ShellTest, BackToRoomListLeadsToTheRoomListWhileTheModeIsZero) {
    frames(1);
    // No mode is chosen in this test, so it also shows that zero is the mode at the start.
    center()->postNotification(BACK_TO_ROOM_LIST, MTData::create());
    seconds(0.7);
    EXPECT_EQ(runningClass(), "RoomScene");
}

TEST_F(ShellTest, BackToServerPopsTheRunningScene) {
    frames(1);
    director()->pushScene(plat::Scene::create());
    // The push takes effect on this frame; only then is there a scene above LogonScene to pop.
    frames(1);
    center()->postNotification(BACK_TO_SERVER);
    frames(1);
    EXPECT_EQ(runningClass(), "LogonScene");
}

TEST_F(ShellTest, ExitTimeoutNoticeShowsOnce1500msAfterTheLastPost) {
    frames(1);
    center()->postNotification(GAME_EXIT_TIMEOUT);
    seconds(1.0);
    center()->postNotification(GAME_EXIT_TIMEOUT);
    // The second post starts the wait again. Had the first one still counted, its notice would
    // have come half a second after the second post, well within these 44 frames. The 45th frame
    // completes the 1.5 seconds, at 30 frames a second.
    frames(44);
    EXPECT_EQ(popups(), 0);
    frames(1);
    EXPECT_EQ(popups(), 1);
    // Long enough for a repeating timer to fire again, so the notice is shown to be a single one.
    seconds(3);
    EXPECT_EQ(popups(), 1);
}

// The usual way in: deferred through the hub, so the notice is scheduled from inside the
// scheduler's own pass.
TEST_F(ShellTest, ExitTimeoutPostedThroughTheHubShowsItsTextOnce) {
    frames(1);
    plat::LogCapture capture;
    MTNotification::shared()->postNotify(GAME_EXIT_TIMEOUT);
    frames(1);
    seconds(1.0);
    MTNotification::shared()->postNotify(GAME_EXIT_TIMEOUT);
    frames(1);  // delivered: the notice starts again from here
    frames(44);
    EXPECT_EQ(popups(), 0);
    frames(1);
    EXPECT_EQ(popups(), 1);
    // The handler logs this line for each of the two posts, while the notice's own text appears
    // once.
    EXPECT_EQ(capture.count("out out out"), 2u);
    EXPECT_EQ(capture.count("\u7531\u4e8e\u60a8\u4e00\u5206\u949f\u672a\u53d1\u5c04\u5b50\u5f39,"
                            "\u81ea\u52a8\u9000\u51fa\u6e38\u620f"),
              1u);
    seconds(3);
    EXPECT_EQ(popups(), 1);
}

struct Tips {
    const char* name;
    const char* key;  // of the text shown
};

class PaymentTips : public ShellTest, public ::testing::WithParamInterface<Tips> {};

TEST_P(PaymentTips, ShowTheirText) {
    frames(1);
    plat::LogCapture capture;
    center()->postNotification(GetParam().name);
    // The notice is up as soon as the post returns; no frame is needed.
    EXPECT_EQ(popups(), 1);
    EXPECT_TRUE(capture.contains(StringData::shared()->stringFromKey(GetParam().key)));
}

INSTANTIATE_TEST_SUITE_P(Payment, PaymentTips,
                         ::testing::Values(Tips{PAYMENT_DISABLE, "payment_disable"},
                                           Tips{PAYMENT_PRODUCT_NONE, "payment_product_none"},
                                           Tips{PAYMENT_PAYING, "payment_paying"}));

TEST_F(ShellTest, PayFinishShowsItsTipsThenAsksForTheBankScore) {
    frames(1);
    unsigned asked = 0;
    // Stands in for the bank as the observer of INSURE_QUERY and keeps the number the query
    // carries.
    struct Bank : plat::Ref {
        unsigned* asked;
        void query(plat::Ref* object) {
            if (auto* data = dynamic_cast<MTData*>(object)) *asked = data->m_dwData1;
        }
    } bank;
    bank.asked = &asked;
    center()->addObserver(&bank, plat::notifySel(&Bank::query), INSURE_QUERY);
    center()->postNotification(PAYMENT_PAY_FINISH, MTData::create());
    // No frame has run since the post, so the query must have been sent and received inside it.
    // The observer is a local and is taken off before the checks.
    center()->removeAllObservers(&bank);
    EXPECT_EQ(popups(), 1);
    // It began at 0, so 1 shows both that the query came and which number it carried.
    EXPECT_EQ(asked, 1u);
}

TEST_F(ShellTest, HandlersThatNeedDataIgnoreNotificationsWithout) {
    frames(1);
    plat::LogCapture capture;
    center()->postNotification(PAYMENT_PAY_FAILED);
    // An object is present here but is not MTData, which must be treated like no data.
    center()->postNotification(PAYMENT_PAY_FAILED, plat::Scene::create());
    center()->postNotification(PAYMENT_PAY_FINISH);
    EXPECT_EQ(popups(), 0);
    EXPECT_EQ(capture.count("plazz/MTNotifcation"), 2u);
    // The same notification with proper data shows its text, so the silence above came from the
    // missing data.
    center()->postNotification(PAYMENT_PAY_FAILED, MTData::create(0, 0, 0, "card refused"));
    EXPECT_EQ(popups(), 1);
    EXPECT_TRUE(capture.contains("card refused"));
}

}  // namespace
