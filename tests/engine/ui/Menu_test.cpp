/*
 * Sends touches through the TouchDispatcher to menus and checks which one claims them and which
 * item fires. The dispatcher asks by priority; a menu claims a touch that begins on an enabled,
 * visible item, follows the finger from item to item and activates the one under it at release.
 * Counters in callbacks and in swallowing layers show where a touch ended up. Further tests cover
 * cancelled touches, clipping, menus removed from their own callback and the layout of items.
 */
#include "engine/ui/Menu.h"

#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/Sprite.h"

namespace plat::uitest {
namespace {

// Items are 100 x 50 frames; a menu made at the window centre puts an item at (0, 0) on the
// world rectangle [670, 770] x [425, 475].
const Vec2 kCentre(720, 450);

class MenuTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("btn_n.png", 100, 50);
        addFrame("btn_s.png", 100, 50);
        addFrame("btn_d.png", 100, 50);
    }

    // Without an argument the callback is empty, which is enough for tests that just look at
    // positions or children.
    MenuItemSprite* item(std::function<void(Ref*)> onTap = nullptr) {
        auto* it = MenuItemSprite::create(Sprite::createWithSpriteFrameName("btn_n.png"),
                                          Sprite::createWithSpriteFrameName("btn_s.png"),
                                          Sprite::createWithSpriteFrameName("btn_d.png"),
                                          MenuItem::Callback(std::move(onTap)));
        return it;
    }

    // A menu with one counting item at the window centre, added to `parent` (the scene by
    // default), and a catch-all layer at priority 0 behind it.
    Menu* menuWithItem(int* taps, Node* parent = nullptr) {
        // The callback keeps the pointer, so the counter must live as long as the menu can be
        // tapped.
        Menu* menu = Menu::create(item([taps](Ref*) { ++*taps; }), nullptr);
        (parent ? parent : scene())->addChild(menu);
        return menu;
    }
};

TEST_F(MenuTest, StandsAtTheWindowCentreAndRegistersAtMinus128WhileRunning) {
    Menu* menu = Menu::create();
    EXPECT_EQ(menu->getPosition(), kCentre);
    // With the anchor ignored the position is the menu's origin, so an item at (0, 0) has its
    // middle at the window centre.
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(menu->getTouchPriority(), -128);
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(menu));
    scene()->addChild(menu);
    EXPECT_TRUE(TouchDispatcher::getInstance()->isRegistered(menu));
    EXPECT_EQ(TouchDispatcher::getInstance()->priorityOf(menu), -128);
    // Leaving the scene must end the registration, or the dispatcher would go on offering touches
    // to a menu no longer shown.
    menu->removeFromParent();
    EXPECT_FALSE(TouchDispatcher::getInstance()->isRegistered(menu));
}

TEST_F(MenuTest, ClaimsOnlyTouchesOnAnEnabledVisibleItemOfAShownEnabledMenu) {
    struct Case {
        const char* name;
        std::function<void(Menu*, MenuItem*, Node* container)> setup;
        Vec2 at;
        bool claimed;
    };
    // The item's edge belongs to it: (770, 475) is its top right corner and hits, x 771 misses.
    // Scaled by 2 it covers [620, 820] x [400, 500], so (815, 470) hits although it lies off the
    // unscaled item.
    const std::vector<Case> cases = {
        {"plain", [](Menu*, MenuItem*, Node*) {}, kCentre, true},
        {"edge of the item", [](Menu*, MenuItem*, Node*) {}, Vec2(770, 475), true},
        {"next to the item", [](Menu*, MenuItem*, Node*) {}, Vec2(771, 450), false},
        {"item disabled", [](Menu*, MenuItem* i, Node*) { i->setEnabled(false); }, kCentre, false},
        {"item invisible", [](Menu*, MenuItem* i, Node*) { i->setVisible(false); }, kCentre, false},
        {"menu invisible", [](Menu* m, MenuItem*, Node*) { m->setVisible(false); }, kCentre, false},
        {"menu disabled", [](Menu* m, MenuItem*, Node*) { m->setEnabled(false); }, kCentre, false},
        {"menu touch off", [](Menu* m, MenuItem*, Node*) { m->setTouchEnabled(false); }, kCentre, false},
        {"ancestor invisible", [](Menu*, MenuItem*, Node* c) { c->setVisible(false); }, kCentre, false},
        {"item moved away", [](Menu*, MenuItem* i, Node*) { i->setPosition(300, 0); }, kCentre, false},
        {"item scaled up", [](Menu*, MenuItem* i, Node*) { i->setScale(2); }, Vec2(815, 470), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* container = Node::create();
        scene()->addChild(container);
        // At priority 0 the layer is asked after the menu at -128, so it counts exactly the
        // touches the menu let pass.
        auto* behind = CatchAllLayer::create(0);
        scene()->addChild(behind);
        int taps = 0;
        Menu* menu = menuWithItem(&taps, container);
        // Runs after the menu has entered the scene, so the change has to work on a menu that is
        // already registered.
        c.setup(menu, static_cast<MenuItem*>(menu->getChildren().front()), container);

        tap(c.at);
        EXPECT_EQ(taps, c.claimed ? 1 : 0);
        EXPECT_EQ(behind->began, c.claimed ? 0 : 1);  // the menu swallows what it claims
        // Both must go before the next case, or their leftovers would take part in its tap.
        container->removeFromParent();
        behind->removeFromParent();
    }
}

TEST_F(MenuTest, PriorityAndRegistrationOrderDecideWhichMenuOrShieldGetsTheTap) {
    struct Case {
        const char* name;
        int first, second;  // menu priorities, in the order the menus enter
        bool shield;        // a -128 swallowing layer entering after both menus
        const char* winner;
    };
    // The lower number is asked first, and among equal numbers the one that registered last. A
    // shield at -128 entering last therefore covers menus at -128, while a menu at -129 still
    // comes before it.
    const std::vector<Case> cases = {
        {"equal priority: the newer menu", -128, -128, false, "second"},
        {"lower number first", -129, -128, false, "first"},
        {"lower number first, added later", -128, -129, false, "second"},
        {"a -128 shield blocks -128 menus", -128, -128, true, "shield"},
        {"a -129 menu beats the -128 shield", -129, -128, true, "first"},
        {"a -501 dialog menu beats everything", -128, -501, true, "second"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int firstTaps = 0, secondTaps = 0;
        Menu* first = menuWithItem(&firstTaps);
        first->setTouchPriority(c.first);
        Menu* second = menuWithItem(&secondTaps);
        second->setTouchPriority(c.second);
        CatchAllLayer* shield = c.shield ? CatchAllLayer::create(-128) : nullptr;
        if (shield) scene()->addChild(shield);

        tap(kCentre);
        const std::string winner = firstTaps ? "first" : secondTaps ? "second" : shield && shield->began ? "shield" : "";
        EXPECT_EQ(winner, c.winner);
        // The name alone would hide a second receiver, because the chain above stops at the first
        // count it finds. A sum of 1 shows that the touch stopped at the winner.
        EXPECT_EQ(firstTaps + secondTaps + (shield ? shield->began : 0), 1);
        first->removeFromParent();
        second->removeFromParent();
        if (shield) shield->removeFromParent();
    }
}

TEST_F(MenuTest, TheItemUnderTheFingerAtReleaseIsActivated) {
    std::vector<std::string> taps;
    auto* left = item([&](Ref*) { taps.push_back("left"); });
    auto* right = item([&](Ref*) { taps.push_back("right"); });
    Menu* menu = Menu::create(left, right, nullptr);
    // Two items of 100 and a gap of 10 make a row of 210, which starts at 720 - 105 = 615.
    menu->alignItemsHorizontallyWithPadding(10);  // left on [615, 715], right on [725, 825]
    scene()->addChild(menu);
    const Vec2 onLeft(665, 450), onRight(775, 450), between(720, 450), outside(665, 600);

    // Pressed on the left, slid to the right: the right one fires, the left one is let go.
    touchDown(1, onLeft);
    EXPECT_TRUE(left->isSelected());
    EXPECT_EQ(left->shownImage(), left->selectedImage());
    touchMove(1, onRight);
    EXPECT_FALSE(left->isSelected());
    EXPECT_EQ(left->shownImage(), left->normalImage());
    // The tracked item changes with the finger, so the release activates what lies under it and
    // not what was pressed first.
    EXPECT_EQ(menu->trackedItem(), right);
    touchUp(1, onRight);
    EXPECT_EQ(taps, std::vector<std::string>{"right"});
    EXPECT_FALSE(right->isSelected());

    // Released outside any item (or in the gap between them): nothing fires.
    taps.clear();
    touchDown(2, onLeft);
    touchMove(2, outside);
    // The menu has no item now but keeps the touch, which is why coming back in, further down, can
    // still fire.
    EXPECT_EQ(menu->trackedItem(), nullptr);
    touchUp(2, outside);
    touchDown(3, onLeft);
    touchUp(3, between);
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(left->isSelected());

    // Out and back in: it fires.
    touchDown(4, onLeft);
    touchMove(4, outside);
    touchMove(4, onLeft);
    touchUp(4, onLeft);
    EXPECT_EQ(taps, std::vector<std::string>{"left"});

    // Disabled while the finger is on it: nothing fires.
    taps.clear();
    touchDown(5, onLeft);
    // The item was enabled when the touch began, so the state has to be looked at again on
    // release. The menu must also stop tracking, or it could not take the next touch.
    left->setEnabled(false);
    touchUp(5, onLeft);
    EXPECT_TRUE(taps.empty());
    EXPECT_FALSE(menu->isTracking());
}

TEST_F(MenuTest, ACancelledTouchActivatesNothingAndTheMenuTakesTheNextTouch) {
    int taps = 0;
    Menu* menu = menuWithItem(&taps);
    // Made by hand because the cancel has to name the same touch that began. The test owns this
    // reference and gives it up once the dispatcher is done.
    auto* touch = new Touch(7, kCentre);
    TouchDispatcher::getInstance()->dispatchBegan(touch);
    EXPECT_TRUE(menu->isTracking());
    TouchDispatcher::getInstance()->dispatchCancelled(touch);
    touch->release();
    EXPECT_FALSE(menu->isTracking());
    EXPECT_EQ(taps, 0);
    // A menu that still tracked the cancelled touch would not take this one, so the tap shows that
    // its state was reset.
    tap(kCentre);
    EXPECT_EQ(taps, 1);
}

// Shows its children only inside a world rectangle, as a scroll view does.
class ClipNode : public Node, public ClippingArea {
public:
    bool isClipping() const override { return clipping; }
    // The rectangle is in world coordinates, not in those of the node, so it can be compared with
    // the touch point directly.
    Rect clippingWorldRect() const override { return rect; }
    bool clipping = true;
    Rect rect;
};

TEST_F(MenuTest, ItemsHiddenByAClippingAncestorTakeNoTouches) {
    auto* clip = createNode<ClipNode>();
    // The clip ends at x 600 + 120 = 720. Of the taps below, 700 lies in the shown part, while 750
    // lies on the item but in its hidden part.
    clip->rect = Rect(600, 400, 120, 100);  // covers the item's left half [670, 720]
    scene()->addChild(clip);
    int taps = 0;
    menuWithItem(&taps, clip);
    auto* behind = CatchAllLayer::create(0);
    scene()->addChild(behind);

    tap(Vec2(700, 450));
    EXPECT_EQ(taps, 1);
    tap(Vec2(750, 450));
    EXPECT_EQ(taps, 1);
    // The hidden part lets the touch through to the layer behind instead of swallowing it.
    EXPECT_EQ(behind->began, 1);
    clip->clipping = false;
    tap(Vec2(750, 450));
    EXPECT_EQ(taps, 2);
}

// Counts destroyed menus, so a test can tell when one is really deleted and not just taken out of
// the tree.
class CountedMenu : public Menu {
public:
    ~CountedMenu() override { ++destroyed; }
    static int destroyed;
};
int CountedMenu::destroyed = 0;

TEST_F(MenuTest, AMenuRemovedFromItsOwnCallBackLivesUntilTheDispatchReturns) {
    struct Case {
        const char* name;
        bool removeParent;  // remove the panel holding the menu instead of the menu itself
    };
    for (const Case& c : {Case{"the menu removes itself", false}, Case{"its panel is removed", true}}) {
        SCOPED_TRACE(c.name);
        CountedMenu::destroyed = 0;
        Node* panel = Node::create();
        scene()->addChild(panel);
        auto* menu = createNode<CountedMenu>();
        // The -1 stays if the callback never runs; the callback sets 1 for a living menu and 0 for
        // a destroyed one.
        int aliveInCallback = -1;
        menu->addChild(item([&](Ref* sender) {
            if (c.removeParent)
                panel->removeFromParent(true);
            else
                menu->removeFromParent(true);
            // Drops references still waiting in the pool, so what keeps the menu alive from here
            // on is the running dispatch.
            AutoreleasePool::instance().drain();  // nothing else holds the menu now
            aliveInCallback = CountedMenu::destroyed == 0;
            // The sender must be usable after the removal as well, and still belong to its menu.
            EXPECT_EQ(static_cast<Node*>(sender)->getParent(), menu);
        }));
        panel->addChild(menu);
        // Without this drain the pool would still hold the menu from its creation, and its
        // survival in the callback would prove nothing about the dispatch.
        AutoreleasePool::instance().drain();  // only the tree holds the panel and the menu

        tap(kCentre);
        EXPECT_EQ(aliveInCallback, 1);
        EXPECT_EQ(CountedMenu::destroyed, 1);  // let go once the dispatch returned
        // The registration must be gone too, or the next touch would go to a deleted menu.
        EXPECT_EQ(TouchDispatcher::getInstance()->delegateCount(), 0u);
    }
}

TEST_F(MenuTest, AlignsItemsInARowOrAColumnByTheirSizes) {
    Menu* menu = Menu::create(item(), item(), nullptr);
    menu->alignItemsHorizontallyWithPadding(10);
    // The row is 210 wide and centred on the menu's origin, so the first middle is at -105 + 50 =
    // -55.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(-55, 0));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(55, 0));
    menu->alignItemsVerticallyWithPadding(10);
    // The column is 110 high and begins at the top: 55 - 25 = 30 for the first item, -30 for the
    // second.
    EXPECT_EQ(menu->getChildren()[0]->getPosition(), Vec2(0, 30));
    EXPECT_EQ(menu->getChildren()[1]->getPosition(), Vec2(0, -30));
}

TEST_F(MenuTest, ItemsAfterANullAreIgnoredAndNonItemChildrenAreLogged) {
    LogCapture capture;
    // The null ends the list, so the item after it is never added.
    Menu* menu = Menu::create(item(), nullptr, item());
    EXPECT_EQ(menu->getChildrenCount(), 1u);
    menu->addChild(Node::create());
    EXPECT_TRUE(capture.contains("is not a menu item"));
}

}  // namespace
}  // namespace plat::uitest
