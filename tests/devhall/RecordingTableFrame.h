/*
 * Lets a test drive a table game without a room around it. What the game does to the frame ends up
 * in public fields: messages to one chair or to all go into sent in call order, and of() picks the
 * game messages back out by sub. Timers are noted but do not run, so the test calls the game when
 * one should fire. The game pointer must be set before a round ends, since ending one calls back
 * into it at once.
 */
#pragma once
// A table frame for the tests of table games: it records what the game sends, answers
// random() from a script, keeps its timers in a map and ends rounds by telling the game.
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "apps/devhall/room/TableGame.h"

namespace devhall {

struct Sent {
    uint16_t chair;
    int main;
    int sub;
    std::vector<uint8_t> body;
};

class RecordingFrame : public ITableFrame {
public:
    explicit RecordingFrame(uint16_t chairs) : scores(chairs, 1000), bots(chairs, false) {}

    uint16_t getTableID() const override { return 0; }
    uint16_t getChairCount() const override { return static_cast<uint16_t>(scores.size()); }
    int32_t getCellScore() const override { return cell; }
    bool isChairTaken(uint16_t chair) const override { return chair < scores.size(); }
    bool isBotChair(uint16_t chair) const override { return chair < bots.size() && bots[chair]; }
    int64_t getChairScore(uint16_t chair) const override { return chair < scores.size() ? scores[chair] : 0; }
    bool sendGameMessage(uint16_t chair, int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied, so the record outlives the game's buffer. Main 100 marks game
        // messages, 101 frame messages.
        sent.push_back({chair, 100, sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    void sendGameMessageAll(int sub, const void* data, int size) override {
        // One entry per chair: with three chairs, a single broadcast adds three to sent.
        for (uint16_t chair = 0; chair < scores.size(); ++chair) sendGameMessage(chair, sub, data, size);
    }
    bool sendFrameMessage(uint16_t chair, int sub, const void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.push_back({chair, 101, sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    void setGameStatus(uint8_t value) override { status = value; }
    uint8_t getGameStatus() const override { return status; }
    void concludeRound(const std::vector<int64_t>& c) override {
        // Recorded before the callback, which runs inside this call. The changes are not added to
        // scores.
        concluded.push_back(c);
        game->onRoundEnd();
    }
    void dismissRound(const std::string& text) override {
        dismissed.push_back(text);
        game->onRoundEnd();
    }
    void setTimer(int timerID, int delayMs) override { timers[timerID] = delayMs; }
    void killTimer(int timerID) override { timers.erase(timerID); }
    int getTurnTimeoutMs() const override { return 1234; }
    bool isTrialRoom() const override { return trial; }
    uint32_t random(uint32_t bound) override {
        // A scripted 57 with bound 10 answers 7; an empty script answers 0. The bound must not be
        // zero.
        const uint32_t value = numbers.empty() ? 0 : numbers.front();
        if (!numbers.empty()) numbers.pop_front();
        return value % bound;
    }

    std::vector<Sent> of(int sub) const {
        std::vector<Sent> out;
        for (const Sent& s : sent) {
            if (s.main == 100 && s.sub == sub) out.push_back(s);
        }
        return out;
    }

    int32_t cell = 10;
    bool trial = false;
    std::vector<int64_t> scores;
    std::vector<bool> bots;
    std::deque<uint32_t> numbers;  // random() answers in turn
    uint8_t status = GAME_STATUS_FREE;
    std::vector<Sent> sent;
    std::vector<std::vector<int64_t>> concluded;
    std::vector<std::string> dismissed;
    std::map<int, int> timers;  // running timers and their delays
    ITableGame* game = nullptr;
};

// A body too short for T at the offset gives a value-initialized T, not a failure: a four-byte T
// at offset 4 needs eight bytes.
template <class T>
T as(const std::vector<uint8_t>& body, size_t offset = 0) {
    T out{};
    if (body.size() >= offset + sizeof out) std::memcpy(&out, body.data() + offset, sizeof out);
    return out;
}

}  // namespace devhall
