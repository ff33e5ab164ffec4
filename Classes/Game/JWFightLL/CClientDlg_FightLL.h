#pragma once
// CClientDlg_FightLL: the client controller of Fight the Landlord (kind 2000). The room scene
// creates it for a table of this game and makes it the sink of the game-frame kernel; the
// kernel hands it every game message (main 100) and the scene of the game status. It keeps
// the hand state in its rules object, drives the table view and sends the player's commands.
//
// Chairs: the server's chairs are 0..2; view chair 0 is the local player (bottom), 1 the player
// on the left, 2 the player on the right. Play passes 0 -> 2 -> 1 -> 0.
//
// A game or scene message of the wrong size is ignored and its handler answers false (a deal
// of the wrong size still resets the table). Commands go out without waiting for an answer;
// the hand changes only when the server's messages come.
//
// Main loop thread only.
#include <cstdint>
#include <memory>

#include "game_base/IBaseClientDlg.h"

class CGameClientView_FightLL;
class CGameLogic_LL;
class IClientKernel;

// What every scene message carries, in one form (switchStruct builds it, initGameInfo uses it).
struct tagSceneSummary_LL {
    uint32_t dwBaseScore;
    uint8_t cbUnread;                 // copied, read by nobody
    uint8_t cbTrial;                  // 1: trial-play room
    uint32_t dwTrialValue;
    uint8_t cbHandCardData[20];       // the local player's cards
    uint8_t cbHandCardCount[3];       // per server chair
    uint8_t cbTrustee[3];             // per server chair
};

class CClientDlg_FightLL : public IBaseClientDlg {
public:
    // kernel: the game-frame kernel to use; none takes IClientKernel::get() at each call.
    static CClientDlg_FightLL* create(IClientKernel* kernel = nullptr);
    CClientDlg_FightLL();
    ~CClientDlg_FightLL() override;
    const char* className() const override { return "CClientDlg_FightLL"; }
    bool init() override;
    void onExit() override;

    // ---- the kernel's sink ----
    bool SetupGameClient() override;
    void ResetGameClient() override {}
    void CloseGameClient() override;
    bool OnEventLookonMode(void* data, int size) override;
    bool OnEventSceneMessage(unsigned char gameStatus, bool lookon, void* data, int size) override;
    bool OnEventGameMessage(int sub, void* data, int size) override;

    // Creates a view owned by this controller as its child.
    void StartGameClient();
    // The view redraws the seats.
    void setMyChair();
    void setUserInfo() {}
    // View chair of a server chair (0 local, 1 left, 2 right); a chair out of 0..2 gives 0.
    int switchChair(int chair) const;
    // The view chair whose turn the clock shows.
    int getNowWhichChairSelect() const;

    // ---- commands (main 100 unless noted) ----
    bool sendSelectLL(int score);      // 1: score 1..3, 0 not calling
    bool sendMyCard();                 // 2: the raised cards
    bool sendPassMsg();                // 3
    bool sendTrustee(bool on);         // 4: local chair and flag
    bool sendAskDouble(bool yes);      // 7
    bool sendLeaveRoom();              // room command 2/3
    bool sendForceLeave();             // room command 2/4
    // The hint: raises the next play that beats the table, or passes when nothing does.
    void onCLickPrompt();

    // ---- game messages ----
    bool onTrusteeGet(const void* data, int size);
    bool onSendCard(const void* data, int size);
    bool onBeLandlord(const void* data, int size);
    bool onGameStart(const void* data, int size);
    bool onPlayerSendCard(const void* data, int size);
    bool otherPlayerGiveUp(const void* data, int size);
    bool onGameOver(const void* data, int size);
    bool onUserDouble(const void* data, int size);
    bool onTimeLimit(const void* data, int size);

    // ---- scene messages ----
    bool onEntryFree(const void* data, int size);
    bool onEntryCallScore(const void* data, int size);
    bool onEntryCallDouble(const void* data, int size);
    bool onEntryPlaying(const void* data, int size);
    // The summary of a scene message of the status; none when the status is unknown or the
    // message too short for it.
    static std::unique_ptr<tagSceneSummary_LL> switchStruct(const void* data, int size, unsigned char status);
    // Applies the summary (and gives it up).
    void initGameInfo(std::unique_ptr<tagSceneSummary_LL> summary, bool free);

    CGameLogic_LL* logic() const { return m_pLogic.get(); }
    // The kernel the controller uses (the table view asks it about the table and its users).
    IClientKernel* gameKernel() const { return kernel(); }
    CGameClientView_FightLL* view() const { return m_pView; }

private:
    IClientKernel* kernel() const;
    bool send(int sub, const void* data, int size);
    void applyTurn(int phase, int chair, int32_t timeLeftMs);
    void playBackgroundMusic();

    IClientKernel* m_pKernel = nullptr;           // not owned; none: the process kernel
    std::unique_ptr<CGameLogic_LL> m_pLogic;
    CGameClientView_FightLL* m_pView = nullptr;   // the view of the running scene (retained)
};
