// Random but repeatable mixes of tree changes, actions, timers and scene changes, where
// call-backs remove nodes (themselves, their parents, others) while actions and timers run.
// Run under ASan this shows that no call reaches a destroyed node; the checks below hold the
// tree's own invariants.
#include <random>

#include "CoreFixture.h"
#include "engine/core/Actions.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"

namespace plat::coretest {
namespace {

class SceneGraphStress : public CoreTest {
protected:
    void TearDown() override {
        for (Node* n : pool) static_cast<Ref*>(n)->release();
        pool.clear();
        CoreTest::TearDown();
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    Node* anyPoolNode() { return pool[static_cast<size_t>(pick(static_cast<int>(pool.size())))]; }

    // A node the tree alone keeps: it dies when removed.
    Node* transient() {
        Node* n = Node::create();
        n->setTag(-2);
        return n;
    }

    // The call-back's victim choice, by the node the action runs on.
    void mischief(Node* n) {
        ++mischiefRuns;
        switch (pick(6)) {
            case 0: n->removeFromParent(true); break;
            case 1:
                if (n->getParent()) n->getParent()->removeFromParent(pick(2) == 0);
                break;
            case 2: anyPoolNode()->removeFromParent(pick(2) == 0); break;
            case 3: n->removeAllChildren(true); break;
            case 4: n->runAction(Sequence::create(DelayTime::create(0.05f), RemoveSelf::create())); break;
            default: {
                Node* host = director()->runningScene();
                if (host && pick(2) == 0) host->addChild(transient(), pick(3));
                break;
            }
        }
    }

    FiniteTimeAction* randomAction() {
        auto callback = CallFuncN::create([this](Node* n) { mischief(n); });
        switch (pick(4)) {
            case 0: return Sequence::create(MoveBy::create(0.1f * static_cast<float>(pick(4)), Vec2(3, 0)), callback);
            case 1: return Sequence::create(DelayTime::create(0.03f), callback, FadeOut::create(0.1f));
            case 2: return Repeat::create(Sequence::create(RotateBy::create(0.05f, 90), callback), 3);
            default: return Spawn::create(ScaleTo::create(0.2f, 2), Sequence::create(DelayTime::create(0.1f), callback));
        }
    }

    void step() {
        Scene* scene = director()->runningScene();
        switch (pick(9)) {
            case 0:
            case 1: {
                Node* parent = pick(3) == 0 || !scene ? anyPoolNode() : static_cast<Node*>(scene);
                Node* child = pick(2) == 0 ? anyPoolNode() : transient();
                if (!child->getParent() && child != parent) {
                    bool cycle = false;
                    for (Node* p = parent; p; p = p->getParent()) cycle = cycle || p == child;
                    if (!cycle) parent->addChild(child, pick(5) - 2);
                }
                break;
            }
            case 2: anyPoolNode()->removeFromParent(pick(2) == 0); break;
            case 3: anyPoolNode()->runAction(randomAction()); break;
            case 4: {
                Node* n = anyPoolNode();
                n->scheduleOnce([this, n](float) { mischief(n); }, 0.05f * static_cast<float>(pick(4)), "m");
                break;
            }
            case 5:
                if (Node* p = anyPoolNode()->getParent()) p->reorderChild(p->getChildren().front(), pick(5));
                break;
            case 6:
                if (pick(4) == 0) {
                    Scene* next = Scene::create();
                    for (int i = 0; i < 3; ++i) next->addChild(transient());
                    if (pick(2) == 0)
                        director()->replaceScene(TransitionFade::create(0.1f, next));
                    else
                        director()->replaceScene(next);
                }
                break;
            default: frames(1 + pick(3)); break;
        }
    }

    void checkTree(const Node* node, int depth = 0) {
        ASSERT_LT(depth, 64);
        for (const Node* child : node->getChildren()) {
            ASSERT_EQ(child->getParent(), node);
            ASSERT_EQ(child->isRunning(), node->isRunning());
            checkTree(child, depth + 1);
        }
    }

    int mischiefRuns = 0;
    std::mt19937 rng;
    std::vector<Node*> pool;  // retained by the test, so it can keep pointing at them
};

TEST_F(SceneGraphStress, RemovalsFromCallBacksNeverReachDestroyedNodes) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        rng.seed(seed);
        runScene(Scene::create());
        for (int i = 0; i < 12; ++i) {
            Node* n = Node::create();
            n->retain();
            n->setTag(i);
            pool.push_back(n);
        }
        for (int i = 0; i < 1000; ++i) step();
        frames(30);
        if (Scene* running = director()->runningScene()) checkTree(running);
        for (Node* n : pool) {
            if (Node* p = n->getParent()) {
                const auto& siblings = p->getChildren();
                ASSERT_NE(std::find(siblings.begin(), siblings.end(), n), siblings.end());
            }
            checkTree(n);
        }
        // After a purge nothing is left scheduled or running.
        resetEngineCore();
        director()->setOpenGLView(GLView::getInstance());
        for (Node* n : pool) {
            n->removeFromParent(true);
            n->removeAllChildren(true);
        }
        EXPECT_EQ(director()->actionManager()->targetCount(), 0u);
        EXPECT_EQ(director()->scheduler()->targetCount(), 1u);
        for (Node* n : pool) static_cast<Ref*>(n)->release();
        pool.clear();
    }
    // The mixes did exercise the call-backs (not a count to meet, a check that the test bites).
    EXPECT_GT(mischiefRuns, 1000) << mischiefRuns;
}

}  // namespace
}  // namespace plat::coretest
