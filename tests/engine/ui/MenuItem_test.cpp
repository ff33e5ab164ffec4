/*
 * Checks single menu items: which image they show for their state, when they call back, how
 * toggles step through their sub-items and where images come from. Most tests build items from
 * small sprite frames and set their state directly; some put the item into a Menu at the window
 * centre and tap it there. Activation then runs from the tap through the menu to the item and its
 * callback. A toggle adds a step, since it moves its index on before it calls back.
 */
#include "engine/ui/MenuItem.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

namespace plat::uitest {
namespace {

class MenuItemTest : public UiFixture {
protected:
    void SetUp() override {
        // googletest calls just the most derived SetUp, so the base one has to be called by hand.
        UiFixture::SetUp();
        addFrame("n.png", 80, 40);
        addFrame("s.png", 80, 40);
        addFrame("d.png", 80, 40);
    }
    // Makes a new sprite on each call, because a node has one parent and two items cannot share an
    // image.
    static Sprite* sprite(const char* name) { return Sprite::createWithSpriteFrameName(name); }
};

TEST_F(MenuItemTest, ImageItemsShowTheImageOfTheirState) {
    struct Case {
        bool withSelected, withDisabled, enabled, pressed;
        const char* shown;
    };
    // Disabled outranks pressed: an item that is both shows "d.png". A missing image for the
    // disabled or the pressed state falls back to the normal one.
    const std::vector<Case> cases = {
        {true, true, true, false, "n.png"},   {true, true, true, true, "s.png"},
        {true, true, false, false, "d.png"},  {true, true, false, true, "d.png"},
        {true, false, false, false, "n.png"}, {false, false, true, true, "n.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("selected image ") + (c.withSelected ? "yes" : "no") + ", disabled image " +
                     (c.withDisabled ? "yes" : "no") + ", enabled " + (c.enabled ? "yes" : "no") + ", pressed " +
                     (c.pressed ? "yes" : "no"));
        auto* item = MenuItemSprite::create(sprite("n.png"), c.withSelected ? sprite("s.png") : nullptr,
                                            c.withDisabled ? sprite("d.png") : nullptr);
        item->setEnabled(c.enabled);
        // Called on disabled items too: the press is then stored or ignored, but must not change
        // the image shown.
        if (c.pressed) item->selected();
        auto* shown = dynamic_cast<Sprite*>(item->shownImage());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->spriteFrameName(), c.shown);
        // The images of the other states stay children of the item and are merely hidden, so the
        // visible ones are counted: two at once would be drawn over each other.
        int visible = 0;
        for (Node* child : item->getChildren()) visible += child->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(item->getContentSize(), Size(80, 40));
        // The images carry no tags of their own: tags belong to the screens' nodes.
        for (Node* child : item->getChildren()) EXPECT_EQ(child->getTag(), Node::kInvalidTag);
    }
}

TEST_F(MenuItemTest, OpacityAndColourReachEveryImageAndSubItem) {
    auto* a = MenuItemSprite::create(sprite("n.png"), sprite("s.png"), sprite("d.png"));
    auto* b = MenuItemSprite::create(sprite("n.png"), sprite("s.png"));
    auto* toggle = MenuItemToggle::createWithItems(nullptr, nullptr, {a, b});
    // A toggle has just the selected sub-item as its child, so b is not in the tree. The toggle
    // must hand opacity and colour to its whole list, or b would appear with old values once
    // selected.
    toggle->setOpacity(0);
    toggle->setColor(Color3B(166, 166, 166));
    for (MenuItemSprite* item : {a, b})
        for (Node* image : item->getChildren()) {
            // This includes the hidden images, so that a later change of state does not show one
            // with the old look.
            EXPECT_EQ(image->getOpacity(), 0);
            EXPECT_EQ(image->getColor(), Color3B(166, 166, 166));
        }

    // Unseen is not untouchable: a transparent item still takes its taps.
    int taps = 0;
    auto* hidden = MenuItemSprite::create(sprite("n.png"), nullptr, MenuItem::Callback([&](Ref*) { ++taps; }));
    hidden->setOpacity(0);
    scene()->addChild(Menu::create(hidden, nullptr));
    // The menu stands at the window centre with the item at its origin, so this point is the
    // item's middle.
    tap(Vec2(720, 450));
    EXPECT_EQ(taps, 1);
}

TEST_F(MenuItemTest, ActivateCallsTheTargetOnlyWhileEnabled) {
    struct Target : Ref {
        void onTap(Ref* sender) { senders.push_back(sender); }
        std::vector<Ref*> senders;
    } target;
    auto* item = MenuItemSprite::create(sprite("n.png"), sprite("s.png"), &target, menuSel(&Target::onTap));
    item->activate();
    item->setEnabled(false);
    // A disabled item neither calls the target nor counts the activation, so both checks below
    // still see the first call alone.
    item->activate();
    EXPECT_EQ(target.senders, std::vector<Ref*>{item});
    EXPECT_EQ(item->activationCount(), 1);
}

TEST_F(MenuItemTest, AToggleAdvancesItsIndexBeforeItsCallBack) {
    std::vector<unsigned> seen;
    auto* toggle = MenuItemToggle::createWithCallback(
        [&](Ref* sender) { seen.push_back(static_cast<MenuItemToggle*>(sender)->selectedIndex()); },
        {MenuItemSprite::create(sprite("n.png"), nullptr), MenuItemSprite::create(sprite("s.png"), nullptr),
         MenuItemSprite::create(sprite("d.png"), nullptr)});
    Menu* menu = Menu::create(toggle, nullptr);
    scene()->addChild(menu);
    for (int i = 0; i < 4; ++i) tap(Vec2(720, 450));
    // The index starts at 0 and is moved before the call, so the first tap reports 1. The third
    // wraps round from 2 to 0.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 0, 1}));

    // Only the selected sub-item is shown, centred in the toggle.
    ASSERT_EQ(toggle->getChildrenCount(), 1u);
    EXPECT_EQ(toggle->getChildren()[0], toggle->selectedItem());
    // Half of the 80 x 40 size, in the toggle's own coordinates.
    EXPECT_EQ(toggle->selectedItem()->getPosition(), Vec2(40, 20));

    LogCapture capture;
    // Three items have the indexes 0 to 2. An index beyond them is logged and the selection stays
    // at 1.
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->selectedIndex(), 1u);
    EXPECT_TRUE(capture.contains("outside"));

    toggle->setEnabled(false);
    // While disabled the index does not move either. The state is passed on to the selected
    // sub-item, which can then show its disabled image.
    toggle->activate();
    EXPECT_EQ(toggle->selectedIndex(), 1u);
    EXPECT_FALSE(toggle->selectedItem()->isEnabled());
}

TEST_F(MenuItemTest, ToggleCreateTakesATargetAndAnItemList) {
    struct Target : Ref {
        void onToggle(Ref* sender) { index = static_cast<MenuItemToggle*>(sender)->selectedIndex(); }
        // No toggle of two items can report 99, so a callback that never ran would be noticed.
        unsigned index = 99;
    } target;
    // The item list ends at the null pointer, which is not an item itself, so there are two
    // sub-items. Without it the call would read past its arguments.
    auto* toggle = MenuItemToggle::create(&target, menuSel(&Target::onToggle),
                                          MenuItemSprite::create(sprite("n.png"), nullptr),
                                          MenuItemSprite::create(sprite("s.png"), nullptr), nullptr);
    ASSERT_EQ(toggle->subItems().size(), 2u);
    toggle->activate();
    EXPECT_EQ(target.index, 1u);
    toggle->activate();
    EXPECT_EQ(target.index, 0u);
}

TEST_F(MenuItemTest, ImageItemsLoadFilesOrFallBackToFramesOfThatName) {
    // A PNG header is all the stand-in reads of an image: 120 x 60 pixels.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0,    0,   0,   120, 0,    0,    0,    60,   8, 6, 0, 0,  0,   0,   0,   0,
                                      0};
    FileUtils::getInstance()->addVirtualFile("ui_test/ok_1.png", png);
    FileUtils::getInstance()->addVirtualFile("ui_test/ok_2.png", png);
    // The sprites made from files give the path as their frame name. A disabled image that was not
    // named stays null.
    auto* fromFiles = MenuItemImage::create("ui_test/ok_1.png", "ui_test/ok_2.png");
    EXPECT_EQ(fromFiles->getContentSize(), Size(120, 60));
    EXPECT_EQ(static_cast<Sprite*>(fromFiles->normalImage())->spriteFrameName(), "ui_test/ok_1.png");
    EXPECT_EQ(fromFiles->disabledImage(), nullptr);

    // A null name for the disabled image means there is none; it is not looked up as a file.
    auto* noDisabled = MenuItemImage::create("ui_test/ok_1.png", "ui_test/ok_2.png", NULL, nullptr, nullptr);
    EXPECT_EQ(noDisabled->disabledImage(), nullptr);

    // No files were added under these names, so the frames from SetUp are used.
    auto* fromFrames = MenuItemImage::create("n.png", "s.png", "d.png");
    fromFrames->setEnabled(false);
    EXPECT_EQ(static_cast<Sprite*>(fromFrames->shownImage())->spriteFrameName(), "d.png");

    addFrame("wide.png", 200, 40);
    // The item is still disabled and shows "d.png", yet it grows from 80 to 200: its size follows
    // the normal image, not the one shown.
    fromFrames->setNormalSpriteFrameName("wide.png");
    EXPECT_EQ(fromFrames->getContentSize(), Size(200, 40));
}

TEST_F(MenuItemTest, LabelItemsTakeTheLabelsSizeAndGreyOutWhenDisabled) {
    auto* label = LabelTTF::create("OK", "Arial", 20);
    label->setColor(Color3B(10, 20, 30));
    auto* item = MenuItemLabel::create(label);
    EXPECT_EQ(item->getContentSize(), label->getContentSize());
    // Changing the text through the item resizes the label and the item together, which keeps the
    // touch area equal to what is seen.
    item->setString("Cancel");
    EXPECT_GT(label->getContentSize().width, 20);
    EXPECT_EQ(item->getContentSize(), label->getContentSize());
    // Disabling overwrites the label's colour, so the item has to remember the old one to put it
    // back when it is enabled again.
    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), Color3B(126, 126, 126));
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), Color3B(10, 20, 30));
}

}  // namespace
}  // namespace plat::uitest
