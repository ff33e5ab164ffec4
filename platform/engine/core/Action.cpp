/*
 * Default behaviour of actions and the timing of the interval and instant kinds. The driver calls
 * startWithTarget(), then step() until isDone(), and can then read overshoot() for the time left
 * over.
 */
#include "engine/core/Action.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace plat {

Action::~Action() = default;

void Action::startWithTarget(Node* target) {
    m_target = target;
    m_originalTarget = target;
}

void Action::stop() { m_target = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

Action* Action::clone() const { return nullptr; }

FiniteTimeAction* FiniteTimeAction::reverse() const {
    log("engine/Action: this action has no reverse");
    return nullptr;
}

FiniteTimeAction* FiniteTimeAction::clone() const { return nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration becomes 0, which completes on the first step.
    m_duration = std::max(0.0f, duration);
    m_elapsed = 0;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
}

bool ActionInterval::isDone() const { return m_elapsed >= m_duration - kDoneEpsilon; }

float ActionInterval::progress() const {
    // Returning here also avoids dividing by a zero duration, and makes the last update exactly 1.
    if (m_elapsed >= m_duration - kDoneEpsilon) return 1.0f;
    return static_cast<float>(std::min(1.0, m_elapsed / m_duration));
}

void ActionInterval::step(float dt) {
    m_elapsed += dt;
    update(progress());
}

float ActionInterval::overshoot() const {
    // With duration 1 and elapsed 1.25 this gives 0.25.
    return static_cast<float>(std::max(0.0, m_elapsed - m_duration));
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
    m_lastDt = 0;
}

void ActionInstant::step(float dt) {
    // An instant takes no time, so overshoot() hands back the whole dt.
    m_lastDt = dt;
    m_done = true;
    update(1.0f);
}

}  // namespace plat
