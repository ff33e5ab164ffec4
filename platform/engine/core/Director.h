#pragma once
// The director: owner of the scene stack, the scheduler and the action manager, and the main
// loop. Main loop thread only. Nothing here reads a clock: the caller advances the loop by dt.
//
// Frame order of mainLoop(dt):
//   1. nothing at all while the animation is stopped or after end();
//   2. scheduler pass: actions, then per-frame updates by priority, then timers;
//   3. delivery of completed engine HTTP responses (hook, see setHttpDeliveryHook);
//   4. the pending scene change, with its enter / exit calls;
//   5. the autorelease pool is drained.
//
// Scene changes: runWithScene / replaceScene / pushScene / popScene update the scene stack at
// once but switch the running scene only at step 4 of the next frame; the running scene stays
// alive and running until then. Several requests before that step: the last one decides which
// scene runs next (a scene replaced before it ever ran is dropped). replaceScene replaces only
// the top of the stack; pushScene keeps the covered scene (no cleanup: its timers resume when
// it is uncovered); a scene that leaves the stack is cleaned up when it is switched out.
//
// Transitions (a TransitionScene as the new scene): at the switch the outgoing scene gets
// onExitTransitionDidStart, the incoming one onEnter, and touch dispatch is switched off; the
// transition itself is the running scene (and the stack's top) while it runs. When its time
// is up it hands over, at step 4 of the same frame: the incoming scene becomes the running
// scene, the outgoing one gets onExit (and cleanup when it left the stack), the incoming one
// gets onEnterTransitionDidFinish, and touches are switched on. Without a transition, exit and
// cleanup of the old scene and onEnter + onEnterTransitionDidFinish of the new one happen at
// the switch.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace plat {

class ActionManager;
class GLView;
class KeypadDispatcher;
class Scene;
class Scheduler;
class TouchDispatcher;
class TransitionScene;

class Director {
public:
    enum class Projection { TwoD, ThreeD, Custom };

    // One applied scene change, for tests: kind "run", "replace", "push" or "pop"; the
    // transition's class name ("" without one) and its duration.
    struct SceneChange {
        std::string kind;
        std::string transition;
        float duration = 0;
        Scene* scene = nullptr;  // the scene that became the target (not retained; identity only)
    };

    static Director* getInstance();
    // Purges the whole director: scene stack (scenes exited and cleaned up), pending changes,
    // scheduler and action manager (replaced by fresh ones), GL view, animation state, logs.
    // The HTTP delivery hook is kept.
    static void purge();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- view and settings ----------------------------------------------------------------------
    void setOpenGLView(GLView* view);
    GLView* openGLView() const { return m_glView; }
    GLView* getOpenGLView() const { return m_glView; }
    void setProjection(Projection projection);
    Projection projection() const { return m_projection; }
    void setAnimationInterval(double seconds);
    double animationInterval() const { return m_animationInterval; }
    double getAnimationInterval() const { return m_animationInterval; }
    // The design resolution of the GL view (the frame size before one is set; 0 x 0 without a view).
    Size winSize() const;
    Size getWinSize() const { return winSize(); }
    Size visibleSize() const;
    Size getVisibleSize() const { return visibleSize(); }
    Vec2 visibleOrigin() const;
    Vec2 getVisibleOrigin() const { return visibleOrigin(); }
    // Restores the default GL values (recorded: glDefaultValuesCount()).
    void setGLDefaultValues();
    int glDefaultValuesCount() const { return m_glDefaultValuesCount; }

    // --- owned services -------------------------------------------------------------------------
    Scheduler* scheduler() const { return m_scheduler; }
    Scheduler* getScheduler() const { return m_scheduler; }
    ActionManager* actionManager() const { return m_actionManager; }
    ActionManager* getActionManager() const { return m_actionManager; }
    TouchDispatcher* touchDispatcher() const;
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher(); }
    KeypadDispatcher* keypadDispatcher() const;
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher(); }

    // --- scenes ---------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    // Pops the top scene; popping the last one ends the director.
    void popScene();
    // The running scene: the transition while one runs; nullptr before the first switch.
    Scene* runningScene() const { return m_runningScene; }
    Scene* getRunningScene() const { return m_runningScene; }
    // The scene the next frame switches to (nullptr when none is pending).
    Scene* nextScene() const { return m_nextScene; }
    // Bottom first.
    const std::vector<Scene*>& sceneStack() const { return m_sceneStack; }
    bool isInTransition() const;
    const std::vector<SceneChange>& sceneLog() const { return m_sceneLog; }
    void clearSceneLog() { m_sceneLog.clear(); }

    // --- loop -----------------------------------------------------------------------------------
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return m_animating; }
    // Ends the director: the scenes leave at the next frame and the loop does nothing after.
    void end();
    bool hasEnded() const { return m_ended || m_endPending; }
    // One frame of dt seconds (frame order above).
    void mainLoop(float dt);
    // One frame of the animation interval.
    void mainLoop();
    unsigned long long frameCount() const { return m_frames; }
    // Total dt of the frames run so far.
    double totalTime() const { return m_totalTime; }

    // Step 3 of the frame: the engine HTTP client hands its completed responses over here.
    // One hook (the client's); it survives purge(). Pass nullptr to remove it.
    void setHttpDeliveryHook(std::function<void()> hook) { m_httpDeliveryHook = std::move(hook); }

    // Called by a transition whose time is up (internal).
    void transitionFinished(TransitionScene* transition);

private:
    Director();
    ~Director();

    void requestScene(Scene* scene, const char* kind);
    void applySceneChange();
    void switchTo(Scene* next);
    void finishTransitionSwitch(TransitionScene* transition, Scene* next);
    void exitScene(Scene* scene, bool cleanup);
    bool inStack(const Scene* scene) const;
    void shutDownScenes();
    void resetState();

    GLView* m_glView = nullptr;
    Projection m_projection = Projection::TwoD;
    double m_animationInterval = 1.0 / 60;
    int m_glDefaultValuesCount = 0;

    Scheduler* m_scheduler = nullptr;
    ActionManager* m_actionManager = nullptr;

    std::vector<Scene*> m_sceneStack;  // retained
    Scene* m_runningScene = nullptr;   // retained
    Scene* m_nextScene = nullptr;      // retained while a switch is pending
    bool m_changePending = false;
    std::string m_pendingKind;
    std::vector<SceneChange> m_sceneLog;

    bool m_animating = true;
    bool m_ended = false;
    bool m_endPending = false;
    unsigned long long m_frames = 0;
    double m_totalTime = 0;
    std::function<void()> m_httpDeliveryHook;
};

}  // namespace plat
