#pragma once
// RoomScene: the room list of the chosen game kind. The scene owns the room-list conversation
// with the message server (CGRoomMission) and asks it for the rooms' online counts at once
// and every 8 seconds while "BEGIN_UPDATE_ONLINE" is in force ("END_UPDATE_ONLINE" stops the
// refresh, e.g. while the bank screen is open); the answers go to its only layer, RoomLayer,
// which draws the cards.
//
// Main loop thread only (the mission reports there).
#include <memory>

#include "engine/core/Scene.h"
#include "plaza_services/GPRoomMission.h"

class RoomLayer;

class RoomScene : public plat::Scene, public IGPRoomMissionSink {
public:
    static constexpr float kOnlineRefreshSeconds = 8.0f;

    static RoomScene* create();
    RoomScene();
    ~RoomScene() override;
    const char* className() const override { return "RoomScene"; }
    bool init() override;

    // Observers of "BEGIN_UPDATE_ONLINE" and "END_UPDATE_ONLINE".
    void BeginUpdateOnlineNotify(plat::Ref* object);
    void EndUpdateOnlineNotify(plat::Ref* object);
    // Asks the message server for the online counts.
    void onUpdateOnline(float dt);

    // IGPRoomMissionSink
    void onGPRoomList(void* data, int size) override;
    void onMatchRoomInfo(void* data, int size) override;

    RoomLayer* roomLayer() const { return m_pRoomLayer; }
    CGRoomMission* roomMission() const { return m_pRoomMission.get(); }

private:
    std::unique_ptr<CGRoomMission> m_pRoomMission;
    RoomLayer* m_pRoomLayer = nullptr;  // child
};
