#pragma once
// LogonScene: the first scene. It asks the update hosts for the update configuration (the
// server addresses and the newest client versions), falling back to the deployment's
// defaults, shows the logon panel (UILogon) on the program's own account system, opens the
// registration panel (UIRegister) on request, and drives the logon conversation; a completed
// logon moves on to the mode screen. Main loop thread only.
#include <deque>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "plaza_services/GPLoginMission.h"

namespace plat {
class HttpClient;
class HttpResponse;
class Node;
}  // namespace plat

class UILogon;

class LogonScene : public plat::Scene, public IGPLoginMissionSink {
public:
    // Position of the logon panel in the scene, and of the registration panel.
    static constexpr float kLogonPanelX = 720, kLogonPanelY = 360;
    static constexpr float kRegisterPanelX = 720, kRegisterPanelY = 450;
    static constexpr const char* kUpdateUrlFormat = "%s/download/update.html";
    static constexpr const char* kUserAgentHeader =
        "User-Agent:Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/31.0.1650.63 Safari/537.36";
    static constexpr int kHttpTimeoutSeconds = 10;

    LogonScene();
    static LogonScene* create();
    // A plain scene holding a new logon scene.
    static plat::Scene* scene();
    ~LogonScene() override;
    const char* className() const override { return "LogonScene"; }
    bool init() override;
    void onExit() override;

    // --- update configuration --------------------------------------------------------------------
    void SetUpdateList();
    void SendVersionUpdate();
    void onHttpRequestVersionUpdate(plat::HttpClient* client, plat::HttpResponse* response);
    // Reads a usable configuration into the connect information; returns the link flag.
    bool SetUpdateParam(std::string& body);
    void setDefaultLinkInfo();
    bool isLinkInfoKnown() const { return m_bLinkInfo; }

    // --- logon mission sink ----------------------------------------------------------------------
    void onGPLoginSuccess() override {}
    void onGPLoginComplete() override;
    bool onGPUpdateNotify(unsigned char mustUpdate, const char* text) override;
    void onGPLoginFailure(const char* text) override;
    void onGPRegisterSuccess() override;
    void onGPError(int code) override;

    // --- notifications ---------------------------------------------------------------------------
    void showSocketErrorMsg(plat::Ref* object);
    void registerOpenRequestNotify(plat::Ref* object);
    void registerClosedNotify(plat::Ref* object);
    void platformAuthSuccessNotify(plat::Ref* object);
    void platformGameExitNotify(plat::Ref* object);

    // --- popup callbacks -------------------------------------------------------------------------
    void OnUpdateRequest(plat::Node* node);
    void onCloseCallback(plat::Node* node);
    void onGameExit(float dt);

    // For tests and the logon panel.
    UILogon* logonPanel() const { return m_pUILogon; }
    CGPLoginMission& loginMission() { return m_LoginMission; }
    const std::deque<std::string>& updateList() const { return m_UpdateList; }
    int socketErrorCount() const { return m_nSocketErrorCount; }

private:
    // The logon panel's busy code back to idle (when the panel exists).
    void resetPanelBusy();

    UILogon* m_pUILogon = nullptr;  // child
    std::deque<std::string> m_UpdateList;
    CGPLoginMission m_LoginMission;
    bool m_bLinkInfo = false;
    int m_nSocketErrorCount = 0;
    bool m_bLeft = false;  // the scene has left the stage
};
