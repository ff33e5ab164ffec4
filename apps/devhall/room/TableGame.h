#pragma once
// Where a game's table logic plugs into the room server.
//
// Every table of a room owns one ITableGame, made by createTableGame from the room's kind ID
// (TableGameFactory.cpp is the one place that maps kinds to games). The room server does
// everything the room protocol needs (logon, users, seats, ready, scores, the game option
// and status) and hands the game only what is its own:
//   - onGameStart: every seated chair is ready; the round starts with those chairs;
//   - onGameMessage: a player's game message (main 100) from its chair;
//   - onBotMessage: a game message the table sent to a bot's chair, handed back to the game
//     after the bot delay so that its bot logic can answer (by calling onGameMessage itself);
//   - sendGameScene: a player sent the game option; the game sends its scene (main 101,
//     sub 101) to that chair through the frame (the table has sent the game status before);
//   - onUserReady, onUserLeave, onTimer, onRoundEnd.
// The game talks back through ITableFrame: messages to a chair or to all (bots included),
// the game status byte, timers, and the end of the round with its score changes.
//
// Threads: the room server calls a game only with the room's lock held (from its network or
// its timer thread), and a game calls its frame only from inside those calls. A game never
// blocks and never keeps the data pointers beyond the call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace devhall {

// Game status bytes of the game status message (main 101, sub 100) every game may use.
constexpr uint8_t GAME_STATUS_FREE = 0;    // between rounds
constexpr uint8_t GAME_STATUS_PLAY = 100;  // a round runs

// What a table offers its game.
class ITableFrame {
public:
    virtual ~ITableFrame() = default;

    virtual uint16_t getTableID() const = 0;
    virtual uint16_t getChairCount() const = 0;
    // The room's cell score (the smallest stake).
    virtual int32_t getCellScore() const = 0;
    // True when a user (player or bot) sits in the chair.
    virtual bool isChairTaken(uint16_t chair) const = 0;
    virtual bool isBotChair(uint16_t chair) const = 0;
    // The score the chair's user carries; 0 for an empty chair.
    virtual int64_t getChairScore(uint16_t chair) const = 0;

    // A game message (main 100) to one chair, or to every seated chair. A message to a bot's
    // chair comes back to the game's onBotMessage after the bot delay. Bodies of at most
    // 1008 bytes (what the client's kernel accepts); false when it does not fit or the
    // chair is empty.
    virtual bool sendGameMessage(uint16_t chair, int sub, const void* data, int size) = 0;
    virtual void sendGameMessageAll(int sub, const void* data, int size) = 0;
    // A game-frame message (main 101) to one player's chair (bots get none).
    virtual bool sendFrameMessage(uint16_t chair, int sub, const void* data, int size) = 0;

    // The status byte sent with the game status message (GAME_STATUS_* or the game's own).
    virtual void setGameStatus(uint8_t status) = 0;
    virtual uint8_t getGameStatus() const = 0;

    // Ends the round. changes holds one score change per chair (chairs outside the round
    // 0); the table applies them (the store for players, outside trial rooms), reports the
    // scores and win/lost/draw counts to the room, and sets every chair of the round back
    // to seated, not ready. Then onRoundEnd.
    virtual void concludeRound(const std::vector<int64_t>& changes) = 0;
    // Ends the round without scores and tells the players at the table why (a table
    // message). Then onRoundEnd.
    virtual void dismissRound(const std::string& text) = 0;

    // One-shot timer: onTimer(timerID) after delayMs unless killed or the round ends first.
    // Setting a timer that runs replaces it.
    virtual void setTimer(int timerID, int delayMs) = 0;
    virtual void killTimer(int timerID) = 0;

    // A random number below bound (bound > 0), from the room's generator.
    virtual uint32_t random(uint32_t bound) = 0;
    // How long a game waits for a player's move before it moves for the player (the room's
    // setting).
    virtual int getTurnTimeoutMs() const = 0;
    // True in a trial room (the store keeps no scores), for games whose clients show it.
    virtual bool isTrialRoom() const { return false; }
};

class ITableGame {
public:
    virtual ~ITableGame() = default;

    // The round starts with these chairs (every seated chair, all ready).
    virtual void onGameStart(const std::vector<uint16_t>& chairs) = 0;
    // A player's game message (main 100). False refuses it (a malformed message): the
    // player's connection is closed.
    virtual bool onGameMessage(uint16_t chair, int sub, const uint8_t* data, int size) = 0;
    // A game message sent to a bot's chair, delivered after the bot delay.
    virtual void onBotMessage(uint16_t chair, int sub, const uint8_t* data, int size) = 0;
    // A player sent the game option: send the scene (main 101, sub 101) to its chair.
    virtual void sendGameScene(uint16_t chair) = 0;

    // A seated chair asks to get ready; false leaves it seated, not ready.
    virtual bool onUserReady(uint16_t chair) {
        (void)chair;
        return true;
    }
    // The chair was emptied (stand-up, leave, drop, a bot making room); inRound when its
    // user took part in the running round.
    virtual void onUserLeave(uint16_t chair, bool inRound) {
        (void)chair;
        (void)inRound;
    }
    virtual void onTimer(int timerID) { (void)timerID; }
    // The round ended (concluded or dismissed): the game returns to its free state.
    virtual void onRoundEnd() {}
};

// How a kind's tables are laid out in a room.
struct TableShape {
    uint16_t tableCount = 20;
    uint16_t chairCount = 4;
    uint16_t botCount = 3;      // bots seated with the first player of a table
    uint16_t minPlayers = 2;    // seated chairs a round needs
    bool dynamicJoin = false;   // players may join a table whose round runs (server rule 0x10)
};

TableShape tableShapeOf(uint16_t kindID);

// The table logic of a kind. Every kind without its own table logic yet runs the test game
// (TestTableGame.h).
std::unique_ptr<ITableGame> createTableGame(uint16_t kindID, ITableFrame& frame);

}  // namespace devhall
