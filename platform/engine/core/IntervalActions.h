#pragma once
// Interval actions: moves, scales, rotations, fades, tints, delays, and the composites
// Sequence, Spawn, Repeat and RepeatForever. Every create() returns an autoreleased action.
// Main loop thread only; the timing rules are those of Action.h.
//
// "To" forms start from the node's state when the action starts; "By" forms add to it and have
// a reverse(). Sequences start each member when the previous one completes and hand it the
// unused rest of the pass's dt, so a call-back at the end runs in the pass in which the action
// before it completes. A member that stops the sequence (say, a call-back that removes its node
// with cleanup) ends the pass for the sequence at once.
#include <functional>
#include <vector>

#include "engine/base/Types.h"
#include "engine/core/Action.h"

namespace plat {

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* clone() const override;

protected:
    Vec2 m_end;
    Vec2 m_start;
    Vec2 m_delta;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* clone() const override;
    MoveBy* reverse() const override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    ScaleTo* clone() const override;

protected:
    float m_endX = 1, m_endY = 1;
    float m_startX = 1, m_startY = 1;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;

protected:
    float m_byX = 1, m_byY = 1;
};

// Turns to an angle the short way (at most 180 degrees).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateTo* clone() const override;

protected:
    float m_end = 0;
    float m_start = 0;
    float m_diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RotateBy* clone() const override;
    RotateBy* reverse() const override;

protected:
    float m_angle = 0;
    float m_start = 0;
};

// Opacity from 0 to 255.
class FadeIn : public ActionInterval {
public:
    static FadeIn* create(float duration);
    void update(float t) override;
    FadeIn* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Opacity from 255 to 0.
class FadeOut : public ActionInterval {
public:
    static FadeOut* create(float duration);
    void update(float t) override;
    FadeOut* clone() const override;
    FiniteTimeAction* reverse() const override;
};

// Opacity from the node's to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

// Colour from the node's to (r, g, b).
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

protected:
    Color3B m_to;
    Color3B m_from;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override;
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

class Sequence : public ActionInterval {
public:
    // Null entries are skipped, so `create(a, b, nullptr)` works too.
    template <class... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return createWithArray({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    static Sequence* createWithArray(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override;
    float overshoot() const override { return m_done ? m_carry : 0; }
    Sequence* clone() const override;
    Sequence* reverse() const override;
    const std::vector<FiniteTimeAction*>& actions() const { return m_actions; }

private:
    std::vector<FiniteTimeAction*> m_actions;  // retained
    size_t m_current = 0;
    bool m_currentStarted = false;
    bool m_done = false;
    float m_carry = 0;
};

// Runs its actions side by side; done when the longest is.
class Spawn : public ActionInterval {
public:
    template <class... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return createWithArray({first, static_cast<FiniteTimeAction*>(rest)...});
    }
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two);
    static Spawn* createWithArray(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override;
    float overshoot() const override;
    Spawn* clone() const override;
    Spawn* reverse() const override;

private:
    struct Member {
        FiniteTimeAction* action;  // retained
        bool started;
        bool done;
    };
    std::vector<Member> m_members;
    bool m_done = false;
};

// Runs its action `times` times in a row (the rest of a pass carries into the next round).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return m_done; }
    void step(float dt) override;
    void update(float t) override;
    float overshoot() const override { return m_done ? m_carry : 0; }
    Repeat* clone() const override;
    Repeat* reverse() const override;
    FiniteTimeAction* innerAction() const { return m_inner; }
    unsigned timesDone() const { return m_count; }

private:
    FiniteTimeAction* m_inner = nullptr;  // retained
    unsigned m_times = 1;
    unsigned m_count = 0;
    bool m_innerStarted = false;
    bool m_done = false;
    float m_carry = 0;
};

// Runs its action again and again; never done (stop it or clean its node up).
// A zero-length action runs once per pass.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(FiniteTimeAction* action);
    ~RepeatForever() override;

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override { return false; }
    void step(float dt) override;
    void update(float t) override;
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    FiniteTimeAction* innerAction() const { return m_inner; }
    unsigned long long timesDone() const { return m_count; }

private:
    FiniteTimeAction* m_inner = nullptr;  // retained
    bool m_innerStarted = false;
    unsigned long long m_count = 0;
};

}  // namespace plat
