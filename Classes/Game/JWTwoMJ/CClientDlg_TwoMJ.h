#pragma once
// CClientDlg_TwoMJ: the client controller of the two-player Mahjong game (kind 2005).
//
// It receives the game messages (main 100) and the scenes of the table from the game-frame
// kernel, keeps the little state of its own (chair, may-discard flag, kong candidates, the
// clock of the current turn, the messages deferred while the table is not ready) and drives
// the table view CGameClientView_TwoMJ, which keeps the hand state. The view calls back the
// senders below for the player's discards, operations, trustee and leaving.
//
// Two players: server chairs 0 and 1; view chair 0 is the local player, 1 the opponent.
// Every message is read field by field within its size; a message of the wrong size is
// refused where the protocol gives one. Main loop thread only.
#include <cstdint>
#include <deque>
#include <vector>

#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"
#include "game_base/IBaseClientDlg.h"

class CGameClientView_TwoMJ;
class IClientUserItem;

class CClientDlg_TwoMJ : public IBaseClientDlg {
public:
    // The delay before the table elements appear after the dice.
    static constexpr float kDiceAnimationSeconds = 4.0f;

    static CClientDlg_TwoMJ* create();
    CClientDlg_TwoMJ();
    ~CClientDlg_TwoMJ() override;
    const char* className() const override { return "CClientDlg_TwoMJ"; }
    bool init() override;

    // Creates the view and keeps it (at creation).
    void StartGameClient();

    // --- IBaseClientDlg -----------------------------------------------------------------------
    // Builds the game scene around the view and pushes it with a 0.5 s fade.
    bool SetupGameClient() override;
    void ResetGameClient() override;
    void CloseGameClient() override;
    bool OnEventLookonMode(void* data, int size) override;
    bool OnEventSceneMessage(unsigned char gameStatus, bool lookon, void* data, int size) override;
    bool OnEventGameMessage(int sub, void* data, int size) override;

    // As an engine node: the waiting title on entering, unused textures released on leaving.
    void onEnter() override;
    void onExit() override;

    // --- game messages --------------------------------------------------------------------------
    bool OnGameStart(const void* data, int size);
    bool OnPlayerSendCard(const void* data, int size);
    bool sendMJ(const void* data, int size);
    bool waitForHu(const void* data, int size);
    bool promptForSelect(const void* data, int size);
    bool selectResult(const void* data, int size);
    bool onGameOver(const void* data, int size);
    bool onTrustee(const void* data, int size);
    bool onTimeLimit(const void* data, int size);
    // The playing scene (status 100 or 101), 166 bytes.
    bool onPlayGoOn(const void* data, int size);

    // --- senders --------------------------------------------------------------------------------
    bool SendData(int sub);
    bool SendData(int sub, const void* data, int size);
    // Every command goes out here (through the kernel).
    virtual bool SendData(int main, int sub, const void* data, int size);
    // A discard; readyFlag 1 = this discard declares ready.
    void sendMyCard(uint8_t readyFlag, uint8_t tile);
    // An operation: 0 give up, 1/2/4 chow, 8 pung, 16 kong, 32 ready, 64 win.
    void sendSelectOperate(uint8_t code, uint8_t tile);
    // Trustee on or off; off also stops the view's clock callback.
    void sendTrustee(bool on);
    // Room commands main 2 sub 3 (leave the table) and sub 4 (stand up), no body.
    void sendLeaveRoom();
    void sendForceLeave();

    // --- chairs and clock -----------------------------------------------------------------------
    void setMyChair();
    uint16_t getMyChair() const { return m_wMyChair; }
    // 0 for the local player's chair, else 1.
    uint16_t switchChair(uint16_t chair) const;
    void setNowWhichChairSelect(uint16_t viewChair) { m_wNowChair = viewChair; }
    uint16_t getNowWhichChairSelect() const { return m_wNowChair; }
    void setTimeLimitCount(int seconds) { m_nTimeLimitCount = seconds; }
    int getTimeLimitCount() const { return m_nTimeLimitCount; }
    uint8_t getClockType() const { return m_cbClockType; }
    bool isLastSecondTurn() const { return m_bLastSecond; }

    // --- state the view reads and writes --------------------------------------------------------
    bool getMayDiscard() const { return m_bMayDiscard; }
    void setMayDiscard(bool may) { m_bMayDiscard = may; }
    const tagGangCardResult& getGangCardResult() const { return m_GangCardResult; }
    CGameLogic_TwoMJ& gameLogic() { return m_GameLogic; }
    CGameClientView_TwoMJ* getView() const { return m_pGameClientView; }
    // Deferred messages kept while the table is not ready.
    size_t deferredCount() const;
    // The local player's score in the last game-over message shown, and how many were shown.
    int32_t getLastGameScore() const { return m_lLastGameScore; }
    int getGamesOver() const { return m_nGamesOver; }

    // --- hooks that do nothing ------------------------------------------------------------------
    void onGetCard() {}
    void otherPlayerGiveUp() {}
    void sendSingleMessage() {}
    void StartAutoCheckCard() {}
    void StopAutoCheckCard() {}

private:
    struct DeferredMessage {
        int sub;
        std::vector<uint8_t> body;
    };

    void replayDeferred();
    // Local draw while ready: win, ready-keeping kongs, or the tile goes at once.
    void onReadyDraw(uint8_t tile);
    void onFreeDraw(uint8_t tile);
    // The operation prompt of message 104 or of a restored scene.
    void showOperatePrompt(uint8_t mask, uint8_t tile);
    // The ready declaration of message 103 or of a restored scene.
    void applyListen(uint16_t viewChair, bool declared, const uint8_t* huCards);
    // Refills the view's list of discards that make the hand ready; true when there is one.
    bool refreshTingList();
    // Whether the hand stays ready with a kong of four in hand of that tile declared.
    bool kongKeepsReady(uint8_t tile) const;
    // Whether the local hand (which holds the drawn tile) wins self-drawn with it.
    bool winsWithDrawn(uint8_t tile) const;
    bool hasDeclaredPung(uint8_t tile) const;
    // Hides the ready, win and give-up buttons and the operation panel.
    void removePrompts();
    bool isTile(uint8_t tile) const;
    IClientUserItem* userAtChair(uint16_t chair) const;
    void createUserHeads();
    void seatUsers();

    CGameClientView_TwoMJ* m_pGameClientView = nullptr;  // retained
    CGameLogic_TwoMJ m_GameLogic;
    uint16_t m_wMyChair = twomj::INVALID_CHAIR;
    bool m_bMayDiscard = false;
    tagGangCardResult m_GangCardResult{};
    uint16_t m_wNowChair = twomj::INVALID_CHAIR;  // view chair whose clock runs
    uint16_t m_wPrevChair = twomj::INVALID_CHAIR;
    int m_nTimeLimitCount = 0;
    uint8_t m_cbClockType = 0;
    bool m_bLastSecond = false;
    std::deque<DeferredMessage> m_OutCardQueue;
    std::deque<DeferredMessage> m_OperateResultQueue;
    std::vector<uint8_t> m_GameOverMessage;
    bool m_bHasGameOver = false;
    int32_t m_lLastGameScore = 0;
    int m_nGamesOver = 0;
};
