/*
 * Runs the change from one scene to another as a scene of its own. The create functions build and
 * autorelease a transition holding the incoming scene; setOutScene must supply the outgoing one
 * before onEnter, which tells it that its exit has started. From then on update adds up time and
 * calls the virtual show with the progress, until finishShow restores both scenes and the director
 * is told to take over. Subclasses differ in show, finishShow and the slide's start offset.
 */
#include "engine/core/Transition.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"

namespace plat {

namespace {
template <class T>
T* createTransition(float duration, Scene* scene) {
    // Until autorelease is called no pool holds the object, so a failed init has to delete it
    // here.
    T* t = new T;
    if (!t->init() || !t->initWithDuration(duration, scene)) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}
}  // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    return createTransition<TransitionScene>(duration, scene);
}

TransitionScene::~TransitionScene() {
    if (m_inScene) static_cast<Ref*>(m_inScene)->release();
    if (m_outScene) static_cast<Ref*>(m_outScene)->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    if (!assertLog(scene != nullptr, "engine/Transition", "initWithDuration", "no incoming scene"))
        return false;
    if (!assertLog(scene != this, "engine/Transition", "initWithDuration",
                   "a transition cannot show itself"))
        return false;
    // A negative duration becomes 0, and such a transition finishes at its first update, even with
    // a dt of 0.
    m_duration = std::max(0.0f, duration);
    assignRetained(m_inScene, scene);
    return true;
}

void TransitionScene::setOutScene(Scene* scene) { assignRetained(m_outScene, scene); }

float TransitionScene::progress() const {
    if (m_finished || m_duration <= 0) return 1.0f;
    return static_cast<float>(std::min(1.0, m_elapsed / m_duration));
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    m_elapsed = 0;
    m_finished = false;
    // Null when there was no scene before; the incoming scene has no such check because
    // initWithDuration refuses null.
    if (m_outScene) m_outScene->onExitTransitionDidStart();
    m_inScene->onEnter();
    // Puts both scenes in their starting state now, since the first update comes later and a frame
    // drawn before it would show the incoming scene in its final place.
    show(0);
    scheduleUpdate();
}

void TransitionScene::update(float dt) {
    if (m_finished) return;
    m_elapsed += dt;
    if (m_elapsed >= m_duration - 1e-6) {
        // Set before the calls below, so progress() already reports 1 and a further update returns
        // at once.
        m_finished = true;
        unscheduleUpdate();
        finishShow();
        Director::getInstance()->transitionFinished(this);
        return;
    }
    show(progress());
}

void TransitionScene::onExit() { Scene::onExit(); }

void TransitionScene::cleanup() { Scene::cleanup(); }

void TransitionScene::show(float) {}

void TransitionScene::finishShow() {
    m_inScene->setVisible(true);
    m_inScene->setPosition(Vec2(0, 0));
    if (m_outScene) {
        m_outScene->setVisible(true);
        m_outScene->setPosition(Vec2(0, 0));
    }
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return createTransition<TransitionFade>(duration, scene);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    TransitionFade* t = create(duration, scene);
    if (t) t->m_fadeColor = color;
    return t;
}

void TransitionFade::show(float t) {
    // First half: the outgoing scene under a thickening veil; second half: the incoming one
    // under a thinning veil.
    const bool firstHalf = t < 0.5f;
    m_inScene->setVisible(!firstHalf);
    if (m_outScene) m_outScene->setVisible(firstHalf);
    // Rises from 0 to 1 and falls back: t = 0.25 and t = 0.75 both give 0.5, a veil of 127. At
    // exactly t = 0.5 the veil is 255 and the scenes swap behind it.
    const float v = firstHalf ? t * 2 : (1 - t) * 2;
    m_veil = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v * 255.0f)));
}

void TransitionFade::finishShow() {
    TransitionScene::finishShow();
    m_veil = 0;
}

void TransitionSlideIn::show(float t) {
    const Size win = Director::getInstance()->winSize();
    const Vec2 start(startOffset().x * win.width, startOffset().y * win.height);
    // The scenes stay one window apart. With an offset of (1, 0), a width of 800 and t = 0.25, the
    // incoming scene is at x = 600 and the outgoing one at x = -200.
    m_inScene->setPosition(start * (1 - t));
    if (m_outScene) m_outScene->setPosition(start * (-t));
}

void TransitionSlideIn::finishShow() { TransitionScene::finishShow(); }

TransitionSlideInB* TransitionSlideInB::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInB>(duration, scene);
}

TransitionSlideInR* TransitionSlideInR::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInR>(duration, scene);
}

TransitionSlideInL* TransitionSlideInL::create(float duration, Scene* scene) {
    return createTransition<TransitionSlideInL>(duration, scene);
}

}  // namespace plat
