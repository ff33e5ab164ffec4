/*
 * Sends touches and back-key presses by hand to a touch dispatcher and a keypad dispatcher, and
 * checks which delegates hear them and in what order. The delegates of a test append to one shared
 * journal, so a single comparison covers both the recipients and the sequence. Hooks inside the
 * delegates add, remove or re-prioritise registrations while a dispatch is still running, which is
 * where the order of steps matters most. A touch must begin before its moves and end mean
 * anything, since only delegates that claimed it at the start hear the rest.
 */
#include "engine/services/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/services/KeypadDispatcher.h"

namespace plat {
namespace {

// A reference-counted delegate that records "<label> <phase>" and can act inside began.
class Probe : public Ref, public TouchDelegate {
public:
    // The journal is held by reference and must outlive the probe. With claims set to false the
    // probe hears began and nothing after it.
    Probe(std::string label, std::vector<std::string>& journal, bool claims = true)
        : m_label(std::move(label)), m_journal(journal), m_claims(claims) {}
    bool onTouchBegan(Touch*) override {
        note("began");
        // The phase is noted before the hook runs, so it is journalled even if the hook
        // unregisters the probe. m_claims is read after the hook, so the probe must still exist
        // when it returns.
        if (m_onBegan) m_onBegan();
        return m_claims;
    }
    void onTouchMoved(Touch*) override { note("moved"); }
    void onTouchEnded(Touch*) override {
        note("ended");
        if (m_onEnded) m_onEnded();
    }
    void onTouchCancelled(Touch*) override { note("cancelled"); }
    Ref* touchDelegateRef() override { return this; }

    std::function<void()> m_onBegan;
    std::function<void()> m_onEnded;
    // Overwritten at each phase, so it holds the count seen in the latest callback only.
    unsigned m_refsSeen = 0;

private:
    void note(const char* phase) {
        // Sampled inside the callback, so it includes a reference the dispatcher holds just for
        // the duration of the call.
        m_refsSeen = refCount();
        m_journal.push_back(m_label + " " + phase);
    }
    std::string m_label;
    std::vector<std::string>& m_journal;
    bool m_claims;
};

using Journal = std::vector<std::string>;

class TouchDispatcherTest : public ::testing::Test {
protected:
    // One Touch object serves both calls, because the end is matched to its claimers by the touch
    // id.
    void tap(int id = 1) {
        Touch touch(id, Vec2(10, 10));
        dispatcher.dispatchBegan(&touch);
        dispatcher.dispatchEnded(&touch);
    }
    TouchDispatcher dispatcher;
    Journal journal;
};

TEST_F(TouchDispatcherTest, LowerPriorityFirstAndEqualPrioritiesNewestFirst) {
    Probe screenMenu("menu", journal, false), shield("shield", journal, false), view("view", journal, false),
        dialog("dialog", journal, false);
    // The view is registered first yet must be heard last. Menu and shield tie at -128, and the
    // shield, registered later, goes ahead.
    dispatcher.addTargetedDelegate(&view, 0, false);
    dispatcher.addTargetedDelegate(&screenMenu, -128, true);
    dispatcher.addTargetedDelegate(&shield, -128, true);
    dispatcher.addTargetedDelegate(&dialog, -501, true);
    tap();
    // Three of the four are registered as swallowing, but swallowing takes effect only together
    // with a claim. Nobody claims here, so all four hear began and the end reaches none of them.
    EXPECT_EQ(journal, (Journal{"dialog began", "shield began", "menu began", "view began"}));
}

TEST_F(TouchDispatcherTest, ASwallowingClaimerStopsLaterDelegatesAndAloneGetsTheRest) {
    Probe passive("passive", journal, false), shield("shield", journal), menu("menu", journal);
    dispatcher.addTargetedDelegate(&menu, -128, true);
    dispatcher.addTargetedDelegate(&shield, -128, true);  // newer: ahead of the menu
    // Heard first because of -200, but it declines the touch, so the shield still gets its turn
    // and passive hears no move or end.
    dispatcher.addTargetedDelegate(&passive, -200, false);
    Touch touch(1, Vec2(1, 1));
    dispatcher.dispatchBegan(&touch);
    touch.moveTo(Vec2(2, 2));
    dispatcher.dispatchMoved(&touch);
    dispatcher.dispatchEnded(&touch);
    EXPECT_EQ(journal, (Journal{"passive began", "shield began", "shield moved", "shield ended"}));
    // The claim lasts only as long as the touch: dispatching the end clears it.
    EXPECT_FALSE(dispatcher.claims(&shield, 1));
}

TEST_F(TouchDispatcherTest, NonSwallowingClaimersAllReceiveTheTouchInOrder) {
    Probe table("table", journal), cell("cell", journal), bystander("bystander", journal, false);
    // Registered before the table, so only the priorities, 0 before 1, can put the table first.
    dispatcher.addTargetedDelegate(&cell, 1, true);
    dispatcher.addTargetedDelegate(&table, 0, false);
    dispatcher.addTargetedDelegate(&bystander, 5, true);
    Touch touch(3, Vec2(1, 1));
    dispatcher.dispatchBegan(&touch);
    dispatcher.dispatchMoved(&touch);
    dispatcher.dispatchEnded(&touch);
    // The table view does not swallow, so the cell's button still gets the touch; the button
    // swallows, so the delegate behind it never hears of it.
    EXPECT_EQ(journal, (Journal{"table began", "cell began", "table moved", "cell moved", "table ended", "cell ended"}));
}

TEST_F(TouchDispatcherTest, ClaimsAreKeptPerTouchId) {
    Probe left("left", journal), right("right", journal);
    dispatcher.addTargetedDelegate(&left, 0, true);
    Touch first(1, Vec2(0, 0));
    dispatcher.dispatchBegan(&first);
    // Removing the delegate drops its claim on touch 1. The newcomer is registered after that
    // touch began and must not inherit it.
    dispatcher.removeDelegate(&left);
    dispatcher.addTargetedDelegate(&right, 0, true);
    Touch second(2, Vec2(5, 5));
    dispatcher.dispatchBegan(&second);
    // Discards the two began entries, so the journal below holds only what the two ends cause.
    journal.clear();
    dispatcher.dispatchEnded(&first);  // its claimer is gone
    dispatcher.dispatchEnded(&second);
    EXPECT_EQ(journal, (Journal{"right ended"}));
}

TEST_F(TouchDispatcherTest, DelegateAddedDuringDispatchSeesOnlyLaterTouches) {
    Probe menu("menu", journal, false), popup("popup", journal);
    // At -1000 the popup sorts ahead of the menu that is being called, yet it must not join the
    // touch already in progress.
    menu.m_onBegan = [&] { dispatcher.addTargetedDelegate(&popup, -1000, true); };
    dispatcher.addTargetedDelegate(&menu, -128, true);
    tap();
    EXPECT_EQ(journal, (Journal{"menu began"}));
    // Without this the second tap could run the hook again whenever the menu is reached.
    menu.m_onBegan = nullptr;
    journal.clear();
    tap();
    // The popup now claims and swallows, so the menu no longer hears even began.
    EXPECT_EQ(journal, (Journal{"popup began", "popup ended"}));
}

TEST_F(TouchDispatcherTest, DelegateRemovedDuringDispatchGetsNothingMoreAndIsKeptAliveUntilItReturns) {
    // Allocated with new, unlike the other probes, because the hook below gives up the owner's
    // reference and the object may then be destroyed.
    auto* dialogMenu = new Probe("dialogMenu", journal);
    Probe later("later", journal, false);
    dispatcher.addTargetedDelegate(dialogMenu, -501, false);
    dispatcher.addTargetedDelegate(&later, 0, false);
    // The dialog closes from its button: the menu unregisters and its owner lets it go.
    bool removedInside = false;
    dialogMenu->m_onEnded = [&] {
        dispatcher.removeDelegate(dialogMenu);
        // Asked while the callback is still running: a removal shows at once and does not wait for
        // the dispatch to finish.
        removedInside = !dispatcher.isRegistered(dialogMenu);
        // Gives up the reference from new. The running hook is itself a member of the probe, so
        // the dispatcher's reference has to keep both alive until onTouchEnded returns. The
        // pointer must not be used after that dispatch.
        dialogMenu->release();
    };
    Touch touch(1, Vec2(0, 0));
    dispatcher.dispatchBegan(&touch);
    // One reference comes from new and one is held by the dispatcher.
    EXPECT_EQ(dialogMenu->m_refsSeen, 2u);  // retained while dispatching
    dispatcher.dispatchEnded(&touch);
    EXPECT_TRUE(removedInside);
    EXPECT_EQ(dispatcher.delegateCount(), 1u);

    Probe first("first", journal, false), second("second", journal, false);
    TouchDispatcher other;
    // The other direction: a delegate removes one that is still waiting for its turn in the same
    // dispatch. The waiting one must be skipped.
    first.m_onBegan = [&] { other.removeDelegate(&second); };
    other.addTargetedDelegate(&first, 0, false);
    other.addTargetedDelegate(&second, 1, false);
    journal.clear();
    Touch next(2, Vec2(0, 0));
    other.dispatchBegan(&next);
    EXPECT_EQ(journal, (Journal{"first began"}));
}

TEST_F(TouchDispatcherTest, PriorityChangeDuringDispatchAppliesToTheNextTouch) {
    Probe a("a", journal, false), b("b", journal, false);
    dispatcher.addTargetedDelegate(&a, 0, false);
    dispatcher.addTargetedDelegate(&b, 10, false);
    // Moves b from 10 to -10 while a is being called. The touch in progress keeps the order a, b,
    // and only the next tap sees b first.
    a.m_onBegan = [&] { dispatcher.setPriority(-10, &b); };
    tap();
    EXPECT_EQ(journal, (Journal{"a began", "b began"}));
    a.m_onBegan = nullptr;
    journal.clear();
    tap();
    EXPECT_EQ(journal, (Journal{"b began", "a began"}));
    EXPECT_EQ(dispatcher.priorityOf(&b), -10);
}

TEST_F(TouchDispatcherTest, SwitchedOffDispatchDropsTouchesAndEndsClaims) {
    Probe layer("layer", journal);
    dispatcher.addTargetedDelegate(&layer, 0, true);
    Touch touch(1, Vec2(0, 0));
    dispatcher.dispatchBegan(&touch);
    dispatcher.setDispatchEvents(false);  // a transition starts mid-touch
    dispatcher.dispatchMoved(&touch);
    dispatcher.dispatchEnded(&touch);
    tap(2);
    // The layer gets neither an ended nor a cancelled call when dispatch is switched off, and the
    // new touch with id 2 is dropped as well.
    EXPECT_EQ(journal, (Journal{"layer began"}));
    EXPECT_FALSE(dispatcher.claims(&layer, 1));
    dispatcher.setDispatchEvents(true);
    // Switching dispatch on again does not revive the old claim.
    dispatcher.dispatchEnded(&touch);  // the stale end reaches nobody
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TouchDispatcherTest, RegisteringTwiceKeepsTheFirstRegistration) {
    Probe a("a", journal, false), b("b", journal, false);
    dispatcher.addTargetedDelegate(&a, 5, false);
    dispatcher.addTargetedDelegate(&b, 0, false);
    // Had this call taken effect, a would stand at -5 ahead of b. It keeps 5, so b at 0 comes
    // first and the count stays 2.
    dispatcher.addTargetedDelegate(&a, -5, true);
    EXPECT_EQ(dispatcher.delegateCount(), 2u);
    EXPECT_EQ(dispatcher.priorityOf(&a), 5);
    EXPECT_EQ(dispatcher.delegatesInOrder(), (std::vector<TouchDelegate*>{&b, &a}));
}

TEST_F(TouchDispatcherTest, MultiTouchSetsDispatchEachTouch) {
    Probe a("a", journal);
    dispatcher.addTargetedDelegate(&a, 0, false);
    Touch t1(1, Vec2(0, 0)), t2(2, Vec2(1, 1));
    // One call carries both touches. Each is offered and claimed separately, hence two entries for
    // each phase.
    dispatcher.dispatchBegan({&t1, &t2});
    dispatcher.dispatchCancelled({&t1, &t2});
    EXPECT_EQ(journal, (Journal{"a began", "a began", "a cancelled", "a cancelled"}));
}

TEST(TouchTest, LocationsTrackStartAndPrevious) {
    Touch touch(7, Vec2(1, 2));
    touch.moveTo(Vec2(3, 4));
    touch.moveTo(Vec2(6, 8));
    EXPECT_EQ(touch.id(), 7);
    EXPECT_EQ(touch.startLocation(), Vec2(1, 2));
    EXPECT_EQ(touch.previousLocation(), Vec2(3, 4));
    EXPECT_EQ(touch.location(), Vec2(6, 8));
    // Previous location and delta are both (3, 4) here: the delta is the last step, (6 - 3, 8 -
    // 4), not the distance from the start.
    EXPECT_EQ(touch.delta(), Vec2(3, 4));
}

class BackKey : public KeypadDelegate {
public:
    BackKey(std::string label, Journal& journal) : m_label(std::move(label)), m_journal(journal) {}
    void keyBackClicked() override {
        // Journalled before the action, so the entry stands whatever the action does to the
        // registrations.
        m_journal.push_back(m_label);
        if (m_action) m_action();
    }
    std::function<void()> m_action;

private:
    std::string m_label;
    Journal& m_journal;
};

TEST(KeypadDispatcherTest, BackKeyReachesEveryDelegateOnceWithChangesDeferred) {
    Journal journal;
    KeypadDispatcher keypad;
    BackKey mode("mode", journal), table("table", journal), late("late", journal);
    keypad.addDelegate(&mode);
    keypad.addDelegate(&table);
    // A repeated add must not count twice: the second press below reaches two delegates, not
    // three.
    keypad.addDelegate(&mode);
    mode.m_action = [&] {
        keypad.removeDelegate(&table);
        keypad.addDelegate(&late);
    };
    // The table is removed before its turn and is skipped, while late waits for the next press, so
    // only mode is reached.
    EXPECT_EQ(keypad.dispatchBack(), 1);
    EXPECT_EQ(journal, (Journal{"mode"}));
    mode.m_action = nullptr;
    journal.clear();
    EXPECT_EQ(keypad.dispatchBack(), 2);
    EXPECT_EQ(journal, (Journal{"mode", "late"}));
}

}  // namespace
}  // namespace plat
