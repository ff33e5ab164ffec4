// The mode screen against the development hall, as a player uses it after logging on: the
// carousel, its index bar, the icons that ask for a game's rooms, the hall buttons.
// Before the notification names: the bank mission names an operation as one of them.
#include "plazz/UIBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ModeStage.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItem.h"
#include "game_base/StringData.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/NotificationNames.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/Popup.h"
#include "engine/ui/LabelTTF.h"

namespace {

// Icon keys: Fight the Landlord (rooms in the hall) and hundred-player Niu Niu (none in the
// tests that take its rooms away); both stand in the carousel's first view.
constexpr int kLandlordKey = 2;
constexpr int kBacowKey = 1;

// Each test begins with startHall(), because until the mode screen is running modeLayer() returns
// null and there is nothing to look up or tap.
class ModeScreenTest : public ModeStage {
protected:
    // Null while the icon's cell has not been made: the carousel builds cells as they are scrolled
    // to. The tests check the result, or use icons known to be in view.
    plat::Node* icon(int key) { return node(ModeLayer::iconName(key).c_str()); }
    // The index bar marks its chosen button by disabling it, so "selected" is read as "not
    // enabled". A button that is missing counts as not selected.
    bool indexSelected(int index) {
        plat::Control* button = control(ModeLayer::indexName(index));
        return button && !button->isEnabled();
    }
    // Frames until the fetch has its answer (the layer takes new icons again).
    bool waitForAnswer() { return waitFor([this] { return modeLayer() && modeLayer()->canEnter(); }, 10); }
};

TEST_F(ModeScreenTest, TheScreenShowsTheCarouselTheIndexBarAndTheHallButtons) {
    startHall();
    // An ASSERT, since the layer is dereferenced further down.
    ASSERT_NE(modeLayer(), nullptr);
    EXPECT_TRUE(indexSelected(0));
    for (int i = 1; i < ModeLayer::kIconCount; ++i) EXPECT_FALSE(indexSelected(i)) << i;
    for (const char* name : {ModeLayer::kBankButtonName, ModeLayer::kLoadMoneyButtonName,
                             ModeLayer::kExchangeButtonName, ModeLayer::kEventButtonName,
                             ModeLayer::kServiceButtonName, ModeLayer::kSettingButtonName,
                             ModeLayer::kReturnButtonName})
        EXPECT_TRUE(stage().isShown(node(name))) << name;
    // The first cells of the carousel are alive, the others made when scrolled to.
    EXPECT_TRUE(stage().isShown(icon(0)));
    // Fewer live cells than icons shows that the carousel did not build the whole row at the
    // start.
    EXPECT_LT(modeLayer()->carousel()->liveCellCount(), static_cast<size_t>(ModeLayer::kIconCount));
    stage().advance(2.5);  // the panel's opening animation has played
    EXPECT_TRUE(picture("mode_screen.png"));
}

// A press that moves must count as scrolling and not as a choice. Both drag cases leave the screen
// ready for a choice, so the plain tap at the end can show that the same icon does enter its game.
TEST_F(ModeScreenTest, AnIconTappedAfterADragEntersNothingAndATapEntersTheGame) {
    startHall();
    struct Case {
        const char* what;
        bool tapCellFirst;  // a tap beside the icon on its cell before the drag
    };
    for (const Case& c : {Case{"a drag along the icon", false}, Case{"a drag after a tap beside the icon", true}}) {
        SCOPED_TRACE(c.what);
        plat::Node* target = icon(kLandlordKey);
        ASSERT_NE(target, nullptr);
        const plat::Vec2 centre = plat::test::worldCentre(target);
        // In the second case a cell has already been touched before the drag, so a leftover
        // touched cell must not turn the drag into a choice.
        if (c.tapCellFirst) {
            // The cell is wider than its icon: its edge is the cell's own.
            stage().tap(plat::Vec2(centre.x - 185, centre.y));
            EXPECT_FALSE(loading());
        }
        // The touch starts at the icon's middle and ends 40 units to its left.
        stage().drag(centre, plat::Vec2(centre.x - 40, centre.y), 5);
        stage().frame();
        EXPECT_FALSE(loading());
        EXPECT_TRUE(modeLayer()->canEnter());
        // Besides the missing overlay, this shows that no request is waiting in the login mission
        // either.
        EXPECT_EQ(modeLayer()->loginMission().pendingOperation(), CGPLoginMission::MISSION_NONE);
    }
    // The icon is looked up afresh, because the drags may have moved the carousel since its place
    // was taken.
    stage().tapNode(icon(kLandlordKey));
    EXPECT_TRUE(loading());
    EXPECT_FALSE(modeLayer()->canEnter());
    // The chosen key is set by the tap itself, before the hall has answered, so later tests can
    // read it without waiting.
    EXPECT_EQ(CParameterGlobal::shared()->GetCurrentGameKey(), kLandlordKey);
}

// Two guards are tried one after the other: first the loading overlay, which takes the touch, then
// the layer's own refusal of a new choice while its fetch is running.
TEST_F(ModeScreenTest, RoomsOfTheGameLeadToTheRoomListAndASecondTapWhileLoadingDoesNothing) {
    startHall();
    stage().tapNode(icon(kLandlordKey));
    ASSERT_TRUE(loading());
    // The overlay shields the icons; a second tap, and one after the overlay went early, ask
    // for nothing more.
    stage().tapNode(icon(kBacowKey));
    // Taking the overlay away does not end the fetch. The next tap can reach the icon, and only
    // the layer's own state turns it down.
    stage().notifications().postNotification(REMOVE_LOADING);
    EXPECT_FALSE(loading());
    stage().tapNode(icon(kBacowKey));
    EXPECT_FALSE(loading());
    // The key still names the first game, so neither tap on the other icon was taken.
    EXPECT_EQ(CParameterGlobal::shared()->GetCurrentGameKey(), kLandlordKey);

    ASSERT_TRUE(waitFor([this] { return noted(ROOM_COMPLETE); }, 10));
    EXPECT_GT(CServerListData::shared()->GetGameServerCount(), 0u);
    // The call in the loop moves the position on and returns null after the last room, which ends
    // the loop. The count above must be over zero, or the loop would check nothing.
    auto position = CServerListData::shared()->GameServerBegin();
    while (CGameServerItem* room = CServerListData::shared()->EmunGameServerItem(position))
        EXPECT_EQ(room->m_GameServer.wKindID, KIND_FIGHT_LL) << "only the chosen game's rooms";
    // ROOM_COMPLETE only asks for the scene change. The room list becomes the running scene once
    // the transition is over, hence a second wait.
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "RoomScene"; }, 5));
}

TEST_F(ModeScreenTest, AGameWithoutRoomsSaysSoAndTheScreenStays) {
    // Taking the kind's rooms out before the server starts leaves the logon and the icon as they
    // are, but the hall has no room to list for this game.
    startHall({KIND_BACOW});
    stage().tapNode(icon(kBacowKey));
    ASSERT_TRUE(waitFor([this] { return messageBox() != nullptr; }, 10));
    EXPECT_EQ(messageText(), StringData::shared()->stringFromKey("none_room_list"));
    EXPECT_FALSE(loading());
    // ROOM_COMPLETE would lead to the room list, so it must not be posted for an empty answer.
    EXPECT_FALSE(noted(ROOM_COMPLETE));
    EXPECT_NE(modeScene(), nullptr);
    stage().advance(0.5);
    EXPECT_TRUE(picture("mode_no_rooms.png"));
    closeMessage();

    // The screen takes the next choice.
    ASSERT_TRUE(modeLayer()->canEnter());
    // A game that still has rooms goes through, so the empty answer left nothing behind that
    // blocks the next fetch.
    stage().tapNode(icon(kLandlordKey));
    ASSERT_TRUE(waitFor([this] { return noted(ROOM_COMPLETE); }, 10));
}

TEST_F(ModeScreenTest, AHallThatIsGoneEndsTheWaitAndTheScreenTakesTheNextChoice) {
    startHall();
    // Stopped only after the logon, so the mode screen is up and the next fetch is what meets the
    // closed port. TearDown calls stop() on the same server again.
    m_logonServer->stop();
    stage().tapNode(icon(kLandlordKey));
    ASSERT_TRUE(waitForAnswer()) << "the refused connection is the answer";
    EXPECT_FALSE(loading());
    EXPECT_FALSE(noted(ROOM_COMPLETE));
    EXPECT_EQ(messageBox(), nullptr);
    // Only the key is checked here: with the hall stopped, no rooms can arrive for this choice.
    stage().tapNode(icon(kBacowKey));
    EXPECT_EQ(CParameterGlobal::shared()->GetCurrentGameKey(), kBacowKey) << "a new choice is taken";
}

TEST_F(ModeScreenTest, AnIndexButtonBringsItsIconToTheMiddleWithinTheCarouselsEnds) {
    startHall();
    plat::TableView* carousel = modeLayer()->carousel();
    // Offsets run from 0 at the first icon down to this negative end, so scrolling towards higher
    // indexes lowers x.
    const float lastEnd = carousel->minContainerOffset().x;
    struct Case {
        int index;
        float offset;
    };
    // Icons near an end cannot reach the middle: 7 stops at the last offset and 0 at offset 0,
    // while 4 and 2 are centred. Index 0 comes last because its button starts out selected, and so
    // disabled.
    for (const Case& c : {Case{4, ModeLayer::middleOffsetOf(4)}, Case{7, lastEnd}, Case{2, ModeLayer::middleOffsetOf(2)},
                          Case{0, 0}}) {
        SCOPED_TRACE(c.index);
        stage().tapNode(node(ModeLayer::indexName(c.index).c_str()));
        stage().frame();
        EXPECT_FLOAT_EQ(carousel->getContentOffset().x, c.offset);
        // Checks the whole bar: the tapped index is selected and the one before it has been let
        // go.
        for (int i = 0; i < ModeLayer::kIconCount; ++i) EXPECT_EQ(indexSelected(i), i == c.index) << i;
        plat::Node* chosen = icon(c.index);
        ASSERT_NE(chosen, nullptr) << "the icon's cell is shown";
        // The chosen icon has its full size even where the carousel's end keeps it from the
        // middle.
        EXPECT_FLOAT_EQ(chosen->getScale(), 1.0f);
    }
    EXPECT_TRUE(stage().log().contains("M_movelEngt is -1050"));
    stage().tapNode(node(ModeLayer::indexName(7).c_str()));
    stage().advance(2.5);
    EXPECT_TRUE(picture("mode_carousel_end.png"));

    // A drag follows the index bar and grows the icon near the middle.
    stage().tapNode(node(ModeLayer::indexName(4).c_str()));
    // Starts with icon 4 in the middle and pulls the content 400 units to the right. The offset
    // rises, and a lower index must take over the bar.
    stage().drag(plat::Vec2(900, 450), plat::Vec2(1300, 450), 8);
    stage().frame();
    const float offset = carousel->getContentOffset().x;
    EXPECT_GT(offset, ModeLayer::middleOffsetOf(4));
    EXPECT_FALSE(indexSelected(4));
    // Stays -1 if no button is selected, which the next check catches. The exact index is left
    // open; it only has to lie between 0 and 3.
    int selected = -1;
    for (int i = 0; i < ModeLayer::kIconCount; ++i)
        if (indexSelected(i)) selected = i;
    EXPECT_GE(selected, 0);
    EXPECT_LT(selected, 4);
}

TEST_F(ModeScreenTest, TheExchangeSwitchShowsOrHidesTheExchangeButtonAndTheRowClosesUp) {
    startHall();
    const char* const row[] = {ModeLayer::kLoadMoneyButtonName, ModeLayer::kExchangeButtonName,
                               ModeLayer::kEventButtonName, ModeLayer::kServiceButtonName,
                               ModeLayer::kSettingButtonName};
    // With all five buttons the row stands at x = 192, 446, 700, 954 and 1208.
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(node(row[i])->getPositionX(), 192 + 254 * i) << row[i];

    // The switch is changed in a copy and stored back before a new mode screen is asked for; the
    // row is then checked on that second screen.
    tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
    info.nExchangeSwitch = 0;
    CParameterGlobal::shared()->InitConnectInfo(info);
    // Kept only to tell the old scene from the new one, as both are a ModeScene. It is compared
    // and not dereferenced.
    ModeScene* first = modeScene();
    stage().notifications().postNotification(MODE_COMPLETER);
    ASSERT_TRUE(waitFor([&] { return modeScene() && modeScene() != first && !stage().inTransition(); }, 5));
    EXPECT_FALSE(stage().isShown(node(ModeLayer::kExchangeButtonName)));
    // Zero stands for "no button yet", so the first button has no gap to check.
    float previous = 0;
    for (const char* name : {row[0], row[2], row[3], row[4]}) {
        const float x = node(name)->getPositionX();
        if (previous != 0) {
            EXPECT_FLOAT_EQ(x - previous, 254) << name;
        }
        previous = x;
    }
    // The middle of the full row is 192 + 2 * 254 = 700. Four buttons 254 apart about it stand at
    // 319, 573, 827 and 1081, and the outer two add up to 1400.
    EXPECT_FLOAT_EQ(node(row[0])->getPositionX() + node(row[4])->getPositionX(), 2 * (192 + 2 * 254))
        << "the four stand about the row's middle";
    stage().advance(2.5);
    EXPECT_TRUE(picture("mode_exchange_off.png"));
}

TEST_F(ModeScreenTest, TheHallButtonsOpenTheirWebPagesAndReturnLeavesForTheLogonScreen) {
    startHall();
    const std::string host = CParameterGlobal::shared()->GetConnectInfo().strUrlAddr;
    struct Case {
        const char* button;
        int type;
    };
    // The type at the end of the link is what tells the pages apart; the rest of the address is
    // the same for the four buttons.
    for (const Case& c : {Case{ModeLayer::kLoadMoneyButtonName, 1}, Case{ModeLayer::kExchangeButtonName, 2},
                          Case{ModeLayer::kEventButtonName, 3}, Case{ModeLayer::kServiceButtonName, 6}}) {
        SCOPED_TRACE(c.button);
        stage().tapNode(node(c.button));
        EXPECT_EQ(modeLayer()->lastPageUrl(), host + "/Base/LoginToPage?account=demo01&password=" +
                                                  kPasswordDigest + "&type=" + std::to_string(c.type));
    }
    EXPECT_FALSE(stage().log().contains(kPasswordDigest)) << "the digest stays out of the log";

    stage().tapNode(node(ModeLayer::kReturnButtonName));
    EXPECT_TRUE(noted(LOGON_COMPLETE));
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "LogonScene"; }, 5));
    stage().advance(1);  // the mode screen is gone
    // An observer left behind would be called on a layer that no longer exists. The count must be
    // zero for the whole program, so the logon screen may not observe these names either.
    for (const char* name : {USER_SCORE, USER_INFO, INSURE_QUERY, REMOVE_LOADING})
        EXPECT_EQ(stage().notifications().observerCount(name), 0) << name << ": no observer of a closed screen";
}

TEST_F(ModeScreenTest, TheBankOpensOnItsFirstPageAndAMoveThroughItShowsOnTheUserPanel) {
    startHall();
    stage().tapNode(node(ModeLayer::kBankButtonName));
    UIBank* bank = stage().findOf<UIBank>();
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getParent(), modeLayer());
    EXPECT_EQ(bank->currentPage(), UIBank::kDepositPage);
    EXPECT_GT(bank->getZOrder(), node(ModeLayer::kBankButtonName)->getParent()->getZOrder())
        << "over the hall buttons";
    stage().advance(0.5);
    EXPECT_TRUE(picture("mode_bank.png"));

    // Two decimal places in the hall: typing 5 moves 500 coins into the bank.
    ASSERT_TRUE(stage().type(node(UIBank::kDepositBoxName), "5"));
    stage().tapNode(node("bank_ok"));
    // The message box is the sign that the hall has answered; the labels are read only after it.
    ASSERT_TRUE(waitFor([this] { return messageBox() != nullptr; }, 10));
    auto* score = dynamic_cast<plat::LabelTTF*>(node(UserInfoLayer::kScoreLabelName));
    auto* insure = dynamic_cast<plat::LabelTTF*>(node(UserInfoLayer::kInsureLabelName));
    ASSERT_TRUE(score && insure);
    // The two figures still add up to 7000.00: the 5.00 left the score and arrived in the bank.
    EXPECT_EQ(score->getString(), "4995.00");
    EXPECT_EQ(insure->getString(), "2005.00");
}

TEST_F(ModeScreenTest, TheAnnouncementBarRunsOverTheModeScreen) {
    startHall();
    AnnouncementNode* bar = AnnouncementNode::existing();
    ASSERT_NE(bar, nullptr);
    // The bar is a child of the mode layer itself, so it goes when the screen goes.
    EXPECT_EQ(bar->getParent(), modeLayer());
    EXPECT_EQ(bar->getZOrder(), 2);
}

TEST_F(ModeScreenTest, TheBackKeyLeavesForTheLogonScreen) {
    startHall();
    EXPECT_GE(stage().back(), 1);
    // Only the request to leave is checked here; the return button's test follows the change to
    // the logon screen.
    EXPECT_TRUE(noted(LOGON_COMPLETE));
}

}  // namespace
