#pragma once
// Runs the actions of every node, once per pass, before any other per-frame update.
// Main loop thread only.
//
// Targets are stepped in the order of their first running action, actions in the order they
// were added. An action added during a pass is first stepped in the next pass. An action
// removed during a pass (stopped, its node cleaned up or removed from inside a call-back) is
// not stepped again. While a target has actions, the manager retains it and its actions, so a
// node that removes itself from its own call-back stays alive until the pass is over.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"

namespace plat {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Starts `action` on `target` (action->startWithTarget(target) at once). `paused` applies
    // when the target has no running action yet; otherwise the target keeps its pause state.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // Drops the actions of a node that is being destroyed, without releasing the node.
    void forgetTarget(const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // One pass with the frame's dt.
    void update(float dt);

    size_t targetCount() const;

private:
    struct Entry;
    struct TargetEntry;

    TargetEntry* findTarget(const Node* target) const;
    void markRemoved(TargetEntry* targetEntry, size_t index);
    void sweep();

    std::vector<std::unique_ptr<TargetEntry>> m_targets;
    bool m_inPass = false;
    bool m_needsSweep = false;
    unsigned long long m_pass = 0;
};

}  // namespace plat
