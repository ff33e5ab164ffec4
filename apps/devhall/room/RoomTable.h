#pragma once
// CRoomTable: one table of a room: its chairs, the ready and play states of its users, its
// bots, and the game that runs on it (ITableGame, made by the factory from the room's kind).
//
// Seating the first player of an empty table brings the shape's bots: each enters the room,
// sits down and gets ready after the bot delay, as a player would. When every seated chair
// is ready (at least minPlayers of them, one a player) the round starts: every seated user
// becomes playing and the game gets onGameStart. The round ends through the frame
// (concludeRound, dismissRound): scores are applied and reported, the chairs of the round
// are seated again, bots get ready again. When the last player leaves, the table closes: its
// bots leave the room.
//
// Threads: every call with the room's lock held (Room.h).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/devhall/room/TableGame.h"

namespace devhall {

class CRoom;
struct RoomUser;

class CRoomTable : public ITableFrame {
public:
    CRoomTable(CRoom& room, uint16_t tableID);
    ~CRoomTable() override;

    bool isPlaying() const { return m_bPlaying; }
    size_t playerCount() const;  // players (not bots) seated
    size_t seatedCount() const;
    // The lowest empty chair, or INVALID_CHAIR.
    uint16_t freeChair() const;
    // The lowest chair of a bot that takes no part in a running round, or INVALID_CHAIR.
    uint16_t botChairToGive() const;
    uint32_t userAt(uint16_t chair) const { return chair < m_chairs.size() ? m_chairs[chair] : 0; }

    // Seats the user in the empty chair (status seated, announced); a player seated at an
    // empty table brings the bots.
    void seat(RoomUser& user, uint16_t chair);
    // Empties the user's chair. newStatus US_FREE: the user stays in the room; US_NULL: the
    // user leaves the room (the caller drops the record). Announced; the game hears
    // onUserLeave; the table closes when no player is left.
    void unseat(RoomUser& user, uint8_t newStatus);
    // The player's connection went during a round the player takes part in: the user stays
    // in the chair, offline (announced), until the round ends, when the user leaves the
    // room. False (nothing changed) outside a round or for a bot.
    bool holdForReturn(RoomUser& user);
    // The bot in the chair gives it up and leaves the room.
    void releaseBot(uint16_t chair);

    void onUserReady(RoomUser& user);
    void onGameOption(RoomUser& user);
    bool onGameMessage(RoomUser& user, int sub, const uint8_t* data, int size);
    // The room closes: a running round ends, players get the table message.
    void closeForRoom(const std::string& text);

    // ITableFrame
    uint16_t getTableID() const override { return m_wTableID; }
    uint16_t getChairCount() const override { return static_cast<uint16_t>(m_chairs.size()); }
    int32_t getCellScore() const override;
    bool isChairTaken(uint16_t chair) const override { return userAt(chair) != 0; }
    bool isBotChair(uint16_t chair) const override;
    int64_t getChairScore(uint16_t chair) const override;
    bool sendGameMessage(uint16_t chair, int sub, const void* data, int size) override;
    void sendGameMessageAll(int sub, const void* data, int size) override;
    bool sendFrameMessage(uint16_t chair, int sub, const void* data, int size) override;
    void setGameStatus(uint8_t status) override { m_cbGameStatus = status; }
    uint8_t getGameStatus() const override { return m_cbGameStatus; }
    void concludeRound(const std::vector<int64_t>& changes) override;
    void dismissRound(const std::string& text) override;
    void setTimer(int timerID, int delayMs) override;
    void killTimer(int timerID) override;
    uint32_t random(uint32_t bound) override;
    int getTurnTimeoutMs() const override;
    bool isTrialRoom() const override;

private:
    RoomUser* userInChair(uint16_t chair) const;
    void setStatus(RoomUser& user, uint8_t status);
    void scheduleBotReady(const RoomUser& bot);
    void tryStart();
    // Chairs of the round back to seated, timers dropped, the game told; then bots get ready.
    void endRound();
    void sendTableMessage(const std::string& text);
    void closeTable();

    CRoom& m_room;
    const uint16_t m_wTableID;
    std::vector<uint32_t> m_chairs;  // user id per chair, 0 empty
    bool m_bPlaying = false;
    uint8_t m_cbGameStatus = GAME_STATUS_FREE;
    // Bumped whenever a round ends or the table closes: timers and bot deliveries of an
    // earlier round find another value and do nothing.
    uint64_t m_nEpoch = 1;
    std::map<int, uint64_t> m_timers;  // timer id -> scheduler task id
    std::unique_ptr<ITableGame> m_game;
};

}  // namespace devhall
