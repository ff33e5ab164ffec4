#pragma once
// A table frame for the Mahjong table's tests and fuzz target: it records what the game
// sends, runs scripted or seeded random numbers, keeps the timers, queues what bots are
// sent, and checks that every tile of the wall is accounted for.
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "apps/devhall/room/mahjong/MahjongTableGame.h"
#include "apps/devhall/room/mahjong/MahjongWall.h"

namespace mahjongtest {

using devhall::CMahjongTableGame;

struct Sent {
    uint16_t chair;
    int main;
    int sub;
    std::vector<uint8_t> body;
};

class MahjongFrame : public devhall::ITableFrame {
public:
    MahjongFrame() : rng(7) {}

    uint16_t getTableID() const override { return 0; }
    uint16_t getChairCount() const override { return twomj::GAME_PLAYER; }
    int32_t getCellScore() const override { return cell; }
    bool isChairTaken(uint16_t chair) const override { return chair < twomj::GAME_PLAYER; }
    bool isBotChair(uint16_t chair) const override { return chair < twomj::GAME_PLAYER && bots[chair]; }
    int64_t getChairScore(uint16_t chair) const override { return chair < twomj::GAME_PLAYER ? scores[chair] : 0; }
    bool sendGameMessage(uint16_t chair, int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({chair, 100, sub, std::vector<uint8_t>(bytes, bytes + size)});
        if (isBotChair(chair)) botQueue.push_back(sent.back());
        return true;
    }
    void sendGameMessageAll(int sub, const void* data, int size) override {
        for (uint16_t chair = 0; chair < twomj::GAME_PLAYER; ++chair) sendGameMessage(chair, sub, data, size);
    }
    bool sendFrameMessage(uint16_t chair, int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({chair, 101, sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    void setGameStatus(uint8_t value) override { status = value; }
    uint8_t getGameStatus() const override { return status; }
    void concludeRound(const std::vector<int64_t>& c) override {
        concluded.push_back(c);
        botQueue.clear();  // the room drops deliveries of a round that ended
        game->onRoundEnd();
    }
    void dismissRound(const std::string& text) override {
        dismissed.push_back(text);
        botQueue.clear();
        game->onRoundEnd();
    }
    void setTimer(int timerID, int delayMs) override { timers[timerID] = delayMs; }
    void killTimer(int timerID) override { timers.erase(timerID); }
    int getTurnTimeoutMs() const override { return 15000; }
    uint32_t random(uint32_t bound) override {
        if (!numbers.empty()) {
            const uint32_t value = numbers.front();
            numbers.pop_front();
            return value % bound;
        }
        return std::uniform_int_distribution<uint32_t>(0, bound - 1)(rng);
    }

    std::vector<Sent> of(int sub, int chair = -1) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.main == 100 && s.sub == sub && (chair < 0 || s.chair == chair)) out.push_back(s);
        }
        return out;
    }
    // Delivers the oldest message queued for a bot; false when none waits.
    bool deliverOneBotMessage() {
        if (botQueue.empty()) return false;
        const Sent next = botQueue.front();
        botQueue.pop_front();
        game->onBotMessage(next.chair, next.sub, next.body.data(), static_cast<int>(next.body.size()));
        return true;
    }
    // The turn timer runs out; false when none runs.
    bool fireTurnTimer() {
        const auto it = timers.find(CMahjongTableGame::kTurnTimer);
        if (it == timers.end()) return false;
        timers.erase(it);
        game->onTimer(CMahjongTableGame::kTurnTimer);
        return true;
    }

    int32_t cell = 10;
    int64_t scores[twomj::GAME_PLAYER] = {1000, 1000};
    bool bots[twomj::GAME_PLAYER] = {false, false};
    std::deque<uint32_t> numbers;  // random() answers in turn, then the seeded generator
    std::mt19937 rng;
    uint8_t status = 0;
    std::vector<Sent> sent;
    std::deque<Sent> botQueue;
    std::vector<std::vector<int64_t>> concluded;
    std::vector<std::string> dismissed;
    std::map<int, int> timers;
    devhall::ITableGame* game = nullptr;
};

template <class T>
T as(const std::vector<uint8_t>& body) {
    T out{};
    if (body.size() >= sizeof out) std::memcpy(&out, body.data(), sizeof out);
    return out;
}

// Empty when every tile of a fresh wall lies once in a hand, a meld, a discard or the wall;
// else what is wrong. (Between hands the hands keep the winning tile as shown.)
inline std::string tileAccountingError(const CMahjongTableGame& game) {
    CGameLogic_TwoMJ logic;
    int counts[CGameLogic_TwoMJ::MAX_INDEX] = {};
    for (uint16_t chair = 0; chair < twomj::GAME_PLAYER; ++chair) {
        const CMahjongTableGame::Seat& seat = game.seat(chair);
        for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) counts[i] += seat.index[i];
        for (const tagWeaveItem& w : seat.weaves) {
            const int n = w.cbWeaveKind == CGameLogic_TwoMJ::WIK_GANG ? 4 : 3;
            for (int k = 0; k < n; ++k) ++counts[logic.SwitchToCardIndex(w.cbCardData[k])];
        }
        for (uint8_t tile : seat.discards) ++counts[logic.SwitchToCardIndex(tile)];
    }
    for (uint8_t tile : game.wall().remaining()) ++counts[logic.SwitchToCardIndex(tile)];
    int expected[CGameLogic_TwoMJ::MAX_INDEX] = {};
    for (uint8_t tile : devhall::CMahjongWall::freshTiles()) ++expected[logic.SwitchToCardIndex(tile)];
    for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
        if (counts[i] != expected[i]) {
            return "tile index " + std::to_string(i) + ": " + std::to_string(counts[i]) + " found, " +
                   std::to_string(expected[i]) + " expected";
        }
    }
    return "";
}

}  // namespace mahjongtest
