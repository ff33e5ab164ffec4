#pragma once
// A stage for the server scene: the project's resources, the notification hub pumping every
// frame as the launch step schedules it, a first scene, and the game list holding one room of
// Fight the Landlord whose server ID and port a test chooses. Entering goes through the hub's
// connect-server notice, as the host does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/services/NotificationCenter.h"
#include "engine/testing/Stage.h"
#include "plaza_services/GameKindData.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "plazz/Dialog.h"
#include "plazz/MTData.h"
#include "plazz/MTNotification.h"
#include "plazz/NotificationNames.h"
#include "plazz/ServerScene.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"
#include "tests/support/LoopbackRoom.h"
#include "tests/support/RoomSingletons.h"

namespace serverscene_test {

// Index of a kind in the game key table.
inline int gameKeyOf(uint16_t kind) {
    GameKindData* kinds = GameKindData::shared();
    for (size_t key = 0; key < kinds->count(); ++key) {
        if (kinds->kindFromKey(static_cast<int>(key)) == kind) return static_cast<int>(key);
    }
    return -1;
}

using testsupport::destroyRoomSingletons;

class ServerSceneStage {
public:
    ServerSceneStage() {
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        m_stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        CServerListData::purge();
        CParameterGlobal::purge();
        plat::Director* director = plat::Director::getInstance();
        director->getScheduler()->schedule(plat::scheduleSel(&MTNotification::post), MTNotification::shared(), 0,
                                           false);
        director->runWithScene(plat::Scene::create());
        m_stage->frame();
    }
    ~ServerSceneStage() {
        // The scenes go first: a server scene gives its reference back itself (a game's scene
        // pushed over it goes with it).
        plat::Director* director = plat::Director::getInstance();
        while (director->sceneStack().size() > 1) director->popScene();
        director->replaceScene(plat::Scene::create());
        m_stage->frame();
        destroyRoomSingletons();
        plat::Director::getInstance()->getScheduler()->unscheduleAllForTarget(MTNotification::shared());
        MTNotification::purge();
        CServerListData::purge();
        CParameterGlobal::purge();
        m_stage.reset();
    }
    ServerSceneStage(const ServerSceneStage&) = delete;
    ServerSceneStage& operator=(const ServerSceneStage&) = delete;

    plat::test::Stage& stage() { return *m_stage; }

    // Lists a room of the kind on 127.0.0.1 at the port and makes its kind the current game.
    CGameServerItem* listRoom(uint16_t serverID, uint16_t kind, int port) {
        CParameterGlobal::shared()->SetCurrentGameKey(gameKeyOf(kind));
        return testsupport::listLoopbackRoom(kind, serverID, port, "room");
    }
    // The hub's connect-server notice, then frames until the scene's entering fade is over.
    ServerScene* enter(uint16_t serverID) {
        plat::NotificationCenter::getInstance()->postNotification(CONNECT_SERVER, MTData::create(serverID));
        m_stage->runUntil([this] { return scene() && !m_stage->inTransition(); }, 2);
        return scene();
    }
    ServerScene* scene() const { return dynamic_cast<ServerScene*>(m_stage->running()); }
    std::string runningClass() const { return m_stage->running() ? m_stage->running()->className() : ""; }

    // Frames with the wall clock running too, for answers over loopback.
    bool pumpUntil(const std::function<bool()>& done, int wallMs = 8000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            m_stage->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::vector<Dialog*> boxes() const {
        std::vector<Dialog*> found;
        for (plat::Node* node : m_stage->findAll([](const plat::Node* n) { return dynamic_cast<const Dialog*>(n); }))
            found.push_back(static_cast<Dialog*>(node));
        return found;
    }
    static plat::Size designSize() {
        return plat::Director::getInstance()->getOpenGLView()->getDesignResolutionSize();
    }

private:
    std::unique_ptr<plat::test::Stage> m_stage;
};

}  // namespace serverscene_test
