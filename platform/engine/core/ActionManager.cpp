/*
 * Steps the running actions of each node and takes them out in two stages. Removal first marks an
 * entry and stops its action; sweep() later erases marked entries and drops the references, at
 * once outside a pass or at the end of update() during one. Marking leaves the vectors' indexes
 * intact while a pass walks them, and lookups skip marked entries, so a removed action is out of
 * sight before it is swept.
 */
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace plat {

// Holds one reference to the action from addAction() until the sweep. addedPass is the value of
// m_pass when it was added.
struct ActionManager::Entry {
    Action* action = nullptr;
    unsigned long long addedPass = 0;
    bool removed = false;
};

// Kept behind a unique_ptr so that its address stays valid when m_targets grows during a
// call-back. It owns one reference to the node, except after forgetTarget().
struct ActionManager::TargetEntry {
    Node* target = nullptr;
    bool paused = false;
    std::vector<Entry> actions;
    bool removed = false;

    // True also when the remaining entries are all marked and merely wait for the sweep.
    bool empty() const {
        for (const Entry& e : actions)
            if (!e.removed) return false;
        return true;
    }
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::TargetEntry* ActionManager::findTarget(const Node* target) const {
    for (const auto& entry : m_targets)
        if (entry->target == target && !entry->removed) return entry.get();
    return nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    checkMainThread("ActionManager::addAction");
    if (!assertLog(action != nullptr && target != nullptr, "engine/ActionManager", "addAction",
                   "action or target is null"))
        return;
    // An action has a single target and progress, so it may run once across all nodes. Marked
    // entries do not count, so an action removed earlier in this pass can be added again.
    for (const auto& entry : m_targets)
        for (const Entry& e : entry->actions)
            if (e.action == action && !e.removed) {
                assertLog(false, "engine/ActionManager", "addAction", "action is already running");
                return;
            }
    TargetEntry* entry = findTarget(target);
    // An entry whose actions are all marked but not yet swept is found and reused, so the node is
    // not retained twice.
    if (!entry) {
        auto fresh = std::make_unique<TargetEntry>();
        fresh->target = target;
        fresh->paused = paused;
        target->retain();
        m_targets.push_back(std::move(fresh));
        entry = m_targets.back().get();
    }
    action->retain();
    // Added during pass 7, the action is stamped 7 and update() skips it. Added after that pass it
    // is also stamped 7, but the next update() counts to 8 and steps it.
    entry->actions.push_back(Entry{action, m_pass, false});
    action->startWithTarget(target);
}

void ActionManager::markRemoved(TargetEntry* targetEntry, size_t index) {
    Entry& e = targetEntry->actions[index];
    if (e.removed) return;
    // Marked before stop() is called, so a removal made from inside stop() returns early above.
    e.removed = true;
    m_needsSweep = true;
    // Copied out because stop() may add actions, which can reallocate the vector and leave `e`
    // dangling.
    Action* action = e.action;
    if (action->getTarget()) action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& entry : m_targets) {
        for (size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->actions[i].action == action && !entry->actions[i].removed) {
                markRemoved(entry.get(), i);
                // During a pass the erase is left to update(), since shifting entries would upset
                // its indexes.
                if (!m_inPass) sweep();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        if (!entry->actions[i].removed && entry->actions[i].action->getTag() == tag) {
            markRemoved(entry, i);
            // Just the first match in the order of adding is removed; others with the same tag
            // keep running.
            break;
        }
    }
    if (!m_inPass) sweep();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    // The size is read again on each round, so an action added to this entry by a stop() is marked
    // too.
    for (size_t i = 0; i < entry->actions.size(); ++i) markRemoved(entry, i);
    if (!m_inPass) sweep();
}

void ActionManager::removeAllActions() {
    for (size_t t = 0; t < m_targets.size(); ++t) {
        TargetEntry* entry = m_targets[t].get();
        for (size_t i = 0; i < entry->actions.size(); ++i) markRemoved(entry, i);
    }
    if (!m_inPass) sweep();
}

void ActionManager::forgetTarget(const Node* target) {
    TargetEntry* entry = findTarget(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) markRemoved(entry, i);
    entry->removed = true;  // detached: the sweep releases its actions but not the node
    if (!m_inPass) sweep();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    TargetEntry* entry = findTarget(target);
    if (!entry) return nullptr;
    for (const Entry& e : entry->actions)
        if (!e.removed && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    TargetEntry* entry = findTarget(target);
    if (!entry) return 0;
    size_t n = 0;
    for (const Entry& e : entry->actions)
        if (!e.removed) ++n;
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    // The pause flag lives in the entry: pausing a node that has none does nothing, and the flag
    // is lost once the entry is swept.
    if (TargetEntry* entry = findTarget(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = findTarget(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    TargetEntry* entry = findTarget(target);
    return entry && entry->paused;
}

size_t ActionManager::targetCount() const {
    size_t n = 0;
    for (const auto& entry : m_targets)
        if (!entry->removed && !entry->empty()) ++n;
    return n;
}

void ActionManager::sweep() {
    m_needsSweep = false;
    std::vector<Ref*> released;
    for (auto& entry : m_targets) {
        auto& actions = entry->actions;
        for (const Entry& e : actions)
            if (e.removed) released.push_back(e.action);
        actions.erase(std::remove_if(actions.begin(), actions.end(),
                                     [](const Entry& e) { return e.removed; }),
                      actions.end());
        // Entries detached by forgetTarget() are already flagged, so their node is not queued for
        // release.
        if (!entry->removed && actions.empty()) {
            entry->removed = true;
            released.push_back(entry->target);
        }
    }
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [](const std::unique_ptr<TargetEntry>& e) { return e->removed; }),
                    m_targets.end());
    // Released once the lists are consistent: a release may destroy nodes and actions whose
    // destructors reach back in here.
    for (Ref* object : released) object->release();
}

void ActionManager::update(float dt) {
    if (m_inPass) {
        assertLog(false, "engine/ActionManager", "update", "nested pass");
        return;
    }
    // Counted up before the loop, so actions from earlier passes carry an older stamp and are
    // stepped.
    ++m_pass;
    m_inPass = true;
    for (size_t t = 0; t < m_targets.size(); ++t) {
        TargetEntry* entry = m_targets[t].get();
        // Entries may grow while actions run (call-backs start actions): index, never hold refs.
        for (size_t i = 0; i < entry->actions.size(); ++i) {
            // Checked before each action, so a call-back that pauses or forgets the node also
            // halts its remaining actions in this pass.
            if (entry->removed || entry->paused) break;
            if (entry->actions[i].removed || entry->actions[i].addedPass == m_pass) continue;
            Action* action = entry->actions[i].action;
            action->step(dt);
            // step() may have removed the action itself. The pointer is still good, because its
            // reference is not dropped before the sweep.
            if (!entry->actions[i].removed && action->isDone()) markRemoved(entry, i);
        }
    }
    // Cleared before the sweep, so removals made by destructors during the releases can sweep at
    // once.
    m_inPass = false;
    if (m_needsSweep) sweep();
}

}  // namespace plat
