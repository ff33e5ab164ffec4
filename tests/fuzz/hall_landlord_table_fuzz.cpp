// The hall's Landlord table fed arbitrary client game messages from its three chairs, with
// timeouts and bot moves in between.
//
// Input: bytes 0..53 shuffle the deck of the first hand (byte i picks the card swapped into
// place i; missing bytes are 0) and byte 54 names the first caller; then steps. A step is one
// control byte: bits 0..1 the chair (3: the turn timer runs out instead); bit 2: every game
// message sent to the chairs so far is handed back as a bot's (the bots move); else a
// message follows: sub (1 byte, mapped onto the client's sub-commands and some others), its
// size (1 byte, cut to what is left) and its body.
//
// Checked: at every game end the scores sum to zero and the cards played in the hand and
// the cards left make the deck, each card once; a new hand starts after each end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "Game/JWFightLL/CMD_FightLL.h"
#include "apps/devhall/room/landlord/LandlordTableGame.h"
#include "tests/devhall/RecordingTableFrame.h"

namespace {

using namespace devhall;

class InputDeals : public ILandlordDealSource {
public:
    InputDeals(const uint8_t* data, size_t size) {
        for (size_t i = 0; i < 54; ++i) m_deal.cards[i] = CGameLogic_LL::m_cbCardData[i];
        for (size_t i = 0; i < 54; ++i) {
            const uint8_t pick = i < size ? data[i] : 0;
            std::swap(m_deal.cards[i], m_deal.cards[i + pick % (54 - i)]);
        }
        m_deal.firstChair = size > 54 ? data[54] % 3 : 0;
    }
    // Every hand the same deck, rotated by one chair each time.
    LandlordDeal nextDeal() override {
        LandlordDeal deal = m_deal;
        m_deal.firstChair = static_cast<uint16_t>((m_deal.firstChair + 1) % 3);
        return deal;
    }

private:
    LandlordDeal m_deal;
};

void checkHandEnd(const RecordingFrame& frame, size_t from) {
    std::multiset<uint8_t> cards;
    const fightll::CMD_S_GameEnd* end = nullptr;
    fightll::CMD_S_GameEnd record{};
    for (size_t i = from; i < frame.sent.size(); ++i) {
        const Sent& s = frame.sent[i];
        if (s.chair != 0 || s.main != 100) continue;
        if (s.sub == fightll::SUB_S_SEND_CARD) cards.clear();  // dealt again
        if (s.sub == fightll::SUB_S_OUT_CARD) {
            if (s.body.size() < fightll::OUT_CARD_HEAD || s.body.size() != fightll::OUT_CARD_HEAD + s.body[0]) abort();
            cards.insert(s.body.begin() + fightll::OUT_CARD_HEAD, s.body.end());
        }
        if (s.sub == fightll::SUB_S_GAME_END) {
            if (s.body.size() != sizeof record) abort();
            std::memcpy(&record, s.body.data(), sizeof record);
            end = &record;
        }
    }
    if (!end) abort();
    const int left = end->cbCardCount[0] + end->cbCardCount[1] + end->cbCardCount[2];
    if (left > 54) abort();
    cards.insert(end->cbCardData, end->cbCardData + left);
    if (cards.size() != 54 || std::set<uint8_t>(cards.begin(), cards.end()).size() != 54) abort();
    if (int64_t(end->lGameScore[0]) + end->lGameScore[1] + end->lGameScore[2] != 0) abort();
    const std::vector<int64_t>& changes = frame.concluded.back();
    int64_t sum = 0;
    for (int64_t change : changes) sum += change;
    if (sum != 0) abort();
}

constexpr int kSubs[] = {fightll::SUB_C_LAND_SCORE, fightll::SUB_C_OUT_CARD, fightll::SUB_C_PASS_CARD,
                         fightll::SUB_C_TRUSTEE,    fightll::SUB_C_DOUBLE,   0,
                         100,                       300};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingFrame frame(3);
    frame.bots = {false, true, true};
    CLandlordTableGame game(frame, std::make_unique<InputDeals>(data, size));
    frame.game = &game;
    size_t handFrom = 0;
    game.onGameStart({0, 1, 2});
    size_t at = std::min<size_t>(size, 55);
    size_t delivered = 0;
    while (at < size) {
        const uint8_t control = data[at++];
        const uint16_t chair = control & 3;
        const size_t concluded = frame.concluded.size();
        if (control & 4) {
            const size_t upTo = frame.sent.size();
            for (; delivered < upTo && frame.concluded.size() == concluded; ++delivered) {
                const Sent s = frame.sent[delivered];
                if (s.main == 100) game.onBotMessage(s.chair, s.sub, s.body.data(), static_cast<int>(s.body.size()));
            }
        } else if (chair == 3) {
            game.onTimer(CLandlordTableGame::kTurnTimer);
        } else {
            if (at + 2 > size) break;
            const int sub = kSubs[data[at] % (sizeof kSubs / sizeof kSubs[0])];
            const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
            at += 2;
            // A heap copy of exactly the body's size, so a read past it is caught.
            std::vector<uint8_t> body(data + at, data + at + length);
            at += length;
            game.onGameMessage(chair, sub, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
            game.sendGameScene(chair);
        }
        if (frame.concluded.size() != concluded) {
            checkHandEnd(frame, handFrom);
            handFrom = frame.sent.size();
            delivered = handFrom;
            game.onGameStart({0, 1, 2});
        }
    }
    return 0;
}
