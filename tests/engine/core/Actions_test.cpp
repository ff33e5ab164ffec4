/*
 * Runs actions on nodes and counts frames of 1/30 s to fix when an action steps, finishes, hands
 * over to the next one and lets its node go. The usual path is to take a node from stageNode,
 * start an action between frames, call frames(n) and compare the node's state or a counter.
 * Expected frame numbers are the duration times 30, so 0.4 s takes 12 frames. Several tests remove
 * or release nodes while their actions run, some from inside the pass, to pin down what keeps a
 * node alive. A destroyed flag is written by the node's destructor, so it must outlive the node.
 */
#include "engine/core/Actions.h"

#include <cmath>

#include "CoreFixture.h"

namespace plat::coretest {
namespace {

class ActionsTest : public CoreTest {
protected:
    void SetUp() override {
        // The base SetUp resets the engine, so it has to come before the scene is made. runScene
        // also runs one frame, which means that nodes added by the tests enter a scene that is
        // already running.
        CoreTest::SetUp();
        scene = RecordingScene::make("scene");
        runScene(scene);
    }
    // A running node in the scene.
    Node* stageNode(bool* destroyed = nullptr) {
        // The node comes back autoreleased, and after the next drain the scene's child list is
        // what keeps it alive. The pointer is therefore good until the node is removed from the
        // scene.
        auto* node = RecordingNode::make("node", destroyed);
        scene->addChild(node);
        return node;
    }
    RecordingScene* scene = nullptr;
};

TEST_F(ActionsTest, CallBackAtTheEndOfASequenceRunsInTheFrameThePrecedingActionCompletes) {
    struct Case {
        float delay;
        unsigned long long frame;
    };
    // Frame counts are the duration times 30, rounded up: 0.06 s is 1.8 frames, so the call-back
    // is due in frame 2.
    for (const Case& c : {Case{2.0f, 60}, Case{0.4f, 12}, Case{1.5f, 45}, Case{0.06f, 2}}) {
        Node* node = stageNode();
        unsigned long long calledAt = 0;
        Vec2 positionAtCall;
        node->runAction(Sequence::create(MoveTo::create(c.delay, Vec2(100, 50)), CallFuncN::create([&](Node* n) {
                                             calledAt = director()->frameCount();
                                             positionAtCall = n->getPosition();
                                         })));
        const unsigned long long start = director()->frameCount();
        // The two spare frames let a late call-back show up as a wrong frame number. They also end
        // the sequence, which holds references to this round's locals, before the round is over.
        frames(static_cast<int>(c.frame) + 2);
        EXPECT_EQ(calledAt - start, c.frame) << "duration " << c.delay;
        EXPECT_EQ(positionAtCall, Vec2(100, 50));
        node->removeFromParent();
    }
}

TEST_F(ActionsTest, LeftoverTimeCarriesIntoTheNextMember) {
    Node* node = stageNode();
    int calls = 0;
    // Two 0.05 s delays fit into one 0.1 s frame; the call-back runs in that same frame.
    node->runAction(Sequence::create(DelayTime::create(0.05f), DelayTime::create(0.05f),
                                     CallFunc::create([&] { ++calls; })));
    frames(1, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The rest of a frame goes into the next move: 0.1 s into a 0.2 s move after a 0.05 s delay
    // leaves it at a quarter.
    node->setPosition(0, 0);
    node->runAction(Sequence::create(DelayTime::create(0.05f), MoveBy::create(0.2f, Vec2(100, 0))));
    frames(1, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
}

TEST_F(ActionsTest, ActionStartedBetweenFramesTakesTheFullDurationWithoutLosingAFrame) {
    Node* node = stageNode();
    node->runAction(MoveBy::create(1, Vec2(30, 0)));
    // 30 units in 1 s is one unit a frame. The first frame already moves the node by 1, the action
    // is still running after 29 frames, and the 30th ends it.
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
    frames(28);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    frames(1);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30);
}

TEST_F(ActionsTest, ActionStartedFromACallBackIsFirstSteppedInTheNextPass) {
    Node* node = stageNode();
    node->runAction(Sequence::create(DelayTime::create(kFrame), CallFuncN::create([](Node* n) {
                                         n->runAction(MoveBy::create(10 * kFrame, Vec2(10, 0)));
                                     })));
    // This frame completes the delay and runs the call-back. The move it starts is not stepped in
    // the same pass, so x stays 0; the next frame covers a tenth of the way, which is 1.
    frames(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
    frames(1);
    EXPECT_NEAR(node->getPositionX(), 1, 1e-4);
}

TEST_F(ActionsTest, NodeRemovingItselfWithCleanupFromItsOwnCallBackIsSafe) {
    bool destroyed = false;
    Node* node = stageNode(&destroyed);
    int after = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([](Node* n) {
                                         n->removeFromParent(true);
                                     }),
                                     CallFunc::create([&] { ++after; })));
    // A second action on the same node shows that cleanup drops everything the node runs, not just
    // the sequence whose call-back asked for the removal.
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    frames(3);
    // Gone from the scene; its later members and its other action stopped; destroyed once the
    // pass let go of it.
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(director()->actionManager()->targetCount(), 0u);
}

TEST_F(ActionsTest, CallBackRemovingItsWholePanelIsSafe) {
    // A dialog button's animation ends by emptying and removing the dialog it sits in.
    bool panelGone = false, buttonGone = false;
    auto* panel = RecordingNode::make("panel", &panelGone);
    scene->addChild(panel);
    auto* button = RecordingNode::make("button", &buttonGone);
    panel->addChild(button);
    panel->addChild(Node::create());
    button->runAction(Sequence::create(DelayTime::create(0.1f), CallFuncN::create([](Node* n) {
                                           // The owner is fetched before the children go, because
                                           // afterwards the button is no longer a child of the
                                           // panel. The MoveBy behind this call-back is still
                                           // pending when its target leaves.
                                           Node* owner = n->getParent();
                                           owner->removeAllChildren(true);
                                           owner->removeFromParent(true);
                                       }),
                                       MoveBy::create(1, Vec2(5, 5))));
    frames(3);
    EXPECT_TRUE(panelGone);
    EXPECT_TRUE(buttonGone);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionsTest, RemoveSelfEndsTheSequenceAndFreesTheNode) {
    bool destroyed = false;
    Node* node = stageNode(&destroyed);
    node->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create()));
    // A fade of 0.2 s takes 6 frames: after 5 the node is alive, and in the 6th the fade ends,
    // RemoveSelf runs and the node is freed.
    frames(5);
    EXPECT_FALSE(destroyed);
    frames(1);
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionsTest, RemovingANodeWhileItsActionRunsStopsOrPausesIt) {
    bool destroyed = false;
    Node* cleaned = stageNode(&destroyed);
    cleaned->runAction(MoveBy::create(1, Vec2(30, 0)));
    Node* kept = stageNode();
    // This reference holds the node while it is out of the scene, whatever the scene and the
    // action do with theirs. It is given back at the end of the test.
    kept->retain();
    kept->runAction(MoveBy::create(1, Vec2(30, 0)));
    frames(10);
    // Removed from inside another node's call-back, in the middle of the pass.
    Node* remover = stageNode();
    remover->runAction(CallFunc::create([&] {
        cleaned->removeFromParent(true);
        kept->removeFromParent(false);
    }));
    frames(1);
    EXPECT_TRUE(destroyed);
    // Removal without cleanup keeps the move but pauses it, so these 30 frames add nothing to the
    // 11 steps already made.
    frames(30);
    EXPECT_NEAR(kept->getPositionX(), 11, 1e-3);  // its step in that pass ran before the removal
    scene->addChild(kept);
    // Entering the scene again resumes the move where it stopped: 11 steps done and 19 to go make
    // the full 30.
    frames(19);
    EXPECT_FLOAT_EQ(kept->getPositionX(), 30);
    static_cast<Ref*>(kept)->release();
}

TEST_F(ActionsTest, ActionsOfANodeOutsideTheRunningSceneWaitUntilItEnters) {
    // The node is autoreleased and has no parent, so through the 30 waiting frames it is the
    // reference held by its action that keeps it from dying at a drain.
    Node* node = Node::create();
    node->runAction(MoveTo::create(0.5f, Vec2(50, 0)));
    frames(30);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    scene->addChild(node);
    // 0.5 s is 15 frames. The node arrives after exactly that many in the scene, so none of the
    // waiting time was counted.
    frames(15);
    EXPECT_EQ(node->getPosition(), Vec2(50, 0));
}

TEST_F(ActionsTest, RunningActionsRetainTheirTarget) {
    bool destroyed = false;
    auto* node = new RecordingNode("loose", &destroyed);
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([] {})));
    // Gives up the reference from new, which leaves the action as the owner. Stopping the actions
    // then destroys the node, and the pointer must not be used after that.
    static_cast<Ref*>(node)->release();
    EXPECT_FALSE(destroyed);
    static_cast<Node*>(node)->stopAllActions();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestMemberAndRepeatRunsItsRounds) {
    Node* node = stageNode();
    int done = 0;
    node->runAction(Sequence::create(
        Spawn::create(MoveBy::create(2, Vec2(60, 0)), FadeOut::create(3)), CallFunc::create([&] { ++done; })));
    // The move ends after 60 frames, but the sequence waits for the 3 s fade, so the call-back
    // comes in frame 90.
    frames(60);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(done, 0);
    frames(30);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(node->getOpacity(), 0);

    // "(20,-20) over 1 s and back over 0.2 s", twice: back where it started after 2.4 s.
    node->setPosition(0, 0);
    MoveBy* there = MoveBy::create(1, Vec2(20, -20));
    node->runAction(Repeat::create(
        Sequence::create(there, MoveBy::create(0.2f, Vec2(-20, 20))), 2));
    frames(30);  // the return move already got the crumb of time left over in this frame
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
    EXPECT_NEAR(node->getPositionY(), -20, 1e-3);
    // One round lasts 1.2 s, so two rounds take 2.4 s or 72 frames: the 30 above and these 42.
    frames(42);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-4);
}

TEST_F(ActionsTest, RepeatForeverKeepsGoingUntilStopped) {
    Node* node = stageNode();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(RotateBy::create(0.5f, 180), CallFunc::create([&] { ++calls; }))));
    // 300 frames are 10 s, or 20 rounds of 0.5 s. Twenty half turns add up to 3600 degrees, a
    // whole number of turns, hence the comparison modulo 360.
    frames(300);
    EXPECT_EQ(calls, 20);
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 0, 1e-2);
    node->stopAllActions();
    frames(30);
    EXPECT_EQ(calls, 20);
}

TEST_F(ActionsTest, ReverseOfTheByFormsUndoesThem) {
    Node* node = stageNode();
    node->setPosition(10, 10);
    node->setScale(2);
    node->setRotation(30);
    auto* move = MoveBy::create(0.2f, Vec2(40, -20));
    auto* scale = ScaleBy::create(0.2f, 1.5f);
    auto* rotate = RotateBy::create(0.2f, 90);
    // The reversed actions are built before the originals have run, so they can rely only on the
    // stored change, not on a start state. Scale goes from 2 to 3 by the factor 1.5 and back to 2.
    node->runAction(Sequence::create(Spawn::create(move, scale, rotate),
                                     Spawn::create(move->reverse(), scale->reverse(), rotate->reverse())));
    frames(6);
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
    EXPECT_NEAR(node->getPositionY(), -10, 1e-3);
    EXPECT_NEAR(node->getScale(), 3, 1e-4);
    EXPECT_NEAR(node->getRotation(), 120, 1e-3);
    frames(6);
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-4);
    EXPECT_NEAR(node->getScale(), 2, 1e-5);
    EXPECT_NEAR(node->getRotation(), 30, 1e-4);

    LogCapture capture;
    EXPECT_EQ(MoveTo::create(1, Vec2())->reverse(), nullptr);  // "to" forms have none
    EXPECT_TRUE(capture.contains("no reverse"));
}

TEST_F(ActionsTest, ToFormsReachTheirExactFinalState) {
    Node* node = stageNode();
    node->setOpacity(200);
    node->setRotation(350);
    node->runAction(Spawn::create(FadeTo::create(0.3f, 60), TintTo::create(0.3f, 166, 166, 166),
                                  ScaleTo::create(0.3f, 0.6f, 0.5f), RotateTo::create(0.3f, 10)));
    frames(5);
    // Half-way the rotation went the short way (350 -> 370), not back through 180.
    EXPECT_GT(node->getRotation(), 350);
    frames(4);
    EXPECT_EQ(node->getOpacity(), 60);
    EXPECT_EQ(node->getColor(), Color3B(166, 166, 166));
    EXPECT_FLOAT_EQ(node->getScaleX(), 0.6f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);
    // The short way ends at 370 rather than 10, so the angle is compared modulo 360.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 10, 1e-3);
}

TEST_F(ActionsTest, PopupGrowsOnlyAfterItsDelay) {
    // Delay -> show -> scale 1.05 / 0.95 / 1.0, the way popups open.
    Node* popup = stageNode();
    popup->setVisible(false);
    popup->setScale(0);
    popup->runAction(Sequence::create(DelayTime::create(2), Show::create(), ScaleTo::create(0.06f, 1.05f),
                                      ScaleTo::create(0.08f, 0.95f), ScaleTo::create(0.08f, 1.0f)));
    frames(57);  // 1.9 s
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FLOAT_EQ(popup->getScale(), 0);
    // 67 frames are 2.233 s, just past the 2.22 s of the whole sequence. This works only because
    // leftover time is passed on: with each scale rounded up to whole frames (2, 3 and 3) it would
    // take 68.
    frames(10);  // 2.23 s: the three scales took 0.22 s
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FLOAT_EQ(popup->getScale(), 1.0f);
}

TEST_F(ActionsTest, InstantsAndSelectorCallBacks) {
    struct Target : Ref {
        void plain() { ++calls; }
        void withNode(Node* n) { nodes.push_back(n); }
        void withData(Node* n, void* d) {
            nodes.push_back(n);
            data = d;
        }
        int calls = 0;
        std::vector<Node*> nodes;
        void* data = nullptr;
    };
    auto* target = new Target;
    Node* node = stageNode();
    int marker = 0;
    // All six members are instant and run in a single frame, in order. Hide followed by
    // ToggleVisibility leaves the node visible, and the last two call-backs each add the node to
    // the list, which gives two entries.
    node->runAction(Sequence::create(
        Place::create(Vec2(7, 8)), Hide::create(), CallFunc::create(target, callSel(&Target::plain)),
        ToggleVisibility::create(), CallFuncN::create(target, callNodeSel(&Target::withNode)),
        CallFuncND::create(target, callNodeDataSel(&Target::withData), &marker)));
    EXPECT_EQ(target->refCount(), 4u);  // retained by its three call-backs
    frames(1);
    EXPECT_EQ(node->getPosition(), Vec2(7, 8));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(target->calls, 1);
    EXPECT_EQ(target->nodes, (std::vector<Node*>{node, node}));
    EXPECT_EQ(target->data, &marker);
    EXPECT_EQ(target->refCount(), 1u);  // the finished actions let go
    target->release();
}

}  // namespace
}  // namespace plat::coretest
