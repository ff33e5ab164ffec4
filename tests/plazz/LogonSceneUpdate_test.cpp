// The update configuration as the logon screen fetches it from its update hosts.
#include <gtest/gtest.h>

#include <algorithm>

#include "LogonStage.h"
#include "engine/network/HttpClient.h"
#include "plaza_services/ParameterGlobal.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/TextureCache.h"
#include "plazz/Loading2Layer.h"
#include "plazz/NotificationNames.h"

namespace {

// Leaves booting to the tests, because the server's answers have to be in place before the scene
// starts asking. The wait counter outlives a scene, so it is reset before each test.
class LogonSceneUpdateTest : public LogonStage {
protected:
    void SetUp() override { UILogon::resetWaitCountForTest(); }
    const tagConnectInfo& connectInfo() const { return CParameterGlobal::shared()->GetConnectInfo(); }
};

// Each host fails in its own way: an error status with a good body, JSON that breaks off, a
// misnamed key, and an empty Data list. None of them may be taken for a configuration.
TEST_F(LogonSceneUpdateTest, FourUnusableAnswersAreAskedInOrderThenTheDefaultsApply) {
    m_server.answer("h1", {404, goodConfiguration(7000)});
    m_server.answer("h2", {200, "{\"Status\":1,\"Data\":[{"});
    // Overwrites six characters from index 2, just behind the opening brace and quote, where the
    // key Status is expected.
    m_server.answer("h3", {200, goodConfiguration(7000).replace(2, 6, "Statuz")});
    m_server.answer("h4", {200, R"({"Status":1,"Data":[]})"});
    boot({"h1", "h2", "h3", "h4"});
    ASSERT_NE(panel(), nullptr);
    EXPECT_FALSE(scene()->isLinkInfoKnown());

    ASSERT_TRUE(waitForLinkInfo());
    EXPECT_EQ(m_server.asked(), (std::vector<std::string>{"h1", "h2", "h3", "h4"}));
    for (const std::string& agent : m_server.agents())
        EXPECT_EQ(agent, "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/31.0.1650.63 "
                         "Safari/537.36");
    EXPECT_EQ(connectInfo().nLogonPort, kClosedPort);  // the deployment's logon port
    EXPECT_EQ(connectInfo().nMsgPort, 9183);
    EXPECT_EQ(connectInfo().nVersionAndroid, 3);
    EXPECT_EQ(connectInfo().nExchangeSwitch, 1);
    EXPECT_EQ(scene()->loginMission().port(), kClosedPort);
    EXPECT_EQ(node(UILogon::kCustomServiceButtonName), nullptr) << "no customer service on the defaults";
    EXPECT_EQ(plat::HttpClient::getInstance()->getTimeoutForConnect(), 10);
    EXPECT_EQ(plat::HttpClient::getInstance()->getTimeoutForRead(), 10);
}

// The first host is a closed port and never reaches the test server, so asked() begins with
// "good". The search ends at the first usable answer: "later" is not asked, and its port 7999 does
// not show up.
TEST_F(LogonSceneUpdateTest, AHostWithoutAnswerIsSkippedAndAGoodConfigurationSetsTheLogonServerAndTheServiceButton) {
    m_server.answer("good", {200, goodConfiguration(7000)});
    m_server.answer("later", {200, goodConfiguration(7999)});
    boot({"=127.0.0.1:" + std::to_string(kClosedPort), "good", "later", "later"});
    ASSERT_TRUE(waitForLinkInfo());
    EXPECT_EQ(m_server.asked(), (std::vector<std::string>{"good"}));
    EXPECT_EQ(connectInfo().nLogonPort, 7000);
    EXPECT_EQ(connectInfo().nMsgPort, 7001);
    EXPECT_EQ(connectInfo().strUrlAddr, "http://127.0.0.1:7003");
    EXPECT_EQ(scene()->loginMission().port(), 7000);
    EXPECT_EQ(scene()->updateList().size(), 2u);
    plat::Node* service = node(UILogon::kCustomServiceButtonName);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(plat::test::Stage::worldPos(service), plat::Vec2(720 - 600, 360 - 300));
}

// The held answer of h1 keeps the link information unknown while the logon waits. One check runs
// per second. The tenth still waits, and the eleventh gives up and applies the defaults.
TEST_F(LogonSceneUpdateTest, ALogonPressedWhileNoHostAnswersWaitsTenChecksWithTheOverlayThenUsesTheDefaults) {
    // The third field holds an answer back until the server is told to release it.
    for (const char* host : {"h1", "h2", "h3", "h4"}) m_server.answer(host, {200, "", true});
    boot({"h1", "h2", "h3", "h4"});
    // Goes on only once h1 has really been asked, so that the logon is pressed during an open
    // request.
    ASSERT_TRUE(waitFor([this] { return m_server.asked().size() == 1; }));
    stage().type(box(UILogon::kAccountBoxName), "player1");
    stage().type(box(UILogon::kPasswordBoxName), "secret1");
    stage().tapNode(node(UILogon::kLogonButtonName));
    EXPECT_EQ(panel()->busyCode(), UILogon::kWaitLogon);
    EXPECT_NE(stage().running()->getChildByTag(kLoadingTag), nullptr) << "the loading overlay shows";

    stage().advance(10);
    EXPECT_EQ(UILogon::waitCount(), 10);
    EXPECT_FALSE(scene()->isLinkInfoKnown()) << "ten checks still wait";
    EXPECT_EQ(stage().running()->getChildByTag(kLoadingTag), nullptr) << "the overlay lives 10 s";
    stage().advance(1);
    EXPECT_EQ(UILogon::waitCount(), 11);
    EXPECT_TRUE(scene()->isLinkInfoKnown());
    EXPECT_EQ(connectInfo().nLogonPort, kClosedPort);
    // The waiting logon went ahead on its own.
    EXPECT_EQ(panel()->busyCode(), UILogon::kIdle);
    const std::vector<std::string> notes = stage().notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), "PLATFORM_AUTH_SUCCESS"), notes.end());
    stage().advance(1);
    EXPECT_EQ(UILogon::waitCount(), 11) << "the checks stopped";

    // The counter runs for the whole run: the next wait ends at the first check.
    boot({"h1", "h2", "h3", "h4"});
    stage().tapNode(node(UILogon::kLogonButtonName));
    // The counter stood at 11, already past the limit of ten, so this one check makes it 12 and
    // ends the wait.
    stage().advance(1);
    EXPECT_EQ(UILogon::waitCount(), 12);
    EXPECT_TRUE(scene()->isLinkInfoKnown());
}

}  // namespace

namespace {

TEST_F(LogonSceneUpdateTest, LeavingTheSceneLetsGoOfItsSheetAndItsTextureAndItsObservers) {
    boot({"", "", "", ""});
    // Counts the cached textures whose key names the logon sheet. The count of 1 before leaving
    // gives the later 0 its meaning.
    auto keysWithSheet = [this] {
        int found = 0;
        for (const std::string& key : stage().textures().keys())
            if (key.find("logonscene.pvr.ccz") != std::string::npos) ++found;
        return found;
    };
    ASSERT_EQ(keysWithSheet(), 1);
    stage().notifications().postNotification(MODE_COMPLETER);
    stage().advance(1);
    ASSERT_EQ(stage().running()->className(), std::string("ModeScene"));
    EXPECT_EQ(keysWithSheet(), 0);
    // postNotification returns how many observers it reached, so 0 shows that the old scene has
    // unregistered.
    EXPECT_EQ(stage().notifications().postNotification(SOCKET_ERROR), 0) << "no observer is left";
}

// The request outlives the scene that made it. Its late answer must be dropped, because reacting
// to it would ask h2 on behalf of a scene that is gone.
TEST_F(LogonSceneUpdateTest, AnAnswerAfterTheSceneHasGoneAsksNoFurtherHost) {
    m_server.answer("h1", {200, "", true});
    boot({"h1", "h2", "h3", "h4"});
    ASSERT_TRUE(waitFor([this] { return m_server.asked().size() == 1; }));
    stage().notifications().postNotification(MODE_COMPLETER);
    stage().advance(1);
    ASSERT_EQ(stage().running()->className(), std::string("ModeScene"));
    EXPECT_EQ(plat::HttpClient::getInstance()->pendingCount(), 1u);
    m_server.release();  // the unusable answer of h1 comes now
    ASSERT_TRUE(waitFor([] { return plat::HttpClient::getInstance()->pendingCount() == 0; }));
    // The condition is never true, so this simply lets 0.2 s pass, in which a wrongly sent request
    // to h2 would reach the server.
    waitFor([] { return false; }, 0.2);
    EXPECT_EQ(m_server.asked(), std::vector<std::string>{"h1"});
}

}  // namespace
