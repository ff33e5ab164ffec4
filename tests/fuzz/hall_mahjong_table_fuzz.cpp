// The hall's two-player Mahjong table fed arbitrary client game messages from both chairs,
// interleaved with turn timeouts and (for a chair marked as bot) the bot's answers.
//
// Input: byte 0 = settings (bit 0: chair 1 is a bot; bit 1: chair 0 is a bot), then steps.
// A step is one control byte: low two bits 0 = a message follows from chair (bit 2) as sub
// (1 byte) and body size (1 byte, cut to what is left) and the body; 1 = the turn timer runs
// out; 2 = one queued bot message is delivered; 3 = a new hand starts when none runs.
// Checked after every step: every tile of the wall lies once in a hand, a meld, a discard
// or the wall; no hand holds more than 14 tiles; a refused (false) message changed nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/devhall/MahjongTestFrame.h"

using namespace mahjongtest;

namespace {

void check(bool ok, const std::string& what) {
    if (ok) return;
    std::fprintf(stderr, "hall_mahjong_table_fuzz: %s\n", what.c_str());
    std::abort();
}

void checkTable(const CMahjongTableGame& game, bool handRuns) {
    if (!handRuns) return;  // between hands the winner's hand shows the winning tile
    check(tileAccountingError(game).empty(), tileAccountingError(game));
    CGameLogic_TwoMJ logic;
    for (uint16_t chair = 0; chair < twomj::GAME_PLAYER; ++chair) {
        check(logic.GetCardCount(game.seat(chair).index.data()) <= 14, "a hand of more than 14 tiles");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    MahjongFrame frame;
    CMahjongTableGame game(frame);
    frame.game = &game;
    frame.bots[1] = (data[0] & 1) != 0;
    frame.bots[0] = (data[0] & 2) != 0;
    game.onGameStart({0, 1});
    size_t pos = 1;
    for (int step = 0; pos < size && step < 2000; ++step) {
        const uint8_t control = data[pos++];
        switch (control & 3) {
            case 0: {
                if (pos + 2 > size) return 0;
                const int sub = data[pos];
                const size_t length = std::min<size_t>(data[pos + 1], size - pos - 2);
                pos += 2;
                std::vector<uint8_t> body(data + pos, data + pos + length);  // exactly its size
                pos += length;
                const CMahjongTableGame before = game;
                const size_t sent = frame.sent.size();
                const bool accepted = game.onGameMessage(static_cast<uint16_t>((control >> 2) & 1), sub,
                                                         body.empty() ? nullptr : body.data(), static_cast<int>(length));
                if (!accepted) check(game.sameTableAs(before) && frame.sent.size() == sent, "a refused message changed the table");
                break;
            }
            case 1: frame.fireTurnTimer(); break;
            case 2: frame.deliverOneBotMessage(); break;
            default:
                if (game.phase() == CMahjongTableGame::Phase::Idle) game.onGameStart({0, 1});
                break;
        }
        checkTable(game, game.phase() != CMahjongTableGame::Phase::Idle);
    }
    return 0;
}
