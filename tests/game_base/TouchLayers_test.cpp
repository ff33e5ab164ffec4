/*
 * Checks which touches the mask, the shield and the no-touch layer keep from the nodes below, and
 * how a TouchLayer passes touches to its sink. The first fixture lays a full-window probe under
 * the widgets, and its tap count tells whether a touch got past. Lower priority numbers are served
 * first, so the results turn on how a layer's number compares with the probe's -128.
 */
#include <string>
#include <vector>

#include "TableStage.h"
#include "TouchProbe.h"
#include "engine/ui/Sprite.h"
#include "game_base/NoTouchLayer.h"
#include "game_base/ShieldLayer.h"
#include "game_base/TouchLayer.h"

using namespace plat;

namespace {

class TouchLayersTest : public TableStageTest {
protected:
    void SetUp() override {
        // The base has to run first: it creates the scene that the probe is added to.
        TableStageTest::SetUp();
        addTouchProbe(scene(), &m_probeTaps);
    }
    int m_probeTaps = 0;
};

TEST_F(TouchLayersTest, TheMaskSwallowsTapsAndDarkensTheNode) {
    Node* panel = Node::create();
    scene()->addChild(panel, 20);
    ShieldLayer* shield = nullptr;
    // The shield goes to the panel's parent and the dark sprite into the panel itself, so the
    // panel must already be in the scene. Order -127 puts the sprite behind the panel's ordinary
    // children.
    pfCreateMaskLayer(panel, &shield);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(shield->getParent(), scene());
    EXPECT_EQ(shield->getTouchPriority(), -128);
    Sprite* mark = stage().spriteWithFrame("bg_mark.png", panel);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getZOrder(), -127);
    stage().frame();
    stage().tap(Vec2(300, 300));
    EXPECT_EQ(m_probeTaps, 0);

    // Only the shield is removed and the dark sprite stays, so the tap that now arrives shows that
    // the shield alone does the blocking.
    shield->removeFromParent();
    stage().tap(Vec2(300, 300));
    EXPECT_EQ(m_probeTaps, 1);

    ShieldLayer* untouched = nullptr;
    // Without a node nothing is created and the output pointer keeps its value.
    pfCreateMaskLayer(nullptr, &untouched);
    EXPECT_EQ(untouched, nullptr);
}

TEST_F(TouchLayersTest, AShieldSwallowsAtItsPriorityOnly) {
    // 10 comes after -128, so the probe takes the tap first and counts it. The shield at -200
    // below comes before it, and the count stays at 1.
    ShieldLayer* behind = ShieldLayer::create(10);  // after the probe's menu (-128)
    scene()->addChild(behind);
    stage().frame();
    stage().tap(Vec2(300, 300));
    EXPECT_EQ(m_probeTaps, 1);
    ShieldLayer* ahead = ShieldLayer::create(-200);
    scene()->addChild(ahead);
    stage().frame();
    stage().tap(Vec2(300, 300));
    EXPECT_EQ(m_probeTaps, 1);
}

TEST_F(TouchLayersTest, NoTouchLayerStopsTouchesBeforeEveryone) {
    int urgent = 0;
    MenuItem* probe = addTouchProbe(scene(), &urgent);
    // This probe is far ahead of the cover's -1280 and still must get nothing, so the cover's
    // priority alone can't account for the result.
    static_cast<Menu*>(probe->getParent())->setTouchPriority(-100000);
    NoTouchLayer* layer = NoTouchLayer::create();
    scene()->addChild(layer);
    stage().frame();
    auto* cover = stage().findOf<Menu>([](const Menu* m) { return m->getTouchPriority() == -1280; }, layer);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->getChildrenCount(), 1u);
    EXPECT_EQ(cover->getChildren()[0]->getContentSize(), Size(960, 640));
    stage().tap(Vec2(300, 300));
    stage().drag(Vec2(100, 100), Vec2(400, 300));
    EXPECT_EQ(urgent, 0);
    EXPECT_EQ(m_probeTaps, 0);
}

// Returning true from touchBegan claims the touch, which is what lets the moves and the end
// follow.
class RecordingSink : public ITouchSink {
public:
    bool touchBegan(Touch*) override {
        calls.push_back("began");
        return true;
    }
    void touchMoved(Touch*) override { calls.push_back("moved"); }
    void touchEnded(Touch*) override { calls.push_back("ended"); }
    std::vector<std::string> calls;
};

class TouchLayerTest : public TableStageTest {};

TEST_F(TouchLayerTest, TouchLayerForwardsToItsSinkWhileEnabled) {
    RecordingSink sink;
    TouchLayer* layer = TouchLayer::create();
    layer->setSink(&sink);
    scene()->addChild(layer);
    stage().frame();
    stage().tap(Vec2(10, 10));
    EXPECT_TRUE(sink.calls.empty());  // not enabled yet

    layer->setTouchEnabled(true);
    EXPECT_EQ(layer->getTouchPriority(), 1);
    // The drag is made in 2 steps, hence two "moved" entries between "began" and "ended".
    stage().drag(Vec2(10, 10), Vec2(200, 10), 2);
    EXPECT_EQ(sink.calls, (std::vector<std::string>{"began", "moved", "moved", "ended"}));

    sink.calls.clear();
    layer->setTouchEnabled(false);
    stage().drag(Vec2(10, 10), Vec2(200, 10), 2);
    EXPECT_TRUE(sink.calls.empty());
    // The scene holds the layer until TearDown, after the local sink is gone, so the pointer is
    // cleared here.
    layer->setSink(nullptr);
}

}  // namespace
