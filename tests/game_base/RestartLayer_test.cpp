/*
 * Checks a layer with a continue button and an exit button, whose status decides what is shown and
 * whether touches get past it. Status 1 shows both buttons and swallows touches beside them,
 * status 2 shows only continue and lets touches through, and status 0 hides the layer. Presses
 * arrive at the target through one selector, with the button and the argument given at creation. A
 * touch probe in the same scene counts the taps that the layer lets pass.
 */
#include "game_base/RestartLayer.h"

#include <vector>

#include "TableStage.h"
#include "TouchProbe.h"

using namespace plat;

namespace {

// The target of the layer's buttons: the tags pressed and the argument each brought.
class RestartTarget : public Ref {
public:
    void pressed(Node* button, void* arg) {
        // A press without a button is recorded as -1, so it shows up in a failed comparison
        // instead of crashing the test.
        tags.push_back(button ? button->getTag() : -1);
        args.push_back(arg);
    }
    std::vector<int> tags;
    std::vector<void*> args;
};

class RestartLayerTest : public TableStageTest {
protected:
    RestartLayer* addLayer(bool showExit) {
        RestartLayer* layer = RestartLayer::create(&m_target, static_cast<SEL_CallFuncND>(&RestartTarget::pressed),
                                                   &m_arg, showExit);
        scene()->addChild(layer, 5);
        stage().frame();
        return layer;
    }
    RestartTarget m_target;
    int m_arg = 7;
    int m_probeTaps = 0;
};

TEST_F(RestartLayerTest, EachStatusPlacesTheButtonsAndDecidesWhoGetsTouches) {
    addTouchProbe(scene(), &m_probeTaps);
    RestartLayer* layer = addLayer(true);
    // Well above the buttons, whose highest place is 640 * 0.55 = 352, so a tap here meets only
    // the layer or the probe.
    const Vec2 empty(100, 600);

    struct Case {
        int status;
        bool shown, exitShown;
        float exitY, continueY;
        uint8_t opacity;
        bool swallows;
    };
    // Heights are shares of a 640 high design: with both buttons exit sits at 288 and continue at
    // 352, while continue alone sits at 300.8. Values of hidden parts are placeholders and are not
    // compared. The layer starts in status 1, so beginning with 2 makes each row a real change.
    const Case cases[] = {
        {2, true, false, 0, 640 * 0.47f, 0, false},
        {1, true, true, 640 * 0.45f, 640 * 0.55f, 128, true},
        {0, false, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        layer->setRestartStatus(c.status);
        stage().frame();
        EXPECT_EQ(layer->getRestartStatus(), c.status);
        EXPECT_EQ(plat::test::Stage::isShown(layer), c.shown);
        EXPECT_EQ(plat::test::Stage::isShown(layer->exitButton()), c.exitShown);
        if (c.exitShown) {
            EXPECT_FLOAT_EQ(layer->exitButton()->getPositionY(), c.exitY);
        }
        if (c.shown) {
            EXPECT_FLOAT_EQ(layer->continueButton()->getPositionY(), c.continueY);
            EXPECT_FLOAT_EQ(layer->continueButton()->getPositionX(), 480);
            EXPECT_EQ(layer->getOpacity(), c.opacity);
        }
        EXPECT_EQ(layer->isTouchEnabled(), c.swallows);

        // The probe's count runs on through all rounds, so only its growth in this round is
        // compared.
        const int before = m_probeTaps;
        stage().tap(empty);
        EXPECT_EQ(m_probeTaps, before + (c.swallows ? 0 : 1));

        m_target.tags.clear();
        const Vec2 exitAt = plat::test::Stage::worldPos(layer->exitButton());
        const Vec2 continueAt = plat::test::Stage::worldPos(layer->continueButton());
        if (c.exitShown) stage().tap(exitAt);
        // Continue is tapped in status 0 as well: the hidden button must not answer, and the
        // expected list stays empty.
        stage().tap(continueAt);
        std::vector<int> expected;
        if (c.exitShown) expected.push_back(4351);
        if (c.shown) expected.push_back(4352);
        EXPECT_EQ(m_target.tags, expected);
        // Arguments are not cleared between rounds, so this goes over all presses so far.
        for (void* arg : m_target.args) EXPECT_EQ(arg, &m_arg);
    }
    layer->setRestartStatus(9);  // unknown: nothing changes
    EXPECT_EQ(layer->getRestartStatus(), 0);
    EXPECT_FALSE(plat::test::Stage::isShown(layer));
}

// The exit flag picks the first status, 1 with the button and 2 without. Only status 1 registers
// the layer for touches, since status 2 has to let them through.
TEST_F(RestartLayerTest, StartsAsItsExitFlagSaysAndSwallowsAtMinus500) {
    RestartLayer* withExit = addLayer(true);
    EXPECT_EQ(withExit->getRestartStatus(), 1);
    EXPECT_EQ(withExit->getTouchPriority(), -500);
    EXPECT_TRUE(withExit->isTouchRegistered());
    withExit->removeFromParent();
    RestartLayer* without = addLayer(false);
    EXPECT_EQ(without->getRestartStatus(), 2);
    EXPECT_FALSE(plat::test::Stage::isShown(without->exitButton()));
    EXPECT_FALSE(without->isTouchRegistered());
}

// A button of another layer at a priority between the menu's and the layer's own (-500) is
// still reached by nothing while status 1 swallows; a tap on continue still works.
TEST_F(RestartLayerTest, SwallowingStopsEvenMenusOfHigherPriorityThanTheTable) {
    int taps = 0;
    MenuItem* probe = addTouchProbe(scene(), &taps);
    // Lower numbers are served first, so the layer at -500 gets the touch just ahead of this menu
    // and keeps it.
    static_cast<Menu*>(probe->getParent())->setTouchPriority(-499);
    RestartLayer* layer = addLayer(true);
    stage().tap(Vec2(50, 50));
    EXPECT_EQ(taps, 0);
    // The layer's own button must still answer, so the swallowing may not come ahead of its menu.
    stage().tapNode(layer->continueButton());
    EXPECT_EQ(m_target.tags, std::vector<int>{4352});
}

}  // namespace
