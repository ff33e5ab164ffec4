// The user information panel of the mode screen against the development hall: the numbers
// follow the user record, the refresh button asks the hall for the scores, the head picture
// follows the gender and opens the account page.
#include <gtest/gtest.h>

#include <string>

#include "ModeStage.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/NotificationNames.h"
#include "util/DeploymentSettings.h"

namespace {

// Fixture for the panel on a started hall. The tests change the shared user record and then post a
// notification, since that is what makes the labels follow.
class UserInfoPanelTest : public ModeStage {
protected:
    std::string labelText(const char* name) {
        auto* label = dynamic_cast<plat::LabelTTF*>(node(name));
        // A missing label gives a text that no amount can equal, so the comparison fails with a
        // readable message instead of a null access.
        return label ? label->getString() : "<none>";
    }
    tagGlobalUserData* user() { return CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }
};

TEST_F(UserInfoPanelTest, ThePanelShowsTheLoggedOnUsersNumberAndAmounts) {
    startHall();
    // The hall's list configuration has two decimal places; demo01 carries 500000 and banks 200000.
    EXPECT_EQ(labelText(UserInfoLayer::kGameIDLabelName), "1001");
    EXPECT_EQ(labelText(UserInfoLayer::kScoreLabelName), "5000.00");
    EXPECT_EQ(labelText(UserInfoLayer::kInsureLabelName), "2000.00");
    EXPECT_EQ(labelText(UserInfoLayer::kAccountLabelName), "demo01");
    // The account label carries its text but stays hidden, so text and visibility are checked
    // apart.
    EXPECT_FALSE(stage().isShown(node(UserInfoLayer::kAccountLabelName)));
}

TEST_F(UserInfoPanelTest, TheAmountsFollowTheUserRecordOnUserScore) {
    startHall();
    struct Case {
        unsigned char radix;
        long long score, insure;
        const char* scoreText;
        const char* insureText;
    };
    // The amounts are whole numbers, and the radix tells how many digits go behind the point. With
    // 2, 12345 becomes 123.45, 99 becomes 0.99 with a leading zero, and -250 keeps its sign as
    // -2.50; with 0, 777 is shown without a point.
    for (const Case& c : {Case{2, 12345, 0, "123.45", "0.00"}, Case{0, 777, 42, "777", "42"},
                          Case{2, -250, 99, "-2.50", "0.99"}}) {
        SCOPED_TRACE(c.scoreText);
        // The radix and both amounts are set before the notification, because the labels are
        // written when it arrives.
        CParameterGlobal::shared()->SetRadixPoint(c.radix);
        user()->lUserScore = c.score;
        user()->lUserInsure = c.insure;
        stage().notifications().postNotification(USER_SCORE);
        EXPECT_EQ(labelText(UserInfoLayer::kScoreLabelName), c.scoreText);
        EXPECT_EQ(labelText(UserInfoLayer::kInsureLabelName), c.insureText);
    }
}

TEST_F(UserInfoPanelTest, RefreshAsksTheHallForTheScoresAndEachTapPlaysBothAnimations) {
    startHall();
    // False amounts are put in first, so that a later 5000.00 can only come from the hall's answer
    // and not from the logon.
    user()->lUserScore = 1;
    user()->lUserInsure = 2;
    stage().notifications().postNotification(USER_SCORE);
    ASSERT_EQ(labelText(UserInfoLayer::kScoreLabelName), "0.01");

    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        stage().tapNode(node(UserInfoLayer::kRefreshButtonName));
        stage().frame();  // the animations show their first frames
        // Counts the sprites whose frame name starts with refresh_gold. The first tap gives 2 and
        // the second 4, because the first pair is still running when the second starts.
        EXPECT_EQ(stage().findAll([](const plat::Node* n) {
                      auto* sprite = dynamic_cast<const plat::Sprite*>(n);
                      return sprite && sprite->spriteFrameName().rfind("refresh_gold", 0) == 0;
                  }).size(),
                  static_cast<size_t>(2 * tap))
            << "two more coins turn";
    }
    EXPECT_TRUE(picture("user_panel_refresh.png"));
    // The answer comes over a real connection, so the label is polled, with a limit of 10.
    ASSERT_TRUE(waitFor([this] { return labelText(UserInfoLayer::kScoreLabelName) == "5000.00"; }, 10));
    EXPECT_EQ(labelText(UserInfoLayer::kInsureLabelName), "2000.00");
    // The record itself must be refreshed too, not just the labels drawn from it.
    EXPECT_EQ(user()->lUserScore, 500000);
    EXPECT_EQ(user()->lUserInsure, 200000);
    stage().advance(2);
    EXPECT_EQ(stage().spriteWithFrame("refresh_gold06.png"), nullptr) << "the animations removed themselves";
}

TEST_F(UserInfoPanelTest, TheHeadFollowsTheGenderAndOpensTheAccountPage) {
    startHall();
    struct Case {
        uint8_t gender;
        const char* frame;
    };
    // 1 and 3 give the man, 2 and 0 the woman: in these rows odd and even decide, not the value 1
    // alone.
    for (const Case& c : {Case{1, "Head_Man.png"}, Case{2, "Head_Woman.png"}, Case{3, "Head_Man.png"},
                          Case{0, "Head_Woman.png"}}) {
        SCOPED_TRACE(static_cast<int>(c.gender));
        user()->cbGender = c.gender;
        // The notification replaces the mode scene. The old pointer is kept to recognise the new
        // scene, and the head is read only after the transition, when a single mode scene is left.
        ModeScene* before = modeScene();
        stage().notifications().postNotification(MODE_COMPLETER);
        ASSERT_TRUE(waitFor([&] { return modeScene() && modeScene() != before && !stage().inTransition(); }, 5));
        EXPECT_NE(stage().spriteWithFrame(c.frame, node(UserInfoLayer::kHeadButtonName)), nullptr);
    }

    // The page address carries the digest of the password, not the password as typed.
    const std::string query = std::string("/Base/LoginToPage?account=demo01&password=") + kPasswordDigest;
    stage().tapNode(node(UserInfoLayer::kHeadButtonName));
    EXPECT_EQ(userPanel()->lastPageUrl(), CParameterGlobal::shared()->GetConnectInfo().strUrlAddr + query + "&type=5");

    tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
    // With the exchange switch at 0 the address changes in two places: the host comes from the
    // deployment settings instead of the configuration, and the type is 3 instead of 5.
    info.nExchangeSwitch = 0;
    CParameterGlobal::shared()->InitConnectInfo(info);
    stage().tapNode(node(UserInfoLayer::kHeadButtonName));
    EXPECT_EQ(userPanel()->lastPageUrl(), DeploymentSettings::shared()->webHost() + query + "&type=3");
}

}  // namespace

namespace {

TEST_F(UserInfoPanelTest, ARefreshWhileTheHallIsGoneKeepsTheAmountsAndTheScreenCanBeLeft) {
    startHall();
    // The server stops after the logon, so the panel already shows valid amounts and it is the
    // refresh alone that fails.
    m_logonServer->stop();
    stage().tapNode(node(UserInfoLayer::kRefreshButtonName));
    stage().advance(1);
    EXPECT_EQ(labelText(UserInfoLayer::kScoreLabelName), "5000.00");
    EXPECT_EQ(labelText(UserInfoLayer::kInsureLabelName), "2000.00");
    // The panel goes while its mission still tries to connect in the background.
    stage().tapNode(node(ModeLayer::kReturnButtonName));
    ASSERT_TRUE(waitFor([this] { return std::string(stage().running()->className()) == "LogonScene"; }, 5));
    // Time runs on after the panel has gone, so that late work of its mission would show up within
    // this test.
    stage().advance(1);
    EXPECT_EQ(stage().findOf<UserInfoLayer>(), nullptr);
}

}  // namespace
