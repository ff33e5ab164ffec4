#pragma once
// ModeScene: the game mode screen after logon: the user information panel (z 1) under the
// carousel and hall buttons (ModeLayer, z 2). The back key returns to the logon scene
// ("LOGON_COMPLETE", handled by the layer, which takes the keypad). Profile answers of its
// profile mission post "USER_INFO". Main loop thread only.
#include <string>

#include "engine/core/Scene.h"
#include "plaza_services/GPIndividualMission.h"

class ModeLayer;
class UserInfoLayer;

class ModeScene : public plat::Scene, public IGPIndividualMissionSink {
public:
    static ModeScene* create();
    ModeScene();
    ~ModeScene() override;
    const char* className() const override { return "ModeScene"; }
    bool init() override;
    void onEnterTransitionDidFinish() override;

    // IGPIndividualMissionSink
    void onGPIndividualInfo(int operation) override;
    void onGPIndividualSuccess(int operation, const char* text) override;

    // The nick name a host account system hands over at its logon; sent as a profile change
    // when it differs from the logged-on user's (never with the program's own accounts).
    static void setHostNickName(const std::string& nickName);

    ModeLayer* modeLayer() const { return m_pModeLayer; }
    UserInfoLayer* userInfoLayer() const { return m_pUserInfo; }

private:
    CGPIndividualMission m_IndividualMission;
    ModeLayer* m_pModeLayer = nullptr;  // children
    UserInfoLayer* m_pUserInfo = nullptr;
};
