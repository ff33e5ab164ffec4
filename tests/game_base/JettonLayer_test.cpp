/*
 * Checks how an amount turns into chip sprites and where they come to rest. Each chip is a child
 * of one sprite batch, which the tests read for frames, positions and scales. A chip flies from
 * its start point to its target, but with a start of (0, 0) it stands at the target at once, so
 * those tests need no time to pass.
 */
#include "game_base/JettonLayer.h"

#include <string>
#include <vector>

#include "TableStage.h"
#include "engine/base/Log.h"

using namespace plat;

namespace {

class JettonLayerTest : public TableStageTest {
protected:
    JettonLayer* addLayer() {
        JettonLayer* layer = JettonLayer::create();
        scene()->addChild(layer);
        return layer;
    }
    static std::vector<std::string> chipFrames(JettonLayer* layer) {
        std::vector<std::string> names;
        for (Node* chip : layer->batch()->getChildren()) names.push_back(static_cast<Sprite*>(chip)->spriteFrameName());
        return names;
    }
};

TEST_F(JettonLayerTest, AmountsBreakIntoTheLargestChipsFirst) {
    struct Case {
        long amount;
        std::vector<std::string> frames;
    };
    // The frame name gives the value in hundreds: chip10.png is worth 1000 and chip0_5.png 50. So
    // 1270 breaks into 1000 + 200 + 50 + 20. The smallest chip is worth 10, so 1000019 gives
    // 1000000 + 10 and the last 9 is dropped, while amounts below 10 give no chips.
    const std::vector<Case> cases = {
        {1270, {"chip10.png", "chip2.png", "chip0_5.png", "chip0_2.png"}},
        {9, {}},
        {0, {}},
        {-300, {}},
        {10, {"chip0_1.png"}},
        {1000019, {"chip10000.png", "chip0_1.png"}},
        {2000000, {"chip10000.png", "chip10000.png"}},
        {35000, {"chip200.png", "chip100.png", "chip50.png"}},
    };
    JettonLayer* layer = addLayer();
    EXPECT_EQ(layer->batch()->textureKey().find("vm_public/pub_game.pvr.ccz") != std::string::npos, true)
        << layer->batch()->textureKey();
    EXPECT_EQ(layer->batch()->capacity(), 29u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        layer->addJetton(c.amount, Vec2(300, 200), Vec2(0, 0));
        EXPECT_EQ(chipFrames(layer), c.frames);
        for (Node* chip : layer->batch()->getChildren()) {
            EXPECT_FALSE(static_cast<Sprite*>(chip)->isPlaceholder());
            EXPECT_FLOAT_EQ(chip->getScale(), 0.7f);
            EXPECT_EQ(chip->getPosition(), Vec2(300, 200));
        }
        // Chips add up over calls, so without this the next case would also see the chips of this
        // one.
        layer->clearAllJetton();
    }
}

TEST_F(JettonLayerTest, ChipsFlyFromTheStartInFourTenthsOfASecondAndPileUp) {
    JettonLayer* layer = addLayer();
    layer->setIsPile(true);
    layer->addJetton(1270, Vec2(300, 200), Vec2(100, 100));
    // A reference to the live list, so chips.back() at the end finds the chip added last.
    const auto& chips = layer->batch()->getChildren();
    ASSERT_EQ(chips.size(), 4u);
    for (Node* chip : chips) EXPECT_EQ(chip->getPosition(), Vec2(100, 100));
    stage().advance(0.2);
    // After 0.2 seconds the chip is under way, at neither end of its path.
    EXPECT_NE(chips[0]->getPosition(), Vec2(100, 100));
    EXPECT_NE(chips[0]->getPosition(), Vec2(300, 200));
    stage().advance(0.25);
    // By 0.45 seconds the flight is over. Each chip of a pile rests 5 points above the one before,
    // here at y 200, 205, 210 and 215.
    for (size_t n = 0; n < chips.size(); ++n) EXPECT_EQ(chips[n]->getPosition(), Vec2(300, 200 + 5.0f * n)) << n;

    // The joint move gives up the pile offsets: all chips meet at exactly this point.
    layer->moveAllJettonTo(Vec2(480, 600));
    stage().advance(0.45);
    for (Node* chip : chips) EXPECT_EQ(chip->getPosition(), Vec2(480, 600));
    layer->setJettonScale(1.0f);
    for (Node* chip : chips) EXPECT_FLOAT_EQ(chip->getScale(), 1.0f);
    // The new scale also holds for chips added later, which would otherwise start at 0.7.
    layer->addJetton(10, Vec2(0, 0), Vec2(0, 0));
    EXPECT_FLOAT_EQ(chips.back()->getScale(), 1.0f);
}

TEST_F(JettonLayerTest, ChipsScatterInsideTheRectangle) {
    JettonLayer* layer = addLayer();
    const Rect area(200, 100, 120, 80);
    // Has to exist before the chips are added, because each landing place is looked up in it
    // below.
    LogCapture log;
    for (int round = 0; round < 20; ++round) layer->addJetton(1270, area, Vec2(0, 0));
    ASSERT_EQ(layer->batch()->getChildrenCount(), 80u);
    for (Node* chip : layer->batch()->getChildren()) {
        const Vec2 p = chip->getPosition();
        // Chips keep 10 points clear of the edges: x runs from 200 + 10 to just below 200 + 120 -
        // 10 = 310, and y from 110 to just below 170.
        EXPECT_GE(p.x, 210);
        EXPECT_LT(p.x, 310);
        EXPECT_GE(p.y, 110);
        EXPECT_LT(p.y, 170);
        EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));  // truncated to whole points
        const std::string place = std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
        EXPECT_TRUE(log.contains(place)) << place;
    }
    // A rectangle too small to scatter in keeps the chips in its middle.
    layer->clearAllJetton();
    // A width of 10 and a height of 0 leave no room between the margins, so the chip goes to x =
    // 50 + 10 / 2 = 55 and y = 60.
    layer->addJetton(20, Rect(50, 60, 10, 0), Vec2(0, 0));
    ASSERT_EQ(layer->batch()->getChildrenCount(), 1u);
    EXPECT_EQ(layer->batch()->getChildren()[0]->getPosition(), Vec2(55, 60));
}

}  // namespace
