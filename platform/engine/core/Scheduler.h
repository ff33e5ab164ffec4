#pragma once
// Timers and per-frame updates on any engine object, driven by the main loop's dt.
// Main loop thread only.
//
// Timer rule: a timer's elapsed time starts at 0 when it is scheduled (or when its target is
// resumed) and grows by dt from the next pass on; it fires when elapsed >= interval - 1e-4 s
// (for the first call: delay, when a delay was given), handing elapsed to the callback as dt, and
// then starts again from 0. At most one call per timer per pass (no catch-up). `repeat` counts
// the calls after the first; kRepeatForever never stops. A 1 s timer fires after exactly 30
// frames of 1/30 s, a 1.5 s once-timer after 45.
//
// Pass order: per-frame updates by priority (lower first), equal priorities in registration
// order; then timers, target by target in order of the target's first registration, timer by
// timer in creation order. Timers and updates added during a pass start with the next pass;
// ones removed during a pass do not fire any more. A callback may unschedule itself or others.
//
// Scheduling an existing (target, selector) again only changes interval, repeat and delay: the
// elapsed time is kept. Targets are retained while they have timers or updates, so a callback
// never reaches a destroyed object; unschedule (or cleanup, for nodes) to let them go.
// The pause state belongs to the target: a paused target's timers and update do not run and do
// not age; resumeTarget lets them go on from where they stood.
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"

namespace plat {

class Scheduler : public Ref {
public:
    static constexpr unsigned kRepeatForever = UINT_MAX - 1;
    // Priority of the action manager's update: before every other per-frame update.
    static constexpr int kPriorityActions = INT_MIN;

    Scheduler();
    ~Scheduler() override;

    // Selector timers: `(target->*selector)(dt)`. `paused` applies when the target is new to the
    // scheduler; a known target keeps its pause state.
    void schedule(SEL_Schedule selector, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused);
    void schedule(SEL_Schedule selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_Schedule selector, Ref* target);
    bool isScheduled(SEL_Schedule selector, const Ref* target) const;

    // Function timers, identified by (target, key).
    void schedule(std::function<void(float)> callback, Ref* target, const std::string& key,
                  float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(const std::string& key, const Ref* target) const;

    // Per-frame update of a target, called every pass with that pass's dt. One per target:
    // scheduling again changes nothing.
    void scheduleUpdate(Ref* target, std::function<void(float)> callback, int priority, bool paused);
    void unscheduleUpdate(Ref* target);
    bool hasUpdate(const Ref* target) const;

    // Removes every timer and the update of the target (releasing it).
    void unscheduleAllForTarget(Ref* target);
    // Removes everything (engine reset).
    void unscheduleAll();
    // Drops every timer and the update of a target that is being destroyed, without releasing
    // it (a node deleted directly while scheduled must not be called or released later).
    void forgetTarget(const Ref* target);

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // One pass with the frame's dt.
    void update(float dt);

    // Test aids.
    size_t timerCount(const Ref* target) const;
    size_t targetCount() const;
    bool inPass() const { return m_inPass; }

private:
    struct Timer;
    struct Update;
    struct TargetEntry;

    TargetEntry* findTarget(const Ref* target) const;
    TargetEntry* findOrAddTarget(Ref* target, bool paused);
    Timer* findTimer(TargetEntry* entry, SEL_Schedule selector, const std::string& key) const;
    void addOrUpdateTimer(Ref* target, SEL_Schedule selector, const std::string& key,
                          std::function<void(float)> callback, float interval, unsigned repeat,
                          float delay, bool paused);
    void removeTimer(Timer* timer);
    void insertUpdate(Update* update);
    void removeUpdateOf(TargetEntry* entry);
    // Drops entries marked dead and targets left without timers or update (outside a pass).
    void sweep();

    std::vector<std::unique_ptr<TargetEntry>> m_targets;  // in order of first registration
    std::vector<Update*> m_updates;                       // by priority, then registration
    std::vector<Update*> m_pendingUpdates;                // added during the running pass
    std::vector<std::unique_ptr<Update>> m_retiredUpdates;  // replaced during the running pass
    bool m_inPass = false;
    bool m_needsSweep = false;
    unsigned long long m_pass = 0;
    unsigned long long m_nextUpdateOrder = 0;
};

}  // namespace plat
