#pragma once
// The Mahjong table on the test stage: a 960 x 640 window with the project's art, the
// controller and its view in the running scene, and the room connection linked to a
// recording room server on loopback, so that what the table sends can be read back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "plaza_services/GlobalUnits.h"
#include "room/CMD_GameServer.h"
#include "tests/room/RoomConversationPeer.h"
#include "tests/support/ProjectResources.h"
#include "tests/support/RoomSingletons.h"

namespace mjtable {

using roomtest::Bytes;
using roomtest::Received;

class MJTableTest : public ::testing::Test {
protected:
    static constexpr uint16_t kServerID = 45;

    void SetUp() override {
        gGlobalUnits.DefaultParameter();
        testsupport::destroyRoomSingletons();
        plat::test::StageOptions options;
        options.frameSize = plat::Size(960, 640);
        options.beforeLaunch = [] { plaza::test::useProjectResources(); };
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(std::move(options)));
        plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_public/pub_game.plist");

        ASSERT_TRUE(m_server.start());
        CGameServerItem* room = testsupport::listLoopbackRoom(2005, kServerID, m_server.port(), "mj");
        IServerItem* item = IServerItem::create();
        ASSERT_TRUE(item->ConnectServer(room, 0, 0));
        // The link is up once the room server reads the logon record.
        ASSERT_TRUE(testsupport::pumpUntil(
            [this] { return m_server.count(MDM_GR_LOGON, SUB_GR_LOGON_USERID) == 1; }, 3000));
        IClientKernel::create();

        m_dlg = CClientDlg_TwoMJ::create();
        ASSERT_NE(m_dlg, nullptr);
        m_dlg->retain();
        m_view = m_dlg->getView();
        ASSERT_NE(m_view, nullptr);
        plat::Scene* scene = plat::Scene::create();
        scene->addChild(m_view);
        scene->addChild(m_dlg);
        plat::Director::getInstance()->runWithScene(scene);
        m_stage->frame();
    }

    void TearDown() override {
        if (m_dlg) {
            m_dlg->removeFromParent();
            m_dlg->release();
        }
        m_stage.reset();
        testsupport::destroyRoomSingletons();
        m_server.stop();
        gGlobalUnits.DefaultParameter();
    }

    plat::test::Stage& stage() { return *m_stage; }
    CClientDlg_TwoMJ* dlg() { return m_dlg; }
    CGameClientView_TwoMJ* view() { return m_view; }
    uint16_t me() const { return m_dlg->getMyChair(); }
    uint16_t other() const { return static_cast<uint16_t>(me() == 0 ? 1 : 0); }

    // The game commands (main 100) the room server has read so far, waiting briefly for count.
    std::vector<Received> gameCommands(size_t atLeast = 0) {
        std::vector<Received> commands;
        testsupport::pumpUntil(
            [&] {
                commands.clear();
                for (const Received& r : m_server.received()) {
                    if (r.main == MDM_GF_GAME) commands.push_back(r);
                }
                return commands.size() >= atLeast;
            },
            atLeast ? 2000 : 100);
        return commands;
    }

    std::vector<Received> serverReceived() const { return m_server.received(); }

    // A local hand as the controller deals it: counted and laid out.
    void dealLocalHand(const std::vector<uint8_t>& tiles) {
        CGameLogic_TwoMJ logic;
        for (uint8_t tile : tiles) {
            ++view()->cardIndex()[logic.SwitchToCardIndex(tile)];
            view()->createHandCard(0, tile, false);
        }
    }

    plat::Node* named(const std::string& name) { return stage().byName(name); }
    bool shown(const std::string& name) {
        plat::Node* node = named(name);
        return node && plat::test::Stage::isShown(node);
    }

    void snapshot(const std::string& name) {
        std::filesystem::create_directories(PLAZA_PICTURES_DIR);
        EXPECT_TRUE(stage().snapshot(std::string(PLAZA_PICTURES_DIR) + "/" + name + ".png"));
    }

private:
    std::unique_ptr<plat::test::Stage> m_stage;
    roomtest::ScriptedRoomServer m_server;
    CClientDlg_TwoMJ* m_dlg = nullptr;
    CGameClientView_TwoMJ* m_view = nullptr;
};

}  // namespace mjtable
