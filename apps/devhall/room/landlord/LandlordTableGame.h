#pragma once
// CLandlordTableGame: the hall's Fight the Landlord table (kind 2000), three chairs. The hall
// decides everything; the clients show what it sends (the records of CMD_FightLL.h).
//
// A hand: every chair is dealt 17 cards, 3 stay aside as bottom cards. Calling starts at a
// random chair and goes round once: each chair calls 1..3 above the highest call or passes;
// a call of 3 ends the calling at once; when nobody calls the cards are dealt again. The
// highest caller becomes the landlord and takes the bottom cards. After a call of 3 each
// farmer may double his stake (doubling phase); then the landlord leads. Each turn a chair
// plays cards that beat the play on the table (or leads anything valid when the table is
// free) or passes; after two passes the last player leads freely. Every play is checked: the
// cards must be held, form a type and beat the table; a refused play changes nothing. A bomb
// or the rocket doubles the multiple. The first chair out of cards ends the hand: a landlord
// out before either farmer played (spring), or farmers out while the landlord played only
// once (anti-spring), doubles once more. Each farmer's stake is cell score x land score x
// multiple (x2 when he doubled); the landlord wins or pays both stakes, so the scores sum
// to zero. A loser pays at most what he carries.
//
// Turns run on the room's turn time; a player who lets a playing turn pass is put in trustee
// (a calling turn passes, a doubling turn does not double). A chair in trustee (its own request or a timed-out turn) is moved for after a short
// delay: it passes the call, does not double, and plays the lowest play that beats the table
// (or passes). Bots call by the strength of their hand and play the lowest play that beats
// an opponent, keeping their bombs unless the hand would otherwise be lost; they never beat
// their fellow farmer. A player of the hand who leaves ends it without scores.
//
// Threads: as every ITableGame (TableGame.h).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "Game/JWFightLL/CMD_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "apps/devhall/room/TableGame.h"
#include "apps/devhall/room/landlord/LandlordDeal.h"

namespace devhall {

class CLandlordTableGame : public ITableGame {
public:
    explicit CLandlordTableGame(ITableFrame& frame);
    // For tests: the hands come from this source.
    CLandlordTableGame(ITableFrame& frame, std::unique_ptr<ILandlordDealSource> deals);

    void onGameStart(const std::vector<uint16_t>& chairs) override;
    bool onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) override;
    void sendGameScene(uint16_t chair) override;
    void onUserLeave(uint16_t chair, bool inRound) override;
    void onTimer(int timerID) override;
    void onRoundEnd() override;

    static constexpr int kTurnTimer = 1;
    static constexpr int kTrusteeDelayMs = 1000;  // a chair in trustee moves after this
    static constexpr char kHandLeft[] = "A player left the table; the hand ends without scores.";
    static constexpr char kNeedsThree[] = "Fight the Landlord needs three players at the table.";

private:
    struct Seat {
        uint8_t cards[fightll::MAX_COUNT] = {};
        uint8_t count = 0;
        uint8_t callScore = 0xFF;  // 0xFF not called yet
        bool doubled = false;
        bool doubleAnswered = false;
        bool trustee = false;
        int plays = 0;
    };

    void deal();
    void startTurn(uint8_t phase, uint16_t chair);
    void moveFor(uint16_t chair);  // trustee, timeout

    void onCall(uint16_t chair, uint8_t score);
    void decideLandlord(uint16_t landlord);
    void onDouble(uint16_t chair, bool yes);
    void startPlaying();
    // True when accepted.
    bool onPlay(uint16_t chair, const uint8_t cards[], uint8_t count);
    bool onPass(uint16_t chair);
    void setTrustee(uint16_t chair, bool on);
    void finishHand(uint16_t winner);

    void botMove(uint16_t chair);
    std::vector<uint8_t> autoPlay(uint16_t chair, bool keepBombs) const;
    uint32_t trialValue(uint16_t chair) const;
    uint8_t highestCall() const;
    bool freeLead() const { return m_wTurnChair == m_wCurrentChair || m_cbTurnCount == 0; }
    int32_t timeLeftMs() const;
    // What the doubling and the playing scenes share, once the landlord is known.
    template <class Scene>
    void fillDecidedScene(Scene& scene, uint16_t chair) const {
        scene.wLandlordChair = m_wLandlord;
        scene.dwBaseScore = static_cast<uint32_t>(std::max(0, m_frame.getCellScore()));
        std::copy(m_cbBottom, m_cbBottom + fightll::BOTTOM_COUNT, scene.cbBottomCard);
        std::copy(m_seats[chair].cards, m_seats[chair].cards + m_seats[chair].count, scene.cbHandCardData);
        for (uint16_t c = 0; c < fightll::GAME_PLAYER; ++c) {
            scene.cbCardCount[c] = m_seats[c].count;
            scene.cbTrustee[c] = m_seats[c].trustee;
            scene.cbDoubled[c] = m_seats[c].doubled;
        }
    }

    ITableFrame& m_frame;
    std::unique_ptr<ILandlordDealSource> m_deals;
    CGameLogic_LL m_rules;
    Seat m_seats[fightll::GAME_PLAYER];
    uint8_t m_cbBottom[fightll::BOTTOM_COUNT] = {};
    uint8_t m_cbPhase = 0;
    uint8_t m_cbTurnSerial = 0;
    uint16_t m_wFirstCaller = 0;
    uint16_t m_wCurrentChair = INVALID;
    uint16_t m_wLandlord = INVALID;
    uint8_t m_cbLandScore = 0;
    uint16_t m_wMultiplier = 1;        // doublings by bombs, rocket, spring
    uint16_t m_wTurnChair = INVALID;   // chair of the play to beat
    uint8_t m_cbTurnCards[fightll::MAX_COUNT] = {};
    uint8_t m_cbTurnCount = 0;
    std::chrono::steady_clock::time_point m_turnDeadline;

    static constexpr uint16_t INVALID = 0xFFFF;
};

}  // namespace devhall
