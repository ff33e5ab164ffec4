/*
 * Runs per-frame updates and timers, grouped by the target they belong to. Each target has one
 * entry that owns its timers and its update and holds one reference on it. A pass calls the
 * updates in priority order, then the timers target by target. Callbacks may schedule and
 * unschedule freely: during a pass removal only marks things dead, new updates wait in a pending
 * list, and sweep() tidies up at the end. Outside a pass removals sweep at once. The pass number
 * keeps anything added during a pass from running before the next one.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"

namespace plat {

namespace {
// Lets a timer fire slightly early, so rounding in the summed steps does not cost it a whole pass:
// an interval of 0.5 is due from 0.4999 on.
constexpr double kFireEpsilon = 1e-4;
}

// A null selector marks a function timer, which is found by its key instead.
struct Scheduler::Timer {
    SEL_Schedule selector = nullptr;
    std::string key;
    std::function<void(float)> callback;
    double interval = 0;
    double delay = 0;
    unsigned repeat = kRepeatForever;
    unsigned timesExecuted = 0;
    // True until the first firing if a delay was given: the first wait then lasts for the delay,
    // later ones for the interval.
    bool useDelay = false;
    double elapsed = 0;
    // Marked rather than erased during a pass, because the loop may be standing on this very
    // timer.
    bool dead = false;
    // The value of m_pass when the timer was added; a pass skips timers that carry its own number.
    unsigned long long addedPass = 0;
};

// Owned by the target's entry, while m_updates and m_pendingUpdates hold bare pointers to it. It
// may be freed only after those pointers are gone, which sweep() sees to.
struct Scheduler::Update {
    Ref* target = nullptr;
    std::function<void(float)> callback;
    int priority = 0;
    unsigned long long order = 0;
    unsigned long long addedPass = 0;
    bool dead = false;
};

// Holds one reference on the target until sweep() finds no timer and no update left and releases
// it. An entry detached by forgetTarget() gives none back.
struct Scheduler::TargetEntry {
    Ref* target = nullptr;
    bool paused = false;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unique_ptr<Update> update;
    bool removed = false;  // already detached and released

    bool empty() const {
        // Dead items count as gone, so the answer is right even before the sweep.
        if (update && !update->dead) return false;
        for (const auto& t : timers)
            if (!t->dead) return false;
        return true;
    }
};

Scheduler::Scheduler() = default;

// Ends in a sweep, which releases the targets still held.
Scheduler::~Scheduler() { unscheduleAll(); }

Scheduler::TargetEntry* Scheduler::findTarget(const Ref* target) const {
    // A detached entry can wait for the sweep while a new object already lives at the same
    // address, so it must not match.
    for (const auto& entry : m_targets)
        if (entry->target == target && !entry->removed) return entry.get();
    return nullptr;
}

Scheduler::TargetEntry* Scheduler::findOrAddTarget(Ref* target, bool paused) {
    if (TargetEntry* entry = findTarget(target)) return entry;
    auto entry = std::make_unique<TargetEntry>();
    entry->target = target;
    // The flag counts only for a new entry; a target already known keeps its present pause state.
    entry->paused = paused;
    target->retain();
    m_targets.push_back(std::move(entry));
    return m_targets.back().get();
}

Scheduler::Timer* Scheduler::findTimer(TargetEntry* entry, SEL_Schedule selector,
                                       const std::string& key) const {
    if (!entry) return nullptr;
    for (const auto& t : entry->timers) {
        if (t->dead) continue;
        // The two kinds never match each other: a selector is compared with selectors, a key only
        // with timers that have no selector.
        if (selector ? t->selector == selector : (!t->selector && t->key == key)) return t.get();
    }
    return nullptr;
}

void Scheduler::addOrUpdateTimer(Ref* target, SEL_Schedule selector, const std::string& key,
                                 std::function<void(float)> callback, float interval,
                                 unsigned repeat, float delay, bool paused) {
    checkMainThread("Scheduler::schedule");
    if (!assertLog(target != nullptr, "engine/Scheduler", "schedule", "no target")) return;
    if (!selector && !callback) {
        assertLog(false, "engine/Scheduler", "schedule", "no callback");
        return;
    }
    TargetEntry* entry = findOrAddTarget(target, paused);
    if (Timer* timer = findTimer(entry, selector, key)) {
        // Scheduling again keeps the elapsed time: only the rhythm changes.
        timer->interval = std::max(0.0f, interval);
        // The count of past firings is kept too. A timer that fired 3 times and is scheduled again
        // with repeat 5 fires 3 more times, 6 in all.
        timer->repeat = repeat;
        timer->delay = std::max(0.0f, delay);
        // Once the timer has fired, its delay is over and a new one no longer changes the wait.
        if (timer->timesExecuted == 0) timer->useDelay = delay > 0;
        if (callback) timer->callback = std::move(callback);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->selector = selector;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->useDelay = delay > 0;
    timer->addedPass = m_pass;
    entry->timers.push_back(std::move(timer));
}

void Scheduler::schedule(SEL_Schedule selector, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (!selector) {
        assertLog(false, "engine/Scheduler", "schedule", "no selector");
        return;
    }
    addOrUpdateTimer(target, selector, std::string(), nullptr, interval, repeat, delay, paused);
}

void Scheduler::schedule(SEL_Schedule selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, kRepeatForever, 0, paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, const std::string& key,
                         float interval, unsigned repeat, float delay, bool paused) {
    addOrUpdateTimer(target, nullptr, key, std::move(callback), interval, repeat, delay, paused);
}

void Scheduler::removeTimer(Timer* timer) {
    timer->dead = true;
    // Erasing now would shift the vectors the pass is walking, so the sweep at its end does the
    // work.
    if (m_inPass) {
        m_needsSweep = true;
        return;
    }
    sweep();
}

void Scheduler::unschedule(SEL_Schedule selector, Ref* target) {
    if (!selector) return;
    TargetEntry* entry = findTarget(target);
    if (Timer* timer = findTimer(entry, selector, std::string())) removeTimer(timer);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    TargetEntry* entry = findTarget(target);
    if (Timer* timer = findTimer(entry, nullptr, key)) removeTimer(timer);
}

bool Scheduler::isScheduled(SEL_Schedule selector, const Ref* target) const {
    // Without the first test a null selector would make findTimer() search among the function
    // timers.
    return selector && findTimer(findTarget(target), selector, std::string()) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(findTarget(target), nullptr, key) != nullptr;
}

void Scheduler::scheduleUpdate(Ref* target, std::function<void(float)> callback, int priority,
                               bool paused) {
    if (!assertLog(target != nullptr && static_cast<bool>(callback), "engine/Scheduler",
                   "scheduleUpdate", "no target or callback"))
        return;
    TargetEntry* entry = findOrAddTarget(target, paused);
    // One live update per target: a second request keeps the first callback and priority.
    if (entry->update && !entry->update->dead) return;
    if (entry->update) {
        // A dead update still listed for this pass: keep it until the sweep, add a new one.
        m_retiredUpdates.push_back(std::move(entry->update));
    }
    auto update = std::make_unique<Update>();
    update->target = target;
    update->callback = std::move(callback);
    update->priority = priority;
    // Keeps updates of equal priority in the order they were scheduled.
    update->order = m_nextUpdateOrder++;
    update->addedPass = m_pass;
    Update* raw = update.get();
    entry->update = std::move(update);
    // Inserting now would move the elements under the running loop and could call an update twice.
    if (m_inPass) {
        m_pendingUpdates.push_back(raw);
        m_needsSweep = true;
    } else {
        insertUpdate(raw);
    }
}

void Scheduler::insertUpdate(Update* update) {
    // Lower priorities run first. With -1, 0, 0 listed, a new -1 goes to index 1 and a new 0 to
    // the end.
    auto pos = std::upper_bound(m_updates.begin(), m_updates.end(), update,
                                [](const Update* a, const Update* b) {
                                    if (a->priority != b->priority) return a->priority < b->priority;
                                    return a->order < b->order;
                                });
    m_updates.insert(pos, update);
}

void Scheduler::removeUpdateOf(TargetEntry* entry) {
    if (!entry || !entry->update || entry->update->dead) return;
    entry->update->dead = true;
    if (m_inPass) {
        m_needsSweep = true;
        return;
    }
    sweep();
}

void Scheduler::unscheduleUpdate(Ref* target) { removeUpdateOf(findTarget(target)); }

bool Scheduler::hasUpdate(const Ref* target) const {
    TargetEntry* entry = findTarget(target);
    return entry && entry->update && !entry->update->dead;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    // Everything is marked before a single sweep, which then finds the entry empty and releases
    // the target. That may destroy it, so the caller must not rely on the scheduler's reference
    // afterwards.
    for (auto& t : entry->timers) t->dead = true;
    if (entry->update) entry->update->dead = true;
    if (m_inPass) {
        m_needsSweep = true;
        return;
    }
    sweep();
}

void Scheduler::unscheduleAll() {
    for (auto& entry : m_targets) {
        for (auto& t : entry->timers) t->dead = true;
        if (entry->update) entry->update->dead = true;
    }
    if (m_inPass) {
        m_needsSweep = true;
        return;
    }
    sweep();
}

// For a target that is being destroyed: its items are marked dead as usual, but no reference is
// given back.
void Scheduler::forgetTarget(const Ref* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (auto& t : entry->timers) t->dead = true;
    if (entry->update) entry->update->dead = true;
    entry->removed = true;  // detached: the sweep drops it without a release
    if (m_inPass) {
        m_needsSweep = true;
        return;
    }
    sweep();
}

void Scheduler::pauseTarget(Ref* target) {
    // Without an entry nothing is recorded, so a pause set before the first timer is not
    // remembered.
    if (TargetEntry* entry = findTarget(target)) entry->paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    if (TargetEntry* entry = findTarget(target)) entry->paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    TargetEntry* entry = findTarget(target);
    return entry && entry->paused;
}

size_t Scheduler::timerCount(const Ref* target) const {
    TargetEntry* entry = findTarget(target);
    if (!entry) return 0;
    size_t n = 0;
    for (const auto& t : entry->timers)
        if (!t->dead) ++n;
    return n;
}

size_t Scheduler::targetCount() const {
    size_t n = 0;
    // Entries that only wait for the sweep are left out, so the count is right during a pass as
    // well.
    for (const auto& entry : m_targets)
        if (!entry->removed && !entry->empty()) ++n;
    return n;
}

void Scheduler::sweep() {
    // The order matters: the bare pointers leave both update lists before the retired updates and
    // the entries' dead ones are freed.
    m_needsSweep = false;
    // Updates: drop dead ones, merge the ones added during the pass.
    m_updates.erase(std::remove_if(m_updates.begin(), m_updates.end(),
                                   [](const Update* u) { return u->dead; }),
                    m_updates.end());
    std::vector<Update*> pending;
    pending.swap(m_pendingUpdates);
    for (Update* u : pending)
        if (!u->dead) insertUpdate(u);
    m_retiredUpdates.clear();

    // Timers and targets: collect the targets to release, release them once the lists are
    // consistent (a release may destroy a target whose destructor calls back in here).
    std::vector<Ref*> released;
    for (auto& entry : m_targets) {
        auto& timers = entry->timers;
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [](const std::unique_ptr<Timer>& t) { return t->dead; }),
                     timers.end());
        if (entry->update && entry->update->dead) entry->update.reset();
        if (!entry->removed && timers.empty() && !entry->update) {
            // Lets the erase below take the entry, while its reference passes to the released
            // list.
            entry->removed = true;
            released.push_back(entry->target);
        }
    }
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [](const std::unique_ptr<TargetEntry>& e) { return e->removed; }),
                    m_targets.end());
    // A destructor that calls forgetTarget() now finds no entry for itself and returns. One that
    // removes other targets may start a nested sweep, which works because the lists are complete
    // and this one is local.
    for (Ref* target : released) target->release();
}

void Scheduler::update(float dt) {
    checkMainThread("Scheduler::update");
    if (m_inPass) {
        assertLog(false, "engine/Scheduler", "update", "nested pass");
        return;
    }
    // Raised before any callback, so items added from now on carry this number and are skipped.
    // Items added between passes carry the previous number and run.
    ++m_pass;
    m_inPass = true;

    // Per-frame updates. The list does not change during the pass (additions wait).
    for (size_t i = 0; i < m_updates.size(); ++i) {
        Update* u = m_updates[i];
        if (u->dead || u->addedPass == m_pass) continue;
        // Looked up afresh each time, as an earlier callback may have detached or paused the
        // target.
        TargetEntry* entry = findTarget(u->target);
        if (!entry || entry->paused) continue;
        std::function<void(float)> callback = u->callback;  // the update may replace itself
        callback(dt);
    }

    // Timers, target by target. Entries appended during the pass only hold new timers.
    for (size_t e = 0; e < m_targets.size(); ++e) {
        TargetEntry* entry = m_targets[e].get();
        for (size_t i = 0; i < entry->timers.size(); ++i) {
            // Tested before each timer, since the previous callback may have paused or detached
            // the target. A paused timer gathers no time and later goes on from where it stood.
            if (entry->removed || entry->paused) break;
            Timer* t = entry->timers[i].get();
            if (t->dead || t->addedPass == m_pass) continue;
            t->elapsed += dt;
            const double due = (t->useDelay ? t->delay : t->interval) - kFireEpsilon;
            // An interval of 1.0 with steps of 0.4 is reached in the third pass, and the callback
            // gets 1.2.
            if (t->elapsed < due) continue;
            const float passed = static_cast<float>(t->elapsed);
            // The surplus is dropped, not carried over, and a timer fires at most once per pass: a
            // step of 5 with an interval of 1 gives one call with 5.
            t->elapsed = 0;
            t->useDelay = false;
            // Compared before counting this firing: with repeat 2 the counts 0 and 1 go on and
            // count 2 is the last, so there are three calls.
            const bool last = t->repeat != kRepeatForever && t->timesExecuted >= t->repeat;
            ++t->timesExecuted;
            if (last) {
                // Dead before its callback runs, so isScheduled() is already false in the last
                // call, and scheduling the same timer again there creates a new one.
                t->dead = true;
                m_needsSweep = true;
            }
            // The timer's state is settled before the call, and the entry's reference keeps the
            // target alive through it even if the callback unschedules everything.
            if (t->selector) {
                (entry->target->*(t->selector))(passed);
            } else {
                // Called through a copy, because the callback may schedule its own key again,
                // which replaces the stored function while it runs.
                std::function<void(float)> callback = t->callback;
                callback(passed);
            }
        }
    }

    // Cleared before the sweep, so that destructors run by its releases tidy up at once instead of
    // waiting for another pass.
    m_inPass = false;
    if (m_needsSweep || !m_pendingUpdates.empty()) sweep();
}

}  // namespace plat
