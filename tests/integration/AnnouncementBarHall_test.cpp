// The announcement bar against the development hall: the hall's announcement document fills
// the marquee, an announcement the message server pushes replaces it, and an urgent one opens a
// message box, with the bar on a stage as the screens show it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "IntegrationSupport.h"
#include "apps/devhall/http/HallHttpServer.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "engine/ui/LabelTTF.h"
#include "plaza_services/CMD_MessageServer.h"
#include "plazz/AnnouncementNode.h"
#include "plazz/Dialog.h"
#include "plazz/Popup.h"

using namespace integ;

namespace {

// Runs the announcement bar against live hall servers inside one process. The fixture boots a
// stage, starts an HTTP server on a port the system picks, writes its address into the global
// connect information, and only then logs on and shows a scene. The test attaches the bar to that
// scene and steps frames until the served text, then a pushed line, then an urgent message box
// appear. Waiting drains the socket queue and draws a frame per round, so network answers and
// drawing advance together.
class AnnouncementBarHall : public HallFixture {
protected:
    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        HallFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before the context is used.
        if (HasFatalFailure()) return;
        context.config.announcement = "大厅公告：欢迎光临\n每桌都有机器人陪玩\n";
        m_http = std::make_unique<devhall::CHallHttpServer>(context, "127.0.0.1", 0);
        std::string error;
        ASSERT_TRUE(m_http->start(error)) << error;
        // The record is copied and one field changed, which keeps the logon and message server
        // addresses the base fixture stored; logOn below reads them.
        tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
        info.strMsgAddr = "http://127.0.0.1:" + std::to_string(m_http->port());
        CParameterGlobal::shared()->InitConnectInfo(info);
        ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
        m_scene = plat::Scene::create();
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
    }
    void TearDown() override {
        // The shared bar is let go while the stage and its scene still exist.
        AnnouncementNode::release();
        // Null when SetUp stopped before creating the server.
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

TEST_F(AnnouncementBarHall, TheHallsTextRunsAndWhatTheMessageServerPushesTakesOver) {
    AnnouncementNode* bar = AnnouncementNode::sharedAnnouncement();
    bar->resetAnnouncement(m_scene, 1, 2);
    ASSERT_TRUE(framesUntil([&] { return bar->label(0)->getString() == "大厅公告：欢迎光临"; }));
    EXPECT_EQ(bar->label(1)->getString(), "每桌都有机器人陪玩");
    // The push below must report 1, so the bar's connection has to be verified before anything is
    // sent.
    ASSERT_TRUE(pumpUntil([&] { return messageServer->server().verifiedCount() == 1; }))
        << "the bar's mission verified with the logged-on user";

    ASSERT_EQ(messageServer->pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "今晚比赛场八点开赛"), 1);
    ASSERT_TRUE(framesUntil([&] { return bar->label(0)->getString() == "今晚比赛场八点开赛"; }));
    // The hall's text filled two labels; the pushed one has a single line, so the second label
    // must be emptied and not keep its old text.
    EXPECT_EQ(bar->label(1)->getString(), "");

    ASSERT_EQ(messageServer->pushAnnouncement(MS_ANNOUNCEMENT_URGENT, "维护通知：服务器将于今晚重启"), 1);
    ASSERT_TRUE(framesUntil([&] { return m_scene->getChildByTag(kPopupTag) != nullptr; }));
    m_stage->advance(0.5);
    EXPECT_NE(m_stage->label("维护通知：服务器将于今晚重启"), nullptr);
}

}  // namespace
