/*
 * Moves a scroll view by code and by simulated touches and checks where its content ends up, what
 * its delegate hears and what gets clipped. The offset is the content's bottom-left corner
 * relative to the view's, so with 400 high content in a 150 high view it runs from -250, showing
 * the top, to 0, showing the bottom. addView() builds that view with the shared ScrollLog as its
 * delegate, and most tests then compare the offset with the recorded ones. Touch points are in
 * world coordinates, while children are placed in content coordinates.
 */
#include "engine/ui/ScrollView.h"

#include "WidgetStage.h"
#include "engine/ui/ControlButton.h"

namespace plat::uitest {
namespace {

// Writes down the offset at every did-scroll.
class ScrollLog : public ScrollViewDelegate {
public:
    // The offset is recorded before the hook runs, so if the hook sets a new offset, the nested
    // call's entry follows the outer one.
    void didScroll(ScrollView* view) override {
        offsets.push_back(view->contentOffset());
        if (onScroll) onScroll(view);
    }
    std::vector<Vec2> offsets;
    std::function<void(ScrollView*)> onScroll;
};

// The log belongs to the fixture and is shared by every view a test adds, so a test clears it
// before checking a later step.
class ScrollViewTest : public WidgetStage {
protected:
    // A 500 x 150 view at (200, 100) over 500 x 400 content, scrolled to show the top.
    ScrollView* addView(ScrollViewDirection direction = ScrollViewDirection::Vertical) {
        ScrollView* view = ScrollView::create(Size(500, 150));
        view->setDirection(direction);
        view->setContentSize(Size(500, 400));
        view->setContentOffset(Vec2(0, -250));
        view->setPosition(200, 100);
        // Attached after the starting offset is set, so that the placement is not recorded. The
        // test for offsets set at once relies on this when it expects exactly one entry.
        view->setDelegate(&log);
        scene()->addChild(view);
        return view;
    }
    ScrollLog log;
};

TEST_F(ScrollViewTest, SizesLimitsAndChildrenGoIntoTheContainer) {
    ScrollView* view = addView();
    EXPECT_EQ(view->viewSize(), Size(500, 150));
    EXPECT_EQ(view->getContentSize(), Size(500, 150));  // the node itself is the view rectangle
    EXPECT_EQ(view->contentSize(), Size(500, 400));
    // The lower limit is view height minus content height, 150 - 400 = -250; the widths are equal,
    // so x has no room to move.
    EXPECT_EQ(view->minContainerOffset(), Vec2(0, -250));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    Node* child = Node::create();
    view->addChild(child, 0, 7);
    EXPECT_EQ(child->getParent(), view->container());
    view->removeChild(child);
    EXPECT_EQ(view->container()->getChildrenCount(), 0u);
    // Children added through the view land in the container, so the view's own count is not
    // affected by them.
    EXPECT_EQ(view->getChildrenCount(), 1u);  // the container stays
    EXPECT_EQ(view->contentOffset(), Vec2(0, -250));
    // Content smaller than the view rests at its top-left.
    view->setContentSize(Size(300, 100));
    // Content 100 high in a view 150 high is lifted by 50 so that the top edges meet. The
    // requested x of -40 falls back to 0 because the content is also narrower than the view.
    EXPECT_EQ(view->clampedOffset(Vec2(-40, 0)), Vec2(0, 50));
}

TEST_F(ScrollViewTest, OffsetsSetAtOnceOrAnimatedTellTheDelegate) {
    ScrollView* view = addView();
    view->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(log.offsets, std::vector<Vec2>{Vec2(0, -100)});  // synchronously, once

    log.offsets.clear();
    view->setContentOffset(Vec2(0, -40), true);
    // An animated move reports nothing at the call itself; the first report comes with the first
    // frame of time.
    EXPECT_TRUE(log.offsets.empty());
    stage().advance(0.2);
    EXPECT_FALSE(view->isAnimating());
    EXPECT_EQ(view->contentOffset(), Vec2(0, -40));
    ASSERT_GE(log.offsets.size(), 4u);  // every frame of the move
    // The first report must lie strictly between start and target, which shows that the move goes
    // in steps and does not jump.
    EXPECT_GT(log.offsets.front().y, -100);
    EXPECT_LT(log.offsets.front().y, -40);

    // A delegate may set the offset again from inside its call.
    log.onScroll = [](ScrollView* v) {
        // The strict comparison ends the recursion: -250 triggers a second call with -200, whose
        // own report no longer passes the test.
        if (v->contentOffset().y < -200) v->setContentOffset(Vec2(0, -200));
    };
    view->setContentOffset(Vec2(0, -250));
    EXPECT_EQ(view->contentOffset(), Vec2(0, -200));
}

TEST_F(ScrollViewTest, DragsMoveAlongTheDirectionAndArePulledBackPastAnEnd) {
    struct Case {
        const char* name;
        ScrollViewDirection direction;
        bool bounceable;
        Vec2 to;            // drag from (450, 175)
        Vec2 whileHeld;     // offset before release
        Vec2 afterRelease;
    };
    // Expected offsets are start plus finger travel on the followed axes. From -250, a travel of
    // +60 gives -190, which is in range and stays; -50 gives -300, which is past the limit and
    // returns to -250. Sideways, the content is exactly as wide as the view, so -20 is allowed
    // while held and returns to 0 on release.
    const Case cases[] = {
        {"vertical follows y only", ScrollViewDirection::Vertical, true, Vec2(500, 235), Vec2(0, -190), Vec2(0, -190)},
        {"past the bottom end", ScrollViewDirection::Vertical, true, Vec2(450, 125), Vec2(0, -300), Vec2(0, -250)},
        {"past the top end", ScrollViewDirection::Vertical, true, Vec2(450, 235), Vec2(0, 40), Vec2(0, 0)},
        {"not bounceable stops at the end", ScrollViewDirection::Vertical, false, Vec2(450, 125), Vec2(0, -250), Vec2(0, -250)},
        {"horizontal ignores y", ScrollViewDirection::Horizontal, true, Vec2(430, 240), Vec2(-20, -250), Vec2(0, -250)},
        {"both follows x and y", ScrollViewDirection::Both, true, Vec2(430, 195), Vec2(-20, -230), Vec2(0, -230)},
    };
    for (const Case& c : cases) {
        // Takes out the previous case's view, which would otherwise lie under the same touch point
        // and share the log.
        scene()->removeAllChildren();
        ScrollView* view = addView(c.direction);
        // From the usual -250 a travel of 60 would end at -190, far from the limit. Starting at
        // -20 it reaches 40, past the upper end at 0.
        if (std::string(c.name) == "past the top end") view->setContentOffset(Vec2(0, -20));
        view->setBounceable(c.bounceable);
        log.offsets.clear();
        stage().touchDown(1, Vec2(450, 175));
        stage().touchMove(1, c.to);
        EXPECT_EQ(view->contentOffset(), c.whileHeld) << c.name;
        stage().touchUp(1, c.to);
        // Read directly after the release, with no time advanced in between, so the pull back to
        // the limit may not depend on later frames.
        EXPECT_EQ(view->contentOffset(), c.afterRelease) << c.name;
        ASSERT_FALSE(log.offsets.empty()) << c.name;
        EXPECT_EQ(log.offsets.back(), c.afterRelease) << c.name;
    }
}

TEST_F(ScrollViewTest, TouchesOffTakeNothingAndOnTheViewDoesNotSwallow) {
    ScrollView* view = addView();
    CatchAllLayer* behind = CatchAllLayer::create(5);
    scene()->addChild(behind);
    stage().drag(Vec2(450, 175), Vec2(450, 200), 2);
    EXPECT_EQ(view->contentOffset(), Vec2(0, -225));
    EXPECT_EQ(behind->began, 1);  // the view took the drag and let it through
    view->setTouchEnabled(false);
    stage().drag(Vec2(450, 175), Vec2(450, 200), 2);
    EXPECT_EQ(view->contentOffset(), Vec2(0, -225));
    // With touches off, the drag reaches the layer as before, but the view stays where the first
    // drag left it.
    EXPECT_EQ(behind->began, 2);
}

TEST_F(ScrollViewTest, ClipsDrawingAndTouchesToItsRectangle) {
    ScrollView* view = addView();
    addFrame("row.png", 100, 40);
    // The view spans world y 100..250 and shows content y 250..400. A button below it, and one
    // across its top edge (world y 220..260).
    ControlButton* hidden = ControlButton::create(Scale9Sprite::createWithSpriteFrameName("row.png"));
    // World y is view y plus offset plus content y: 100 - 250 + 200 = 50 here, and 100 - 250 + 390
    // = 240 for the next button.
    hidden->setPosition(250, 200);  // world (450, 50)
    view->addChild(hidden);
    ControlButton* shown = ControlButton::create(Scale9Sprite::createWithSpriteFrameName("row.png"));
    shown->setPosition(250, 390);
    view->addChild(shown);
    int hiddenTaps = 0, shownTaps = 0;
    hidden->addHandler([&](Ref*, unsigned) { ++hiddenTaps; }, kControlEventTouchUpInside);
    shown->addHandler([&](Ref*, unsigned) { ++shownTaps; }, kControlEventTouchUpInside);
    // The returned point proves that the tap did land on the button's centre, so the missing
    // callback below comes from the clipping and not from a bad aim.
    EXPECT_EQ(stage().tapNode(hidden), Vec2(450, 50));
    stage().tap(Vec2(450, 245));  // inside the view, on the shown button's lower half
    stage().tap(Vec2(450, 255));  // above the view, on the shown button's upper half
    EXPECT_EQ(shownTaps, 1);
    EXPECT_EQ(hiddenTaps, 0);

    const std::vector<DrawCommand> own = ownCommands(view);
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0].kind, DrawCommand::Kind::PushClip);
    EXPECT_EQ(own[0].rect, Rect(0, 0, 500, 150));
    // The clip is pushed with the view's own commands and popped in this second call, so the
    // children's drawing falls between the two. Push and pop must stay paired.
    DrawList after;
    view->drawAfterChildren(after, DrawState());
    ASSERT_EQ(after.commands().size(), 1u);
    EXPECT_EQ(after.commands()[0].kind, DrawCommand::Kind::PopClip);

    view->setClippingToBounds(false);
    EXPECT_TRUE(ownCommands(view).empty());
    // The same point that was ignored above now reaches the button: the one setting governs both
    // the drawing clip and the touch area.
    stage().tap(Vec2(450, 255));
    EXPECT_EQ(shownTaps, 2);
}

}  // namespace
}  // namespace plat::uitest
