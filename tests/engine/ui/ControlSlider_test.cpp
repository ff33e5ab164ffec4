#include "engine/ui/ControlSlider.h"

#include "WidgetStage.h"

namespace plat::uitest {
namespace {

class ControlSliderTest : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        addFrame("slider_bg.png", Rect(0, 0, 400, 20));
        addFrame("slider_volume.png", Rect(0, 30, 400, 20));
        addFrame("btn_slider.png", Rect(0, 60, 40, 40));
        recorder = new EventRecorder;
    }
    void TearDown() override {
        recorder->release();
        WidgetStage::TearDown();
    }
    // Track from x 300 to 700 at y 200 (anchor (0, 0.5) as the settings panel puts it).
    ControlSlider* addSlider(float initial) {
        ControlSlider* slider = ControlSlider::create("slider_bg.png", "slider_volume.png", "btn_slider.png");
        slider->setAnchorPoint(Vec2(0, 0.5f));
        slider->setPosition(300, 200);
        slider->setValue(initial);
        slider->addTarget(recorder, controlSel(&EventRecorder::onEvent),
                                                    kControlEventValueChanged);
        scene()->addChild(slider);
        return slider;
    }
    EventRecorder* recorder = nullptr;
};

TEST_F(ControlSliderTest, ValuesAreClampedToZeroToHundredAndOnlyChangesAreReported) {
    ControlSlider* slider = addSlider(40);
    EXPECT_EQ(slider->minimumValue(), 0);
    EXPECT_EQ(slider->maximumValue(), 100);
    EXPECT_EQ(slider->getContentSize(), Size(400, 20));
    const struct {
        float set, shown;
    } cases[] = {{150, 100}, {100, 100}, {-5, 0}, {37.5f, 37.5f}};
    for (const auto& c : cases) {
        slider->setValue(c.set);
        EXPECT_EQ(slider->value(), c.shown) << c.set;
    }
    // 40 before the target came: not reported; 100, 0, 37.5 are; the second 100 is no change.
    EXPECT_EQ(recorder->count(kControlEventValueChanged), 3);
    // The progress shows the value's share of its image, the thumb sits at the value.
    EXPECT_FLOAT_EQ(slider->progressSprite()->textureRect().size.width, 150);
    EXPECT_FLOAT_EQ(slider->thumbSprite()->getPositionX(), 150);
}

TEST_F(ControlSliderTest, TapsAndDragsMoveTheValueAlongTheTrack) {
    ControlSlider* slider = addSlider(0);
    stage().tap(Vec2(400, 200));
    EXPECT_FLOAT_EQ(slider->value(), 25);
    EXPECT_EQ(recorder->count(kControlEventValueChanged), 1);

    recorder->events.clear();
    stage().drag(Vec2(400, 200), Vec2(600, 260), 4);  // the finger may leave the track sideways
    EXPECT_FLOAT_EQ(slider->value(), 75);
    EXPECT_EQ(recorder->count(kControlEventValueChanged), 4);

    stage().drag(Vec2(600, 200), Vec2(900, 200), 3);  // beyond the end
    EXPECT_FLOAT_EQ(slider->value(), 100);
    stage().tap(Vec2(250, 200));  // beside the track: not the slider's
    EXPECT_FLOAT_EQ(slider->value(), 100);
}

TEST_F(ControlSliderTest, ATouchPriorityBeforeAShieldTakesTheTouchAndDisabledTakesNone) {
    ControlSlider* slider = addSlider(0);
    CatchAllLayer* shield = CatchAllLayer::create(-128);
    scene()->addChild(shield);
    stage().tap(Vec2(500, 200));
    EXPECT_EQ(slider->value(), 0);  // behind the shield
    slider->setTouchPriority(-129);
    stage().tap(Vec2(500, 200));
    EXPECT_FLOAT_EQ(slider->value(), 50);
    EXPECT_EQ(shield->began, 1);
    slider->setEnabled(false);
    stage().tap(Vec2(600, 200));
    EXPECT_FLOAT_EQ(slider->value(), 50);
    EXPECT_EQ(shield->began, 2);
}

}  // namespace
}  // namespace plat::uitest
