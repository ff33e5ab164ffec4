// The screens that read the development hall's web documents, on a stage as a player sees them:
// the announcement bar (the hall's document fills the marquee, an announcement the message
// server pushes replaces it, an urgent one opens a message box) and the ranking panel of the
// hall's match room.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "IntegrationSupport.h"
#include "apps/devhall/http/HallHttpServer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/ScrollView.h"
#include "plaza_services/CMD_MessageServer.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/Dialog.h"
#include "plazz/MatchInfoLayer.h"
#include "plazz/MatchNode.h"
#include "plazz/Popup.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"
#include "tests/support/RoomSingletons.h"

using namespace integ;

namespace {

// Shows two web-fed screens on a stage against hall servers running in the same process. The
// fixture boots the stage, starts an HTTP server on a free port and enters its address for both
// web addresses before logging on and running an empty scene. One test adds the announcement bar
// and follows served, pushed and urgent texts; the other seats the player, opens the ranking panel
// and compares its rows with the store. Both wait by drawing frames while the socket queue is
// drained.
class HallWebScreens : public HallFixture {
protected:
    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        HallFixture::SetUp();
        // Fatal failures in the base SetUp do not leave this function by themselves.
        if (HasFatalFailure()) return;
        context.config.announcement = "大厅公告：欢迎光临\n每桌都有机器人陪玩\n";
        m_http = std::make_unique<devhall::CHallHttpServer>(context, "127.0.0.1", 0);
        std::string error;
        ASSERT_TRUE(m_http->start(error)) << error;
        tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
        info.strMsgAddr = "http://127.0.0.1:" + std::to_string(m_http->port());
        info.strUrlAddr = info.strMsgAddr;
        // Done after the base SetUp, which purges the connect information and fills in the logon
        // and message ports; the copy taken above keeps those.
        CParameterGlobal::shared()->InitConnectInfo(info);
        ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
        m_scene = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override {
        AnnouncementNode::release();
        // The ranking test creates a client kernel; it is removed here so that the next test
        // starts without it.
        testsupport::destroyRoomSingletons();
        if (m_http) m_http->stop();
        m_stage.reset();
        HallFixture::TearDown();
    }
    // Frames with the socket queue drained between them, as the main loop runs.
    bool framesUntil(const std::function<bool()>& done) {
        return pumpUntil([&] {
            m_stage->frame();
            return done();
        });
    }

    plat::Scene* m_scene = nullptr;
    std::unique_ptr<plat::test::Stage> m_stage;
    std::unique_ptr<devhall::CHallHttpServer> m_http;
};

TEST_F(HallWebScreens, TheHallsTextRunsAndWhatTheMessageServerPushesTakesOver) {
    AnnouncementNode* bar = AnnouncementNode::sharedAnnouncement();
    bar->resetAnnouncement(m_scene, 1, 2);
    ASSERT_TRUE(framesUntil([&] { return bar->label(0)->getString() == "大厅公告：欢迎光临"; }));
    EXPECT_EQ(bar->label(1)->getString(), "每桌都有机器人陪玩");
    // Verification comes after the logon to the message server, and the pushes below expect to
    // report exactly one.
    ASSERT_TRUE(pumpUntil([&] { return messageServer->server().verifiedCount() == 1; }))
        << "the bar's mission verified with the logged-on user";

    ASSERT_EQ(messageServer->pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "今晚比赛场八点开赛"), 1);
    ASSERT_TRUE(framesUntil([&] { return bar->label(0)->getString() == "今晚比赛场八点开赛"; }));
    // A one-line announcement also clears the second line of the hall's text.
    EXPECT_EQ(bar->label(1)->getString(), "");

    ASSERT_EQ(messageServer->pushAnnouncement(MS_ANNOUNCEMENT_URGENT, "维护通知：服务器将于今晚重启"), 1);
    ASSERT_TRUE(framesUntil([&] { return m_scene->getChildByTag(kPopupTag) != nullptr; }));
    m_stage->advance(0.5);
    EXPECT_NE(m_stage->label("维护通知：服务器将于今晚重启"), nullptr);
}

// Takes the player's place from the store, seats the player at a table of that room, opens the
// panel with a tap and checks the listed rows against the stored entry.
TEST_F(HallWebScreens, TheMatchRoomsRankingEndsWithThePlayersOwnPlaceInRed) {
    constexpr uint16_t kMatchRoom = 25;
    devhall::RankEntry own;
    ASSERT_TRUE(context.store.matchRank(kMatchRoom, kDemo01.userID, own));
    // The player has to be outside the first ten, otherwise there would be no separate eleventh
    // row to check.
    ASSERT_GT(own.rank, 10) << "the hall's bots rank above the demo players";
    // At the room's table: the kernel knows the player's record.
    IClientKernel* kernel = IClientKernel::create();
    tagUserAttribute attribute = {};
    attribute.dwUserID = kDemo01.userID;
    // The kernel is told the player's user ID before the user enters; the entering item carries
    // the same ID, and the check below confirms it is taken as the player's own.
    kernel->OnGFConfigServer(attribute, tagServerAttribute{});
    CClientUserItem me;
    me.GetUserInfo()->dwUserID = kDemo01.userID;
    me.GetUserInfo()->dwGameID = own.gameID;
    me.GetUserInfo()->wChairID = 0;
    me.GetUserInfo()->cbUserStatus = US_SIT;
    kernel->OnGFUserEnter(&me);
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    // The same room number the expected entry was read for, set before the panel opens.
    CParameterGlobal::shared()->SetCurrentServerID(kMatchRoom);

    MatchNode* match = pfShowMatchBtn(m_scene, plat::Vec2(880, 560), 5);
    ASSERT_NE(match, nullptr);
    m_stage->frame();
    m_stage->tapNode(match->button());
    auto* panel = m_stage->findOf<MatchInfoLayer>();
    ASSERT_NE(panel, nullptr);
    // Collects the labels anew on each call, because the rows appear only after the ranking has
    // arrived. Children of other types are skipped.
    const auto rowLabels = [panel] {
        std::vector<plat::LabelTTF*> labels;
        for (plat::Node* child : panel->rows()->container()->getChildren())
            if (auto* label = dynamic_cast<plat::LabelTTF*>(child)) labels.push_back(label);
        return labels;
    };
    ASSERT_TRUE(framesUntil([&] { return !rowLabels().empty(); }));
    const std::vector<plat::LabelTTF*> labels = rowLabels();
    // Three labels a row and eleven rows make 33, so row r starts at index 3 * r: the player's row
    // is the eleventh, with its rank at 30 and its game ID at 31.
    ASSERT_EQ(labels.size(), 3u * 11) << "ten ranks and the player's own place";
    EXPECT_EQ(labels[0]->getString(), "1");
    EXPECT_EQ(labels[30]->getString(), std::to_string(own.rank));
    EXPECT_EQ(labels[31]->getString(), std::to_string(own.gameID));
    EXPECT_EQ(labels[31]->getColor(), plat::Color3B(255, 0, 0));
    EXPECT_EQ(labels[31]->getPositionY(), 0) << "the bottom row";
    // Index 1 is the same column in the first row, which shows that the red marks the player's row
    // and not the whole column.
    EXPECT_NE(labels[1]->getColor(), plat::Color3B(255, 0, 0));
    EXPECT_EQ(panel->matchNumber()->getString(), std::to_string(own.batchID));
}

}  // namespace
