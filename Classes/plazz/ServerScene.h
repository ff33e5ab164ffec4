#pragma once
// ServerScene: the waiting screen of a room. After its entering transition it connects to the
// room's server (IServerItem), logs on, asks for an automatic seat, creates the game-frame
// kernel and the game client controller of the room's kind, shows the room's notices, and
// goes back to the room list when the room closes (2 s later) or the player taps back.
//
// The scene holds one reference on the room connection (the kernel holds another while it
// lives) and owns the controller. "ServerScene: seated" is logged when the player's own record
// sits at a table (the kernel's configuration of the table follows in the same call).
//
// Main loop thread only.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Scene.h"
#include "room/ServerItem.h"

class CGameServerItem;
class IBaseClientDlg;

namespace plat {
class Sprite;
}

class ServerScene : public plat::Scene, public IServerItemSink {
public:
    // None when init fails.
    static ServerScene* create(CGameServerItem* room);
    ServerScene();
    ~ServerScene() override;
    const char* className() const override { return "ServerScene"; }
    using plat::Scene::init;
    bool init(CGameServerItem* room);
    CGameServerItem* room() const { return m_pRoom; }

    void onEnterTransitionDidFinish() override;

    // Back button.
    void callBackBtn(plat::Ref* sender);
    // Automatic join once the room's logon finished.
    void onQuickSitdown(float dt);
    // Answer of the logon-failure and update boxes: OK (tag 1) disconnects.
    void OnUpdateRequest(plat::Node* node);
    // Back to the room list after the room closed, with the kept text as message when any.
    void func_server_close(float dt);
    // Five frames cycling by fades every interval seconds (nothing calls it).
    void ChangeSpriteColor(const char* frame1, const char* frame2, const char* frame3, const char* frame4,
                           const char* frame5, float interval);

    // IServerItemSink
    void onGRRequestFailure(const char* text) override;
    void OnGRLogonSuccess() override {}
    void OnGRLogonFailure(long code, const char* text) override;
    void OnGRLogonFinish() override;
    void OnGRUpdateNotify(unsigned char mustUpdate, const char* text) override;
    void OnGRConfigColumn() override {}
    void OnGRConfigServer() override {}
    void OnGRConfigProperty() override {}
    void OnGRConfigUserRight() override {}
    void OnGRConfigFinish() override {}
    void OnGRUserEnter(IClientUserItem* user) override { (void)user; }
    void OnGRUserUpdate(IClientUserItem* user) override;
    void OnGRUserDelete(IClientUserItem* user) override { (void)user; }
    void OnGFUserInvite(const char* text) override;
    void OnGFUserInviteFailure(const char* text) override;
    void OnGFServerClose(const char* text) override;
    bool CreateKernel() override;

    IServerItem* serverItem() const { return m_pServerItem; }
    IBaseClientDlg* clientDlg() const { return m_pClientDlg; }

protected:
    // Creates the controller for the game kind and attaches it to the kernel.
    void InitGameLayer();
    // The controller of a kind (the kind table); none for a kind without a game client.
    virtual IBaseClientDlg* createGameClient(uint16_t kind);

private:
    void destroyClientDlg();
    void noteSeat(IClientUserItem* me);
    void onColorCycle(float dt);

    CGameServerItem* m_pRoom = nullptr;
    IServerItem* m_pServerItem = nullptr;  // the scene's reference
    std::string m_strCloseText;
    IBaseClientDlg* m_pClientDlg = nullptr;  // retained
    bool m_bSeated = false;
    int m_nColorIndex = 0;
    float m_fColorFade = 0;
    std::array<plat::Sprite*, 5> m_pColorSprites{};  // children of the scene
};
