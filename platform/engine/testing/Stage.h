#pragma once
// The test stage: plays the platform layer around the engine for a test. It boots the app
// (renderer start: view frame size, app delegate, launch), steps the main loop by fixed
// frames, injects touches and the back key, sends the app to the background and back,
// re-creates the GL context, and reads what the running scene shows. Main loop thread only.
//
// A stage owns its app delegate. Booting and destroying a stage reset the whole engine
// (core and services, file locations included), so tests do not see each other's state.
//
//   Stage s = Stage::boot([] { return std::make_unique<AppDelegate>(); }, options);
//   s.frame();                 // one main-loop frame of options.frameDt (1/30 s)
//   s.advance(1.5);            // 45 frames
//   s.tapNode(button);         // began + ended at the centre of its world bounding box
//   s.labelTexts();            // texts of the labels of the running scene
//
// Searches without a root look through the running scene; while a transition runs, through
// the transition and the two scenes it shows (incoming first).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Types.h"
#include "engine/testing/NodeQuery.h"

namespace plat {
class Application;
class AudioEngine;
class NotificationCenter;
class Node;
class Scene;
class SettingsStore;
class Sprite;
class SpriteFrameCache;
class TextureCache;
class Touch;
}  // namespace plat

namespace plat::test {

struct StageOptions {
    Size frameSize{1440, 900};
    float frameDt = 1.0f / 30;
    // Resource root and writable directory of the platform layer ("" leaves the defaults).
    std::string resourceRoot;
    // Folders looked up before the root, in this order (the build's generated art).
    std::vector<std::string> searchPaths;
    std::string writablePath;
    // File behind the stored settings ("" keeps the store in memory as the services decide).
    std::string settingsFile;
    // Runs after the reset and before the launch (install fakes here).
    std::function<void()> beforeLaunch;
    // Without an app delegate: the stage attaches the view itself, with the frame size as the
    // design resolution (exact fit) and the frame interval as the animation interval.
    bool attachViewWithoutDelegate = true;
    // Echo of engine log lines to stderr while the stage lives.
    bool logEcho = false;
};

class Stage {
public:
    using DelegateFactory = std::function<std::unique_ptr<Application>()>;

    // Renderer start for the first time: reset, frame size, delegate from the factory (may be
    // null for engine-only tests), run (launch finished). No frame is run yet.
    static Stage boot(DelegateFactory factory, StageOptions options = {});
    static Stage boot(StageOptions options = {}) { return boot(nullptr, std::move(options)); }
    // The whole engine back to its start state (core, services, file locations).
    static void reset();

    Stage(Stage&& other) noexcept;
    Stage& operator=(Stage&&) = delete;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage();

    // --- time -----------------------------------------------------------------------------------
    void frame();
    void advanceFrames(int count);
    // round(seconds / frameDt) frames.
    void advance(double seconds);
    // Frames until `predicate` holds (checked before the first frame too), at most
    // `maxSeconds` of them; true when it held.
    bool runUntil(const std::function<bool()>& predicate, double maxSeconds);
    unsigned long long frameCount() const;

    // --- input ----------------------------------------------------------------------------------
    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id);
    // Began and ended at one point, between two frames.
    void tap(const Vec2& point);
    // Taps the centre of the node's world bounding box; returns the point.
    Vec2 tapNode(const Node* node);
    // Down at `from`, `steps` moves along the line, up at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 5);
    // The device back key; returns the number of delegates reached.
    int back();
    // The platform keyboard, through the text-input dispatcher to the focused edit box (tap the
    // box first); false when no box holds the focus.
    bool typeText(const std::string& utf8);
    // Taps the box (the centre of its world bounding box), then types into the focused box.
    bool type(const Node* box, const std::string& utf8);
    bool pressBackspace();
    bool pressReturn();

    // --- life cycle -----------------------------------------------------------------------------
    void background();
    void foreground();
    // Renderer start again (the GL context was re-created): GL state hooks, texture reload,
    // "event_come_to_foreground", default GL values. No new delegate.
    void glRestart(int width, int height);
    Application* app() const { return m_app.get(); }

    // --- what runs ------------------------------------------------------------------------------
    Scene* running() const;
    const std::vector<Scene*>& stack() const;
    bool inTransition() const;

    // --- what is shown (root null = the running scene, see above) --------------------------------
    Node* byTag(int tag, Node* root = nullptr) const;
    std::vector<Node*> allByTag(int tag, Node* root = nullptr) const;
    Node* byName(const std::string& name, Node* root = nullptr) const;
    Node* find(const NodePredicate& predicate, Node* root = nullptr) const;
    std::vector<Node*> findAll(const NodePredicate& predicate, Node* root = nullptr) const;
    // The first node of class T (that satisfies `predicate`, when one is given).
    template <class T>
    T* findOf(const std::function<bool(const T*)>& predicate = nullptr, Node* root = nullptr) const {
        return static_cast<T*>(find(
            [&predicate](const Node* n) {
                const T* typed = dynamic_cast<const T*>(n);
                return typed && (!predicate || predicate(typed));
            },
            root));
    }
    std::vector<std::string> labelTexts(Node* root = nullptr, bool shownOnly = false) const;
    Node* label(const std::string& text, Node* root = nullptr) const;
    Sprite* spriteWithFrame(const std::string& frameName, Node* root = nullptr) const;
    static bool isShown(const Node* node) { return plat::test::isShown(node); }
    static Vec2 worldPos(const Node* node) { return worldPosition(node); }
    // Dump of the root (the running scene; during a transition the transition and its scenes).
    std::string dump(const Node* root = nullptr) const;
    // Writes the running scene as drawn (at the view's frame size) to a PNG file; false when
    // the file cannot be written.
    bool snapshot(const std::string& path) const;

    // --- services -------------------------------------------------------------------------------
    AudioEngine& audio() const;
    NotificationCenter& notifications() const;
    // Names of the notifications posted so far, in order.
    std::vector<std::string> notes() const;
    SettingsStore& settings() const;
    TextureCache& textures() const;
    SpriteFrameCache& frames() const;
    // Log lines written since the boot.
    const LogCapture& log() const { return *m_log; }
    const StageOptions& options() const { return m_options; }

private:
    explicit Stage(StageOptions options);
    std::vector<Node*> roots(Node* root) const;

    StageOptions m_options;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<LogCapture> m_log;
    std::map<int, Touch*> m_touches;  // retained
    bool m_owner = true;
};

}  // namespace plat::test
