#pragma once
// A stage for the bank panel: a 1440 x 900 window through plat::test::Stage with the project's
// resources, a scene whose layer holds the panel where its openers put it, the global user
// record of a logged-on player, and the logon server of the connect information at a port the
// test chooses. Waits run frames with real time between them and drain the socket queue, as
// the main loop does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/testing/Stage.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "game_base/StringData.h"
#include "net/Socket.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plazz/Dialog.h"
#include "plazz/Loading2Layer.h"
#include "plazz/Popup.h"
#include "plazz/UIBank.h"
#include "util/MD5Encrypt.h"

class BankStage : public ::testing::Test {
protected:
    // The demo player of the hall's configuration.
    static constexpr uint32_t kUserID = 1001;
    static constexpr long long kScore = 500000, kBank = 200000;
    static constexpr const char* kPassword = "123456";
    static constexpr const char* kBankPassword = "123456";

    void SetUp() override {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        // The logon scene leaves the public frames loaded for the whole run.
        m_stage->frames().addSpriteFramesWithFile(kPopupFrames);
        m_scene = plat::Scene::create();
        // The room list's backdrop, so that a picture shows the panel's dimming over a screen.
        plat::Sprite* backdrop = plat::Sprite::create("bg_room.jpg");
        if (backdrop) {
            backdrop->setPosition(720, 450);
            m_scene->addChild(backdrop);
        }
        m_layer = plat::Layer::create();
        m_scene->addChild(m_layer);
        plat::Director::getInstance()->runWithScene(m_scene);
        m_stage->frame();
        setUser(kScore, kBank);
    }
    void TearDown() override {
        if (m_bank && m_bank->getParent()) m_bank->removeFromParent(true);
        releaseBank();
        m_stage.reset();
        // Receive threads are detached; let them end before the next test.
        waitForSockets();
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        user().lUserScore = 0;
        user().lUserInsure = 0;
        CParameterGlobal::purge();
    }

    static tagGlobalUserData& user() { return *CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }
    // What the logon leaves in the user record.
    static void setUser(long long score, long long bank) {
        tagGlobalUserData& data = user();
        data.dwUserID = kUserID;
        char digest[CMD5Encrypt::kDigestTextSize];
        CMD5Encrypt::EncryptData(kPassword, digest);
        std::snprintf(data.szPassword, sizeof data.szPassword, "%s", digest);
        data.lUserScore = score;
        data.lUserInsure = bank;
    }
    static void useLogonPort(int port) {
        tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
        info.strLogonAddr = "127.0.0.1";
        info.nLogonPort = port;
        CParameterGlobal::shared()->InitConnectInfo(info);
    }
    static void waitForSockets() {
        for (int i = 0; i < 500 && CSocket::receiveThreadCount() != 0; ++i) {
            CSocket::post();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // As the mode screen opens it. The test holds a reference until releaseBank.
    UIBank* openBank() {
        releaseBank();
        m_bank = UIBank::create();
        m_bank->retain();
        m_bank->setPosition(UIBank::kPositionX, UIBank::kPositionY);
        m_layer->addChild(m_bank);
        m_bank->SetUILayer(UIBank::kDepositPage);
        m_stage->frame();
        return m_bank;
    }
    UIBank* bank() const { return m_bank; }
    // Gives back the test's reference: a closed panel is destroyed.
    void releaseBank() {
        if (m_bank) m_bank->release();
        m_bank = nullptr;
    }

    plat::test::Stage& stage() { return *m_stage; }
    plat::Scene* scene() const { return m_scene; }
    plat::Node* node(const char* name) const { return m_stage->byName(name); }
    plat::EditBox* box(const char* name) const { return dynamic_cast<plat::EditBox*>(m_stage->byName(name)); }
    static std::string text(const char* key) { return StringData::shared()->stringFromKey(key); }

    void tap(const char* name) {
        plat::Node* item = node(name);
        ASSERT_NE(item, nullptr) << name;
        m_stage->tapNode(item);
        m_stage->frame();
    }
    void tapOk() { tap("bank_ok"); }
    // Empties the box, then types into it as a player does.
    void typeInto(const char* name, const std::string& typed) {
        plat::EditBox* edit = box(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText("");
        m_stage->tapNode(edit);
        if (!typed.empty()) {
            ASSERT_TRUE(m_stage->typeText(typed)) << name;
        }
        ASSERT_TRUE(m_stage->pressReturn()) << name;
    }

    bool loadingShown() const { return m_scene->getChildByTag(kLoadingTag) != nullptr; }
    Dialog* messageBox() const { return dynamic_cast<Dialog*>(m_scene->getChildByTag(kPopupTag)); }
    std::string messageText() const {
        Dialog* dialog = messageBox();
        return dialog && dialog->contentLabel() ? dialog->contentLabel()->getString() : std::string();
    }
    // Presses OK of the message box and lets it close.
    void closeMessage() {
        Dialog* dialog = messageBox();
        ASSERT_NE(dialog, nullptr);
        m_stage->advance(0.3);  // past the opening animation
        plat::Node* button = dialog->buttonMenu()->getChildByTag(1);
        ASSERT_NE(button, nullptr);
        m_stage->tapNode(button);
        m_stage->frame();
        EXPECT_EQ(messageBox(), nullptr);
    }

    // Frames with real time between them, at most `seconds` of real time.
    bool waitFor(const std::function<bool()>& done, double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done() && std::chrono::steady_clock::now() < end) {
            m_stage->frame();
            CSocket::post();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Writes the screen's picture into $PLAZA_SNAPSHOT_DIR (default: the working folder).
    bool picture(const std::string& name) {
        // PLAZA_SNAPSHOT_DIR, else the build's pictures folder (never the working directory).
        const char* given = std::getenv("PLAZA_SNAPSHOT_DIR");
        const std::string folder = given ? given : PLAZA_PICTURES_DIR;
        std::filesystem::create_directories(folder);
        return m_stage->snapshot(folder + "/" + name);
    }

private:
    std::unique_ptr<plat::test::Stage> m_stage;
    plat::Scene* m_scene = nullptr;
    plat::Layer* m_layer = nullptr;
    UIBank* m_bank = nullptr;
};
