/*
 * Drives the engine's singletons in the place of a device, so most methods turn one test call into
 * a call on the director, a dispatcher or a service. Booting resets those singletons, sets up
 * files and settings, then launches the delegate or attaches the view. After that, time moves only
 * when a frame method is called; touches and keys are dispatched at once, between frames. Searches
 * and dumps go through one helper that picks the trees to look at. Since the singletons are
 * shared, only one stage should live at a time: destroying one resets the engine under another.
 */
#include "engine/testing/Stage.h"

#include <cmath>

#include "engine/base/Ref.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLState.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/EngineServices.h"
#include "engine/services/FileUtils.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SettingsStore.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextInput.h"
#include "engine/services/TextureCache.h"
#include "engine/services/Touch.h"
#include "engine/services/TouchDispatcher.h"
#include "engine/ui/Sprite.h"
#include "render/SceneRenderer.h"

namespace plat::test {

namespace {
// Touch id of tap(): out of the way of the ids tests pick for touchDown.
constexpr int kTapTouchId = 1000;
}  // namespace

// The pool is drained last, so that objects the two resets leave autoreleased are let go here and
// not in the next test's first frame.
void Stage::reset() {
    resetEngineCore();
    resetEngineServices(true);
    AutoreleasePool::instance().drain();
}

Stage::Stage(StageOptions options) : m_options(std::move(options)), m_log(std::make_unique<LogCapture>()) {}

// Takes over the touches and their references. The source gives up ownership, or its destructor
// would reset the engine while the new stage is using it.
Stage::Stage(Stage&& other) noexcept
    : m_options(std::move(other.m_options)),
      m_app(std::move(other.m_app)),
      m_log(std::move(other.m_log)),
      m_touches(std::move(other.m_touches)),
      m_owner(other.m_owner) {
    other.m_touches.clear();
    other.m_owner = false;
}

// The delegate is destroyed before the engine is reset, so its destructor still finds the engine
// as the test left it. Fingers still down are released without a cancel event. Log echo is
// switched on whatever it was before the boot.
Stage::~Stage() {
    if (!m_owner) return;
    for (auto& entry : m_touches) entry.second->release();
    m_touches.clear();
    m_app.reset();
    reset();
    setLogEcho(true);
}

Stage Stage::boot(DelegateFactory factory, StageOptions options) {
    // Runs before the stage and its log capture exist, so lines logged by the reset stay out of
    // log().
    reset();
    setLogEcho(options.logEcho);
    Stage stage(std::move(options));
    // The parameter has been moved from by now; from here on the options are read from the stage.
    const StageOptions& o = stage.m_options;
    FileUtils* files = FileUtils::getInstance();
    if (!o.resourceRoot.empty()) files->setResourceRoot(o.resourceRoot);
    for (const std::string& path : o.searchPaths) files->addSearchPath(path);
    if (!o.writablePath.empty()) files->setWritablePath(o.writablePath);
    if (!o.settingsFile.empty()) SettingsStore::getInstance()->setFilePath(o.settingsFile);
    // Comes after the file and settings paths are set, so the hook can use or override them, and
    // before the factory, so fakes are in place when the delegate is built.
    if (o.beforeLaunch) o.beforeLaunch();

    // Renderer start, first time.
    GLView* view = GLView::getInstance();
    // Set before the factory runs, so the delegate can already read the frame size while it is
    // built and launched.
    view->setFrameSize(o.frameSize.width, o.frameSize.height);
    if (factory) stage.m_app = factory();
    if (stage.m_app) {
        // With a delegate, attaching the view and choosing the design resolution are left to its
        // launch. A factory that returns null falls to the branch below, like a boot without one.
        stage.m_app->run();
    } else if (o.attachViewWithoutDelegate) {
        view->setDesignResolutionSize(o.frameSize.width, o.frameSize.height, ResolutionPolicy::ExactFit);
        Director::getInstance()->setOpenGLView(view);
        Director::getInstance()->setAnimationInterval(o.frameDt);
    }
    return stage;
}

// --- time ----------------------------------------------------------------------------------------

void Stage::frame() { Director::getInstance()->mainLoop(m_options.frameDt); }

void Stage::advanceFrames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void Stage::advance(double seconds) {
    if (seconds <= 0) return;
    // Rounding matters because 1/30 as a float is slightly too large: 1.5 s divided by it gives
    // about 44.999998, which truncation would turn into 44 frames, not 45. Less than half a frame
    // runs nothing: 0.01 s gives 0.3, so 0.
    advanceFrames(static_cast<int>(std::lround(seconds / m_options.frameDt)));
}

bool Stage::runUntil(const std::function<bool()>& predicate, double maxSeconds) {
    if (predicate()) return true;
    // With a limit of 0 the predicate is checked once and no frame runs. Otherwise it is checked
    // again after each frame, the last one included.
    const long limit = std::lround(maxSeconds / m_options.frameDt);
    for (long i = 0; i < limit; ++i) {
        frame();
        if (predicate()) return true;
    }
    return false;
}

unsigned long long Stage::frameCount() const { return Director::getInstance()->frameCount(); }

// --- input ---------------------------------------------------------------------------------------

void Stage::touchDown(int id, const Vec2& point) {
    auto it = m_touches.find(id);
    if (it != m_touches.end()) {
        // A finger that never came up: end it first, as the platform would cancel it.
        touchCancel(id);
    }
    auto* touch = new Touch(id, point);
    // The map keeps the reference that came with new; touchUp, touchCancel or the destructor gives
    // it back.
    m_touches[id] = touch;
    TouchDispatcher::getInstance()->dispatchBegan(touch);
}

void Stage::touchMove(int id, const Vec2& point) {
    auto it = m_touches.find(id);
    if (!assertLog(it != m_touches.end(), "engine/Stage", "touchMove", "no such touch is down")) return;
    it->second->moveTo(point);
    TouchDispatcher::getInstance()->dispatchMoved(it->second);
}

void Stage::touchUp(int id, const Vec2& point) {
    auto it = m_touches.find(id);
    if (!assertLog(it != m_touches.end(), "engine/Stage", "touchUp", "no such touch is down")) return;
    Touch* touch = it->second;
    // The entry goes before the dispatch, so a handler that puts the same finger down again starts
    // a new touch and does not cancel this one. The reference is held in the local pointer until
    // the dispatch is over.
    m_touches.erase(it);
    if (touch->location() != point) touch->moveTo(point);
    TouchDispatcher::getInstance()->dispatchEnded(touch);
    touch->release();
}

void Stage::touchCancel(int id) {
    auto it = m_touches.find(id);
    // An unknown id is ignored without a log line, unlike in touchMove and touchUp.
    if (it == m_touches.end()) return;
    Touch* touch = it->second;
    m_touches.erase(it);
    TouchDispatcher::getInstance()->dispatchCancelled(touch);
    touch->release();
}

void Stage::tap(const Vec2& point) {
    touchDown(kTapTouchId, point);
    touchUp(kTapTouchId, point);
}

// Whether the node is shown or covered is not checked: the touch goes to that point and the
// dispatcher decides who gets it. Without a node no touch is sent and the zero point is returned.
Vec2 Stage::tapNode(const Node* node) {
    if (!assertLog(node != nullptr, "engine/Stage", "tapNode", "no node")) return Vec2();
    const Vec2 point = worldCentre(node);
    tap(point);
    return point;
}

// No frame runs between the events, so handlers see the whole drag at one moment of engine time.
// From (0,0) to (100,0) in 5 steps the moves land at x = 20, 40, 60, 80 and 100, then the finger
// goes up at 100. It shares its touch id with tap().
void Stage::drag(const Vec2& from, const Vec2& to, int steps) {
    touchDown(kTapTouchId, from);
    const int n = steps < 1 ? 1 : steps;
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        touchMove(kTapTouchId, from + (to - from) * t);
    }
    touchUp(kTapTouchId, to);
}

int Stage::back() { return KeypadDispatcher::getInstance()->dispatchBack(); }

bool Stage::typeText(const std::string& utf8) { return TextInputDispatcher::getInstance()->insertText(utf8); }

// The result tells only whether the text was taken. If the tap does not move the focus, the text
// goes to the box that already had it.
bool Stage::type(const Node* box, const std::string& utf8) {
    tapNode(box);
    return typeText(utf8);
}

bool Stage::pressBackspace() { return TextInputDispatcher::getInstance()->deleteBackward(); }

bool Stage::pressReturn() { return TextInputDispatcher::getInstance()->pressReturn(); }

// --- life cycle ----------------------------------------------------------------------------------

void Stage::background() {
    // A delegate gets the life-cycle call and decides itself what to pause; without one the
    // director is stopped directly.
    if (m_app)
        m_app->applicationDidEnterBackground();
    else
        Director::getInstance()->stopAnimation();
}

void Stage::foreground() {
    if (m_app)
        m_app->applicationWillEnterForeground();
    else
        Director::getInstance()->startAnimation();
}

void Stage::glRestart(int width, int height) {
    (void)width;  // the surface keeps the view's frame size, as on a device after a restart
    (void)height;
    // Comes first: the cached GL state describes the lost context, and the steps below would
    // otherwise skip calls they need.
    GLStateHooks::invalidateStateCache();
    GLStateHooks::reloadDefaultShaders();
    GLStateHooks::initPrimitives();
    GLStateHooks::reloadAllTextures();
    // Posted once shaders and textures are back, so observers can use them.
    NotificationCenter::getInstance()->postNotification("event_come_to_foreground");
    Director::getInstance()->setGLDefaultValues();
}

// --- what runs -----------------------------------------------------------------------------------

Scene* Stage::running() const { return Director::getInstance()->runningScene(); }

bool Stage::snapshot(const std::string& path) const { return render::writePng(render::renderRunningScene(), path); }

const std::vector<Scene*>& Stage::stack() const { return Director::getInstance()->sceneStack(); }

bool Stage::inTransition() const { return Director::getInstance()->isInTransition(); }

// Picks the trees for a search. A given root stands alone, and with no running scene the list is
// empty, so searches find nothing. During a transition the running scene is the transition itself,
// so its two scenes are added, the outgoing one only if there is one.
std::vector<Node*> Stage::roots(Node* root) const {
    if (root) return {root};
    Scene* scene = running();
    if (!scene) return {};
    if (auto* transition = dynamic_cast<TransitionScene*>(scene)) {
        std::vector<Node*> list{transition, transition->inScene()};
        if (transition->outScene()) list.push_back(transition->outScene());
        return list;
    }
    return {scene};
}

// Stops at the first root with a match, so during a transition a node of the incoming scene wins
// over a like one in the outgoing scene.
Node* Stage::find(const NodePredicate& predicate, Node* root) const {
    for (Node* r : roots(root))
        if (Node* found = findFirst(r, predicate)) return found;
    return nullptr;
}

std::vector<Node*> Stage::findAll(const NodePredicate& predicate, Node* root) const {
    std::vector<Node*> all;
    for (Node* r : roots(root)) {
        // The qualified name is needed: inside the class, the member findAll hides the free
        // function.
        std::vector<Node*> found = plat::test::findAll(r, predicate);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

Node* Stage::byTag(int tag, Node* root) const {
    return find([tag](const Node* n) { return n->getTag() == tag; }, root);
}

std::vector<Node*> Stage::allByTag(int tag, Node* root) const {
    return findAll([tag](const Node* n) { return n->getTag() == tag; }, root);
}

Node* Stage::byName(const std::string& name, Node* root) const {
    return find([&name](const Node* n) { return n->getName() == name; }, root);
}

std::vector<std::string> Stage::labelTexts(Node* root, bool shownOnly) const {
    std::vector<std::string> texts;
    for (Node* r : roots(root)) {
        std::vector<std::string> found = plat::test::labelTexts(r, shownOnly);
        texts.insert(texts.end(), found.begin(), found.end());
    }
    return texts;
}

Node* Stage::label(const std::string& text, Node* root) const {
    for (Node* r : roots(root))
        if (Node* found = labelWithText(r, text)) return found;
    return nullptr;
}

Sprite* Stage::spriteWithFrame(const std::string& frameName, Node* root) const {
    for (Node* r : roots(root))
        if (Sprite* found = plat::test::spriteWithFrame(r, frameName)) return found;
    return nullptr;
}

std::string Stage::dump(const Node* root) const {
    // A given root is dumped directly because roots() takes a non-const node.
    if (root) return plat::test::dump(root);
    std::string out;
    for (Node* r : roots(nullptr)) out += plat::test::dump(r);
    return out;
}

// --- services ------------------------------------------------------------------------------------

AudioEngine& Stage::audio() const { return *AudioEngine::getInstance(); }

NotificationCenter& Stage::notifications() const { return *NotificationCenter::getInstance(); }

// The names are copied, so a list taken earlier does not grow with later posts.
std::vector<std::string> Stage::notes() const {
    std::vector<std::string> names;
    for (const auto& record : NotificationCenter::getInstance()->postLog()) names.push_back(record.name);
    return names;
}

SettingsStore& Stage::settings() const { return *SettingsStore::getInstance(); }

TextureCache& Stage::textures() const { return *TextureCache::getInstance(); }

SpriteFrameCache& Stage::frames() const { return *SpriteFrameCache::getInstance(); }

}  // namespace plat::test
