/*
 * Turns elapsed time into a frame index and puts that frame on the sprite when the index changes.
 * Starting the action notes the sprite and its present frame; after that either step, by adding
 * time, or update, by progress, leads to the same frame lookup. Stopping restores the noted frame
 * if the animation wants it and lets go of the sprite.
 */
#include "engine/ui/Animate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/ui/Sprite.h"

namespace plat {

namespace {

// Elapsed times that land on a frame boundary up to rounding count as reaching it.
constexpr double kFrameEpsilon = 1e-6;

}  // namespace

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        log("Animate::create: no animation");
        return nullptr;
    }
    auto* action = new Animate(animation);
    action->autorelease();
    return action;
}

Animate::Animate(Animation* animation) : m_animation(animation) {
    m_animation->retain();
    // An endless animation gets the length of one pass, which update() uses as its time line.
    // Three loops of a 0.5 s pass give 1.5 s.
    m_forever = animation->loops() <= 0;
    const int loops = m_forever ? 1 : animation->loops();
    initWithDuration(animation->duration() * static_cast<float>(loops));
}

Animate::~Animate() {
    if (m_originalFrame) m_originalFrame->release();
    m_animation->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_shownIndex = -1;
    m_sprite = dynamic_cast<Sprite*>(target);
    if (!m_sprite && target) log("Animate: target %s is not a sprite; nothing is shown", target->className());
    // Must be read before the first frame is shown, which replaces it on the sprite.
    assignRetained(m_originalFrame, m_sprite ? m_sprite->spriteFrame() : nullptr);
    if (m_animation->frames().empty()) log("Animate: the animation has no frames");
    showFrameAt(0);  // the first frame from the start, before the first step
}

void Animate::stop() {
    if (m_sprite && m_animation->restoreOriginalFrame() && m_originalFrame)
        m_sprite->setSpriteFrame(m_originalFrame);
    assignRetained(m_originalFrame, static_cast<SpriteFrame*>(nullptr));
    m_sprite = nullptr;
    ActionInterval::stop();
}

bool Animate::isDone() const {
    // Checked before the endless case, or an endless animation without frames would never finish.
    if (m_animation->frames().empty()) return true;
    if (m_forever) return false;
    return ActionInterval::isDone();
}

void Animate::step(float dt) {
    m_elapsed += dt;
    showFrameAt(m_elapsed);
}

void Animate::update(float t) {
    // Driven by progress: map t back onto the time line of all loops.
    showFrameAt(static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * m_duration);
}

float Animate::overshoot() const { return m_forever ? 0.0f : ActionInterval::overshoot(); }

void Animate::showFrameAt(double elapsed) {
    const std::vector<SpriteFrame*>& frames = m_animation->frames();
    if (!m_sprite || frames.empty()) return;
    const auto count = static_cast<long long>(frames.size());
    const double delay = m_animation->delayPerUnit();
    long long index;
    // Without a positive delay there is nothing to divide by, so the last frame is shown at once.
    if (delay <= 0) {
        index = count - 1;
    } else {
        // A quotient of 2.9999995 becomes 3.0000005 and gives index 3, not 2.
        index = static_cast<long long>(std::floor(elapsed / delay + kFrameEpsilon));
        if (!m_forever) {
            const long long total = count * std::max(1, m_animation->loops());
            // With 4 frames and 2 loops, the end time gives index 8, clamped to 7, and 7 modulo 4
            // is the last frame, 3. Unclamped, 8 would wrap to the first.
            index = std::min(std::max(index, 0LL), total - 1);
        }
        index %= count;
    }
    if (index == m_shownIndex) return;
    m_shownIndex = static_cast<int>(index);
    m_sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
}

FiniteTimeAction* Animate::reverse() const {
    std::vector<SpriteFrame*> frames(m_animation->frames().rbegin(), m_animation->frames().rend());
    Animation* reversed = Animation::create(frames, m_animation->delayPerUnit(), m_animation->loops());
    reversed->setRestoreOriginalFrame(m_animation->restoreOriginalFrame());
    return create(reversed);
}

// The clone shares the Animation, while reverse() builds a new one.
Animate* Animate::clone() const { return create(m_animation); }

}  // namespace plat
