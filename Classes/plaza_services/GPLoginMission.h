#pragma once
// CGPLoginMission: the conversations with the logon server: logon by account or game id,
// registration, the servers of a game kind, server updates of kinds, online counts, the score
// refresh and the logon reward.
//
// Each request operation stores its data and the pending operation, then connects (start();
// the score refresh connects in the background, asynStart()); the request goes out when the
// link is up. The answers fill the global user record (CGlobalUserInfo), the game list
// (CServerListData) and the global parameters (CParameterGlobal), and are reported to the
// sink. The pending operation stays set after the request went out: a later start() (after an
// advised update) sends the same request again.
//
// A connection the server closes before the conversation is over reaches the sink as
// onGPError(kErrorConnectionClosed); the logon reward, which has no final answer, excepted.
// Refused answers (too short, a wrong multiple, a command not listed) return false from
// onEventTCPSocketRead: the engine reports 0x1001 through onGPError and disconnects.
// Passwords go on the wire only as their MD5 digests and are never logged.
//
// Threads: everything runs on the main loop thread, except the link and error reports of a
// background connect (userScoreRefresh): its request is sent from the mission's connect
// thread, and connect errors reach the sink's onGPError there, once per failed attempt (every
// 5 s until the server accepts). A sink that asks for score refreshes must therefore keep
// onGPError thread-safe (log, or hand the work to the main loop). setMissionSink waits for an
// onGPError still running on the connect thread, so a sink cleared in its owner's destructor
// is never called afterwards. Other request operations must not be started while a
// background connect is still running.
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <list>
#include <mutex>

#include "net/SocketMission.h"
#include "plaza_services/CMD_LogonServer.h"

class IGPLoginMissionSink {
public:
    virtual ~IGPLoginMissionSink() = default;
    // The logon success record was stored in the user record.
    virtual void onGPLoginSuccess() {}
    // The logon is finished; the connection is already closed.
    virtual void onGPLoginComplete() {}
    // A newer client exists; text is a GBK message. See the update notice rules.
    virtual bool onGPUpdateNotify(unsigned char mustUpdate, const char* text) {
        (void)mustUpdate;
        (void)text;
        return false;
    }
    // The server refused the logon; text is the server's GBK message.
    virtual void onGPLoginFailure(const char* text) { (void)text; }
    virtual void onGPRegisterSuccess() {}
    // A socket error number, or an engine error (0x1000, 0x1001).
    virtual void onGPError(int code) { (void)code; }
    // Fresh scores of the user (the sink stores them).
    virtual void onScoreRefresh(long long score, long long bankScore) {
        (void)score;
        (void)bankScore;
    }
    // The requested server list is complete.
    virtual void onGetServerListFinish() {}
};

class CGPLoginMission : public CSocketMission {
public:
    // Pending operations.
    enum {
        MISSION_NONE = 0,
        MISSION_LOGIN_ACCOUNT = 1,
        MISSION_LOGIN_GAMEID = 2,
        MISSION_REGISTER = 3,
        MISSION_UPDATE_ONLINE = 4,
        MISSION_UPDATE_SERVER = 5,
        MISSION_SERVER_LIST = 6,
        MISSION_SCORE_REFRESH = 7,
        MISSION_LOGIN_REWARD = 8,
    };

    // Reported through onGPError when the server closes the connection before the
    // conversation is over (a socket error number: connection reset).
    static constexpr int kErrorConnectionClosed = ECONNRESET;

    // The GBK texts of the update notice.
    static const char kMustUpdateText[];
    static const char kAdviseUpdateText[];

    CGPLoginMission(const char* host, int port);
    ~CGPLoginMission() override;

    void setMissionSink(IGPLoginMissionSink* sink);

    // Requests; each stores its data and connects.
    void loginAccount(const CMD_GP_LogonByAccounts& request);
    void loginGameID(const tagGPLoginGameID& request);
    void registerServer(const CMD_GP_RegisterAccounts& request);
    void updateOnlineInfo();
    // Nothing happens when the kind is already pending or requested.
    void updateServerInfo(unsigned short kindID);
    void GetServerList(unsigned short kindID);
    // Connects in the background; the user id is taken from the user record now.
    void userScoreRefresh();
    void GetLoginReward();

    int pendingOperation() const { return m_cbMissionType.load(); }
    const std::list<uint16_t>& pendingKinds() const { return m_kindWaitList; }
    const std::list<uint16_t>& requestedKinds() const { return m_kindList; }

    // ISocketEngineSink
    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override;
    void onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    void sendLoginAccount();
    void sendLoginGameID();
    void sendRegisterPacket();
    void sendUpdateOnlineInfoPacket();
    void sendUpdateServerInfo();
    void sendGetServerList();
    void sendScoreRefresh();
    void sendLoginReward();

    bool onSocketMainLogon(int sub, const uint8_t* data, int size);
    bool onSocketMainServerList(int sub, const uint8_t* data, int size);
    bool onSocketMainUserService(int sub, const uint8_t* data, int size);

    bool onSubLogonSuccess(const uint8_t* data, int size);
    bool onSubLogonFailure(const uint8_t* data, int size);
    bool onSubLogonFinish();
    bool onSubRegisterSuccess();
    bool onSubPlazaDillboard(const uint8_t* data, int size);
    bool onSubUpdateNotify(const uint8_t* data, int size);
    bool onSubListType(const uint8_t* data, int size);
    bool onSubListKind(const uint8_t* data, int size);
    bool onSubListServer(const uint8_t* data, int size);
    bool onSubListFinish();
    bool onSubListConfig(const uint8_t* data, int size);
    bool onSubServerFinish(const uint8_t* data, int size);
    bool onSubKindOnline(const uint8_t* data, int size);
    bool onSubServerOnline(const uint8_t* data, int size);
    bool onSubOnlineFinish();
    bool onSubScoreResult(const uint8_t* data, int size);

    // Ends the conversation: the shut that follows is not reported.
    void finishConversation();
    // Writes the account and the password digest into the user record.
    static void storeAccount(const char* accounts, const char* passwordDigest, bool asNickName);

    // Guards the sink between the setter and error reports from the connect thread.
    std::recursive_mutex m_sinkMutex;
    IGPLoginMissionSink* mIGPLoginMissionSink = nullptr;
    std::atomic<uint8_t> m_cbMissionType{MISSION_NONE};
    CMD_GP_LogonByAccounts m_LoginAccount;
    tagGPLoginGameID m_LoginGameID;
    CMD_GP_RegisterAccounts m_RegisterAccounts;
    std::list<uint16_t> m_kindWaitList;  // waiting for a server-update request
    std::list<uint16_t> m_kindList;      // requested, not finished
    uint16_t m_wListKindID = 0;
    // True from the link until the mission ends the conversation or an error is reported.
    std::atomic<bool> m_bConversationOpen{false};
    // The user id of the score refresh, read on the connect thread.
    std::atomic<uint32_t> m_dwRefreshUserID{0};
};
