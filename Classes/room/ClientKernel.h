#pragma once
// The game-frame kernel: between the room connection (IServerItem) and the game client of the
// player's table (a game controller, IClientKernelSink).
//
// CClientKernel (seen as IClientKernel) keeps the users of the player's table in its own
// CGameUserManager, the game status and the lookon state; it decodes the game-frame messages
// (main 101), hands the game messages (main 100) to the game client, converts table chairs to
// screen positions and sends the game client's commands through the room connection.
//
// Life: a reference-counted singleton. IClientKernel::create() makes it when none exists and
// counts a reference; IClientKernel::destory() gives one back and deletes it at zero (get()
// answers none while it is being destroyed); IClientKernel::get() answers it or none. The
// kernel holds a reference on the room connection for its whole life. Intermit ends the game
// for the player and gives back the creator's reference; a game client may call it from any
// of its callbacks (the kernel then goes once the call has returned).
//
// The data blocks handed to the game client are valid only during the call. Users handed to
// it are the kernel's own records: valid while they are reported present (until their
// OnEventUserLeave, a ResetGameClient or CloseGameClient).
//
// Main loop thread only.
#include <cstdint>

#include "room/CMD_GameServer.h"
#include "room/UserManager.h"

class IStringMessageSink;

// Texts of the kernel (UTF-8).
constexpr char kLookonAllowedText[] = "您被允许观看玩家游戏";
constexpr char kLookonForbiddenText[] = "您被禁止观看玩家游戏";

// What the kernel calls on the game client. Every call has a default that does nothing (and
// answers true); a game controller overrides what it needs.
class IClientKernelSink {
public:
    virtual ~IClientKernelSink() = default;

    // Once, at the first configuration finish, after the table's users were entered.
    virtual bool SetupGameClient() { return true; }
    // The player's own record left the table (status 0 or 1).
    virtual void ResetGameClient() {}
    // The kernel is being destroyed.
    virtual void CloseGameClient() {}

    // A game-frame system message of type 0x0010.
    virtual bool OnGFTableMessage(const char* text) {
        (void)text;
        return true;
    }
    // true on the wait message; false when the player's own record becomes active here.
    virtual bool OnGFWaitTips(bool wait) {
        (void)wait;
        return true;
    }
    virtual bool OnGFMatchInfo(tagMatchInfo* info) {
        (void)info;
        return true;
    }
    // none takes the tip away.
    virtual bool OnGFMatchWaitTips(tagMatchWaitTip* tip) {
        (void)tip;
        return true;
    }
    virtual bool OnGFMatchResult(tagMatchResult* result) {
        (void)result;
        return true;
    }

    // Lookon status while the player is an onlooker.
    virtual bool OnEventLookonMode(void* data, int size) {
        (void)data, (void)size;
        return true;
    }
    // The table's scene; the answer goes back to the room connection (false refuses it).
    virtual bool OnEventSceneMessage(unsigned char gameStatus, bool lookon, void* data, int size) {
        (void)gameStatus, (void)lookon, (void)data, (void)size;
        return true;
    }
    // Every game message (main 100); the answer goes back to the room connection.
    virtual bool OnEventGameMessage(int sub, void* data, int size) {
        (void)sub, (void)data, (void)size;
        return true;
    }

    // User events; lookon is true when that user's status is 4 (onlooker).
    virtual void OnEventUserEnter(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
    virtual void OnEventUserLeave(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
    virtual void OnEventUserScore(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
    virtual void OnEventUserStatus(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
    virtual void OnEventUserAttrib(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
    virtual void OnEventCustomFace(IClientUserItem* user, bool lookon) { (void)user, (void)lookon; }
};

class IClientKernel {
public:
    virtual ~IClientKernel() = default;

    // --- what a game calls ------------------------------------------------------------------------
    virtual bool SetClientKernelSink(IClientKernelSink* sink) = 0;
    virtual bool SetStringMessageSink(IStringMessageSink* sink) = 0;
    // Start-up: game attribute from DF, then the room connection's OnGFGameReady.
    virtual bool Init() = 0;
    // Ends the game for the player: the room connection's OnGFGameClose, then the kernel goes.
    virtual bool Intermit(int reason) = 0;
    virtual const tagUserAttribute& GetUserAttribute() const = 0;
    virtual const tagGameAttribute& GetGameAttribute() const = 0;
    virtual const tagServerAttribute& GetServerAttribute() const = 0;
    virtual bool IsSingleMode() const = 0;
    // True without an own record, or while the player looks on.
    virtual bool IsLookonMode() const = 0;
    virtual bool IsAllowLookon() const = 0;
    virtual unsigned char GetGameStatus() const = 0;
    virtual void SetGameStatus(unsigned char status) = 0;
    virtual bool GetIsPlaying() const = 0;
    virtual void SetIsPlaying(bool playing) = 0;
    // The player's chair, INVALID_CHAIR without an own record.
    virtual unsigned short GetMeChairID() const = 0;
    virtual IClientUserItem* GetMeUserItem() = 0;
    // Seat slot 0-299 of the table's users (a slot, not a chair).
    virtual IClientUserItem* GetTableUserItem(unsigned short slot) = 0;
    virtual IClientUserItem* SearchUserByUserID(unsigned long userID) = 0;
    virtual IClientUserItem* SearchUserByGameID(unsigned long gameID) = 0;
    virtual IClientUserItem* SearchUserByNickName(const char* nickName) = 0;
    virtual IClientUserItem* EnumLookonUserItem(unsigned short index) = 0;
    virtual bool SendSocketData(int main, int sub) = 0;
    // Through the room connection; false when there is none or it cannot send.
    virtual bool SendSocketData(int main, int sub, const void* data, int size) = 0;
    virtual bool SendGameOption() = 0;
    // Main 101, sub 2 without body (the arguments are not sent); only with an own record.
    virtual bool SendUserReady(const void* data, int size) = 0;
    // Unless the player looks on: main 101, sub 3 with the user ID and the permission.
    virtual bool SendUserLookon(unsigned long userID, bool allow) = 0;
    virtual bool SendQueueConAgain() = 0;
    virtual void ActiveGameFrame() = 0;
    // View position on a six-seat table.
    virtual unsigned short SwitchViewChairID(unsigned short chair) = 0;
    // View position on a table of count seats (the player's chair goes to count / 2 for 2 to 8
    // seats); a count of 0 gives the chair back unchanged.
    virtual unsigned short SwitchViewChairID(unsigned short chair, unsigned short count) = 0;

    // --- what the room connection calls -----------------------------------------------------------
    virtual void OnGFConfigServer(const tagUserAttribute& userAttribute, const tagServerAttribute& serverAttribute) = 0;
    virtual void OnGFConfigFinish() = 0;
    // One game (main 100) or game-frame (main 101) message; false refuses it.
    virtual bool OnGFEventSocket(int main, int sub, void* data, int size) = 0;
    virtual void OnGFUserEnter(IClientUserItem* user) = 0;
    virtual void OnGFUserScore(unsigned long userID, const tagUserScore& score) = 0;
    virtual void OnGFUserStatus(unsigned long userID, const tagUserStatus& status) = 0;
    virtual void OnGFUserAttrib(unsigned long userID, const tagUserAttrib& attrib) = 0;
    virtual void OnGFUserCustomFace(unsigned long userID, unsigned long customID, const tagCustomFaceInfo& face) = 0;

    static IClientKernel* create();
    static IClientKernel* get();
    static void destory();
};

// Six-seat view position of chair for a player in chair me (INVALID_CHAIR: unchanged).
unsigned short SwitchViewChairID6(unsigned short me, unsigned short chair);
// View position of chair on a table of count seats for a player in chair me.
unsigned short SwitchViewChairIDCount(unsigned short me, unsigned short chair, unsigned short count);

class CClientKernel : public IClientKernel, public IUserManagerSink {
public:
    CClientKernel();
    ~CClientKernel() override;
    CClientKernel(const CClientKernel&) = delete;
    CClientKernel& operator=(const CClientKernel&) = delete;

    bool SetClientKernelSink(IClientKernelSink* sink) override;
    bool SetStringMessageSink(IStringMessageSink* sink) override;
    bool Init() override;
    bool Intermit(int reason) override;
    const tagUserAttribute& GetUserAttribute() const override { return m_UserAttribute; }
    const tagGameAttribute& GetGameAttribute() const override { return m_GameAttribute; }
    const tagServerAttribute& GetServerAttribute() const override { return m_ServerAttribute; }
    bool IsSingleMode() const override { return false; }
    bool IsLookonMode() const override;
    bool IsAllowLookon() const override { return m_bAllowLookon; }
    unsigned char GetGameStatus() const override { return m_cbGameStatus; }
    void SetGameStatus(unsigned char status) override { m_cbGameStatus = status; }
    bool GetIsPlaying() const override { return m_bIsPlaying; }
    void SetIsPlaying(bool playing) override { m_bIsPlaying = playing; }
    unsigned short GetMeChairID() const override;
    IClientUserItem* GetMeUserItem() override { return m_pMeUserItem; }
    IClientUserItem* GetTableUserItem(unsigned short slot) override;
    IClientUserItem* SearchUserByUserID(unsigned long userID) override;
    IClientUserItem* SearchUserByGameID(unsigned long gameID) override;
    IClientUserItem* SearchUserByNickName(const char* nickName) override;
    IClientUserItem* EnumLookonUserItem(unsigned short index) override;
    bool SendSocketData(int main, int sub) override;
    bool SendSocketData(int main, int sub, const void* data, int size) override;
    bool SendGameOption() override;
    bool SendUserReady(const void* data, int size) override;
    bool SendUserLookon(unsigned long userID, bool allow) override;
    bool SendQueueConAgain() override;
    void ActiveGameFrame() override {}
    unsigned short SwitchViewChairID(unsigned short chair) override;
    unsigned short SwitchViewChairID(unsigned short chair, unsigned short count) override;

    void OnGFConfigServer(const tagUserAttribute& userAttribute, const tagServerAttribute& serverAttribute) override;
    void OnGFConfigFinish() override;
    bool OnGFEventSocket(int main, int sub, void* data, int size) override;
    void OnGFUserEnter(IClientUserItem* user) override;
    void OnGFUserScore(unsigned long userID, const tagUserScore& score) override;
    void OnGFUserStatus(unsigned long userID, const tagUserStatus& status) override;
    void OnGFUserAttrib(unsigned long userID, const tagUserAttrib& attrib) override;
    void OnGFUserCustomFace(unsigned long userID, unsigned long customID, const tagCustomFaceInfo& face) override;

    // IUserManagerSink (the table's user manager)
    void OnUserItemAcitve(IClientUserItem* item) override;
    void OnUserItemDelete(IClientUserItem* item) override;
    void OnUserFaceUpdate(IClientUserItem* item) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& previous) override;
    void OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) override;

    bool IsConfigured() const { return m_bConfigured; }
    CGameUserManager* GetGameUserManager() { return m_pGameUserManager; }

private:
    // Keeps the live kernel alive across a call into the game client or the room connection,
    // which may end it; no effect on an instance that is not the live singleton.
    class CKernelHold {
    public:
        explicit CKernelHold(const CClientKernel* kernel);
        ~CKernelHold();
        CKernelHold(const CKernelHold&) = delete;
        CKernelHold& operator=(const CKernelHold&) = delete;

    private:
        bool m_bHeld;
    };

    bool OnGFFrameMessage(int sub, void* data, int size);
    bool OnGFSystemMessage(const uint8_t* data, int size);
    bool OnGFActionMessage(const uint8_t* data, int size);
    void OnGFMatchInfoMessage(const uint8_t* data, int size);
    void OnGFMatchWaitTipMessage(const uint8_t* data, int size);
    void OnGFMatchResultMessage(const uint8_t* data, int size);

    bool m_bAllowLookon = false;
    unsigned char m_cbGameStatus = 0;
    bool m_bIsPlaying = false;
    bool m_bConfigured = false;
    bool m_bIntermitted = false;  // Intermit gives back the creator's reference once
    IClientUserItem* m_pMeUserItem = nullptr;
    CGameUserManager* m_pGameUserManager = nullptr;
    tagUserAttribute m_UserAttribute;
    tagGameAttribute m_GameAttribute;
    tagServerAttribute m_ServerAttribute;
    IClientKernelSink* m_pIClientKernelSink = nullptr;
    IStringMessageSink* m_pIStringMessageSink = nullptr;
};
