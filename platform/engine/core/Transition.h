#pragma once
// Scene transitions: a scene that shows an outgoing and an incoming scene for a duration and
// then hands over to the incoming one (the director's frame rules: Director.h).
// While it runs, the transition is the running scene; nodes added to it vanish with it.
// Its clock is its own per-frame update: it is done when elapsed >= duration - 1e-6.
#include "engine/core/Scene.h"

namespace plat {

class TransitionScene : public Scene {
public:
    static TransitionScene* create(float duration, Scene* scene);
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* scene);
    const char* className() const override { return "TransitionScene"; }

    Scene* inScene() const { return m_inScene; }
    Scene* getInScene() const { return m_inScene; }
    // The scene that was running when the transition started (nullptr for the first scene).
    Scene* outScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }
    // 0..1.
    float progress() const;
    bool isFinished() const { return m_finished; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

    // Set by the director when the transition starts.
    void setOutScene(Scene* scene);

protected:
    // Shows the two scenes at progress t (0..1); finish restores their plain state.
    virtual void show(float t);
    virtual void finishShow();

    Scene* m_inScene = nullptr;   // retained
    Scene* m_outScene = nullptr;  // retained
    float m_duration = 0;
    double m_elapsed = 0;
    bool m_finished = false;
};

// Fades the outgoing scene out to a colour, then the incoming one in.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    const char* className() const override { return "TransitionFade"; }
    const Color3B& fadeColor() const { return m_fadeColor; }
    // Opacity of the colour veil (0 at the ends, 255 in the middle).
    uint8_t veilOpacity() const { return m_veil; }

protected:
    void show(float t) override;
    void finishShow() override;

private:
    Color3B m_fadeColor{0, 0, 0};
    uint8_t m_veil = 0;
};

// Slides the incoming scene in from one edge, pushing the outgoing one out at the other.
class TransitionSlideIn : public TransitionScene {
protected:
    // Where the incoming scene starts, in window units (e.g. (0, -1) = below the window).
    virtual Vec2 startOffset() const = 0;
    void show(float t) override;
    void finishShow() override;
};

class TransitionSlideInB : public TransitionSlideIn {
public:
    static TransitionSlideInB* create(float duration, Scene* scene);
    const char* className() const override { return "TransitionSlideInB"; }

protected:
    Vec2 startOffset() const override { return Vec2(0, -1); }
};

class TransitionSlideInR : public TransitionSlideIn {
public:
    static TransitionSlideInR* create(float duration, Scene* scene);
    const char* className() const override { return "TransitionSlideInR"; }

protected:
    Vec2 startOffset() const override { return Vec2(1, 0); }
};

class TransitionSlideInL : public TransitionSlideIn {
public:
    static TransitionSlideInL* create(float duration, Scene* scene);
    const char* className() const override { return "TransitionSlideInL"; }

protected:
    Vec2 startOffset() const override { return Vec2(-1, 0); }
};

}  // namespace plat
