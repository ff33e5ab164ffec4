/*
 * Drives a head panel on the table stage and checks that its presses reach the view through the
 * two selectors given at creation. The return button brings the caller's argument along, and a
 * colour toggle passes itself as the sender. The sound buttons are checked against the global
 * sound switch, which decides which of the two is shown.
 */
#include "game_base/HeadNode.h"

#include <vector>

#include "TableStage.h"

using namespace plat;

namespace {

// A table view that takes the head panel's call-backs directly.
class HeadView : public Ref {
public:
    void colourChanged(Ref* toggle) { colours.push_back(static_cast<Node*>(toggle)->getTag()); }
    void leave(Node* button, void* arg) {
        returns.push_back(button->getTag());
        lastArg = arg;
    }
    std::vector<int> colours;
    std::vector<int> returns;
    void* lastArg = nullptr;
};

class HeadNodeTest : public TableStageTest {
protected:
    HeadNode* addPanel() {
        HeadNode* panel = HeadNode::create(&m_view, static_cast<SEL_Menu>(&HeadView::colourChanged), 0,
                                           static_cast<SEL_CallFuncND>(&HeadView::leave), &m_arg);
        panel->setPosition(0, 640);
        scene()->addChild(panel);
        stage().frame();
        return panel;
    }
    Node* item(HeadNode* panel, int tag) { return panel->getChildByTag(HeadNode::kTagMenu)->getChildByTag(tag); }
    HeadView m_view;
    int m_arg = 3;
};

TEST_F(HeadNodeTest, PressesCallTheViewDirectlyWithoutNotifications) {
    gGlobalUnits.m_dwThemeCode = 0;  // no stored theme: blue
    HeadNode* panel = addPanel();
    EXPECT_EQ(gGlobalUnits.m_dwThemeCode, THEME_BLUE);
    // Counted after the panel exists, so only the presses below could add to the list.
    const size_t notesBefore = stage().notes().size();

    stage().tapNode(item(panel, HeadNode::kTagReturn));
    EXPECT_EQ(m_view.returns, std::vector<int>{4351});
    EXPECT_EQ(m_view.lastArg, &m_arg);

    stage().tapNode(item(panel, HeadNode::kTagSkin));
    ASSERT_TRUE(plat::test::Stage::isShown(panel->skinFrame()));
    // The toggles belong to the skin frame, so the skin button has to open it first. The theme is
    // blue at this point, so picking yellow is a real change.
    stage().tapNode(panel->toggleMenu()->getChildByTag(4097));
    EXPECT_EQ(m_view.colours, std::vector<int>{4097});
    EXPECT_EQ(gGlobalUnits.m_dwThemeCode, THEME_YELLOW);
    // Index 1 marks the chosen colour, and the other toggle has to stay at 0.
    EXPECT_EQ(static_cast<MenuItemToggle*>(panel->toggleMenu()->getChildByTag(4097))->getSelectedIndex(), 1u);
    EXPECT_EQ(static_cast<MenuItemToggle*>(panel->toggleMenu()->getChildByTag(4100))->getSelectedIndex(), 0u);
    EXPECT_EQ(stage().notes().size(), notesBefore);
}

TEST_F(HeadNodeTest, TheSoundButtonsTakeTurnsWithTheSwitch) {
    HeadNode* panel = addPanel();
    // Four presses take the switch through two full rounds. The button to tap is picked from the
    // switch's present state, since only the shown one can be pressed.
    for (int press = 0; press < 4; ++press) {
        SCOPED_TRACE(press);
        Node* on = item(panel, HeadNode::kTagSoundOn);
        Node* off = item(panel, HeadNode::kTagSoundOff);
        EXPECT_EQ(plat::test::Stage::isShown(on), gGlobalUnits.m_bIsPlaySound);
        EXPECT_EQ(plat::test::Stage::isShown(off), !gGlobalUnits.m_bIsPlaySound);
        stage().tapNode(gGlobalUnits.m_bIsPlaySound ? on : off);
    }
}

}  // namespace
