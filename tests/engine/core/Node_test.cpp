/*
 * Builds small node trees and checks sibling order, parent links, life-cycle hooks, the teardown
 * of actions and timers, and coordinate conversion. Nodes from create() or make() start with a
 * reference held by the pool, so a test that reads a node after taking it out of the tree retains
 * it first and releases it at the end. The recording nodes and scenes write their hooks to one
 * shared list, events(), which has to be cleared before a new phase is compared. Time moves only
 * through frames(), at 1/30 s a frame, so distances and tick counts follow from the number of
 * frames run.
 */
#include "engine/core/Node.h"

#include "CoreFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Scheduler.h"
#include "engine/services/Touch.h"

namespace plat::coretest {
namespace {

using NodeTest = CoreTest;

// Reads the children in their stored order, so a plain list of tags shows how the siblings are
// sorted.
std::vector<int> tagsOf(const Node* parent) {
    std::vector<int> tags;
    for (const Node* child : parent->getChildren()) tags.push_back(child->getTag());
    return tags;
}

TEST_F(NodeTest, ChildrenAreOrderedByZWithEqualZInArrivalOrder) {
    Node* parent = Node::create();
    parent->addChild(Node::create(), 5, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 5, 3);
    parent->addChild(Node::create(), -1, 4);
    parent->addChild(Node::create(), 0, 5);
    // Lowest z first: tag 4 at -1, then 2 and 5 at 0, then 1 and 3 at 5, with ties in the order
    // they were added.
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 2, 5, 1, 3}));

    // Re-ordering goes last among its new equals, also when the z does not change.
    parent->reorderChild(parent->getChildByTag(1), 5);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{4, 2, 5, 3, 1}));
    // A z change on an attached child also moves it in the parent's list: from -1 to 0 it lands
    // behind 2 and 5, but still ahead of the children at 5.
    parent->getChildByTag(4)->setZOrder(0);
    EXPECT_EQ(tagsOf(parent), (std::vector<int>{2, 5, 4, 3, 1}));
    EXPECT_EQ(parent->getChildByTag(4)->getZOrder(), 0);
}

TEST_F(NodeTest, LookupAndRemovalByTagAndName) {
    Node* parent = Node::create();
    Node* a = Node::create();
    a->setName("a");
    parent->addChild(a, 0, 7);
    parent->addChild(Node::create(), 0, 7);
    EXPECT_EQ(parent->getChildByTag(7), a);  // the first in z order
    EXPECT_EQ(parent->getChildByName("a"), a);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    // Takes out one match only. Both children carry tag 7, so the first goes and the second is
    // what the next lookup finds.
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    EXPECT_NE(parent->getChildByTag(7), a);
    parent->removeChildByTag(99);  // missing: logged, no change
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, AddChildRefusesNodesThatAlreadyHaveAParentOrWouldMakeACycle) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // The capture starts after the two valid adds, so its three lines belong to the three refusals
    // below, one each.
    LogCapture capture;
    a->addChild(c);  // has a parent
    // The chain upwards from c is b, then a, so this add would close a loop.
    c->addChild(a);  // ancestor
    a->addChild(a);
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_EQ(capture.lines().size(), 3u);
}

TEST_F(NodeTest, DestroyedParentClearsItsChildrensParentLinks) {
    bool parentGone = false;
    // Made with new, so the pool holds no reference and the single release below destroys it at
    // once.
    auto* parent = new RecordingNode("parent", &parentGone);
    Node* child = Node::create();
    child->retain();  // someone else keeps the child (the announcement node does)
    parent->addChild(child);
    static_cast<Ref*>(parent)->release();
    EXPECT_TRUE(parentGone);
    EXPECT_EQ(child->getParent(), nullptr);
    // The parent held a third reference while the child was attached, and its destruction gave
    // that one back.
    EXPECT_EQ(child->refCount(), 2u);  // ours and the pool's
    Node* other = Node::create();
    // addChild refuses a node that has a parent, so this works only if the old link was really
    // cleared.
    other->addChild(child);  // it can be re-parented
    EXPECT_EQ(child->getParent(), other);
    static_cast<Ref*>(child)->release();
}

TEST_F(NodeTest, LifeCycleHooksFollowTheRunningScene) {
    auto* scene = RecordingScene::make("scene");
    auto* layer = RecordingNode::make("layer");
    auto* leaf = RecordingNode::make("leaf");
    layer->addChild(leaf);
    scene->addChild(layer);
    // The tree is complete before the scene runs. onEnter goes through the whole tree, parents
    // first, before the first didFinish is sent.
    runScene(scene);
    EXPECT_EQ(events(), (std::vector<std::string>{"scene.onEnter", "layer.onEnter", "leaf.onEnter",
                                                  "scene.didFinish", "layer.didFinish",
                                                  "leaf.didFinish"}));
    EXPECT_TRUE(leaf->isRunning());

    events().clear();
    auto* late = RecordingNode::make("late");
    layer->addChild(late);  // joins a running tree: entered at once
    EXPECT_EQ(events(), (std::vector<std::string>{"late.onEnter", "late.didFinish"}));

    events().clear();
    layer->retain();  // read after its removal
    // Leaving takes three full passes over the subtree, each parent first: exitStart, onExit and
    // then cleanup, which is there because the argument is true. The children stay attached to the
    // layer, so retaining the layer is enough to read the leaf afterwards.
    layer->removeFromParent(true);
    EXPECT_EQ(events(), (std::vector<std::string>{"layer.exitStart", "leaf.exitStart", "late.exitStart",
                                                  "layer.onExit", "leaf.onExit", "late.onExit",
                                                  "layer.cleanup", "leaf.cleanup", "late.cleanup"}));
    EXPECT_FALSE(leaf->isRunning());
    static_cast<Ref*>(layer)->release();
}

TEST_F(NodeTest, CleanupStopsActionsAndTimersOfTheWholeSubtree) {
    auto* scene = RecordingScene::make("scene");
    runScene(scene);
    auto* parent = RecordingNode::make("parent");
    auto* child = RecordingNode::make("child");
    parent->addChild(child);
    scene->addChild(parent);
    child->runAction(MoveBy::create(1, Vec2(30, 0)));
    // 0.1 s is three frames, so exactly one tick falls within the frames run below. The move lasts
    // 30 frames and is still under way at the removal.
    child->schedule(scheduleSel(&RecordingNode::tick), 0.1f);
    parent->scheduleUpdate();
    frames(3);
    // Proves that the timer was live, otherwise the checks after the removal would pass without
    // showing anything.
    ASSERT_EQ(child->ticks, 1);

    parent->retain();  // read after its removal
    // Only the parent is removed, yet the child's action and timer must end too, as well as the
    // parent's own update.
    parent->removeFromParent(true);
    EXPECT_EQ(child->numberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled(scheduleSel(&RecordingNode::tick)));
    EXPECT_FALSE(director()->scheduler()->hasUpdate(parent));
    static_cast<Ref*>(parent)->release();
}

TEST_F(NodeTest, NodeRemovedWithoutCleanupAndReAddedGoesOn) {
    auto* scene = RecordingScene::make("scene");
    runScene(scene);
    Node* node = Node::create();
    node->retain();
    scene->addChild(node);
    // 30 units in 30 frames is one unit a frame, which makes the position a count of the frames
    // the action has run.
    node->runAction(MoveBy::create(1, Vec2(30, 0)));
    frames(10);
    node->removeFromParent(false);
    // Long enough to finish the move if it were still running while the node is out.
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);  // paused while out
    Scene* other = Scene::create();
    director()->replaceScene(other);
    // This frame passes with the node still outside, so it does not count towards the move.
    frames(1);
    other->addChild(node);  // moved to another scene, like the announcement node
    // 10 frames before the removal and 20 now make up the full second, so the action ends at 30
    // and is dropped.
    frames(20);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    static_cast<Ref*>(node)->release();
}

// One row of the conversion table: the fields before local are applied to the node, then local is
// converted to world space and back.
struct Conversion {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scale;
    float rotation;
    bool ignoreAnchor;
    Vec2 local;     // a point in node space
    Vec2 expected;  // where it lands in world space (parent at (100, 100), scale 1)
};

TEST_F(NodeTest, NodeAndWorldCoordinatesConvertBothWays) {
    const Conversion cases[] = {
        // Anchor in the middle: node space (0,0) is half the content size away from the position.
        {{50, 20}, {0.5f, 0.5f}, {40, 20}, 1, 0, false, {0, 0}, {130, 110}},
        // Scale doubles distances from the anchor point.
        {{50, 20}, {0.5f, 0.5f}, {40, 20}, 2, 0, false, {0, 0}, {110, 100}},
        // 90 degrees clockwise about the anchor point: +x in the node points down in the world.
        {{0, 0}, {0, 0}, {10, 10}, 1, 90, false, {10, 0}, {100, 90}},
        // Anchors outside 0..1 are kept as given.
        {{0, 0}, {4.4f, 1}, {10, 10}, 1, 0, false, {0, 0}, {56, 90}},
        // Ignoring the anchor: the position is the bottom-left corner.
        {{5, 5}, {0.5f, 0.5f}, {40, 20}, 1, 0, true, {0, 0}, {105, 105}},
    };
    for (const Conversion& c : cases) {
        Node* parent = Node::create();
        parent->setPosition(100, 100);
        Node* node = Node::create();
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        node->setContentSize(c.size);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        parent->addChild(node);
        // In the second row the corner lies (20, 10) from the anchor point, which scale 2 turns
        // into (40, 20). World x is 100 + 50 - 40 = 110 and y is 100 + 20 - 20 = 100.
        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.expected.x, 1e-3) << "rotation " << c.rotation << " scale " << c.scale;
        EXPECT_NEAR(world.y, c.expected.y, 1e-3) << "rotation " << c.rotation << " scale " << c.scale;
        // Feeding the result back in checks that the inverse undoes the same position, anchor,
        // scale and rotation.
        const Vec2 back = node->convertToNodeSpace(world);
        EXPECT_NEAR(back.x, c.local.x, 1e-3);
        EXPECT_NEAR(back.y, c.local.y, 1e-3);
    }
    EXPECT_EQ(Node::create()->getAnchorPoint(), Vec2(0, 0));

    // Touches convert like world points.
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    parent->addChild(node);
    // The node's bottom-left corner is at (80, 90) in the world, so the touch is (10, 5) inside
    // it. The AR variant measures from the anchor point at (100, 100) instead, which gives (-10,
    // -5).
    Touch touch(1, Vec2(90, 95));
    EXPECT_EQ(node->convertTouchToNodeSpace(&touch), Vec2(10, 5));
    EXPECT_EQ(node->convertTouchToNodeSpaceAR(&touch), Vec2(-10, -5));
}

TEST_F(NodeTest, SkewLeansTheNodeAboutItsAnchorPoint) {
    // With 45 degrees the shift equals the distance from the anchor point. For skewX, a point 10
    // above it moves 10 to the right and one 10 below moves 10 to the left; for skewY, a point 10
    // to the right moves up by 10.
    struct Case {
        float skewX, skewY;
        Vec2 local, expected;
    };
    // Content 20 x 20 anchored in the middle at (50, 50): the anchor stays put.
    for (const Case& c : {Case{45, 0, {10, 20}, {60, 60}}, Case{45, 0, {10, 0}, {40, 40}},
                          Case{0, 45, {20, 10}, {60, 60}}, Case{0, 0, {20, 10}, {60, 50}}}) {
        Node* node = Node::create();
        node->setContentSize(Size(20, 20));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(50, 50);
        node->setSkewX(c.skewX);
        node->setSkewY(c.skewY);
        const Vec2 world = node->convertToWorldSpace(c.local);
        EXPECT_NEAR(world.x, c.expected.x, 1e-3) << c.skewX << " " << c.skewY;
        EXPECT_NEAR(world.y, c.expected.y, 1e-3) << c.skewX << " " << c.skewY;
        // (10, 10) is the anchor point in node space, and no skew may move it.
        EXPECT_NEAR(node->convertToWorldSpace(Vec2(10, 10)).x, 50, 1e-3);
    }
}

TEST_F(NodeTest, BoundingBoxesInParentAndWorldSpace) {
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 10);
    parent->addChild(node);
    // The corner is the position less half the size, (10 - 20, 10 - 10). The world box adds the
    // parent's (100, 50).
    EXPECT_EQ(node->boundingBox(), Rect(-10, 0, 40, 20));
    EXPECT_EQ(node->worldBoundingBox(), Rect(90, 50, 40, 20));
    // A quarter turn swaps width and height. The centre stays at (10, 10) because the anchor is in
    // the middle.
    node->setRotation(90);
    const Rect turned = node->boundingBox();
    EXPECT_NEAR(turned.size.width, 20, 1e-3);
    EXPECT_NEAR(turned.size.height, 40, 1e-3);
    EXPECT_NEAR(turned.midX(), 10, 1e-3);
    EXPECT_NEAR(turned.midY(), 10, 1e-3);
}

TEST_F(NodeTest, OpacityAndColourAreKeptOnEveryNode) {
    // A plain node starts fully opaque and white, and gives back the values set on it unchanged.
    Node* node = Node::create();
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(node->getColor(), Color3B(255, 255, 255));
    node->setOpacity(128);
    node->setColor(Color3B(166, 166, 166));
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_EQ(node->getColor(), Color3B(166, 166, 166));
}

}  // namespace
}  // namespace plat::coretest
