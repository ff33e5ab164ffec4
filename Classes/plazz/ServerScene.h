#pragma once
// ServerScene: the waiting screen of a room: connects to the room's server, waits for a seat
// and launches the game client of the room's kind.
#include "engine/core/Scene.h"

class CGameServerItem;

class ServerScene : public plat::Scene {
public:
    // None when init fails.
    static ServerScene* create(CGameServerItem* room);
    const char* className() const override { return "ServerScene"; }
    using plat::Scene::init;
    bool init(CGameServerItem* room);
    CGameServerItem* room() const { return m_pRoom; }

private:
    CGameServerItem* m_pRoom = nullptr;
};
