/*
 * Registers stack-allocated observers with a NotificationCenter, posts by name and compares the
 * order of deliveries with an expected list. Handlers append their label to a vector owned by the
 * fixture and reached through a global pointer, which is set before each test and cleared after
 * it. An observer can also run an action in the middle of its delivery, which lets the tests add,
 * remove, reset or post again while a post is still running. The center's own post log and its
 * check of the calling thread are tested as well.
 */
#include "engine/services/NotificationCenter.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"

#include <functional>
#include <thread>
#include <string>
#include <vector>

namespace plat {
namespace {

class Observer;
// Points at the running test's list and is null outside a test, so handlers check it before they
// write.
std::vector<std::string>* g_calls = nullptr;

// Records "<name>:<label>" for each delivery and runs an optional action inside it.
class Observer : public Ref {
public:
    explicit Observer(std::string label) : m_label(std::move(label)) {}
    void onNote(Ref* object) {
        m_objects.push_back(object);
        if (g_calls) g_calls->push_back(m_label);
        // Runs after the label is recorded, so whatever a nested post delivers lands behind this
        // observer's own entry.
        if (m_action) m_action();
    }
    // The suffix shows which of two selectors was called when one target is registered with both.
    void onOther(Ref*) {
        if (g_calls) g_calls->push_back(m_label + "/other");
    }
    std::function<void()> m_action;
    // Plain pointers that are not retained: compare them only while the posted object is alive.
    std::vector<Ref*> m_objects;

private:
    std::string m_label;
};

class Payload : public Ref {};

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    void observe(Observer& o, const std::string& name) { center.addObserver(&o, notifySel(&Observer::onNote), name); }

    NotificationCenter center;
    std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, DeliversSynchronouslyInRegistrationOrderWithTheObject) {
    Observer a("a"), b("b"), c("c");
    observe(b, "N");
    // b goes in before a, so the expected order {"b", "a"} can only come from registration order,
    // not from names or declaration order.
    observe(a, "N");
    observe(c, "OTHER");
    Payload payload;
    EXPECT_EQ(center.postNotification("N", &payload), 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(a.m_objects.size(), 1u);
    EXPECT_EQ(a.m_objects[0], &payload);
    EXPECT_TRUE(c.m_objects.empty());
    EXPECT_EQ(center.postNotification("NOBODY"), 0);
}

TEST_F(NotificationCenterTest, ATargetRegisteredTwiceForANameIsCalledOnce) {
    Observer a("a");
    EXPECT_TRUE(center.addObserver(&a, notifySel(&Observer::onNote), "N"));
    // The refusal depends on target and name alone: a different selector does not make it a new
    // registration, and the first selector stays in force.
    EXPECT_FALSE(center.addObserver(&a, notifySel(&Observer::onOther), "N"));
    EXPECT_EQ(center.observerCount("N"), 1);
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextPost) {
    Observer a("a"), late("late");
    a.m_action = [&] { observe(late, "N"); };
    observe(a, "N");
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    calls.clear();
    // Without this the second post would try to register late once more.
    a.m_action = nullptr;
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "late"}));
}

TEST_F(NotificationCenterTest, ObserversRemovedDuringAPostAreSkipped) {
    Observer a("a"), b("b"), c("c");
    observe(a, "N");
    observe(b, "N");
    observe(c, "N");
    // a removes b by name and c wholesale (as a scene destroyed inside a handler would).
    a.m_action = [&] {
        center.removeObserver(&b, "N");
        EXPECT_EQ(center.removeAllObservers(&c), 1);
    };
    // The result counts the observers really called: three were registered when the post began,
    // but a removed the other two before their turn.
    EXPECT_EQ(center.postNotification("N"), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    EXPECT_EQ(center.observerCount("N"), 1);
}

TEST_F(NotificationCenterTest, RemovedAndAddedAgainDuringAPostIsNotCalledInThatPost) {
    Observer a("a"), b("b");
    observe(a, "N");
    observe(b, "N");
    a.m_action = [&] {
        center.removeObserver(&b, "N");
        // This registration is new, so b falls under the rule for observers added during a post,
        // though it held a place when the post started.
        observe(b, "N");
    };
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    EXPECT_EQ(center.observerCount("N"), 2);
}

TEST_F(NotificationCenterTest, NestedPostsRunInsideTheOuterDeliveryAndAreLoggedWithTheirDepth) {
    Observer hub("hub"), room("room"), after("after");
    hub.m_action = [&] { center.postNotification("ROOM_COMPLETE"); };
    observe(hub, "BACK_TO_ROOM_LIST");
    observe(room, "ROOM_COMPLETE");
    observe(after, "BACK_TO_ROOM_LIST");
    Payload payload;
    center.postNotification("BACK_TO_ROOM_LIST", &payload);
    EXPECT_EQ(calls, (std::vector<std::string>{"hub", "room", "after"}));

    const auto& log = center.postLog();
    // Entries stand in the order in which posts start, not finish: the outer post is at index 0
    // although the nested one ended first.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].name, "BACK_TO_ROOM_LIST");
    // The class name is the full C++ type name with its namespaces, so moving or renaming Payload
    // changes this string. A post without an object logs an empty name.
    EXPECT_EQ(log[0].objectClass, "plat::(anonymous namespace)::Payload");
    EXPECT_EQ(log[0].depth, 0);
    EXPECT_EQ(log[0].observersCalled, 2);
    EXPECT_EQ(log[1].name, "ROOM_COMPLETE");
    EXPECT_EQ(log[1].objectClass, "");
    EXPECT_EQ(log[1].depth, 1);
    EXPECT_EQ(center.depth(), 0);
}

TEST_F(NotificationCenterTest, RemoveAllObserversCountsEveryNameOfTheTarget) {
    Observer a("a"), b("b");
    observe(a, "N1");
    observe(a, "N2");
    observe(b, "N1");
    EXPECT_EQ(center.removeAllObservers(&a), 2);
    EXPECT_EQ(center.removeAllObservers(&a), 0);
    EXPECT_FALSE(center.isObserving(&a, "N1"));
    EXPECT_EQ(center.observerCount("N1"), 1);
    // Removing a name that b never registered must leave its entry under N1 alone.
    center.removeObserver(&b, "NOT_REGISTERED");
    EXPECT_EQ(center.observerCount("N1"), 1);
}

TEST_F(NotificationCenterTest, AnObjectFilterLetsOnlyThatObjectAndObjectlessPostsThrough) {
    Observer filtered("filtered"), open("open");
    Payload mine, other;
    center.addObserver(&filtered, notifySel(&Observer::onNote), "N", &mine);
    observe(open, "N");
    // Posting other reaches only open. Posting mine, and then posting no object at all, reaches
    // both observers, which gives five entries in total.
    center.postNotification("N", &other);
    center.postNotification("N", &mine);
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"open", "filtered", "open", "filtered", "open"}));
}

TEST_F(NotificationCenterTest, ThePostLogOfALongRunKeepsOnlyItsNewestHalfWhenFull) {
    const size_t limit = NotificationCenter::postLogLimit();
    for (size_t i = 0; i < limit; ++i) center.postNotification("N" + std::to_string(i));
    EXPECT_EQ(center.postLog().size(), limit);
    center.postNotification("LAST");
    // Filling the log exactly to the limit drops nothing; the next post does. With a limit of 10,
    // N5 to N9 would stay and LAST would make six entries, which is 10 / 2 + 1.
    ASSERT_EQ(center.postLog().size(), limit / 2 + 1);
    EXPECT_EQ(center.postLog().front().name, "N" + std::to_string(limit / 2));
    EXPECT_EQ(center.postLog().back().name, "LAST");
}

TEST_F(NotificationCenterTest, ACallFromAnotherThreadIsWrittenToTheAssertionLog) {
    Observer a("a");
    observe(a, "N");
    setLogEcho(false);
    LogCapture capture;
    // Joined at once, so the log line is complete before the capture is read.
    std::thread([&] { center.postNotification("N"); }).join();
    EXPECT_TRUE(capture.contains("postNotification: called off the main loop thread"));
    capture.clear();
    center.postNotification("N");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(NotificationCenterTest, ResetDropsObserversEvenDuringAPost) {
    Observer a("a"), b("b");
    observe(a, "N");
    observe(b, "N");
    // The center is emptied while its own post is on the stack; b, next in line, must not be
    // called.
    a.m_action = [&] { center.reset(); };
    center.postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    EXPECT_EQ(center.observerCount("N"), 0);
}

}  // namespace
}  // namespace plat
