#pragma once
// CMahjongTableGame: the hall's two-player Mahjong table (kind 2005) with its bot.
//
// A hand: a fresh shuffle of the 64-tile wall (the room's random source), two dice, the
// banker (chosen by lot for the first hand, then the winner; kept on a drawn hand); 13 tiles
// each, then the banker draws the fourteenth. Turns alternate: the current chair draws
// (102, with its options) and discards (101), optionally declaring ready (103). The other
// chair is offered (104) what the discard allows it: a win (confirmed by AnalyseChiHuCard),
// a kong, a pung, or a chow (the characters are a suit; the other chair is always the next
// one). A ready hand is locked: it discards what it draws and may only win, or declare a
// kong that keeps it ready. Self-drawn wins and kongs from the hand are taken by the current
// chair with the operation message. The wall running out is a drawn hand. The settlement
// (106) pays the cell score times the fan (MahjongFan.h), at most what the loser carries.
//
// Every client operation is checked; an illegal or out-of-turn one is ignored and changes
// nothing (a malformed message, wrong size or unknown sub, is refused). Turns are timed by
// the room's turn time (300 tells the clock); a timed-out or trustee turn is played by the
// server: the drawn tile is discarded (after a claim the bot's choice), a claim given up.
//
// Threads: as every ITableGame (TableGame.h).
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"
#include "apps/devhall/room/TableGame.h"
#include "apps/devhall/room/mahjong/MahjongWall.h"

namespace devhall {

class CMahjongTableGame : public ITableGame {
public:
    // Gives the 64 tiles of the next wall, head first. Tests fix the wall through it; the
    // hall leaves it empty and shuffles with the room's random source.
    using WallSource = std::function<std::vector<uint8_t>()>;

    explicit CMahjongTableGame(ITableFrame& frame, WallSource wallSource = nullptr);

    void onGameStart(const std::vector<uint16_t>& chairs) override;
    bool onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void sendGameScene(uint16_t chair) override;
    void onUserLeave(uint16_t chair, bool inRound) override;
    void onTimer(int timerID) override;
    void onRoundEnd() override;

    static constexpr int kTurnTimer = 1;
    static constexpr int kTrusteeDelayMs = 1000;

    enum class Phase { Idle, Discard, Respond };

    struct Seat {
        std::array<uint8_t, CGameLogic_TwoMJ::MAX_INDEX> index{};  // hand counts
        std::vector<tagWeaveItem> weaves;
        std::vector<uint8_t> discards;  // those still lying (a claimed one is taken away)
        bool listen = false;
        bool trustee = false;
        bool operator==(const Seat& o) const;
    };

    // What tests read back.
    Phase phase() const { return m_phase; }
    uint16_t currentChair() const { return m_wCurrentUser; }
    uint16_t bankerChair() const { return m_wBankerUser; }
    uint8_t offeredMask() const { return m_phase == Phase::Respond ? m_cbRespondMask : m_cbActionMask; }
    uint8_t drawnTile() const { return m_cbDrawnTile; }
    const Seat& seat(uint16_t chair) const { return m_seats[chair]; }
    const CMahjongWall& wall() const { return m_wall; }
    // Everything that decides the hand, for "nothing changed" checks.
    bool sameTableAs(const CMahjongTableGame& other) const;

private:
    bool onOutCard(uint16_t chair, const twomj::CMD_C_OutCard& out);
    bool onOperate(uint16_t chair, const twomj::CMD_C_OperateCard& op);
    void onTrustee(uint16_t chair, bool on);

    void drawFor(uint16_t chair, bool fromTail);
    void discard(uint16_t chair, uint8_t tile, bool declareReady);
    bool selfKong(uint16_t chair, uint8_t tile);
    void claim(uint16_t chair, uint8_t code, uint8_t tile);
    void settleWin(uint16_t winner, uint16_t provider, uint8_t tile, bool selfDrawn);
    void settleDraw();
    void finish(twomj::CMD_S_GameEnd& end, const std::vector<int64_t>& changes);

    uint8_t respondMaskFor(uint16_t chair, uint8_t tile) const;
    uint8_t drawMaskFor(uint16_t chair) const;
    bool winsWith(uint16_t chair, uint8_t tile, bool selfDrawn, CChiHuRight* right) const;
    bool kongKeepsReady(uint16_t chair, uint8_t tile) const;
    bool canSelfKong(uint16_t chair, uint8_t tile) const;
    void playFor(uint16_t chair);  // a timed-out or trustee turn
    void playBot(uint16_t chair);
    void armTurn(uint16_t chair, uint8_t clockType);
    void sendListen(uint16_t chair);
    void sendOperateResult(uint16_t chair, uint16_t provider, uint8_t code, uint8_t tile);
    bool inRound(uint16_t chair) const { return chair < twomj::GAME_PLAYER && m_phase != Phase::Idle; }
    uint16_t other(uint16_t chair) const { return static_cast<uint16_t>(1 - chair); }
    uint8_t handCount(uint16_t chair) const;
    // The cell score, dice and banker every hand record starts with.
    template <class Record>
    void fillHandHead(Record& record) const;
    std::vector<uint8_t> handTiles(uint16_t chair) const;

    ITableFrame& m_frame;
    WallSource m_wallSource;
    CGameLogic_TwoMJ m_logic;
    CMahjongWall m_wall;
    std::array<Seat, twomj::GAME_PLAYER> m_seats;
    Phase m_phase = Phase::Idle;
    bool m_bFirstHand = true;
    uint16_t m_wBankerUser = 0;
    uint16_t m_wCurrentUser = twomj::INVALID_CHAIR;
    uint16_t m_wSice[2] = {1, 1};
    uint8_t m_cbDrawnTile = 0;     // the tile the current chair drew (0 after a claim)
    uint8_t m_cbActionMask = 0;    // the current chair's options after its draw
    uint8_t m_cbRespondMask = 0;   // the responder's options on the last discard
    uint16_t m_wOutCardUser = twomj::INVALID_CHAIR;
    uint8_t m_cbOutCardData = 0;
};

}  // namespace devhall
