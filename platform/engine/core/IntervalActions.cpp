/*
 * Changes a node over time and combines such changes into larger ones. A simple action that
 * depends on the node's state reads it in startWithTarget, and update(t) then writes a value
 * worked out from that reading. The composites override step instead: they start, step and stop
 * their members themselves, and their update does nothing. Sequence, Repeat and RepeatForever pass
 * the time a finished member left unused on to what runs next. A member can stop its composite
 * from inside its own step, so the loops test m_target again after each one.
 */
#include "engine/core/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace plat {

namespace {

// Hands the creator's reference to the autorelease pool, so a caller that wants to keep the action
// must retain it.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// Works in float so that a falling range does not wrap, and clamps before the cast so that a t
// outside 0 to 1 stays within a byte. From 0 to 255 at t = 0.5 gives 127.5, which lround takes to
// 128.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::lround(std::min(255.0f, std::max(0.0f, v))));
}

// A zero-length loop body could spin for ever within one pass.
constexpr unsigned kMaxRoundsPerPass = 100000;

}  // namespace

// --- MoveTo / MoveBy ----------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo;
    a->initWithDuration(duration);
    a->m_end = position;
    return autoreleased(a);
}

// The delta is worked out here and not in create, because the start position is known only now and
// may differ each time the action is started.
void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
    m_delta = m_end - m_start;
}

void MoveTo::update(float t) {
    if (!m_target) return;
    // The end is written as given, since start plus delta can miss it by a rounding error. A t
    // above 1 does not carry the node past it.
    m_target->setPosition(t >= 1.0f ? m_end : m_start + m_delta * t);
}

MoveTo* MoveTo::clone() const { return create(m_duration, m_end); }

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy;
    a->initWithDuration(duration);
    a->m_delta = delta;
    return autoreleased(a);
}

// Reads the position afresh on each start, so under Repeat every round adds its delta to wherever
// the round before left the node.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

// Sets an absolute position from the stored start, so a move made by other code while this runs is
// overwritten at the next update.
void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveBy* MoveBy::clone() const { return create(m_duration, m_delta); }

MoveBy* MoveBy::reverse() const { return create(m_duration, Vec2(-m_delta.x, -m_delta.y)); }

// --- ScaleTo / ScaleBy --------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo;
    a->initWithDuration(duration);
    a->m_endX = scaleX;
    a->m_endY = scaleY;
    return autoreleased(a);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    if (t >= 1.0f) {
        m_target->setScale(m_endX, m_endY);
        return;
    }
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

ScaleTo* ScaleTo::clone() const { return create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy;
    a->initWithDuration(duration);
    a->m_byX = scaleX;
    a->m_byY = scaleY;
    return autoreleased(a);
}

// The base call must come first, as it fills m_startX and m_startY. A node at scale 2 with a
// factor of 1.5 gets an end of 3, and the inherited update does the rest.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

// Copies the factors and not m_endX and m_endY, which belong to the node this action last started
// on.
ScaleBy* ScaleBy::clone() const { return create(m_duration, m_byX, m_byY); }

// Uses the reciprocals, so a factor of 2 becomes 0.5. A zero on either axis gives null, which
// makes the reverse of a Sequence, Spawn or Repeat holding this action null too.
ScaleBy* ScaleBy::reverse() const {
    if (m_byX == 0 || m_byY == 0) {
        log("engine/ScaleBy: a scale by 0 has no reverse");
        return nullptr;
    }
    return create(m_duration, 1.0f / m_byX, 1.0f / m_byY);
}

// --- RotateTo / RotateBy ------------------------------------------------------------------------

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo;
    a->initWithDuration(duration);
    a->m_end = degrees;
    return autoreleased(a);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod drops whole turns but keeps the sign. From 350 to 10 the difference is -340, which
    // becomes +20, so the node finishes at 370: the same heading as 10, but not the same number.
    m_start = std::fmod(target->getRotation(), 360.0f);
    m_diff = m_end - m_start;
    if (m_diff > 180) m_diff -= 360;
    if (m_diff < -180) m_diff += 360;
}

void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_diff * t);
}

RotateTo* RotateTo::clone() const { return create(m_duration, m_end); }

RotateBy* RotateBy::create(float duration, float degrees) {
    auto* a = new RotateBy;
    a->initWithDuration(duration);
    a->m_angle = degrees;
    return autoreleased(a);
}

// The rotation is not reduced to one turn here, so an angle of 720 really spins the node twice.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_angle * t);
}

RotateBy* RotateBy::clone() const { return create(m_duration, m_angle); }

RotateBy* RotateBy::reverse() const { return create(m_duration, -m_angle); }

// --- fades and tints ----------------------------------------------------------------------------

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn;
    a->initWithDuration(duration);
    return autoreleased(a);
}

// Both ends are fixed, so no start state is read and the node's own opacity is replaced at the
// first update.
void FadeIn::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(0, 255, t));
}

FadeIn* FadeIn::clone() const { return create(m_duration); }

// The opposite fade is another class, which is why the return type is the common base.
FiniteTimeAction* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut;
    a->initWithDuration(duration);
    return autoreleased(a);
}

void FadeOut::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(255, 0, t));
}

FadeOut* FadeOut::clone() const { return create(m_duration); }

FiniteTimeAction* FadeOut::reverse() const { return FadeIn::create(m_duration); }

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo;
    a->initWithDuration(duration);
    a->m_to = opacity;
    return autoreleased(a);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(m_from, m_to, t));
}

FadeTo* FadeTo::clone() const { return create(m_duration, m_to); }

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    auto* a = new TintTo;
    a->initWithDuration(duration);
    a->m_to = Color3B(r, g, b);
    return autoreleased(a);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                               lerpByte(m_from.b, m_to.b, t)));
}

TintTo* TintTo::clone() const { return create(m_duration, m_to.r, m_to.g, m_to.b); }

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime;
    a->initWithDuration(duration);
    return autoreleased(a);
}

// Nothing on the node changes; a delay matters to a composite only through the time it takes up.
void DelayTime::update(float) {}

DelayTime* DelayTime::clone() const { return create(m_duration); }

DelayTime* DelayTime::reverse() const { return create(m_duration); }

// --- Sequence -----------------------------------------------------------------------------------

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return createWithArray({one, two});
}

// Members of 1 and 0.5 seconds give a total of 1.5. An action listed twice is retained twice,
// which matches the destructor's one release per entry.
Sequence* Sequence::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Sequence;
    float total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_actions.push_back(a);
        total += a->getDuration();
    }
    s->initWithDuration(total);
    return autoreleased(s);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : m_actions) a->release();
}

// Resets the progress so that the sequence can run again, for instance as the inner action of a
// Repeat. Members are not started here: each starts in step, when it can read the state its
// predecessor left. With no members the sequence is done at once.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
    m_done = m_actions.empty();
    m_carry = 0;
}

void Sequence::stop() {
    // After the last member m_current equals the size, hence the range test. The getTarget test
    // avoids stopping a member that has already lost its target.
    if (m_currentStarted && m_current < m_actions.size() && m_actions[m_current]->getTarget())
        m_actions[m_current]->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// Runs as many members as the pass has time for. With members of 0.3 and 0.5 seconds and a dt of
// 0.4, the first finishes with 0.1 left, and the second is started and stepped by 0.1 in the same
// pass.
void Sequence::step(float dt) {
    if (m_done) return;
    m_elapsed += dt;
    Node* target = m_target;
    float carry = dt;
    while (m_current < m_actions.size()) {
        if (!m_target) return;  // stopped from inside a member
        FiniteTimeAction* action = m_actions[m_current];
        if (!m_currentStarted) {
            action->startWithTarget(target);
            m_currentStarted = true;
        }
        action->step(carry);
        // The member may have stopped this sequence, and stop has then already reset
        // m_currentStarted; going on would advance or restart a sequence that no longer has a
        // target.
        if (!m_target) return;
        if (!action->isDone()) return;
        // The unused time is taken while the member is still in its finished state, before stop
        // runs on it.
        carry = action->overshoot();
        action->stop();
        m_currentStarted = false;
        ++m_current;
    }
    // What the last member left over becomes this sequence's own overshoot, so an enclosing
    // Sequence or Repeat can pass it on.
    m_carry = carry;
    m_done = true;
}

// Progress comes from step alone, so driving a sequence through update(t) moves no member.
void Sequence::update(float) {}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : m_actions) {
        // Copies already collected need no release on the early return, since the create functions
        // hand out autoreleased actions.
        FiniteTimeAction* c = a->clone();
        if (!c) {
            log("engine/Sequence: a member cannot be copied");
            return nullptr;
        }
        copies.push_back(c);
    }
    return createWithArray(copies);
}

// Reverses both the order and each member: A then B becomes the reverse of B, then the reverse of
// A. One member without a reverse makes the whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithArray(reversed);
}

// --- Spawn --------------------------------------------------------------------------------------

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    return createWithArray({one, two});
}

// The duration is that of the longest member: 1 and 2.5 seconds give 2.5. Null entries are
// skipped.
Spawn* Spawn::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
    auto* s = new Spawn;
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        s->m_members.push_back(Member{a, false, false});
        longest = std::max(longest, a->getDuration());
    }
    s->initWithDuration(longest);
    return autoreleased(s);
}

Spawn::~Spawn() {
    for (Member& m : m_members) m.action->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Member& m : m_members) {
        m.started = false;
        m.done = false;
    }
    m_done = m_members.empty();
}

void Spawn::stop() {
    // Finished members were already stopped in step and unstarted ones have nothing to stop, so
    // only those still running are stopped here.
    for (Member& m : m_members)
        if (m.started && !m.done && m.action->getTarget()) m.action->stop();
    ActionInterval::stop();
}

// Unlike in a Sequence, each unfinished member gets the full dt, because they all run over the
// same time.
void Spawn::step(float dt) {
    if (m_done) return;
    m_elapsed += dt;
    Node* target = m_target;
    bool all = true;
    for (Member& m : m_members) {
        // An earlier member in this same pass may have stopped the spawn, in which case the
        // remaining ones must not be started.
        if (!m_target) return;
        if (m.done) continue;
        if (!m.started) {
            m.action->startWithTarget(target);
            m.started = true;
        }
        m.action->step(dt);
        if (!m_target) return;
        if (m.action->isDone()) {
            m.action->stop();
            m.done = true;
        } else {
            all = false;
        }
    }
    // Finished members are skipped without touching the flag, so it stays true only when no member
    // is still running after this pass.
    m_done = all;
}

void Spawn::update(float) {}

float Spawn::overshoot() const { return m_done ? ActionInterval::overshoot() : 0; }

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Member& m : m_members) {
        FiniteTimeAction* c = m.action->clone();
        if (!c) return nullptr;
        copies.push_back(c);
    }
    return createWithArray(copies);
}

// The order is kept because members run together. The reversed members also start together, so a
// short one still runs at the beginning and not at the end.
Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const Member& m : m_members) {
        FiniteTimeAction* r = m.action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return createWithArray(reversed);
}

// --- Repeat / RepeatForever ---------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    // Tested before anything is allocated or retained, so a null action leaves nothing to free.
    if (!assertLog(action != nullptr, "engine/Repeat", "create", "no action")) return nullptr;
    auto* r = new Repeat;
    action->retain();
    r->m_inner = action;
    r->m_times = times;
    r->initWithDuration(action->getDuration() * static_cast<float>(times));
    return autoreleased(r);
}

Repeat::~Repeat() {
    if (m_inner) m_inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_count = 0;
    m_innerStarted = false;
    // With zero times the inner action is never started and the repeat is done at once.
    m_done = m_times == 0;
    m_carry = 0;
}

void Repeat::stop() {
    if (m_innerStarted && m_inner->getTarget()) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

// With an inner action of 0.1 seconds and a dt of 0.25, two rounds finish and a third is started
// with about 0.05.
void Repeat::step(float dt) {
    if (m_done) return;
    m_elapsed += dt;
    Node* target = m_target;
    float carry = dt;
    unsigned rounds = 0;
    // The cap can end the loop early; m_count is kept, and the next pass goes on from there. A
    // zero-length action repeated 250000 times therefore takes three passes.
    while (m_count < m_times && rounds++ < kMaxRoundsPerPass) {
        if (!m_target) return;
        if (!m_innerStarted) {
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        m_inner->step(carry);
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        carry = m_inner->overshoot();
        m_inner->stop();
        m_innerStarted = false;
        ++m_count;
    }
    // Tested again because the loop also ends at the cap, when rounds are still to come.
    if (m_count >= m_times) {
        m_carry = carry;
        m_done = true;
    }
}

void Repeat::update(float) {}

// Copies the full number of times and not the rounds already run, so the copy begins from nothing.
Repeat* Repeat::clone() const {
    FiniteTimeAction* c = m_inner->clone();
    return c ? create(c, m_times) : nullptr;
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r, m_times) : nullptr;
}

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!assertLog(action != nullptr, "engine/RepeatForever", "create", "no action")) return nullptr;
    auto* r = new RepeatForever;
    action->retain();
    r->m_inner = action;
    // Counts one round only. A Sequence holding this action adds just that to its total, and never
    // gets past it because isDone stays false.
    r->initWithDuration(action->getDuration());
    return autoreleased(r);
}

RepeatForever::~RepeatForever() {
    if (m_inner) m_inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_innerStarted = false;
    m_count = 0;
}

void RepeatForever::stop() {
    if (m_innerStarted && m_inner->getTarget()) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

// Leaves the loop when the inner action needs more time or something stopped this one. With an
// inner action of 0.3 seconds and a dt of 0.7, two rounds finish and the third gets about 0.1.
void RepeatForever::step(float dt) {
    m_elapsed += dt;
    Node* target = m_target;
    float carry = dt;
    for (unsigned rounds = 0; rounds < kMaxRoundsPerPass; ++rounds) {
        if (!m_target) return;
        if (!m_innerStarted) {
            m_inner->startWithTarget(target);
            m_innerStarted = true;
        }
        m_inner->step(carry);
        if (!m_target) return;
        if (!m_inner->isDone()) return;
        carry = m_inner->overshoot();
        m_inner->stop();
        m_innerStarted = false;
        ++m_count;
        // An action of no length would finish in round after round and run up to the cap in every
        // pass.
        if (m_inner->getDuration() <= 0) return;  // instants: once per pass
    }
}

void RepeatForever::update(float) {}

RepeatForever* RepeatForever::clone() const {
    FiniteTimeAction* c = m_inner->clone();
    return c ? create(c) : nullptr;
}

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = m_inner->reverse();
    return r ? create(r) : nullptr;
}

}  // namespace plat
