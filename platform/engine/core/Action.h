#pragma once
// Actions: changes of a node over time, run by the action manager once per pass.
// Main loop thread only.
//
// Life of an action run with Node::runAction: the manager retains it and its target, calls
// startWithTarget(node) at once, then from the next pass on calls step(dt) once per pass
// (the full dt: no frame is lost) until isDone(); then stop() and release. stop() is also called
// when the action is removed early (stopAction, stopAllActions, cleanup).
//
// An interval action accumulates elapsed time and calls update(t) with its progress
// t = min(1, elapsed / duration); it is done when elapsed >= duration - 1e-6 and has then
// applied its final state (update(1)). overshoot() is the part of the last dt it did not use,
// which sequences hand to their next member, so that instant members at the end run in the
// same pass. An instant action does its work in its first step (update(1)).
//
// Subclasses (frame animations included) override startWithTarget (call the base first),
// update(t), and where they have one, reverse() and clone(); Sequence, Spawn and Repeat drive
// any FiniteTimeAction through this protocol only.
#include "engine/base/Ref.h"

namespace plat {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    ~Action() override;

    // Binds the action to `target` and resets its progress. The target is not retained by the
    // action itself (the action manager retains it while the action runs).
    virtual void startWithTarget(Node* target);
    // Unbinds the action from its target; after stop() no step or update touches the node.
    virtual void stop();
    virtual bool isDone() const;
    // Advances by dt seconds of the pass.
    virtual void step(float dt);
    // Applies the state at progress t (0 = start, 1 = end).
    virtual void update(float t);
    // A fresh, unstarted copy (nullptr for actions that cannot be copied).
    virtual Action* clone() const;

    Node* getTarget() const { return m_target; }
    // The node the action was started on (kept after stop(), for diagnostics).
    Node* getOriginalTarget() const { return m_originalTarget; }
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Node* m_target = nullptr;
    Node* m_originalTarget = nullptr;
    int m_tag = kInvalidTag;
};

// An action with a known duration (0 for instants).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return m_duration; }
    void setDuration(float duration) { m_duration = duration; }
    // The part of the last step's dt not used because the action completed within it.
    virtual float overshoot() const { return 0; }
    // The opposite action (nullptr, with a log line, for forms that have none). Autoreleased.
    virtual FiniteTimeAction* reverse() const;
    FiniteTimeAction* clone() const override;

protected:
    float m_duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    static constexpr double kDoneEpsilon = 1e-6;

    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    bool isDone() const override;
    void step(float dt) override;
    float overshoot() const override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }
    // Progress in 0..1 from the elapsed time.
    float progress() const;

protected:
    double m_elapsed = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    float overshoot() const override { return m_lastDt; }

protected:
    bool m_done = false;
    float m_lastDt = 0;
};

}  // namespace plat
