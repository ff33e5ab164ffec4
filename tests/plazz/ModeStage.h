#pragma once
// The mode screen as the player meets it: the development hall's logon server on loopback, the
// application booted on the stage (LogonStage), the demo account typed into the logon panel,
// and the mode screen reached. A test may take the rooms of some kinds out of the hall first.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LogonStage.h"
#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/logon/LogonServer.h"
#include "engine/ui/Control.h"
#include "plazz/Loading2Layer.h"
#include "plazz/ModeLayer.h"
#include "plazz/ModeScene.h"
#include "plazz/UserInfoLayer.h"

class ModeStage : public LogonStage {
protected:
    static constexpr const char* kAccount = "demo01";
    static constexpr const char* kPassword = "123456";
    // MD5 of the demo password, as the web page links carry it.
    static constexpr const char* kPasswordDigest = "e10adc3949ba59abbe56e057f20f883e";

    // Starts the hall without the rooms of `roomlessKinds` and logs on to the mode screen.
    void startHall(const std::vector<uint16_t>& roomlessKinds = {}) {
        UILogon::resetWaitCountForTest();
        m_context.options.configPath = PLAZA_DEVHALL_CONFIG;
        m_context.options.databasePath = ":memory:";
        m_context.options.fastPasswordHash = true;
        std::string error;
        ASSERT_TRUE(m_context.prepare(error)) << error;
        auto& rooms = m_context.config.rooms;
        rooms.erase(std::remove_if(rooms.begin(), rooms.end(),
                                   [&](const devhall::HallRoom& room) {
                                       return std::find(roomlessKinds.begin(), roomlessKinds.end(), room.record.wKindID) !=
                                              roomlessKinds.end();
                                   }),
                    rooms.end());
        devhall::CLogonServer::Options logon;
        logon.host = "127.0.0.1";
        logon.port = 0;
        m_logonServer = std::make_unique<devhall::CLogonServer>(m_context, logon);
        ASSERT_TRUE(m_logonServer->start(error)) << error;
        bootToModeScreen();
    }
    // A new run of the program on the same settings file, logged on again.
    void bootToModeScreen() {
        boot({"", "", "", ""}, m_logonServer->port());
        box(UILogon::kAccountBoxName)->setText("");
        box(UILogon::kPasswordBoxName)->setText("");
        ASSERT_TRUE(stage().type(box(UILogon::kAccountBoxName), kAccount));
        ASSERT_TRUE(stage().type(box(UILogon::kPasswordBoxName), kPassword));
        stage().tapNode(node(UILogon::kLogonButtonName));
        ASSERT_TRUE(waitFor([this] { return modeScene() != nullptr && !stage().inTransition(); }, 10));
        stage().frame();
    }
    void TearDown() override {
        LogonStage::TearDown();
        if (m_logonServer) m_logonServer->stop();
        m_context.store.close();
    }

    ModeScene* modeScene() { return dynamic_cast<ModeScene*>(stage().running()); }
    ModeLayer* modeLayer() { return modeScene() ? modeScene()->modeLayer() : nullptr; }
    UserInfoLayer* userPanel() { return modeScene() ? modeScene()->userInfoLayer() : nullptr; }
    plat::Control* control(const std::string& name) { return dynamic_cast<plat::Control*>(node(name.c_str())); }
    bool loading() { return stage().running() && stage().running()->getChildByTag(kLoadingTag) != nullptr; }
    bool noted(const char* name) {
        const std::vector<std::string> notes = stage().notes();
        return std::find(notes.begin(), notes.end(), name) != notes.end();
    }

    devhall::HallContext m_context;
    std::unique_ptr<devhall::CLogonServer> m_logonServer;
};
