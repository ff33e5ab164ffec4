/*
 * Runs the frame loop and owns the scene stack, the scheduler and the action manager. A scene
 * request edits the stack at once but merely records which scene should run next; mainLoop()
 * applies it after the scheduler pass and the HTTP hook, then drains the autorelease pool. The
 * stack, the running scene and the pending scene each hold a reference of their own, so a scene
 * can leave one of them and stay alive through another. Transitions are scenes too: they run in
 * place of their two scenes until the incoming one takes over.
 */
#include "engine/core/Director.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/ActionManager.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {

Director* Director::getInstance() {
    static Director* director = new Director;  // lives for the process; purge() resets it
    return director;
}

void Director::purge() { getInstance()->resetState(); }

Director::Director() {
    m_scheduler = new Scheduler;
    m_actionManager = new ActionManager;
    ActionManager* actions = m_actionManager;
    // Captures the manager's pointer rather than `this`, so the call-back stays tied to this
    // manager after m_actionManager is replaced. It must be unscheduled before that manager is
    // released.
    m_scheduler->scheduleUpdate(actions, [actions](float dt) { actions->update(dt); },
                                Scheduler::kPriorityActions, false);
}

Director::~Director() = default;

void Director::resetState() {
    // Scenes go first, while the old scheduler and action manager are still installed for their
    // exit and cleanup hooks.
    shutDownScenes();
    assignRetained(m_nextScene, static_cast<Scene*>(nullptr));
    m_changePending = false;
    m_pendingKind.clear();
    m_sceneLog.clear();

    // Fresh scheduler and action manager: nothing scheduled survives a reset.
    Scheduler* oldScheduler = m_scheduler;
    ActionManager* oldActions = m_actionManager;
    oldScheduler->unscheduleAll();
    oldActions->removeAllActions();
    // The replacements are installed before the old objects are released, so a destructor that
    // comes back to the director finds live ones.
    m_scheduler = new Scheduler;
    m_actionManager = new ActionManager;
    ActionManager* actions = m_actionManager;
    m_scheduler->scheduleUpdate(actions, [actions](float dt) { actions->update(dt); },
                                Scheduler::kPriorityActions, false);
    oldScheduler->release();
    oldActions->release();

    assignRetained(m_glView, static_cast<GLView*>(nullptr));
    m_projection = Projection::TwoD;
    m_animationInterval = 1.0 / 60;
    m_glDefaultValuesCount = 0;
    m_animating = true;
    m_ended = false;
    m_endPending = false;
    m_frames = 0;
    m_totalTime = 0;
    // The HTTP delivery hook stays: it belongs to the client, which outlives engine resets.
    touchDispatcher()->setDispatchEvents(true);
}

// --- view and settings ---------------------------------------------------------------------------

void Director::setOpenGLView(GLView* view) { assignRetained(m_glView, view); }

void Director::setProjection(Projection projection) { m_projection = projection; }

void Director::setAnimationInterval(double seconds) {
    // Zero and negative values are ignored; the interval is also the dt of the mainLoop() without
    // arguments.
    if (seconds > 0) m_animationInterval = seconds;
}

Size Director::winSize() const { return m_glView ? m_glView->designResolutionSize() : Size(); }

Size Director::visibleSize() const { return m_glView ? m_glView->visibleSize() : Size(); }

Vec2 Director::visibleOrigin() const { return m_glView ? m_glView->visibleOrigin() : Vec2(); }

void Director::setGLDefaultValues() { ++m_glDefaultValuesCount; }

TouchDispatcher* Director::touchDispatcher() const { return TouchDispatcher::getInstance(); }

KeypadDispatcher* Director::keypadDispatcher() const { return KeypadDispatcher::getInstance(); }

// --- scene requests ------------------------------------------------------------------------------

void Director::requestScene(Scene* scene, const char* kind) {
    checkMainThread("Director scene change");
    // The last request in a frame wins. After pushing A and then B in one frame, both are in the
    // stack but just B is entered; A waits until B is popped.
    assignRetained(m_nextScene, scene);
    m_changePending = true;
    m_pendingKind = kind;
}

void Director::runWithScene(Scene* scene) {
    if (!assertLog(scene != nullptr, "engine/Director", "runWithScene", "scene is null")) return;
    if (m_runningScene || !m_sceneStack.empty()) {
        assertLog(false, "engine/Director", "runWithScene", "a scene is already running");
        replaceScene(scene);
        return;
    }
    // This reference belongs to the stack; requestScene() takes a separate one for the pending
    // change.
    scene->retain();
    m_sceneStack.push_back(scene);
    requestScene(scene, "run");
}

void Director::replaceScene(Scene* scene) {
    if (!assertLog(scene != nullptr, "engine/Director", "replaceScene", "scene is null")) return;
    if (m_sceneStack.empty()) {
        scene->retain();
        m_sceneStack.push_back(scene);
        requestScene(scene, m_runningScene ? "replace" : "run");
        return;
    }
    Scene* old = m_sceneStack.back();
    // Replacing the top scene by itself changes nothing and makes no request.
    if (old == scene) return;
    if (!assertLog(!inStack(scene), "engine/Director", "replaceScene",
                   "scene is already in the stack"))
        return;
    scene->retain();
    m_sceneStack.back() = scene;
    requestScene(scene, m_runningScene ? "replace" : "run");
    static_cast<Ref*>(old)->release();  // the running scene, if it was, keeps its own reference
}

void Director::pushScene(Scene* scene) {
    if (!assertLog(scene != nullptr, "engine/Director", "pushScene", "scene is null")) return;
    if (!assertLog(!inStack(scene), "engine/Director", "pushScene", "scene is already in the stack"))
        return;
    scene->retain();
    m_sceneStack.push_back(scene);
    requestScene(scene, "push");
}

void Director::popScene() {
    if (m_sceneStack.empty()) {
        assertLog(false, "engine/Director", "popScene", "no scene to pop");
        return;
    }
    Scene* old = m_sceneStack.back();
    m_sceneStack.pop_back();
    // Popping the last scene ends the director. end() sets a flag, so the running scene, held by
    // its own reference, stays up until the next mainLoop() shuts it down.
    if (m_sceneStack.empty()) {
        static_cast<Ref*>(old)->release();
        end();
        return;
    }
    requestScene(m_sceneStack.back(), "pop");
    static_cast<Ref*>(old)->release();
}

bool Director::inStack(const Scene* scene) const {
    return std::find(m_sceneStack.begin(), m_sceneStack.end(), scene) != m_sceneStack.end();
}

bool Director::isInTransition() const {
    return dynamic_cast<TransitionScene*>(m_runningScene) != nullptr;
}

void Director::transitionFinished(TransitionScene* transition) {
    // Also ignores a transition that is being cut short, since switchTo() clears m_runningScene
    // first.
    if (transition != m_runningScene) return;  // an abandoned transition
    Scene* in = transition->inScene();
    // The incoming scene takes the transition's place in the stack.
    auto it = std::find(m_sceneStack.begin(), m_sceneStack.end(), transition);
    if (it != m_sceneStack.end()) {
        // Retained before the transition gives up its slot, so the incoming scene is held
        // throughout.
        in->retain();
        *it = in;
        static_cast<Ref*>(transition)->release();
        // Requested just when the transition was on top. If a scene was pushed above it, or it has
        // already left the stack, the request made by that change stands.
        if (it + 1 == m_sceneStack.end()) requestScene(in, "finish");
    }
}

// --- switching -----------------------------------------------------------------------------------

void Director::exitScene(Scene* scene, bool cleanup) {
    // A scene that never entered, or has already exited, skips the exit hooks but can still be
    // cleaned up.
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (cleanup) scene->cleanup();
}

void Director::applySceneChange() {
    if (!m_changePending) return;
    // Cleared before any hook runs, so a scene change requested from onEnter() or onExit() stays
    // pending for the next frame.
    m_changePending = false;
    Scene* next = m_nextScene;  // take over the pending reference
    m_nextScene = nullptr;
    // Copied because such a request would overwrite m_pendingKind.
    const std::string kind = m_pendingKind;
    if (!next) return;

    auto* running = dynamic_cast<TransitionScene*>(m_runningScene);
    // The light hand-over applies when the transition ran to its end and its own incoming scene,
    // already entered, is next. Everything else goes through switchTo().
    if (running && running->isFinished() && next == running->inScene() && kind == "finish") {
        finishTransitionSwitch(running, next);
    } else if (next != m_runningScene) {
        SceneChange change;
        // A "finish" that failed the test above is an ordinary switch, so it is recorded as
        // "replace".
        change.kind = kind == "finish" ? "replace" : kind;
        if (auto* t = dynamic_cast<TransitionScene*>(next)) {
            change.transition = t->className();
            change.duration = t->getDuration();
        }
        change.scene = next;
        auto* transition = dynamic_cast<TransitionScene*>(next);
        // For a transition the log names the scene it brings in, not the wrapper.
        Scene* shown = transition && transition->inScene() ? transition->inScene() : next;
        if (transition) {
            log("Director: %s %s through %s (%.2f s)", change.kind.c_str(), shown->className(),
                change.transition.c_str(), change.duration);
        } else {
            log("Director: %s %s", change.kind.c_str(), shown->className());
        }
        switchTo(next);
        m_sceneLog.push_back(change);
    }
    // Drops the pending reference; the switch has taken its own.
    static_cast<Ref*>(next)->release();
}

void Director::finishTransitionSwitch(TransitionScene* transition, Scene* next) {
    Scene* out = transition->outScene();
    // Keeps the outgoing scene alive past setOutScene(nullptr) below, until its last use here.
    if (out) out->retain();
    next->retain();
    m_runningScene = next;  // the transition's reference is released below
    if (out) {
        if (out->isRunning()) out->onExit();
        // A scene still in the stack, as after a push, keeps its state for the later pop. One that
        // has left the stack is cleaned up.
        if (!inStack(out)) out->cleanup();
    }
    next->onEnterTransitionDidFinish();
    // Undoes the block on touches that switchTo() set when the transition began.
    touchDispatcher()->setDispatchEvents(true);
    if (transition->isRunning()) transition->onExit();
    transition->cleanup();
    transition->setOutScene(nullptr);
    if (out) static_cast<Ref*>(out)->release();
    static_cast<Ref*>(transition)->release();
}

void Director::switchTo(Scene* next) {
    // A transition still running is cut short: its outgoing scene leaves now and its incoming
    // scene (already entered) becomes the scene that leaves for `next`.
    Scene* outgoing = m_runningScene;  // owned reference (or nullptr)
    // The running reference passes to `outgoing`, which must be released or handed on before the
    // end.
    m_runningScene = nullptr;
    if (auto* t = dynamic_cast<TransitionScene*>(outgoing)) {
        Scene* tOut = t->outScene();
        Scene* tIn = t->inScene();
        // Where the transition still stands in the stack, its incoming scene takes its place.
        auto it = std::find(m_sceneStack.begin(), m_sceneStack.end(), t);
        if (it != m_sceneStack.end()) {
            tIn->retain();
            *it = tIn;
            static_cast<Ref*>(t)->release();
        }
        // `next` may be the scene that was leaving, as when a push is popped in mid-transition. It
        // is still running, so it is neither exited here nor entered again below.
        if (tOut && tOut != next) {
            if (tOut->isRunning()) tOut->onExit();
            if (!inStack(tOut)) tOut->cleanup();
        }
        // This reference outlives the transition's release and becomes the one that `outgoing`
        // carries.
        tIn->retain();
        if (t->isRunning()) t->onExit();
        t->cleanup();
        t->setOutScene(nullptr);
        // Touches come back because the transition is over; if `next` is a transition too, they
        // are turned off again below.
        touchDispatcher()->setDispatchEvents(true);
        static_cast<Ref*>(outgoing)->release();
        outgoing = tIn;
    }

    auto* transition = dynamic_cast<TransitionScene*>(next);
    next->retain();
    m_runningScene = next;
    if (transition) {
        // The outgoing scene keeps running under the transition until it hands over.
        transition->setOutScene(outgoing);
        touchDispatcher()->setDispatchEvents(false);
        transition->onEnter();
        transition->onEnterTransitionDidFinish();
    } else {
        // After a transition was cut short, `outgoing` can be `next` itself, which then just
        // carries on. Otherwise it exits, and is cleaned up if no longer in the stack.
        if (outgoing && outgoing != next) exitScene(outgoing, !inStack(outgoing));
        if (!next->isRunning()) next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    if (outgoing) static_cast<Ref*>(outgoing)->release();
}

void Director::shutDownScenes() {
    assignRetained(m_nextScene, static_cast<Scene*>(nullptr));
    m_changePending = false;
    // The same scene can be running, inside a transition and in the stack, so it may come up
    // several times.
    std::vector<Scene*> done;  // each scene exits and is cleaned up once
    auto finish = [&](Scene* scene) {
        if (!scene || std::find(done.begin(), done.end(), scene) != done.end()) return;
        done.push_back(scene);
        exitScene(scene, true);
    };
    if (m_runningScene) {
        Scene* running = m_runningScene;
        // Cleared before the hooks run, so they see no running scene during the shutdown.
        m_runningScene = nullptr;
        if (auto* t = dynamic_cast<TransitionScene*>(running)) {
            // The two scenes finish before the transition that holds them.
            finish(t->outScene());
            finish(t->inScene());
            t->setOutScene(nullptr);
        }
        finish(running);
        static_cast<Ref*>(running)->release();
    }
    std::vector<Scene*> stack;
    // Emptied first, so hooks that push or pop cannot disturb the loop over the old stack.
    stack.swap(m_sceneStack);
    for (Scene* scene : stack) {
        finish(scene);
        static_cast<Ref*>(scene)->release();
    }
    touchDispatcher()->setDispatchEvents(true);
}

// --- loop ----------------------------------------------------------------------------------------

void Director::stopAnimation() { m_animating = false; }

void Director::startAnimation() { m_animating = true; }

// Takes effect at the start of the next mainLoop(), so calling it from a call-back does not tear
// down scenes in mid-pass.
void Director::end() { m_endPending = true; }

void Director::mainLoop() { mainLoop(static_cast<float>(m_animationInterval)); }

void Director::mainLoop(float dt) {
    checkMainThread("Director::mainLoop");
    // Tested before m_animating, so end() works while the animation is stopped. Afterwards m_ended
    // turns further calls into no-ops until resetState().
    if (m_endPending) {
        m_endPending = false;
        m_ended = true;
        shutDownScenes();
        AutoreleasePool::instance().drain();
        return;
    }
    if (m_ended || !m_animating) return;
    ++m_frames;
    m_totalTime += dt;

    Scheduler* scheduler = m_scheduler;
    scheduler->retain();  // a callback may reset the engine during the pass
    scheduler->update(dt);
    scheduler->release();

    // Engine HTTP client: completed responses are delivered here, once per frame.
    if (m_httpDeliveryHook) {
        std::function<void()> hook = m_httpDeliveryHook;  // the hook may replace itself
        hook();
    }

    // Comes after the scheduler and the hook, so a scene change they request takes effect in this
    // same frame.
    applySceneChange();
    // Last, so objects autoreleased during the frame live through the scene switch.
    AutoreleasePool::instance().drain();
}

}  // namespace plat
