/*
 * Checks how a Dialog is built, laid out, shown, shielded and closed. The fixture registers frames
 * of known size, so expected positions can be worked out by hand, relative to the panel's centre.
 * A test configures a panel, attaches it with doModal or show, and runs a frame before it reads
 * the layout. Tapping a button reports its tag to the callback target and removes the panel
 * together with its shield.
 */
#include "plazz/Dialog.h"

#include <string>

#include "ModalStage.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "game_base/ShieldLayer.h"

namespace {

// Adds the artwork for the panels to the modal stage. The base SetUp has to run first, since the
// frames go into the engine's caches.
class DialogTest : public ModalStage {
protected:
    void SetUp() override {
        ModalStage::SetUp();
        addFrame("panel.png", 400, 300);
        addFrame("button.png", 100, 40);
        addFrame("tall_button.png", 120, 60);
        addFrame("close.png", 50, 50);
    }
    // The frames all start at (0, 0) of one shared texture and overlap there. That is enough for
    // tests that read sizes and positions rather than pixels.
    static void addFrame(const std::string& name, float w, float h) {
        plat::Texture2D* texture = plat::TextureCache::getInstance()->registerVirtual("dialogs.png", 1024, 1024);
        auto* frame = new plat::SpriteFrame(texture, plat::Rect(0, 0, w, h));
        plat::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        // Gives up the reference from new. It must follow addSpriteFrame, whose cache then keeps
        // the frame alive.
        frame->release();
    }
    static plat::Sprite* sprite(const std::string& frame) { return plat::Sprite::createWithSpriteFrameName(frame); }
    // The cap insets leave a border of 20 on each side: 400 - 2 * 20 = 360 and 300 - 2 * 20 = 260.
    // Panels made here share one recorder, so its tags add up over a test.
    Dialog* panel() {
        Dialog* dialog = Dialog::create("panel.png", plat::Rect(20, 20, 360, 260));
        dialog->setPosition(720, 450);
        dialog->setCallbackFunc(&recorder, plat::callNodeSel(&PressRecorder::onButton));
        return dialog;
    }
};

TEST_F(DialogTest, ItsFormsTakeTheImagesSizeAndFailWithoutTheImage) {
    plat::SpriteFrame* frame = plat::SpriteFrameCache::getInstance()->spriteFrameByName("panel.png");
    Dialog* byFrame = Dialog::create(frame, plat::Rect(20, 20, 360, 260));
    ASSERT_NE(byFrame, nullptr);
    EXPECT_EQ(byFrame->background()->getContentSize(), plat::Size(400, 300));
    // Only the background has taken the image's size at this point; the panel's own size stays
    // zero after creation.
    EXPECT_EQ(byFrame->getContentSize(), plat::Size());
    EXPECT_EQ(byFrame->background()->capInsets(), plat::Rect(20, 20, 360, 260));
    // The file form takes two rectangles: the part of the image to use, which gives the 300 x 200
    // size, and then the cap insets.
    Dialog* byFile = Dialog::create("bg_plaza.jpg", plat::Rect(0, 0, 300, 200), plat::Rect(50, 25, 200, 150));
    ASSERT_NE(byFile, nullptr);
    EXPECT_EQ(byFile->background()->getContentSize(), plat::Size(300, 200));

    // A null frame, an unknown frame name and a missing file each give null instead of an empty
    // panel.
    EXPECT_EQ(Dialog::create(nullptr, plat::Rect()), nullptr);
    EXPECT_EQ(Dialog::create("no_such_frame.png", plat::Rect()), nullptr);
    EXPECT_EQ(Dialog::create("no/such/file.png", plat::Rect(0, 0, 10, 10), plat::Rect()), nullptr);
}

TEST_F(DialogTest, TheRowIsCentredWithItsIntervalAndTheCloseButtonSitsInTheCorner) {
    // Each button takes its width plus the interval, and the row is centred on 0. With interval 10
    // the total is 2 * 110 = 220, so the centres are -110 + 55 = -55 and 55. With interval 30 it
    // is 260, giving -65 and 65. In y, -150 is the lower edge of the 300 high background.
    struct Case {
        const char* name;
        float interval, shift;
        std::vector<float> xs;
        float y;  // -150 + tallest / 2 + 48 + shift
    } cases[] = {
        {"two of 100, interval 10", 10, 0, {-55, 55}, -150 + 20 + 48},
        {"interval 30, shift -20", 30, -20, {-65, 65}, -150 + 20 + 48 - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog* dialog = panel();
        dialog->setButtonInterval(c.interval);
        dialog->setButtonYShift(c.shift);
        dialog->addButton(sprite("button.png"), sprite("button.png"), "", 1);
        dialog->addButton(sprite("button.png"), sprite("button.png"), "", 2);
        dialog->addButtonClose(sprite("close.png"), sprite("close.png"), "", 16);
        dialog->doModal(nullptr, false);
        stage().frame();
        plat::Menu* menu = dialog->buttonMenu();
        // The close button lives in the same menu but takes no part in the row. It was added last,
        // so children 0 and 1 are the row's buttons that the loop compares with xs.
        ASSERT_EQ(menu->getChildrenCount(), 3u);
        EXPECT_EQ(dialog->background()->getContentSize(), plat::Size(400, 300)) << "the background's size";
        // The lower left corner is the panel's position less half the background: 720 - 200 = 520
        // and 450 - 150 = 300.
        EXPECT_EQ(dialog->background()->worldBoundingBox(), plat::Rect(520, 300, 400, 300)) << "centred on the panel";
        for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(menu->getChildren()[i]->getPosition(), plat::Vec2(c.xs[i], c.y));
        EXPECT_TRUE(dialog->hasClose());
        // Half the background's size, less 40 on both axes, measured from the panel's centre.
        EXPECT_EQ(dialog->closeItem()->getPosition(), plat::Vec2(200 - 40, 150 - 40));
        EXPECT_EQ(plat::test::Stage::worldPos(dialog->closeItem()), plat::Vec2(720 + 160, 450 + 110));
        // The close button reports its tag like the others and removes the panel, so the next case
        // starts without one. Two cases leave 16 twice in the recorder.
        stage().tapNode(dialog->closeItem());
        stage().frame();
        EXPECT_EQ(scene()->getChildByTag(kDialogTag), nullptr);
    }
    EXPECT_EQ(recorder.tags, (std::vector<int>{16, 16}));
}

TEST_F(DialogTest, ARowOfUnequalButtonsTakesTheTallestAndASetSizeWins) {
    Dialog* dialog = panel();
    // A size set before showing replaces the image's 400 x 300, and the row is then placed from
    // the new lower edge at -200.
    dialog->setContentSize(plat::Size(600, 400));
    dialog->addButton(sprite("button.png"), sprite("button.png"), "好", 1);
    dialog->addButton(sprite("tall_button.png"), sprite("tall_button.png"), "", 2);
    dialog->show(scene());
    stage().frame();
    EXPECT_EQ(dialog->background()->getContentSize(), plat::Size(600, 400));
    // total = 110 + 130 = 240; tallest 60: y = -200 + 30 + 48.
    EXPECT_EQ(dialog->buttonMenu()->getChildByTag(1)->getPosition(), plat::Vec2(-120 + 55, -122));
    // The second cell begins where the first ends, at -120 + 110 = -10, and the button sits in the
    // middle of its 130 wide cell.
    EXPECT_EQ(dialog->buttonMenu()->getChildByTag(2)->getPosition(), plat::Vec2(-10 + 65, -122));
    plat::Node* title = stage().label("好", dialog);
    ASSERT_NE(title, nullptr);
    // The title's position is in the button's own coordinates, so the centre of a 100 x 40 button
    // is (50, 20).
    EXPECT_EQ(title->getPosition(), plat::Vec2(50, 20)) << "centred on its button";
    EXPECT_EQ(title->getColor(), plat::Color3B(0, 0, 0));
    EXPECT_EQ(static_cast<plat::LabelTTF*>(title)->getFontSize(), 20);
    EXPECT_EQ(dialog->getParent(), scene());
    EXPECT_EQ(dialog->shield(), nullptr) << "show is not modal";
}

TEST_F(DialogTest, TitleAndContentAreReplacedAndAnEmptyTextLeavesNone) {
    Dialog* dialog = panel();
    dialog->setTitle("旧标题", 28, "");
    dialog->setTitle("新标题", 28, "");
    dialog->setContentText("第一段", 120, 40, 30, plat::Color3B(1, 2, 3), "");
    dialog->setContentText("", 7, 99, 30, plat::Color3B(), "");  // drops the text, keeps the gap
    EXPECT_EQ(dialog->contentLabel(), nullptr);
    dialog->setContentText("第二段", 120, 40, 24, plat::Color3B(1, 2, 3), "");
    dialog->doModal(nullptr, false);
    stage().frame();
    // Just the last title and the last content may remain; a replaced label left in the tree would
    // show up here.
    EXPECT_EQ(stage().labelTexts(dialog), (std::vector<std::string>{"新标题", "第二段"}));
    // The title sits 20 below the upper edge of the 300 high background.
    EXPECT_EQ(dialog->titleLabel()->getPosition(), plat::Vec2(0, 150 - 20));
    EXPECT_EQ(dialog->contentLabel()->getColor(), plat::Color3B(1, 2, 3));
    EXPECT_EQ(dialog->contentLabel()->getFontSize(), 24);
    EXPECT_EQ(dialog->contentView()->contentSize(), plat::Size(500, 160));

    // Entering the stage again lays the panel out again, without a second text.
    dialog->retain();
    // Removal drops the parent's reference, so the retain above keeps the panel alive until
    // addChild takes a new one. Only then may the extra reference be released.
    dialog->removeFromParent(false);
    scene()->addChild(dialog, kDialogZOrder, kDialogTag);
    dialog->release();
    stage().frame();
    EXPECT_EQ(stage().labelTexts(dialog), (std::vector<std::string>{"新标题", "第二段"}));
    // A second layout must reuse or replace the scroll view, not stack another one on top.
    EXPECT_EQ(stage().findAll([](const plat::Node* n) { return dynamic_cast<const plat::ScrollView*>(n); }, dialog).size(),
              1u);
}

TEST_F(DialogTest, AMaskedPanelShieldsTheSceneAndDimsBehindItself) {
    // The dimming picture, as large as the stage; the other tests of this fixture do without it.
    addFrame("bg_mark.png", 1440, 900);
    // A parent other than the scene shows that the panel goes where it is told while its shield
    // still goes to the scene.
    plat::Node* holder = plat::Node::create();
    scene()->addChild(holder, 5);
    Dialog* dialog = panel();
    dialog->addButton(sprite("button.png"), sprite("button.png"), "", 1);
    dialog->doModal(holder, true);
    stage().frame();
    EXPECT_EQ(dialog->getParent(), holder);
    EXPECT_EQ(dialog->getTag(), kDialogTag);
    ASSERT_NE(dialog->shield(), nullptr);
    EXPECT_EQ(dialog->shield()->getParent(), scene()) << "the shield covers the whole scene";
    EXPECT_EQ(priorityOf(dialog->shield()), -128);
    const plat::Sprite* dimming = stage().spriteWithFrame("bg_mark.png", dialog);
    ASSERT_NE(dimming, nullptr);
    // The negative order draws the dimming behind the panel's background and buttons.
    EXPECT_EQ(dimming->getZOrder(), -127);

    dialog->doModal(nullptr, false);  // shown already: no second shield
    EXPECT_EQ(childrenOf<ShieldLayer>().size(), 1u);
    // The same tap is made twice. Here the shield keeps it from the corner item; after the panel
    // has closed it arrives and the count becomes 1.
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 0);
    stage().tapNode(dialog->buttonMenu()->getChildByTag(1));
    stage().frame();
    EXPECT_EQ(recorder.tags, std::vector<int>{1});
    // Panel and shield have different parents, so closing has to remove each from its own.
    EXPECT_TRUE(childrenOf<ShieldLayer>().empty());
    EXPECT_TRUE(holder->getChildren().empty());
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 1);
}

TEST_F(DialogTest, ACallbackThatOpensTheNextPanelKeepsItOpen) {
    // Opens a second panel from inside the first one's button callback, while the first is still
    // closing. Both carry the same tag, so a close that searched by tag could remove the new panel
    // instead.
    struct Chain : plat::Ref {
        void next(plat::Node*) {
            Dialog* following = Dialog::create("panel.png", plat::Rect());
            following->addButton("button.png", "button.png", "", 1);
            following->doModal(nullptr, false);
        }
    } chain;
    Dialog* first = panel();
    first->addButton("button.png", "button.png", "", 1);
    first->setCallbackFunc(&chain, plat::callNodeSel(&Chain::next));
    first->doModal(nullptr, false);
    stage().frame();
    stage().tapNode(first->buttonMenu()->getChildByTag(1));
    stage().frame();
    std::vector<plat::Node*> panels = stage().allByTag(kDialogTag);
    ASSERT_EQ(panels.size(), 1u);
    // Only the address of the first panel is compared, because the panel itself may already be
    // destroyed.
    EXPECT_NE(panels[0], first);
    EXPECT_EQ(childrenOf<ShieldLayer>().size(), 1u) << "the first panel took only its own shield";
    // The remaining shield must still work: the corner item stays out of reach while the second
    // panel is open.
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 0);
}

TEST_F(DialogTest, WithoutARunningSceneShowAndDoModalDoNothing) {
    // After the pop and one frame no scene is running, so a null parent has nothing to fall back
    // on.
    plat::Director::getInstance()->popScene();
    stage().frame();
    Dialog* dialog = panel();
    dialog->show(nullptr);
    dialog->doModal(nullptr, false);
    EXPECT_EQ(dialog->getParent(), nullptr);
    EXPECT_EQ(dialog->shield(), nullptr);
}

}  // namespace

namespace {

TEST_F(DialogTest, ATextOfMoreLinesThanItsBytesGuessScrollsToItsEndAndALongOneOpensAtItsTop) {
    // The last two texts have many lines but few bytes: the English one has 27 bytes in six lines.
    // A height estimated from the byte count would come out too small for them.
    struct Case {
        const char* what;
        std::string text;
        bool longerThanView;
    } cases[] = {
        {"one short line", "请稍候", false},
        {"two lines", "第一行\n第二行", false},
        {"twelve short lines", "一\n二\n三\n四\n五\n六\n七\n八\n九\n十\n十一\n十二", true},
        {"six short English lines", "Wait\nfor\nthe\nhall\nto\nanswer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialog* dialog = panel();
        dialog->setContentText(c.text, 120, 25, 30, plat::Color3B(255, 255, 255), "");
        dialog->addButton(sprite("button.png"), sprite("button.png"), "", 1);
        dialog->doModal(nullptr, false);
        stage().frame();
        plat::LabelTTF* label = dialog->contentLabel();
        // The height the text really needs, against the height of the area that can be scrolled.
        const float drawn = label->textSize().height;
        const float content = dialog->contentView()->contentSize().height;
        EXPECT_GE(content, 160) << "the least height";
        EXPECT_GE(content, drawn) << "every line can be scrolled to";
        EXPECT_EQ(label->getDimensions().height, content);
        // The view is 150 high, so a text drawn taller than that has to be scrolled.
        EXPECT_EQ(drawn > 150, c.longerThanView);
        // A text that fits is centred, while a longer one starts at the top so that its first line
        // is visible.
        EXPECT_EQ(label->verticalAlignment(),
                  c.longerThanView ? plat::TextVAlignment::Top : plat::TextVAlignment::Center);
        // The offset moves the content's lower edge, so the top shows when content and view end at
        // the same height. The least content of 160 gives 150 - 160 = -10, and a content of 400
        // would give -250.
        EXPECT_EQ(dialog->contentView()->contentOffset(), plat::Vec2(0, 150 - content)) << "shows the top";
        // Closes the panel, so that the next case measures a new one.
        stage().tapNode(dialog->buttonMenu()->getChildByTag(1));
        stage().frame();
    }
}

}  // namespace
