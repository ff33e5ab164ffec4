#pragma once
// The scene-graph node: a tree of engine objects with a 2D transform, life-cycle hooks,
// actions and timers. Main loop thread only.
//
// Children are retained by their parent and kept ordered by z, equal z in the order they were
// added (or last re-ordered). Destroying a node clears its children's parent links and releases
// them. A node is "running" between onEnter and onExit, i.e. while it is in the running scene
// (or in a scene a transition shows).
//
// Timers and actions of a node that is not running are paused: they wait until it enters and
// pause again when it leaves. cleanup() (removal with cleanup, or a replaced scene) stops every
// action and timer of the node and of its whole subtree. Timers and actions retain the node
// while they last.
//
// Geometry: the position is where the anchor point sits in the parent (the bottom-left corner
// when ignoreAnchorPointForPosition is set, as for scenes and layers); the anchor point is a
// fraction of the content size and is not clamped (anchors outside 0..1 are allowed). Rotation
// is in degrees, clockwise. Node space has its origin at the bottom-left of the content.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Selectors.h"
#include "engine/base/Types.h"
#include "engine/core/AffineTransform.h"

namespace plat {

class Action;
class DrawList;
struct DrawState;
class Scheduler;
class ActionManager;
class Touch;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    // Nodes alive in the process (every class derived from Node), for leak checks of long runs.
    static int liveCount();
    Node();
    ~Node() override;
    virtual bool init();

    // Class name for dumps and logs ("Node", "Sprite", ...).
    virtual const char* className() const { return "Node"; }

    // --- identity -----------------------------------------------------------------------------
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    // Free pointer for the owner's use (not retained).
    void* getUserData() const { return m_userData; }
    void setUserData(void* data) { m_userData = data; }

    // --- tree ---------------------------------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    // Removes `child` (a no-op for a node that is not a child). With cleanup, its actions and
    // timers and those of its subtree are stopped.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren(bool cleanup = true);
    void removeAllChildrenWithCleanup(bool cleanup) { removeAllChildren(cleanup); }
    void removeFromParent(bool cleanup = true);
    void removeFromParentAndCleanup(bool cleanup) { removeFromParent(cleanup); }
    // The first child (in z order) with the tag / name, or nullptr.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Children in z order (equal z in arrival order).
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // Moves `child` to z order `zOrder`; among equal z it goes last.
    virtual void reorderChild(Node* child, int zOrder);
    int getZOrder() const { return m_zOrder; }
    // Re-orders the node inside its parent (or just records the z when it has none).
    void setZOrder(int zOrder);

    // --- geometry -----------------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const;
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    void setIgnoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale (the common scale when both are equal).
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    virtual void setRotation(float degrees);
    float getRotation() const { return m_rotation; }
    // Skew angles in degrees (x: lines of constant y lean by skewX), applied before rotation.
    void setSkewX(float degrees) { m_skewX = degrees; }
    void setSkewY(float degrees) { m_skewY = degrees; }
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }

    // --- look ---------------------------------------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return m_opacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return m_color; }
    // Whether children show this node's opacity / colour multiplied into their own (off by
    // default; on for menus and menu items). The cascade is applied when the scene is drawn.
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // --- drawing (see DrawList.h for the walk) -------------------------------------------------
    // Adds what the node itself shows, in node space; children are drawn by the walk.
    virtual void draw(DrawList& list, const DrawState& state) const;
    // Runs after the children were drawn (ends a clip begun in draw()).
    virtual void drawAfterChildren(DrawList& list, const DrawState& state) const;

    // --- transforms and coordinates -------------------------------------------------------------
    // Node space -> parent space.
    AffineTransform nodeToParentTransform() const;
    // Node space -> world (the root of the tree: the scene).
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point instead of the bottom-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    // The touch's location in node space (from the bottom-left corner / from the anchor point).
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space (the box around it when rotated).
    Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }
    // The content rectangle in world space.
    Rect worldBoundingBox() const;

    // --- life cycle ---------------------------------------------------------------------------
    bool isRunning() const { return m_running; }
    // Called when the node joins the running scene (children after the node itself);
    // resumes its timers and actions. Overrides must call the base.
    virtual void onEnter();
    // Called when the transition that brought the node in has finished (at once without one).
    virtual void onEnterTransitionDidFinish();
    // Called when a transition that takes the node out starts.
    virtual void onExitTransitionDidStart();
    // Called when the node leaves the running scene (children first); pauses its timers and
    // actions. Overrides must call the base.
    virtual void onExit();
    // Stops every action and timer of the node and its subtree.
    virtual void cleanup();

    // --- actions ------------------------------------------------------------------------------
    // Starts `action` on this node (paused while the node is not running); returns it.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;
    size_t getNumberOfRunningActions() const { return numberOfRunningActions(); }

    // --- timers -------------------------------------------------------------------------------
    // Every pass.
    void schedule(SEL_Schedule selector);
    void schedule(SEL_Schedule selector, float interval);
    void schedule(SEL_Schedule selector, float interval, unsigned repeat, float delay);
    void scheduleOnce(SEL_Schedule selector, float delay);
    void unschedule(SEL_Schedule selector);
    bool isScheduled(SEL_Schedule selector) const;
    // Function timers by key.
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    // Removes every timer and the per-frame update.
    void unscheduleAllSelectors();
    void unscheduleAllCallbacks() { unscheduleAllSelectors(); }
    // Calls update(dt) every pass.
    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Pauses / resumes this node's timers and actions only (not its children's).
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

    // Arrival counter of the node among its siblings (equal z order).
    unsigned long long getOrderOfArrival() const { return m_orderOfArrival; }

protected:
    // Inserts `child` among the children by (z, arrival).
    void insertChild(Node* child, int zOrder);
    void detachChild(Node* child, bool cleanup);

    Node* m_parent = nullptr;
    std::vector<Node*> m_children;
    int m_tag = kInvalidTag;
    std::string m_name;
    void* m_userData = nullptr;
    int m_zOrder = 0;
    unsigned long long m_orderOfArrival = 0;

    Vec2 m_position;
    Vec2 m_anchorPoint;
    bool m_ignoreAnchorPointForPosition = false;
    Size m_contentSize;
    float m_scaleX = 1, m_scaleY = 1;
    float m_rotation = 0;
    float m_skewX = 0, m_skewY = 0;

    bool m_visible = true;
    uint8_t m_opacity = 255;
    Color3B m_color;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;

    bool m_running = false;
    bool m_transitionFinished = false;
};

// Factory helper for create() functions: `new T`, init(), autorelease; nullptr if init fails.
template <class T, class... Args>
T* createNode(Args&&... args) {
    T* node = new T(std::forward<Args>(args)...);
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

}  // namespace plat
