#pragma once
// The room connection: the client's single conversation with a room (game) server.
//
// CServerItem (seen as IServerItem) opens the room server's connection through a packet
// engine of its own, logs on with the player's user ID and password digest, takes the room's
// configuration and its users (CPlazaUserManager), keeps the player's seat request, relays the
// game-frame messages of the player's table to the game-frame kernel (IClientKernel) and
// reports what a screen must see to an IServerItemSink.
//
// Life: a reference-counted singleton. IServerItem::create() makes it when none exists and
// counts a reference; IServerItem::destory() gives one back and deletes it at zero;
// IServerItem::get() answers it or none. The room scene holds one reference, the kernel one.
//
// Every text handed to a sink is UTF-8. Handlers of the server's messages return false for a
// message they refuse (too short, malformed), which leaves the state as it was.
//
// Main loop thread only: the engine reports link, shut, error and data from the socket event
// queue drained on the main loop. Nothing is locked.
#include <cstdint>

#include "net/SocketEngine.h"
#include "plaza_services/GameListItem.h"
#include "room/CMD_GameServer.h"
#include "room/TableView.h"
#include "room/UserManager.h"

class CParameterGame;
class CParameterServer;

// The room connection's progress.
enum enServiceStatus {
    ServiceIdle = 0,         // initially; a room found closed by ConnectServer
    ServiceConnecting = 1,   // the engine accepted the connect
    ServiceLoggedOn = 3,     // logon success received
    ServiceServing = 4,      // logon finish received: IsService()
    ServiceNetworkDown = 5,  // IntermitConnect ran
};

// Texts of the room connection (UTF-8).
constexpr char kRoomNotClosedText[] = "很抱歉, 此游戏房间还未关闭,请先关闭!!";
constexpr char kRoomClosedText[] = "很抱歉，此游戏房间已经关闭了，不允许继续进入！";
constexpr char kRoomConnectFailedText[] = "游戏房间连接失败，请检查系统网络配置参数是否正确";
constexpr char kRoomLinkLostText[] = "连接中断";
constexpr char kRoomSocketResetText[] = "操作异常,被断开连接!!!";
constexpr char kRoomPlazaUpdatedText[] = "游戏广场已更新";
constexpr char kRoomGameUpdatedText[] = "游戏已更新";
constexpr char kRoomAdviseUpdateFormat[] = "“%s”已经更新了，我们强烈建议您进行更新，现在进行更新吗？";
constexpr char kRoomMatchFeeFormat[] = "参赛将扣除报名费 %ld 游戏币，确认要参赛吗？";

// Socket error number of a connection reset by the peer.
constexpr int kSocketErrorConnectionReset = 10054;
// Answer of OnPromptText when the user accepted.
constexpr int kPromptAccepted = 4;
// Largest game-frame body relayed to the kernel.
constexpr int kMaxGameFrameBody = 1008;

// Optional text sink of the room connection and the kernel. The room scene installs none;
// every text meant for it is then dropped.
class IStringMessageSink {
public:
    virtual ~IStringMessageSink() = default;
    virtual void OnUserEnterText(const char* nickName) { (void)nickName; }
    virtual void OnUserLeaveText(const char* nickName) { (void)nickName; }
    virtual void OnLookonText(const char* text) { (void)text; }
    virtual void OnAlertText(const char* text) { (void)text; }
    // kPromptAccepted when the user accepted.
    virtual int OnPromptText(const char* text, int style) {
        (void)text, (void)style;
        return 0;
    }
};

// What the room scene hears of the room connection. Every call has an empty default.
class IServerItemSink {
public:
    virtual ~IServerItemSink() = default;
    // A request failure while no quick sit-down was pending.
    virtual void onGRRequestFailure(const char* text) { (void)text; }
    virtual void OnGRLogonSuccess() {}
    virtual void OnGRLogonFailure(long code, const char* text) { (void)code, (void)text; }
    virtual void OnGRLogonFinish() {}
    virtual void OnGRUpdateNotify(unsigned char mustUpdate, const char* text) { (void)mustUpdate, (void)text; }
    virtual void OnGRConfigColumn() {}
    virtual void OnGRConfigServer() {}
    virtual void OnGRConfigProperty() {}
    virtual void OnGRConfigUserRight() {}
    virtual void OnGRConfigFinish() {}
    virtual void OnGRUserEnter(IClientUserItem* user) { (void)user; }
    virtual void OnGRUserUpdate(IClientUserItem* user) { (void)user; }
    // The record is still readable during the call; it is recycled afterwards.
    virtual void OnGRUserDelete(IClientUserItem* user) { (void)user; }
    virtual void OnGFUserInvite(const char* text) { (void)text; }
    virtual void OnGFUserInviteFailure(const char* text) { (void)text; }
    // The connection ended, or the server closed the room for the player.
    virtual void OnGFServerClose(const char* text) { (void)text; }
    // The room connection needs a game-frame kernel and none exists: create it (its Init runs
    // OnGFGameReady). False when none could be made.
    virtual bool CreateKernel() { return false; }
};

class IServerItem {
public:
    virtual ~IServerItem() = default;

    // --- sinks (not owned; null detaches) ---------------------------------------------------------
    virtual bool SetServerItemSink(IServerItemSink* sink) = 0;
    virtual bool SetStringMessageSink(IStringMessageSink* sink) = 0;

    // --- connection -------------------------------------------------------------------------------
    // Refused (false, prompt to the text sink) unless idle or down, for a room whose server ID is
    // 0 (status idle), or when the engine cannot connect; true with status connecting.
    virtual bool ConnectServer(CGameServerItem* room, unsigned short avServerPort, unsigned long avServerAddr) = 0;
    // Closes the connection: false when idle or already down. Ends a kernel while serving,
    // forgets the seat request, the player's record and every user. The argument is not used.
    virtual bool IntermitConnect(bool force) = 0;

    // --- state ------------------------------------------------------------------------------------
    virtual const tagUserAttribute& GetUserAttribute() const = 0;
    virtual const tagServerAttribute& GetServerAttribute() const = 0;
    virtual enServiceStatus GetServiceStatus() const = 0;
    virtual bool IsService() const = 0;  // status is ServiceServing

    // --- users ------------------------------------------------------------------------------------
    // The player's own record (the first activated after the connection), or none.
    virtual IClientUserItem* GetMeUserItem() = 0;
    // The index-th user of the room (an index into the room's user list, not a chair).
    virtual IClientUserItem* GetTableUserItem(unsigned short index) = 0;
    virtual IClientUserItem* SearchUserByUserID(unsigned long userID) = 0;
    virtual IClientUserItem* SearchUserByGameID(unsigned long gameID) = 0;
    virtual IClientUserItem* SearchUserByNickName(const char* nickName) = 0;
    // Keeps only the logged-on user's record.
    virtual void ResetUserItem() = 0;

    // --- sending ----------------------------------------------------------------------------------
    virtual bool SendSocketData(int main, int sub) = 0;
    virtual bool SendSocketData(int main, int sub, const void* data, int size) = 0;

    // --- seats ------------------------------------------------------------------------------------
    virtual bool PerformQuickSitDown() = 0;
    // Queue request; creates the kernel through the sink when none exists. False (and the game
    // closed for the player) when no kernel could be made.
    virtual bool PerformAutoJoin() = 0;
    virtual void SetTableFrame() = 0;
    virtual bool PerformLookonAction(unsigned short table, unsigned short chair) = 0;
    virtual bool PerformStandUpAction(unsigned short table, unsigned short chair) = 0;
    virtual bool PerformSitDownAction(unsigned short table, unsigned short chair, bool checkLock) = 0;
    // No effect.
    virtual bool PerformBuyProperty(unsigned char area, const char* nickName, unsigned short itemIndex,
                                    unsigned short itemCount) = 0;

    // --- the kernel's side ------------------------------------------------------------------------
    // Configures the kernel for the player's table: attributes, the table's users, finish.
    virtual void OnGFGameReady() = 0;
    // The game ended for the player: stands up while serving at a table.
    virtual void OnGFGameClose(int reason) = 0;
    virtual tagGameServer OnGetGameServer() const = 0;
    virtual bool GFSendData(int main, int sub, const void* data, int size) = 0;

    static IServerItem* create();
    static IServerItem* get();
    static void destory();
};

class CServerItem : public IServerItem, public IUserManagerSink, public ISocketEngineSink {
public:
    CServerItem();
    ~CServerItem() override;
    CServerItem(const CServerItem&) = delete;
    CServerItem& operator=(const CServerItem&) = delete;

    // The room session when one exists (none otherwise; never creates one). The application's
    // destruction closes it with IntermitConnect(true).
    static IServerItem* GetExistingSession();

    // IServerItem
    bool SetServerItemSink(IServerItemSink* sink) override;
    bool SetStringMessageSink(IStringMessageSink* sink) override;
    bool ConnectServer(CGameServerItem* room, unsigned short avServerPort, unsigned long avServerAddr) override;
    bool IntermitConnect(bool force) override;
    const tagUserAttribute& GetUserAttribute() const override { return m_UserAttribute; }
    const tagServerAttribute& GetServerAttribute() const override { return m_ServerAttribute; }
    enServiceStatus GetServiceStatus() const override { return m_ServiceStatus; }
    bool IsService() const override { return m_ServiceStatus == ServiceServing; }
    IClientUserItem* GetMeUserItem() override { return m_pMeUserItem; }
    IClientUserItem* GetTableUserItem(unsigned short index) override;
    IClientUserItem* SearchUserByUserID(unsigned long userID) override;
    IClientUserItem* SearchUserByGameID(unsigned long gameID) override;
    IClientUserItem* SearchUserByNickName(const char* nickName) override;
    void ResetUserItem() override;
    bool SendSocketData(int main, int sub) override;
    bool SendSocketData(int main, int sub, const void* data, int size) override;
    bool PerformQuickSitDown() override;
    bool PerformAutoJoin() override;
    void SetTableFrame() override;
    bool PerformLookonAction(unsigned short table, unsigned short chair) override;
    bool PerformStandUpAction(unsigned short table, unsigned short chair) override;
    bool PerformSitDownAction(unsigned short table, unsigned short chair, bool checkLock) override;
    bool PerformBuyProperty(unsigned char area, const char* nickName, unsigned short itemIndex,
                            unsigned short itemCount) override;
    void OnGFGameReady() override;
    void OnGFGameClose(int reason) override;
    tagGameServer OnGetGameServer() const override { return m_GameServer; }
    bool GFSendData(int main, int sub, const void* data, int size) override;

    // Own operations.
    virtual void SetServerAttribute(CGameServerItem* room, unsigned short avServerPort, unsigned long avServerAddr);
    virtual unsigned short GetMeChairID();
    virtual bool SendLogonPacket();
    virtual bool SendUserRulePacket();
    virtual bool SendLookonPacket(unsigned short table, unsigned short chair);
    virtual bool SendSitDownPacket(unsigned short table, unsigned short chair, const char* password);
    virtual bool SendQueueReqPacket();
    virtual bool SendStandUpPacket(unsigned short table, unsigned short chair, unsigned char force);
    virtual bool SearchGameTable(tagSearchTable& search);

    // IUserManagerSink (the room's user manager)
    void OnUserItemAcitve(IClientUserItem* item) override;
    void OnUserItemDelete(IClientUserItem* item) override;
    void OnUserFaceUpdate(IClientUserItem* item) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& previous) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) override;

    // ISocketEngineSink (the packet engine)
    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;
    bool isDisconnectWhenPackageIsWrong() override { return false; }

    // For tests and tools: what no interface shows.
    uint16_t GetRequestTableID() const { return m_wReqTableID; }
    uint16_t GetRequestChairID() const { return m_wReqChairID; }
    bool IsGameReady() const { return m_bGameReady; }
    bool IsQuickSitDown() const { return m_bQuickSitDown; }
    CTableViewFrame& GetTableViewFrame() { return m_TableViewFrame; }
    CPlazaUserManager* GetPlazaUserManager() { return m_pPlazaUserManager; }
    const char* GetMatchTitle(int index) const;
    const char* GetMatchDescribe(int index) const;

private:
    // Keeps the live session alive across a call that may give back its last reference (the
    // scene or the kernel may do so from a sink call); no effect on an instance that is not
    // the live singleton or is being destroyed.
    class CSessionHold {
    public:
        explicit CSessionHold(const CServerItem* item);
        ~CSessionHold();
        CSessionHold(const CSessionHold&) = delete;
        CSessionHold& operator=(const CSessionHold&) = delete;

    private:
        bool m_bHeld;
    };

    // Main 1: logon.
    bool OnSocketMainLogon(int sub, const uint8_t* data, int size);
    bool OnSocketSubLogonSuccess(const uint8_t* data, int size);
    bool OnSocketSubLogonFailure(const uint8_t* data, int size);
    bool OnSocketSubLogonFinish(const uint8_t* data, int size);
    bool OnSocketSubUpdateNotify(const uint8_t* data, int size);
    // Main 2: users and seats (user messages in ServerItemUserMessages.cpp).
    bool OnSocketMainUser(int sub, const uint8_t* data, int size);
    bool OnSocketSubUserEnter(const uint8_t* data, int size);
    bool OnSocketSubUserStatus(const uint8_t* data, int size);
    bool OnSocketSubUserScore(const uint8_t* data, int size);
    bool OnSocketSubUserInvite(const uint8_t* data, int size);
    bool OnSocketSubPropertySuccess(const uint8_t* data, int size);
    bool OnSocketSubPropertyFailure(const uint8_t* data, int size);
    bool OnSocketSubPropertyEffect(const uint8_t* data, int size);
    bool OnSocketSubRequestFailure(const uint8_t* data, int size);
    bool OnSocketSubWaitDistribute(const uint8_t* data, int size);
    // Main 3: configuration.
    bool OnSocketMainConfig(int sub, const uint8_t* data, int size);
    bool OnSocketSubConfigServer(const uint8_t* data, int size);
    bool OnSocketSubConfigUserRight(const uint8_t* data, int size);
    // Main 4: table status.
    bool OnSocketMainStatus(int sub, const uint8_t* data, int size);
    bool OnSocketSubStatusTableInfo(const uint8_t* data, int size);
    bool OnSocketSubStatusTableStatus(const uint8_t* data, int size);
    // Main 7: match.
    bool OnSocketMainMatch(int sub, const uint8_t* data, int size);
    // Main 100 / 101 and the wait-distribute message: to the kernel.
    bool OnSocketMainGameFrame(int main, int sub, const uint8_t* data, int size);
    // Main 1000.
    bool OnSocketSubSystemMessage(const uint8_t* data, int size);
    bool OnSocketSubActionMessage(const uint8_t* data, int size);

    // Prompt through the text sink, when one is installed; its answer, else 0.
    int Prompt(const char* text, int style);
    tagTableRuleContext TableRuleContext();
    // Whether the record sits at the player's table (my table valid and equal).
    bool AtMyTable(IClientUserItem* item);
    uint16_t MyTableID();
    // The kernel when one exists.
    static class IClientKernel* Kernel();

    uint16_t m_wReqTableID = INVALID_TABLE;
    uint16_t m_wReqChairID = INVALID_CHAIR;
    uint16_t m_wFindTableID = INVALID_TABLE;
    bool m_bGameReady = false;
    bool m_bQuickSitDown = false;
    IClientUserItem* m_pMeUserItem = nullptr;
    // Once the connection's first record became "me", only a record of the same user may
    // become "me" again (after the player's own record was deleted).
    bool m_bMeAssigned = false;
    uint32_t m_dwMeUserID = 0;
    CPlazaUserManager* m_pPlazaUserManager = nullptr;
    enServiceStatus m_ServiceStatus = ServiceIdle;
    tagGameKind m_GameKind;
    tagGameServer m_GameServer;
    tagUserAttribute m_UserAttribute;
    tagServerAttribute m_ServerAttribute;
    CParameterGame* m_pParameterGame = nullptr;
    CParameterServer* m_pParameterServer = nullptr;
    CTableViewFrame m_TableViewFrame;
    char m_szMatchTitle[4][LEN_MATCH_TITLE];
    char m_szMatchDescribe[4][LEN_MATCH_DESCRIBE];
    uint32_t m_dwMatchValue[2];
    IServerItemSink* m_pIServerItemSink = nullptr;
    IStringMessageSink* m_pIStringMessageSink = nullptr;
    ISocketEngine* m_pSocketEngine = nullptr;
};
