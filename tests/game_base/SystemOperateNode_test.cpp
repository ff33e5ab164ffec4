/*
 * Taps the panel's buttons on a running stage and checks what each tap changes. The panel writes
 * the sound switch and the theme code into gGlobalUnits and posts "system_operate"; open
 * TableLayers repaint on that post, and an OperateObserver records its object. The object tells
 * the two kinds of post apart: null for a colour change, the button itself for a return. The base
 * fixture resets gGlobalUnits around each test, so every test starts with the blue theme.
 */
#include "game_base/SystemOperateNode.h"

#include <string>
#include <vector>

#include "TableStage.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/NotificationCenter.h"
#include "game_base/TableLayer.h"
#include "plaza_services/GameKinds.h"

using namespace plat;

namespace {

class SystemOperateNodeTest : public TableStageTest {
protected:
    // Runs one frame after adding the panel, so the tests tap a node that is already part of the
    // running scene. With the panel at the top edge, its buttons lie at negative y.
    SystemOperateNode* addPanel() {
        SystemOperateNode* panel = SystemOperateNode::create(0);
        panel->setPosition(0, 640);  // the top-left corner of the table
        scene()->addChild(panel, 10);
        stage().frame();
        return panel;
    }
    // The colour toggles carry their theme code as tag, so 4100 finds the blue one. The cast is
    // unchecked: pass only a code that has a toggle.
    MenuItem* toggle(SystemOperateNode* panel, int theme) {
        return static_cast<MenuItem*>(panel->toggleMenu()->getChildByTag(theme));
    }
};

// Records the objects "system_operate" was posted with.
class OperateObserver : public Ref {
public:
    // The destructor takes back this registration, so an observer local to a test stops listening
    // before TearDown ends the stage.
    OperateObserver() {
        NotificationCenter::getInstance()->addObserver(this, static_cast<SEL_Notify>(&OperateObserver::seen),
                                                       "system_operate");
    }
    ~OperateObserver() override { NotificationCenter::getInstance()->removeObserver(this, "system_operate"); }
    void seen(Ref* object) { objects.push_back(object); }
    // Bare pointers for comparison only; nothing is retained here, so don't call through them
    // later.
    std::vector<Ref*> objects;
};

TEST_F(SystemOperateNodeTest, TheSoundOnButtonIsShownExactlyWhileTheSwitchIsOn) {
    for (const bool startOn : {true, false}) {
        SCOPED_TRACE(startOn ? "switch on at start" : "switch off at start");
        // The switch is set before the panel is created, because the panel's first picture has to
        // agree with it. The music is paused to match when the switch starts off.
        gGlobalUnits.m_bIsPlaySound = startOn;
        AudioEngine* audio = AudioEngine::getInstance();
        audio->playBackgroundMusic("sounds/_game_start.mp3", true);
        if (!startOn) audio->pauseBackgroundMusic();
        SystemOperateNode* panel = addPanel();
        // Five taps cross the switch in both directions at least twice: from on it goes off, on,
        // off, on, off.
        for (int press = 0; press < 5; ++press) {
            SCOPED_TRACE(press);
            EXPECT_EQ(plat::test::Stage::isShown(panel->soundOnButton()), gGlobalUnits.m_bIsPlaySound);
            EXPECT_EQ(plat::test::Stage::isShown(panel->soundOffButton()), !gGlobalUnits.m_bIsPlaySound);
            const bool before = gGlobalUnits.m_bIsPlaySound;
            // Only the visible button of the pair can be tapped, so the choice follows the state
            // read before the tap.
            MenuItem* shown = before ? panel->soundOnButton() : panel->soundOffButton();
            stage().tapNode(shown);
            EXPECT_NE(gGlobalUnits.m_bIsPlaySound, before);
            EXPECT_EQ(audio->isBackgroundMusicPlaying(), gGlobalUnits.m_bIsPlaySound);
        }
        panel->removeFromParent();
    }
}

TEST_F(SystemOperateNodeTest, PanelButtonsSitInTheTopCorners) {
    SystemOperateNode* panel = addPanel();
    Node* menu = panel->getChildByTag(SystemOperateNode::kTagMenu);
    ASSERT_NE(menu, nullptr);
    // The boxes are in the menu's coordinates, with the top edge at 0 and y running down into
    // negatives. The return button keeps 8 from the left and the top, and the colour button ends
    // at 952 = 960 - 8.
    const Rect back = menu->getChildByTag(SystemOperateNode::kTagReturn)->boundingBox();
    EXPECT_FLOAT_EQ(back.minX(), 8);
    EXPECT_FLOAT_EQ(back.maxY(), -8);
    const Rect skin = menu->getChildByTag(SystemOperateNode::kTagSkin)->boundingBox();
    EXPECT_FLOAT_EQ(skin.maxX(), 952);
    EXPECT_FLOAT_EQ(panel->soundOnButton()->boundingBox().maxX(), 884);
    EXPECT_FALSE(plat::test::Stage::isShown(panel->skinFrame()));
    // Index 1 is the chosen state of a toggle; 4100 is the default theme.
    EXPECT_EQ(static_cast<MenuItemToggle*>(toggle(panel, 4100))->getSelectedIndex(), 1u);
}

TEST_F(SystemOperateNodeTest, AColourChangeRecoloursEveryOpenTable) {
    TableLayer* baccarat = TableLayer::create(KIND_BACCARAT);
    TableLayer* cowcow = TableLayer::create(KIND_COWCOW);
    scene()->addChild(baccarat);
    scene()->addChild(cowcow);
    // The backgrounds of both kinds as the games load them.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_baccarat/plist_table.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_cowcow/plist_table.plist");
    SystemOperateNode* panel = addPanel();
    // Registered before the colour button is tapped, so the count of four below also shows that
    // opening the frame posts nothing.
    OperateObserver observer;

    stage().tapNode(panel->getChildByTag(SystemOperateNode::kTagMenu)->getChildByTag(SystemOperateNode::kTagSkin));
    ASSERT_TRUE(plat::test::Stage::isShown(panel->skinFrame()));

    struct Case {
        int theme;
        const char* baccarat;
        const char* cowcow;
    };
    // Blue is the theme at the start and comes last here, so each of the four taps is a real
    // change.
    const Case cases[] = {{4096, "red_baccarat.jpg", "red_cowcow.jpg"},
                          {4097, "yellow_baccarat.jpg", "yellow_cowcow.jpg"},
                          {4098, "green_baccarat.jpg", "green_cowcow.jpg"},
                          {4100, "blue_baccarat.jpg", "blue_cowcow.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        stage().tapNode(toggle(panel, c.theme));
        EXPECT_EQ(gGlobalUnits.m_dwThemeCode, static_cast<uint32_t>(c.theme));
        EXPECT_EQ(baccarat->background()->spriteFrameName(), c.baccarat);
        EXPECT_EQ(cowcow->background()->spriteFrameName(), c.cowcow);
        // The toggles act as a radio group: after each tap the chosen one has index 1 and the
        // other three 0.
        for (int theme : {4096, 4097, 4098, 4100}) {
            EXPECT_EQ(static_cast<MenuItemToggle*>(toggle(panel, theme))->getSelectedIndex(),
                      theme == c.theme ? 1u : 0u);
        }
    }
    // A colour change posts without object.
    ASSERT_EQ(observer.objects.size(), 4u);
    for (Ref* object : observer.objects) EXPECT_EQ(object, nullptr);

    // The frame stays open while colours are chosen. Had a choice closed it, this tap would open
    // it again and the next check would fail.
    stage().tapNode(panel->getChildByTag(SystemOperateNode::kTagMenu)->getChildByTag(SystemOperateNode::kTagSkin));
    EXPECT_FALSE(plat::test::Stage::isShown(panel->skinFrame()));
}

TEST_F(SystemOperateNodeTest, ReturnPostsWithTheReturnButton) {
    SystemOperateNode* panel = addPanel();
    OperateObserver observer;
    Node* back = panel->getChildByTag(SystemOperateNode::kTagMenu)->getChildByTag(SystemOperateNode::kTagReturn);
    stage().tapNode(back);
    ASSERT_EQ(observer.objects.size(), 1u);
    EXPECT_EQ(observer.objects[0], back);
    // A return leaves the theme at its default.
    EXPECT_EQ(gGlobalUnits.m_dwThemeCode, THEME_BLUE);
}

}  // namespace
