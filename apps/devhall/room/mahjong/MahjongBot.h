#pragma once
// The bot's choices at a two-player Mahjong table, pure functions of what the bot sees.
//
// Discards: a simple shanten-style rule. Every held tile gets a keep value: pairs and pungs
// and suited tiles with neighbours (one or two faces away) are kept; the lowest value is
// thrown, isolated honours first, then terminals. When a discard makes the hand ready the
// bot throws that one and declares ready. Claims: a win first, then a kong, then a pung;
// never a chow.
#include <cstdint>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

namespace devhall {

struct MahjongBotDiscard {
    uint8_t tile = 0;
    bool declareReady = false;
};

// The discard from a hand of 3m + 2 tiles (counts by tile index); canDeclareReady false
// when the chair has declared already.
MahjongBotDiscard chooseMahjongDiscard(const CGameLogic_TwoMJ& logic, const uint8_t index[CGameLogic_TwoMJ::MAX_INDEX],
                                       const tagWeaveItem weaves[], uint8_t weaveCount, bool canDeclareReady);

// The operation the bot takes of an offered mask (0 = give up).
uint8_t chooseMahjongClaim(uint8_t mask);

// The rank of an operation when claims compete: win over kong, kong over pung, pung over
// chow, chow over giving up.
int mahjongClaimRank(uint8_t code);

}  // namespace devhall
