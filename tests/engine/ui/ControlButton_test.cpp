/*
 * Presses, drags and switches a control button on a stage and checks the events it reports and the
 * look it shows. Touches go in at window points around a button centred on (400, 300), and a
 * recorder collects the touch-up-inside events of the buttons made by the shared helper. Other
 * tests add handlers of their own to see more events or to act from within one. The look is
 * checked by the name of the background frame, which follows the enabled, selected and pressed
 * states.
 */
#include "engine/ui/ControlButton.h"

#include "WidgetStage.h"
#include "engine/ui/LabelTTF.h"

namespace plat::uitest {
namespace {

class ControlButtonTest : public WidgetStage {
protected:
    void SetUp() override {
        WidgetStage::SetUp();
        // The four regions are 50 high and start 60 apart, so they do not overlap. All are 120x50,
        // so a change of look does not change the natural size.
        addFrame("btn_normal.png", Rect(0, 0, 120, 50));
        addFrame("btn_pressed.png", Rect(0, 60, 120, 50));
        addFrame("btn_disabled.png", Rect(0, 120, 120, 50));
        addFrame("btn_selected.png", Rect(0, 180, 120, 50));
        recorder = new EventRecorder;
    }
    void TearDown() override {
        // Gives up the reference from new in SetUp, before the base class takes the stage down.
        recorder->release();
        WidgetStage::TearDown();
    }

    // A button of the normal and pressed frames at (400, 300), reporting touch-up-inside.
    ControlButton* addButton(bool withDisabled = false) {
        ControlButton* button = ControlButton::create(Scale9Sprite::createWithSpriteFrameName("btn_normal.png"));
        button->setBackgroundForState(Scale9Sprite::createWithSpriteFrameName("btn_pressed.png"),
                                            ControlState::Highlighted);
        if (withDisabled)
            button->setBackgroundForState(Scale9Sprite::createWithSpriteFrameName("btn_disabled.png"),
                                                ControlState::Disabled);
        // Switched off so that a press changes only the background and the scale stays at 1.
        button->setZoomOnTouchDown(false);
        button->addTarget(recorder, controlSel(&EventRecorder::onEvent),
                                                    kControlEventTouchUpInside);
        button->setPosition(400, 300);
        scene()->addChild(button);
        return button;
    }

    EventRecorder* recorder = nullptr;
};

TEST_F(ControlButtonTest, SizedToTheNormalFrameAndCentredOnItsPosition) {
    ControlButton* button = addButton();
    EXPECT_EQ(button->getContentSize(), Size(120, 50));
    // Centred on the position: 400 - 60 = 340 and 300 - 25 = 275.
    EXPECT_EQ(button->worldBoundingBox(), Rect(340, 275, 120, 50));
    for (ControlState s : {ControlState::Normal, ControlState::Highlighted})
        EXPECT_EQ(button->backgroundForState(s)->getContentSize(), Size(120, 50));
    button->setPreferredSize(Size(200, 60));
    EXPECT_EQ(button->getContentSize(), Size(200, 60));
    // The preferred size is passed on to the backgrounds that are not showing too, so a press does
    // not make the button jump in size.
    EXPECT_EQ(button->backgroundForState(ControlState::Highlighted)->getContentSize(), Size(200, 60));
}

TEST_F(ControlButtonTest, TouchUpInsideReachesTheTargetWhateverThePath) {
    ControlButton* button = addButton();
    struct Case {
        const char* name;
        std::vector<Vec2> path;  // down, moves..., up
        int upInside;
    };
    // The button covers x 340 to 460, so 470 is 10 outside and 600 is far out. What counts is that
    // the touch began on the button and was released on it, not where it went in between.
    const Case cases[] = {
        {"tap on it", {Vec2(400, 300), Vec2(400, 300)}, 1},
        {"tap beside it", {Vec2(470, 300), Vec2(470, 300)}, 0},
        {"out and back in", {Vec2(400, 300), Vec2(600, 300), Vec2(410, 310), Vec2(410, 310)}, 1},
        {"released outside", {Vec2(400, 300), Vec2(600, 300), Vec2(600, 300)}, 0},
        {"began outside, released on it", {Vec2(600, 300), Vec2(400, 300), Vec2(400, 300)}, 0},
    };
    for (const Case& c : cases) {
        // All cases use the same button and recorder, so the earlier events have to go first.
        recorder->events.clear();
        stage().touchDown(1, c.path.front());
        // Sends only the points between the first and the last. A path of two points has no moves.
        for (size_t i = 1; i + 1 < c.path.size(); ++i) stage().touchMove(1, c.path[i]);
        stage().touchUp(1, c.path.back());
        EXPECT_EQ(recorder->count(kControlEventTouchUpInside), c.upInside) << c.name;
        EXPECT_EQ(recorder->events.size(), static_cast<size_t>(c.upInside)) << c.name << ": only the events asked for";
        if (c.upInside) {
            EXPECT_EQ(recorder->events.front().first, button) << c.name;
        }
    }
}

TEST_F(ControlButtonTest, PressedLookWithoutZoomAndEveryEventInOrder) {
    ControlButton* button = addButton();
    std::vector<unsigned> events;
    // This handler asks for a wide mask and sees every step of the path below, while the recorder
    // is still told only about touch-up-inside.
    button->addHandler([&](Ref*, unsigned e) { events.push_back(e); }, 0x1ff);
    stage().touchDown(1, Vec2(400, 300));
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_pressed.png");
    EXPECT_EQ(button->getScale(), 1.0f);
    stage().touchMove(1, Vec2(405, 300));
    stage().touchMove(1, Vec2(700, 300));
    // Leaving the button with the finger still down already takes the pressed look away.
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_normal.png");
    stage().touchMove(1, Vec2(710, 300));
    stage().touchMove(1, Vec2(400, 300));
    stage().touchUp(1, Vec2(400, 300));
    // Six touch steps give six events. The step that crosses the edge reports only the exit or the
    // enter, with no extra drag inside or outside.
    EXPECT_EQ(events, (std::vector<unsigned>{kControlEventTouchDown, kControlEventTouchDragInside,
                                             kControlEventTouchDragExit, kControlEventTouchDragOutside,
                                             kControlEventTouchDragEnter, kControlEventTouchUpInside}));
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_normal.png");

    // With zoom on touch down (the default of a new button) it grows while pressed.
    button->setZoomOnTouchDown(true);
    // A scale other than 1 shows that the zoom multiplies the current scale and that the release
    // returns to 0.7, not to 1.
    button->setScale(0.7f);
    stage().touchDown(1, Vec2(400, 300));
    EXPECT_FLOAT_EQ(button->getScale(), 0.7f * ControlButton::kZoomFactor);
    stage().touchUp(1, Vec2(400, 300));
    EXPECT_FLOAT_EQ(button->getScale(), 0.7f);
}

TEST_F(ControlButtonTest, EnablingShowsTheNormalOrDisabledLookAndADisabledButtonTakesNoTouch) {
    ControlButton* withFrame = addButton(true);
    ControlButton* without = addButton(false);
    without->setPosition(800, 300);
    // Stands behind the buttons to show whether a touch was taken or passed on.
    CatchAllLayer* behind = CatchAllLayer::create(10);
    scene()->addChild(behind);

    withFrame->setEnabled(false);
    without->setEnabled(false);
    EXPECT_EQ(withFrame->currentBackgroundFrame(), "btn_disabled.png");
    // Without a background for the disabled state the button falls back to the normal one.
    EXPECT_EQ(without->currentBackgroundFrame(), "btn_normal.png");
    stage().tap(Vec2(400, 300));
    EXPECT_EQ(recorder->events.size(), 0u);
    EXPECT_EQ(behind->began, 1);

    withFrame->setEnabled(true);
    EXPECT_EQ(withFrame->currentBackgroundFrame(), "btn_normal.png");
    stage().tap(Vec2(400, 300));
    EXPECT_EQ(recorder->count(kControlEventTouchUpInside), 1);
    EXPECT_EQ(behind->began, 1);  // the button swallows what it takes

    withFrame->setVisible(false);
    stage().tap(Vec2(400, 300));
    // A hidden button takes no touch even though it is enabled, so the count stays at 1.
    EXPECT_EQ(recorder->count(kControlEventTouchUpInside), 1);
}

TEST_F(ControlButtonTest, SelectedLookShowsUntilDeselected) {
    ControlButton* button = addButton(true);
    button->setBackgroundForState(Scale9Sprite::createWithSpriteFrameName("btn_selected.png"),
                                        ControlState::Selected);
    button->setSelected(true);
    EXPECT_EQ(button->state(), ControlState::Selected);
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_selected.png");
    button->setEnabled(false);
    // Disabled wins over selected, but the selection is kept and shows again as soon as the button
    // is enabled.
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_disabled.png");
    button->setEnabled(true);
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_selected.png");
    button->setSelected(false);
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_normal.png");
    // Exactly one background is visible at a time.
    int shown = 0;
    // Adds up the visibility flags as 0 or 1. This button has no title, so its children are the
    // backgrounds alone.
    for (Node* child : button->getChildren()) shown += child->isVisible();
    EXPECT_EQ(shown, 1);
}

TEST_F(ControlButtonTest, ATitleShowsTheTextAndColourOfTheLook) {
    ControlButton* button = ControlButton::create(LabelTTF::create("确定", "", 24),
                                                  Scale9Sprite::createWithSpriteFrameName("btn_normal.png"));
    button->setPosition(400, 300);
    scene()->addChild(button);
    button->setTitleForState("按下", ControlState::Highlighted);
    // Only the colour is set for the disabled state and only the text for the highlighted one.
    // Whatever a state lacks comes from the normal state, so the disabled title is red with the
    // normal text.
    button->setTitleColorForState(Color3B(255, 0, 0), ControlState::Disabled);
    // Fetched once and read through all the states below, so the test relies on the button
    // updating this one label instead of replacing it.
    auto* title = static_cast<LabelTTF*>(button->titleLabel());
    EXPECT_EQ(title->getString(), "确定");
    EXPECT_EQ(test::Stage::worldPos(title), Vec2(400, 300));
    stage().touchDown(1, Vec2(400, 300));
    EXPECT_EQ(title->getString(), "按下");
    stage().touchUp(1, Vec2(400, 300));
    button->setEnabled(false);
    EXPECT_EQ(title->getString(), "确定");
    EXPECT_EQ(title->getColor(), Color3B(255, 0, 0));
    button->setEnabled(true);
    EXPECT_EQ(title->getColor(), Color3B(255, 255, 255));
}

TEST_F(ControlButtonTest, ACallBackMayRemoveTheButton) {
    ControlButton* button = addButton();
    // Removes the sender while its own event is still being delivered. The button has to survive
    // until the delivery is over, and the test does not use its pointer after the tap.
    button->addHandler([](Ref* sender, unsigned) { static_cast<Node*>(sender)->removeFromParent(); },
                       kControlEventTouchUpInside);
    stage().tap(Vec2(400, 300));
    EXPECT_EQ(recorder->count(kControlEventTouchUpInside), 1);
    EXPECT_EQ(scene()->getChildrenCount(), 0u);
    // Runs a frame after the removal, so the next tap at the same spot shows that nothing is left
    // there to answer it.
    stage().frame();
    stage().tap(Vec2(400, 300));
    EXPECT_EQ(recorder->count(kControlEventTouchUpInside), 1);
}

}  // namespace
}  // namespace plat::uitest
