/*
 * Builds the scene tree and keeps parent links, retained child lists and running state in step.
 * Attaching under a running parent sends enter hooks down the subtree; detaching sends exit hooks,
 * then cleanup, before the parent's reference is dropped. Hooks may change the tree, so the walks
 * run over copied lists. Timers and actions live in the director's scheduler and action manager
 * with the node as their target, and the running state decides whether they start paused. World
 * coordinates are worked out from the parent chain on each call, with nothing cached.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/services/Touch.h"

namespace plat {

namespace {
// Shared by all parents and raised on each insert or reorder, so a fresh number is larger than any
// sibling's. That is what puts a node last among equal z.
unsigned long long g_nextArrival = 0;

// Keeps a snapshot of nodes alive while life-cycle calls run over it (a call may remove
// siblings or the node itself).
class RetainedList {
public:
    // The copy fixes who is visited: children added meanwhile are left out, and removed ones stay
    // allocated so that the walk can still read their m_parent.
    explicit RetainedList(const std::vector<Node*>& nodes) : m_nodes(nodes) {
        for (Node* n : m_nodes) n->retain();
    }
    ~RetainedList() {
        for (Node* n : m_nodes) static_cast<Ref*>(n)->release();
    }
    const std::vector<Node*>& nodes() const { return m_nodes; }

private:
    std::vector<Node*> m_nodes;
};
}  // namespace

Node* Node::create() { return createNode<Node>(); }

namespace {
std::atomic<int> g_liveNodes{0};
}  // namespace

// Relaxed order is enough because the count guards no other data.
int Node::liveCount() { return g_liveNodes.load(std::memory_order_relaxed); }

Node::Node() { g_liveNodes.fetch_add(1, std::memory_order_relaxed); }

Node::~Node() {
    g_liveNodes.fetch_sub(1, std::memory_order_relaxed);
    // Timers and actions retain their node, so normally none is left here; a node deleted
    // directly while it had some must not be reached by them afterwards.
    Director* director = Director::getInstance();
    // The scheduler drops its entry without releasing the node, as the reference count must not be
    // touched again during destruction.
    director->scheduler()->forgetTarget(this);
    director->actionManager()->forgetTarget(this);
    // Children outlive a destroyed parent only through their own references.
    std::vector<Node*> children;
    // The member list is emptied before any release, so code run by a child's destruction cannot
    // walk entries that are already gone.
    children.swap(m_children);
    for (Node* child : children) {
        child->m_parent = nullptr;
        static_cast<Ref*>(child)->release();
    }
}

bool Node::init() { return true; }

// --- tree ------------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    // Passes on the z and tag the child already has, so values set before attaching survive. The
    // call is virtual: a subclass that overrides the three-argument form sees these adds too.
    if (child) addChild(child, child->m_zOrder, child->m_tag);
}

void Node::addChild(Node* child, int zOrder) {
    if (child) addChild(child, zOrder, child->m_tag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    checkMainThread("Node::addChild");
    if (!assertLog(child != nullptr, "engine/Node", "addChild", "child is null")) return;
    if (!assertLog(child != this, "engine/Node", "addChild", "a node cannot be its own child")) return;
    if (!assertLog(child->m_parent == nullptr, "engine/Node", "addChild",
                   "child already has a parent"))
        return;
    // Attaching an ancestor would close a loop, and walks over m_parent would never end. With
    // scene > layer > sprite, sprite->addChild(scene) meets the scene on the third step and
    // returns.
    for (Node* p = this; p; p = p->m_parent)
        if (!assertLog(p != child, "engine/Node", "addChild", "child is an ancestor")) return;

    // The parent's reference, given back in detachChild(), removeAllChildren() or the destructor.
    child->retain();
    child->m_tag = tag;
    child->m_parent = this;
    // The child is fully linked before its hooks run, so onEnter() can already use getParent() and
    // world coordinates.
    insertChild(child, zOrder);
    // Under a parent that is not running no hook is sent; the parent's own onEnter() enters the
    // child later.
    if (m_running) {
        child->onEnter();
        // While a transition still runs the flag is false, and the child gets this hook later
        // through the parent's onEnterTransitionDidFinish().
        if (m_transitionFinished && child->m_parent == this) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int zOrder) {
    child->m_zOrder = zOrder;
    child->m_orderOfArrival = ++g_nextArrival;
    // The list is already sorted, so a single search keeps it sorted. With z values 0, 0, 5 a new
    // child of z 0 goes to index 2, because its arrival number is the largest.
    auto pos = std::upper_bound(m_children.begin(), m_children.end(), child,
                                [](const Node* a, const Node* b) {
                                    if (a->m_zOrder != b->m_zOrder) return a->m_zOrder < b->m_zOrder;
                                    return a->m_orderOfArrival < b->m_orderOfArrival;
                                });
    m_children.insert(pos, child);
}

void Node::removeChild(Node* child, bool cleanup) {
    checkMainThread("Node::removeChild");
    if (!child || child->m_parent != this) return;
    // While removeAllChildren() runs its hooks, the parent link is still set but the list is
    // already empty. This search turns a removal from such a hook into a no-op instead of a second
    // exit.
    if (std::find(m_children.begin(), m_children.end(), child) == m_children.end()) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    child->retain();  // alive through its exit hooks even if they drop references
    // Both flags are needed: a parent is marked running before its children are entered, so a
    // child can be removed in between and must not get exit hooks without an enter.
    if (m_running && child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the timers are only paused by onExit() and still retain the child, so it can
    // be added again and carry on.
    if (cleanup) child->cleanup();
    // Searched again because a hook may have changed the list or removed the child itself. In the
    // latter case the inner call has already released the parent's reference.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end() && child->m_parent == this) {
        m_children.erase(it);
        child->m_parent = nullptr;
        static_cast<Ref*>(child)->release();  // the parent's reference
    }
    static_cast<Ref*>(child)->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        log("engine/Node: removeChildByTag: no child with tag %d", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    std::vector<Node*> children;
    // Takes the list and its references out first. Hooks then see a parent without children, and a
    // child they add goes into the new list and stays.
    children.swap(m_children);
    for (Node* child : children) {
        if (m_running && child->m_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) child->cleanup();
    }
    // A second loop, so that no child loses the parent's reference before all of them have exited
    // and cleaned up.
    for (Node* child : children) {
        if (child->m_parent == this) child->m_parent = nullptr;
        static_cast<Ref*>(child)->release();
    }
}

void Node::removeFromParent(bool cleanup) {
    // The parent's reference may be the last one, so the node may be destroyed by the time this
    // returns.
    if (m_parent) m_parent->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Looks at direct children only, not at deeper levels.
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->m_parent != this) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    // The reference and the running state stay as they are, since the child does not leave the
    // tree. Giving the first of three z 0 siblings z 0 again moves it to the end.
    m_children.erase(it);
    insertChild(child, zOrder);
}

// Goes through the parent when there is one: writing m_zOrder alone would leave the list unsorted,
// and the search in insertChild() relies on its order.
void Node::setZOrder(int zOrder) {
    if (m_parent)
        m_parent->reorderChild(this, zOrder);
    else
        m_zOrder = zOrder;
}

// --- geometry --------------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) { m_position = position; }

void Node::setAnchorPoint(const Vec2& anchor) { m_anchorPoint = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    return Vec2(m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height);
}

void Node::setContentSize(const Size& size) { m_contentSize = size; }

void Node::setScale(float scale) {
    // Uses the virtual per-axis setters, so a subclass that overrides those also sees a common
    // scale.
    setScaleX(scale);
    setScaleY(scale);
}

void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}

void Node::setScaleX(float scaleX) { m_scaleX = scaleX; }

void Node::setScaleY(float scaleY) { m_scaleY = scaleY; }

void Node::setRotation(float degrees) { m_rotation = degrees; }

void Node::setVisible(bool visible) { m_visible = visible; }

void Node::setOpacity(uint8_t opacity) { m_opacity = opacity; }

void Node::setColor(const Color3B& color) { m_color = color; }

AffineTransform Node::nodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    float x = m_position.x, y = m_position.y;
    // The shift cancels the anchor offset taken off at the end, so the position places the
    // bottom-left corner while scale and rotation still work around the anchor. Size 100 x 50,
    // anchor (0.5, 0.5) and position (0, 0) give x = 50, y = 25 and, unscaled and unrotated, tx =
    // ty = 0.
    if (m_ignoreAnchorPointForPosition) {
        x += anchor.x;
        y += anchor.y;
    }
    // Skew, then scale and clockwise rotation in degrees, around the anchor point.
    const double radians = -static_cast<double>(m_rotation) * M_PI / 180.0;
    // The minus sign in the angle makes positive degrees turn clockwise with y pointing up: 90
    // gives c = 0 and s = -1, which takes (1, 0) to (0, -1) at scale 1.
    const float c = static_cast<float>(std::cos(radians));
    const float s = static_cast<float>(std::sin(radians));
    AffineTransform t;
    t.a = c * m_scaleX;
    t.b = s * m_scaleX;
    t.c = -s * m_scaleY;
    t.d = c * m_scaleY;
    if (m_skewX != 0 || m_skewY != 0) {
        AffineTransform skew;
        skew.b = static_cast<float>(std::tan(m_skewY * M_PI / 180.0));
        skew.c = static_cast<float>(std::tan(m_skewX * M_PI / 180.0));
        t = t.after(skew);
    }
    // Comes last because it needs the final matrix: the offset is chosen so that the anchor point
    // lands on (x, y). Size 100 x 50, anchor (0.5, 0.5), scale 2 and position (200, 100) give tx =
    // 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
    t.tx = x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // Goes from the nearest parent up to the root, each one applied after everything below it. The
    // cost grows with the depth of the node.
    for (const Node* p = m_parent; p; p = p->m_parent) t = p->nodeToParentTransform().after(t);
    return t;
}

AffineTransform Node::worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return worldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // With size 100 x 50 and anchor (0.5, 0.5), the node-space point (60, 25) becomes (10, 0).
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    // A null touch gives a default Vec2 rather than an error.
    return touch ? convertToNodeSpace(touch->location()) : Vec2();
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->location()) : Vec2();
}

Rect Node::boundingBox() const {
    // Covers the node's own content size only; children that reach outside it are not counted.
    return nodeToParentTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

Rect Node::worldBoundingBox() const {
    return nodeToWorldTransform().applyToRect(Rect(0, 0, m_contentSize.width, m_contentSize.height));
}

// --- life cycle ------------------------------------------------------------------------------

void Node::onEnter() {
    // Stays false until onEnterTransitionDidFinish(), so a child added in between does not get the
    // finish hook too early.
    m_transitionFinished = false;
    // Set before the walk: a child added from a hook is then entered by addChild() at once, and
    // the check of the child's m_running below avoids entering one twice.
    m_running = true;
    resumeSchedulerAndActions();
    RetainedList children(m_children);
    for (Node* child : children.nodes())
        if (child->m_parent == this && !child->m_running) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    m_transitionFinished = true;
    RetainedList children(m_children);
    for (Node* child : children.nodes())
        if (child->m_parent == this) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    // Only hands the hook down. The node stays running, with its timers active, until onExit().
    RetainedList children(m_children);
    for (Node* child : children.nodes())
        if (child->m_parent == this) child->onExitTransitionDidStart();
}

void Node::onExit() {
    {
        RetainedList children(m_children);
        for (Node* child : children.nodes())
            if (child->m_parent == this && child->m_running) child->onExit();
    }
    pauseSchedulerAndActions();
    m_running = false;
    m_transitionFinished = false;
}

void Node::cleanup() {
    // These calls drop the references that timers and actions hold on the node. One of them may be
    // the last, so the caller must hold its own, as detachChild() does.
    stopAllActions();
    unscheduleAllSelectors();
    RetainedList children(m_children);
    for (Node* child : children.nodes())
        if (child->m_parent == this) child->cleanup();
}

// --- actions ---------------------------------------------------------------------------------

Scheduler* Node::getScheduler() const { return Director::getInstance()->scheduler(); }

ActionManager* Node::getActionManager() const { return Director::getInstance()->actionManager(); }

Action* Node::runAction(Action* action) {
    if (!assertLog(action != nullptr, "engine/Node", "runAction", "action is null")) return nullptr;
    // An action started before the node is running, for instance in init(), is added paused, and
    // onEnter() resumes it.
    getActionManager()->addAction(action, this, !m_running);
    return action;
}

void Node::stopAction(Action* action) {
    // The target is compared first, so a node cannot stop an action that was started on another
    // one.
    if (action && action->getOriginalTarget() == this) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }

Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }

size_t Node::numberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(this);
}

// --- timers ----------------------------------------------------------------------------------

void Node::schedule(SEL_Schedule selector) { schedule(selector, 0.0f); }

void Node::schedule(SEL_Schedule selector, float interval) {
    schedule(selector, interval, Scheduler::kRepeatForever, 0.0f);
}

void Node::schedule(SEL_Schedule selector, float interval, unsigned repeat, float delay) {
    // The repeat value counts the firings after the first: 0 fires once, 2 fires three times.
    getScheduler()->schedule(selector, this, interval, repeat, delay, !m_running);
}

// With repeat 0 the first firing is also the last, so only the delay matters and the interval of 0
// is not used after it.
void Node::scheduleOnce(SEL_Schedule selector, float delay) { schedule(selector, 0.0f, 0, delay); }

void Node::unschedule(SEL_Schedule selector) { getScheduler()->unschedule(selector, this); }

bool Node::isScheduled(SEL_Schedule selector) const {
    return getScheduler()->isScheduled(selector, this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // The key is unique within this node: scheduling again under the same key changes the existing
    // timer instead of adding a second.
    getScheduler()->schedule(std::move(callback), this, key, interval, Scheduler::kRepeatForever, 0.0f,
                             !m_running);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, key, 0.0f, 0, delay, !m_running);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return getScheduler()->isScheduled(key, this); }

void Node::unscheduleAllSelectors() { getScheduler()->unscheduleAllForTarget(this); }

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda holds a bare pointer, which is valid because the scheduler retains the node while
    // the update is listed. A second call while one is active changes nothing, not even the
    // priority.
    getScheduler()->scheduleUpdate(this, [this](float dt) { update(dt); }, priority, !m_running);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::update(float) {}

void Node::pauseSchedulerAndActions() {
    // Works on what is already registered; the first timer added later takes its state from
    // m_running instead.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

}  // namespace plat

namespace plat {

// A plain node shows nothing of its own; it groups children and gives them its transform.
void Node::draw(DrawList&, const DrawState&) const {}

void Node::drawAfterChildren(DrawList&, const DrawState&) const {}

}  // namespace plat
