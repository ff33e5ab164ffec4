/*
 * Checks the helpers that build buttons, menu items and sprites from frame names, colour the turn
 * light by theme, scale a node to the window and release shared sheets, along with some plane
 * geometry. The fixture registers a few frames and runs an empty scene; the tests add widgets to
 * it and tap them through the stage. A receiver object counts the presses that arrive. The
 * geometry test needs no stage and runs without the fixture.
 */
#include "game_base/NodeHelpers.h"

#include <string>

#include <gtest/gtest.h>

#include "ToolboxFixture.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/Geometry.h"

namespace plaza::test {
namespace {

// Serves as target for both kinds of call-back: a control button sends itself and an event, a menu
// item only itself. Counters are used instead of flags so that a press delivered twice would show.
class Receiver : public plat::Ref {
public:
    void onButton(plat::Ref* sender, unsigned event) {
        ++presses;
        lastSender = sender;
        lastEvent = event;
    }
    void onItem(plat::Ref*) { ++items; }
    int presses = 0;
    int items = 0;
    plat::Ref* lastSender = nullptr;
    unsigned lastEvent = 0;
};

class NodeHelpersTest : public ToolboxTest {
protected:
    void SetUp() override {
        // Must come first, because it provides the stage used at the end of this set-up.
        ToolboxTest::SetUp();
        plat::Texture2D* texture = plat::TextureCache::getInstance()->registerVirtual("ui.png", 512, 512);
        // All five frames cut the same 120 x 50 rectangle from one texture, so the tests tell them
        // apart by name and not by picture.
        for (const char* name : {"btn_n.png", "btn_h.png", "btn_d.png", "item_n.png", "item_s.png"}) {
            plat::SpriteFrameCache::getInstance()->addSpriteFrame(
                plat::SpriteFrame::create(texture, plat::Rect(0, 0, 120, 50)), name);
        }
        scene = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(scene);
        stage->frame();
    }
    plat::Scene* scene = nullptr;
};

TEST_F(NodeHelpersTest, StatusButtonCallsItsTargetWhenReleasedInsideAndDoesNotZoom) {
    Receiver receiver;
    plat::ControlButton* button = pfCreateButtonWithStatus(
        "btn_n.png", "btn_h.png", "btn_d.png", &receiver, plat::controlSel(&Receiver::onButton));
    button->setPosition(400, 300);
    scene->addChild(button);
    // No size is passed to the helper; the button takes it from the 120 x 50 frame.
    EXPECT_EQ(button->preferredSize(), plat::Size(120, 50));
    EXPECT_FALSE(button->zoomOnTouchDown());
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_n.png");
    stage->tapNode(button);
    EXPECT_EQ(receiver.presses, 1);
    EXPECT_EQ(receiver.lastSender, button);
    // The tap goes down and up on the button, so this is the event for a release inside it.
    EXPECT_EQ(receiver.lastEvent, 0x20u);
    button->setEnabled(false);
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_d.png");
    // A disabled button must not call its target, so the count stays at 1.
    stage->tapNode(button);
    EXPECT_EQ(receiver.presses, 1);
}

TEST_F(NodeHelpersTest, StatusButtonWithoutOptionalStatesKeepsOnlyTheNormalBackground) {
    // States left out get no frame of their own, and the disabled button falls back to the normal
    // picture. A null target and selector are accepted too.
    plat::ControlButton* button = pfCreateButtonWithStatus("btn_n.png", "", "", nullptr, nullptr);
    EXPECT_EQ(button->backgroundForState(plat::ControlState::Highlighted), nullptr);
    EXPECT_EQ(button->backgroundForState(plat::ControlState::Disabled), nullptr);
    button->setEnabled(false);
    EXPECT_EQ(button->currentBackgroundFrame(), "btn_n.png");
}

TEST_F(NodeHelpersTest, MenuItemOfTwoFramesReachesItsTarget) {
    Receiver receiver;
    plat::MenuItemSprite* item =
        pfCreateMenuItemSpriteFrameName("item_n.png", "item_s.png", &receiver, plat::menuSel(&Receiver::onItem));
    // The item gets its touches through a menu, so it has to be put into one and into the scene
    // before it can be tapped.
    plat::Menu* menu = plat::Menu::createWithItem(item);
    menu->setPosition(300, 300);
    scene->addChild(menu);
    stage->tapNode(item);
    EXPECT_EQ(receiver.items, 1);
}

TEST_F(NodeHelpersTest, SpriteToParentNeedsAParentAndAName) {
    EXPECT_EQ(pfCreateSpriteToParent(nullptr, "item_n.png", plat::Vec2(1, 2), true), nullptr);
    EXPECT_EQ(pfCreateSpriteToParent(scene, "", plat::Vec2(1, 2), true), nullptr);
    // The last argument is the visibility: with false the sprite is already a child of the scene
    // at the given point, but hidden.
    plat::Sprite* sprite = pfCreateSpriteToParent(scene, "item_n.png", plat::Vec2(10, 20), false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getPosition(), plat::Vec2(10, 20));
    EXPECT_FALSE(sprite->isVisible());
}

TEST_F(NodeHelpersTest, TurnLightTakesTheThemeColour) {
    plat::Texture2D* texture = plat::TextureCache::getInstance()->textureForKey("ui.png");
    // Red and blue are enough, since the light below is changed only under the red theme and under
    // a code that falls back to blue.
    for (const char* name : {"red_show_player_2.png", "blue_show_player_2.png"}) {
        plat::SpriteFrameCache::getInstance()->addSpriteFrame(
            plat::SpriteFrame::create(texture, plat::Rect(0, 0, 60, 60)), name);
    }
    struct Case {
        uint32_t theme;
        const char* colour;
    };
    // 1234 is not a theme code and shows the fallback, blue.
    for (const Case& c : {Case{THEME_RED, "red"}, Case{THEME_YELLOW, "yellow"}, Case{THEME_GREEN, "green"},
                          Case{THEME_BLUE, "blue"}, Case{1234, "blue"}}) {
        EXPECT_STREQ(pfThemeColourName(c.theme), c.colour);
    }
    plat::Sprite* light = plat::Sprite::createWithSpriteFrameName("item_n.png");
    // Hidden on purpose, so that the later check proves the helper shows the light.
    light->setVisible(false);
    // A marker text: without a light the helper must leave the caller's string as it was.
    std::string colour = "unchanged";
    pfChangeUserTurnLight(nullptr, 2, colour);
    EXPECT_EQ(colour, "unchanged");
    gGlobalUnits.m_dwThemeCode = THEME_RED;
    // The frame name is put together from the colour and the number, so red and 2 give
    // red_show_player_2.png.
    pfChangeUserTurnLight(light, 2, colour);
    EXPECT_EQ(colour, "red");
    EXPECT_TRUE(light->isVisible());
    EXPECT_EQ(light->getSpriteFrame(), pfGetSpriteFrame("red_show_player_2.png"));
    // The string still holds "red" from the call before, so the check below also proves that it is
    // written anew.
    gGlobalUnits.m_dwThemeCode = 4099;
    pfChangeUserTurnLight(light, 2, colour);
    EXPECT_EQ(colour, "blue");
    EXPECT_EQ(light->getSpriteFrame(), pfGetSpriteFrame("blue_show_player_2.png"));
}

TEST_F(NodeHelpersTest, ScaleSpriteFollowsTheWindowOverTheGameDesign) {
    plat::Node* node = plat::Node::create();
    setScaleSprite(node);  // the stage's window is 1440 x 900
    // Each axis has its own factor: 1440 / 960 = 1.5 across and 900 / 640, about 1.41, upwards, so
    // the node is not scaled evenly.
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 900.0f / 640);
}

TEST_F(NodeHelpersTest, SharedSheetsComeAndGo) {
    auto* cache = plat::SpriteFrameCache::getInstance();
    pfLoadPublicGameResource();
    EXPECT_TRUE(cache->isPlistLoaded("vm_public/pub_game.plist"));
    pfReleasePublicGameResource();
    EXPECT_FALSE(cache->isPlistLoaded("vm_public/pub_game.plist"));
    // The sheet is loaded straight through the cache, so only the release helper is under test
    // here.
    cache->addSpriteFramesWithFile("vm_plaza/plist/pub_modeLayer_userInfo_room.plist");
    // The argument decides whether this sheet goes: 2 leaves it loaded, 1 removes it.
    pfReleasePublicResource(2);
    EXPECT_TRUE(cache->isPlistLoaded("vm_plaza/plist/pub_modeLayer_userInfo_room.plist"));
    pfReleasePublicResource(1);
    EXPECT_FALSE(cache->isPlistLoaded("vm_plaza/plist/pub_modeLayer_userInfo_room.plist"));
}

TEST(Geometry, DistancesAreasAndPointsInTriangles) {
    EXPECT_FLOAT_EQ(pointDistance({0, 0}, {3, 4}), 5);
    // Half of 40 * 30 is 600; the tolerance leaves room for float rounding.
    EXPECT_NEAR(triangleArea({0, 0}, {40, 0}, {0, 30}), 600, 1e-3);
    EXPECT_FLOAT_EQ(triangleArea({0, 0}, {10, 10}, {20, 20}), 0);  // flat: no NaN
    // A right angle at the origin with the slanted side on x + y = 100. Corners and sides count as
    // inside: (50, 50) adds up to exactly 100 and passes, (60, 60) adds up to 120 and fails, and
    // (-10, 50) lies left of the upright side.
    const std::array<plat::Vec2, 3> triangle = {plat::Vec2(0, 0), plat::Vec2(100, 0), plat::Vec2(0, 100)};
    EXPECT_TRUE(pfTriangleContainsPoint(triangle, {20, 20}));
    EXPECT_TRUE(pfTriangleContainsPoint(triangle, {0, 0}));
    EXPECT_TRUE(pfTriangleContainsPoint(triangle, {50, 50}));  // on the slanted side
    EXPECT_FALSE(pfTriangleContainsPoint(triangle, {60, 60}));
    EXPECT_FALSE(pfTriangleContainsPoint(triangle, {-10, 50}));
}

}  // namespace
}  // namespace plaza::test
