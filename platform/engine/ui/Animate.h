#pragma once
// The frame animation action: shows the frames of an Animation on a sprite one after another.
// Main loop thread only.
//
// With n frames of `delay` seconds and `loops` loops, the action takes n x delay x loops
// seconds; loops <= 0 plays for ever (the action never completes). From its start on (elapsed
// time 0, before its first step) and at every elapsed time e it shows
// frame floor(e / delay) modulo n, clamped to the last frame once the time is up, so the
// sprite is left on the last frame. The frame shown before the animation comes back only when
// the animation asks for it (restoreOriginalFrame), when the action stops or completes.
// The target must be a Sprite; on any other node the action does nothing (logged). An
// animation without frames completes at once.
#include "engine/core/Action.h"
#include "engine/services/Animation.h"
#include "engine/services/SpriteFrame.h"

namespace plat {

class Sprite;

class Animate : public ActionInterval {
public:
    // Autoreleased; null (logged) without an animation.
    static Animate* create(Animation* animation);

    explicit Animate(Animation* animation);
    ~Animate() override;

    Animation* animation() const { return m_animation; }
    Animation* getAnimation() const { return m_animation; }
    bool isForever() const { return m_forever; }
    // The index of the frame shown (-1 before the first step).
    int currentFrameIndex() const { return m_shownIndex; }

    void startWithTarget(Node* target) override;
    void stop() override;
    bool isDone() const override;
    void step(float dt) override;
    // Progress t of one pass through all loops (for sequences and repeats that drive by t).
    void update(float t) override;
    float overshoot() const override;
    // The frames in the opposite order, same delay and loops.
    FiniteTimeAction* reverse() const override;
    Animate* clone() const override;

private:
    void showFrameAt(double elapsed);

    Animation* m_animation;  // retained
    bool m_forever = false;
    int m_shownIndex = -1;
    Sprite* m_sprite = nullptr;            // the target as a sprite (not retained)
    SpriteFrame* m_originalFrame = nullptr;  // retained while running, for restoring
};

}  // namespace plat
