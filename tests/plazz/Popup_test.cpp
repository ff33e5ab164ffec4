/*
 * Drives popup() and jwPopup() on a test stage and checks the box they put up: its place above a
 * touch shield, its button row, its looks, its delayed opening and its closing. The tests share
 * the PopupTest fixture: open() shows a box with the recorder as its callback target and lets the
 * opening animation end, and box() finds it again in the running scene by kPopupTag. Closing is
 * judged one frame after the tap, so a stage().frame() stands between the tap and the look for the
 * box. The inherited nodes m_corner and m_under lie below the box and count the touches that get
 * through to them.
 */
#include "plazz/Popup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ModalStage.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "game_base/ShieldLayer.h"
#include "net/TextConvert.h"
#include "plazz/Dialog.h"

namespace {

// Adds the popup helpers to ModalStage. They look a box up by its tag on every call and keep no
// pointer, so a closed box is simply not found.
class PopupTest : public ModalStage {
protected:
    // Returns null when no box came up, so callers assert the result before using it. The style is
    // a set of bits: the low five choose buttons, 0x20 and 0x40 choose the look.
    Dialog* open(int style, const std::string& text = "请稍候", float delay = 0) {
        popup("标题", text, style, delay, &recorder, plat::callNodeSel(&PressRecorder::onButton));
        // The box stays at scale 0 until its delay is over, so the 0.3 s for the animation has to
        // be added to the delay.
        stage().advance(delay + 0.3);  // past the opening animation
        return box();
    }
    // Gives one box at most. With two boxes up it can't tell which one is meant, so the test that
    // stacks them collects them by tag from the stage instead.
    Dialog* box() const { return dynamic_cast<Dialog*>(scene()->getChildByTag(kPopupTag)); }
    // The tags of the box's button row from left to right, then the close button's (it stands
    // in the top right corner, not in the row).
    static std::vector<int> tagsLeftToRight(Dialog* dialog) {
        std::vector<plat::Node*> items;
        // The close item is a child of the same menu, so it has to be taken out before the row is
        // sorted by x.
        for (plat::Node* item : dialog->buttonMenu()->getChildren())
            if (item != dialog->closeItem()) items.push_back(item);
        if (dialog->closeItem()) {
            // The close item must be the menu's last child; its tag is appended last below to
            // match.
            EXPECT_EQ(dialog->buttonMenu()->getChildren().back(), dialog->closeItem());
        }
        // A stable sort keeps buttons that share an x in child order, so the result doesn't change
        // from run to run.
        std::stable_sort(items.begin(), items.end(), [](plat::Node* a, plat::Node* b) {
            return a->getPositionX() < b->getPositionX();
        });
        std::vector<int> tags;
        for (plat::Node* item : items) tags.push_back(item->getTag());
        if (dialog->closeItem()) tags.push_back(dialog->closeItem()->getTag());
        return tags;
    }
    // The item must be a MenuItemSprite, since the cast is unchecked. A normal image that is not a
    // Sprite gives an empty name, which fails the comparisons as a plain mismatch.
    static std::string normalFrameOf(plat::Node* item) {
        auto* sprite = dynamic_cast<plat::Sprite*>(static_cast<plat::MenuItemSprite*>(item)->normalImage());
        return sprite ? sprite->spriteFrameName() : "";
    }
};

TEST_F(PopupTest, StandsOnTopOfAShieldAndOnlyItsButtonsAndTextTakeTouches) {
    // Style 3 is OK (1) plus cancel (2). The 400 letters make the text taller than its window, so
    // there is a content view to scroll.
    Dialog* dialog = open(3, std::string(400, 'x'));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getZOrder(), 1001);
    EXPECT_TRUE(plat::test::Stage::isShown(dialog));
    // The middle of the 1440 x 900 design frame.
    EXPECT_EQ(plat::test::Stage::worldPos(dialog), plat::Vec2(720, 450));
    const std::vector<ShieldLayer*> shields = childrenOf<ShieldLayer>();
    ASSERT_EQ(shields.size(), 1u);
    EXPECT_EQ(shields[0]->getZOrder(), 1000);
    EXPECT_EQ(priorityOf(shields[0]), -128);
    // The more negative priority gets a touch earlier: buttons (-501), then the text (-257), then
    // the shield (-128). If the shield came before the menu, it would take the taps meant for the
    // box's own buttons.
    EXPECT_EQ(priorityOf(dialog->buttonMenu()), -501);
    ASSERT_NE(dialog->contentView(), nullptr);
    EXPECT_EQ(priorityOf(dialog->contentView()), -257);

    // Under the shield: the button in the corner and the one under the box's middle.
    stage().tapNode(m_corner);
    stage().tapNode(m_under);  // the box's middle: its text, which takes but does not swallow
    EXPECT_EQ(m_corner->activationCount(), 0);
    EXPECT_EQ(m_under->activationCount(), 0);
    EXPECT_TRUE(recorder.tags.empty());

    // A button's tag equals its style bit, so the cancel button is found and reported as 2.
    stage().tapNode(dialog->buttonMenu()->getChildByTag(2));
    EXPECT_EQ(recorder.tags, std::vector<int>{2});
    stage().frame();
    EXPECT_EQ(scene()->getChildByTag(kPopupTag), nullptr);
    EXPECT_TRUE(childrenOf<ShieldLayer>().empty());
    // The same tap as before now arrives, which shows that the shield had stopped it and not a
    // wrong position.
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 1) << "the shield went with the box";
}

TEST_F(PopupTest, ADragScrollsALongTextAndAShortOneFitsItsMinimum) {
    // In these cases the content is as many units high as the text has bytes, but not less than
    // 160: 90 bytes give 160, 300 give 300.
    struct Case {
        size_t bytes;
        float contentHeight;
    } cases[] = {{90, 160}, {300, 300}, {600, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Narrow letters: the byte count's guess of the height covers their lines.
        Dialog* dialog = open(1, std::string(c.bytes, 'i'));
        ASSERT_NE(dialog, nullptr);
        plat::ScrollView* view = dialog->contentView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->contentSize(), plat::Size(500, c.contentHeight));
        EXPECT_EQ(view->viewSize(), plat::Size(500, 150));
        // The window is centred on the box: its lower left corner is the middle of the screen less
        // half of 500 x 150.
        EXPECT_EQ(view->worldBoundingBox().origin, plat::Vec2(720 - 250, 450 - 75));
        // Offsets count from the bottom, so the top of the text shows at window height less
        // content height: -10 for 160, -450 for 600.
        EXPECT_EQ(view->contentOffset(), plat::Vec2(0, 150 - c.contentHeight)) << "shows the top";
        EXPECT_EQ(dialog->contentLabel()->getDimensions(), plat::Size(500, c.contentHeight));

        stage().drag(plat::Vec2(720, 400), plat::Vec2(720, 500), 5);  // finger up: the text goes up
        // The finger moves 100 up and the offset rises by as much, but stops at 0, the end of the
        // text. 160 high: -10 + 100 is cut to 0; 300 high: -150 + 100 = -50; 600 high: -450 + 100
        // = -350.
        const float expected = std::min(0.0f, 150 - c.contentHeight + 100);
        EXPECT_FLOAT_EQ(view->contentOffset().y, expected);
        EXPECT_EQ(m_under->activationCount(), 0);
        // The box has to be gone before the next round, or box() could find this one instead of
        // the new one.
        stage().tapNode(dialog->buttonMenu()->getChildByTag(1));
        stage().frame();
    }
}

TEST_F(PopupTest, ButtonsStandInTheOrderOkSecondOkSecondCancelCancelThenClose) {
    // The first 32 rows run through every combination of the five button bits. Whatever the bits,
    // the order is 1, 4, 8, 2, 16: style 0x07 gives 1, 4, 2. A style without button bits falls
    // back to the OK button.
    struct Case {
        int style;
        std::vector<int> leftToRight;
    } cases[] = {
        {0x00, {1}},          {0x01, {1}},          {0x02, {2}},          {0x03, {1, 2}},
        {0x04, {4}},          {0x05, {1, 4}},       {0x06, {4, 2}},       {0x07, {1, 4, 2}},
        {0x08, {8}},          {0x09, {1, 8}},       {0x0A, {8, 2}},       {0x0B, {1, 8, 2}},
        {0x0C, {4, 8}},       {0x0D, {1, 4, 8}},    {0x0E, {4, 8, 2}},    {0x0F, {1, 4, 8, 2}},
        {0x10, {16}},         {0x11, {1, 16}},      {0x12, {2, 16}},      {0x13, {1, 2, 16}},
        {0x14, {4, 16}},      {0x15, {1, 4, 16}},   {0x16, {4, 2, 16}},   {0x17, {1, 4, 2, 16}},
        {0x18, {8, 16}},      {0x19, {1, 8, 16}},   {0x1A, {8, 2, 16}},   {0x1B, {1, 8, 2, 16}},
        {0x1C, {4, 8, 16}},   {0x1D, {1, 4, 8, 16}}, {0x1E, {4, 8, 2, 16}}, {0x1F, {1, 4, 8, 2, 16}},
        // The looks keep the order; a look bit alone still gives a way out.
        {0x20, {1}},          {0x40, {1}},          {0x61, {1}},          {0x2F, {1, 4, 8, 2}},
        {0x5F, {1, 4, 8, 2, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        Dialog* dialog = open(c.style);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(tagsLeftToRight(dialog), c.leftToRight);
        for (plat::Node* item : dialog->buttonMenu()->getChildren()) {
            // Tags 1 and 4 wear the OK picture, 2 and 8 the cancel picture. Only a part of the
            // frame name is compared, because each look has its own prefix.
            const bool okStyled = item->getTag() == 1 || item->getTag() == 4;
            const std::string frame = normalFrameOf(item);
            if (item->getTag() == 16) {
                EXPECT_EQ(frame, "btn_pub_close_1.png");
                // Measured from the box's middle, 40 in from the right and top edges: (265.5,
                // 142).
                EXPECT_EQ(item->getPosition(), plat::Vec2(611 / 2.0f - 40, 364 / 2.0f - 40));
            } else {
                EXPECT_NE(frame.find(okStyled ? "ok_1" : "cancel_1"), std::string::npos) << frame;
            }
        }
        EXPECT_EQ(dialog->closeItem() != nullptr, (c.style & 0x10) != 0);
        // Whichever button comes first closes the box; with style 0x10 alone that is the close
        // item.
        stage().tapNode(dialog->buttonMenu()->getChildren().front());
        stage().frame();
        ASSERT_EQ(box(), nullptr);
    }
}

TEST_F(PopupTest, ThePressedButtonsTagReachesTheCallbackAndTheBoxClosesAfterIt) {
    // Style 0x1F shows all five buttons, so each tag can be pressed on a fresh box.
    for (int tag : {1, 4, 8, 2, 16}) {
        SCOPED_TRACE(tag);
        recorder.tags.clear();
        Dialog* dialog = open(0x1F);
        ASSERT_NE(dialog, nullptr);
        // The box is still up while the callback runs.
        bool shownDuringCallback = false;
        // Records the press as its base does and also notes whether the box is still in the scene
        // at that moment.
        struct Watch : PressRecorder {
            void onButtonWatch(plat::Node* button) {
                onButton(button);
                *shown = plat::Director::getInstance()->getRunningScene()->getChildByTag(kPopupTag) != nullptr;
            }
            bool* shown = nullptr;
        } watch;
        watch.shown = &shownDuringCallback;
        // Replaces the recorder that open() passed. The target is local to this round, so the box
        // must close before the round ends.
        dialog->setCallbackFunc(&watch, plat::callNodeSel(&Watch::onButtonWatch));
        stage().tapNode(dialog->buttonMenu()->getChildByTag(tag));
        EXPECT_EQ(watch.tags, std::vector<int>{tag});
        EXPECT_TRUE(shownDuringCallback);
        stage().frame();
        EXPECT_EQ(box(), nullptr);
        EXPECT_TRUE(childrenOf<ShieldLayer>().empty());
    }
}

TEST_F(PopupTest, ABoxOverAnotherTakesItsTouchesUntilItCloses) {
    Dialog* older = open(3, std::string(400, 'o'));
    ASSERT_NE(older, nullptr);
    // A recorder of its own for the newer box shows which of the two boxes a press reached.
    PressRecorder newerPresses;
    popup("", std::string(400, 'n'), 1, 0, &newerPresses, plat::callNodeSel(&PressRecorder::onButton));
    stage().advance(0.3);
    std::vector<plat::Node*> boxes = stage().allByTag(kPopupTag);
    ASSERT_EQ(boxes.size(), 2u);
    // Picks the box that is not the older one, so the order in which the stage lists them doesn't
    // matter.
    auto* newer = dynamic_cast<Dialog*>(boxes[0] == older ? boxes[1] : boxes[0]);
    ASSERT_NE(newer, nullptr);
    EXPECT_TRUE(older->isCovered());

    // The older box's cancel lies under the newer box's background; a drag over the texts
    // moves only the newer one.
    stage().tapNode(older->buttonMenu()->getChildByTag(2));
    const plat::Vec2 olderOffset = older->contentView()->contentOffset();
    stage().drag(plat::Vec2(720, 400), plat::Vec2(720, 480), 4);
    EXPECT_EQ(older->contentView()->contentOffset(), olderOffset);
    // -250 is where the newer text starts (150 - 400); any other value means that the drag reached
    // it.
    EXPECT_NE(newer->contentView()->contentOffset(), plat::Vec2(0, 150 - 400));
    EXPECT_TRUE(recorder.tags.empty());
    EXPECT_TRUE(newerPresses.tags.empty());

    stage().tapNode(newer->buttonMenu()->getChildByTag(1));
    stage().frame();
    EXPECT_EQ(newerPresses.tags, std::vector<int>{1});
    EXPECT_FALSE(older->isCovered());
    // The same tap that did nothing under the newer box now closes the older one.
    stage().tapNode(older->buttonMenu()->getChildByTag(2));
    stage().frame();
    EXPECT_EQ(recorder.tags, std::vector<int>{2});
    EXPECT_EQ(box(), nullptr);
    EXPECT_TRUE(childrenOf<ShieldLayer>().empty());
}

TEST_F(PopupTest, WithoutACallbackAButtonStillClosesTheBox) {
    // Style 0 and no callback arguments: the fallback OK button must close the box without anyone
    // to report to.
    popup("", "再见", 0);
    stage().advance(0.3);
    ASSERT_NE(box(), nullptr);
    stage().tapNode(box()->buttonMenu()->getChildByTag(1));
    stage().frame();
    EXPECT_EQ(box(), nullptr);
}

TEST_F(PopupTest, EachLookHasItsBackgroundRowTextColourAndMask) {
    // The mask's dimming frame comes with another sheet.
    stage().frames().addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist");
    // The interval is the space that goes with each button, half on either side, and the shift
    // moves the row up or down from its usual height. Style 0x63 sets both look bits and shows
    // that 0x20 wins over 0x40.
    struct Case {
        int style;
        const char* background;
        const char* ok;
        float interval, shift;
        plat::Color3B colour;
        bool mask;
    } cases[] = {
        {0x03, "bg_status_frame.png", "btn_pub_ok_1.png", 10, 0, {255, 255, 255}, false},
        {0x23, "bg_game_public_promt.png", "bg_game_public_ok_1.png", 30, -20, {255, 255, 255}, false},
        {0x63, "bg_game_public_promt.png", "bg_game_public_ok_1.png", 30, -20, {255, 255, 255}, false},
        {0x43, "bg_payment_promt.png", "bt_payment_promt_ok_1.png", 70, -26, {111, 44, 133}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        Dialog* dialog = open(c.style, "文字");
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->background()->spriteFrameName(), c.background);
        EXPECT_EQ(dialog->background()->getContentSize(), plat::Size(611, 364));
        EXPECT_EQ(dialog->titleLabel(), nullptr) << "the title is not shown";
        EXPECT_EQ(dialog->contentLabel()->getColor(), c.colour);
        EXPECT_EQ(dialog->contentLabel()->getFontSize(), 30);
        plat::Node* ok = dialog->buttonMenu()->getChildByTag(1);
        plat::Node* cancel = dialog->buttonMenu()->getChildByTag(2);
        EXPECT_EQ(normalFrameOf(ok), c.ok);
        const float okWidth = ok->getContentSize().width, cancelWidth = cancel->getContentSize().width;
        // Each button has a slot of its width plus the interval, and the slots together are
        // centred on x = 0. With interval 10 and two buttons 100 wide the total is 220, and they
        // stand at -55 and 55.
        const float total = 2 * c.interval + okWidth + cancelWidth;
        EXPECT_FLOAT_EQ(ok->getPositionX(), -total / 2 + (c.interval + okWidth) / 2);
        EXPECT_FLOAT_EQ(cancel->getPositionX(), -total / 2 + c.interval + okWidth + (c.interval + cancelWidth) / 2);
        const float rowHeight = std::max(ok->getContentSize().height, cancel->getContentSize().height);
        // The row's lower edge lies 48 plus the shift above the box's bottom: 48, 28 or 22 for the
        // three looks.
        EXPECT_FLOAT_EQ(ok->getPositionY(), -364 / 2.0f + rowHeight / 2 + 48 + c.shift);
        const plat::Sprite* dimming = stage().spriteWithFrame("bg_mark.png", dialog);
        EXPECT_EQ(dimming != nullptr, c.mask);
        if (dimming) {
            EXPECT_EQ(dimming->getZOrder(), -127);
        }
        const std::vector<ShieldLayer*> shields = childrenOf<ShieldLayer>();
        ASSERT_EQ(shields.size(), 1u);
        // The masked look puts its shield at z-order 0; the corner tap below checks that it still
        // blocks there.
        EXPECT_EQ(shields[0]->getZOrder(), c.mask ? 0 : 1000);
        stage().tapNode(m_corner);
        EXPECT_EQ(m_corner->activationCount(), 0);
        stage().tapNode(ok);
        stage().frame();
        EXPECT_TRUE(childrenOf<ShieldLayer>().empty());
    }
}

TEST_F(PopupTest, ADelayedBoxGrowsFromNothingAfterItsDelay) {
    popup("", "两秒后", 1, 2);
    // The box is in the scene from the start, hidden and at scale 0, so it can be fetched before
    // its delay is over.
    Dialog* dialog = box();
    ASSERT_NE(dialog, nullptr);
    stage().advance(1.98);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->getScale(), 0);
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 0) << "shielded already while waiting";
    stage().advance(0.08);  // 2.06 s: grown past its size
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NEAR(dialog->getScale(), 1.05f, 0.02f);
    stage().advance(0.08);  // 2.14 s: shrunk below it
    EXPECT_NEAR(dialog->getScale(), 0.95f, 0.02f);
    // 2.24 s in all: the animation has settled within 0.24 s of the delay, which the 0.3 s in
    // open() covers.
    stage().advance(0.1);
    EXPECT_FLOAT_EQ(dialog->getScale(), 1.0f);
}

TEST_F(PopupTest, TheGbkFormShowsTheTextInUtf8) {
    const std::string text = "确定要梭哈吗？";
    // 44 is 0x2C: look 0x20 with buttons 4 and 8, as the tags and the background below confirm.
    jwPopup(utf8_gbk("提示"), utf8_gbk(text), 44);
    stage().advance(0.3);
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->contentLabel()->getString(), text);
    EXPECT_EQ(tagsLeftToRight(box()), (std::vector<int>{4, 8}));
    EXPECT_EQ(box()->background()->spriteFrameName(), "bg_game_public_promt.png");
}

TEST_F(PopupTest, WithoutARunningSceneNothingIsShown) {
    // The pop takes effect with the next frame, so the frame has to run before the scene is
    // checked.
    plat::Director::getInstance()->popScene();
    stage().frame();
    ASSERT_EQ(plat::Director::getInstance()->getRunningScene(), nullptr);
    // The check is that the call and the frame after it get through with no scene to hold a box.
    popup("", "无处可见", 3);
    stage().frame();
}

}  // namespace
