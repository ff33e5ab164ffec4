#pragma once
// The fan a winning two-player Mahjong hand scores: one entry per pattern flag the rules
// record (CChiHuRight), summed, plus one for a self-drawn win. The table is documented in
// apps/devhall/README.md.
#include <cstdint>

#include "Game/JWTwoMJ/ChiHuRight.h"

namespace devhall {

struct MahjongFanEntry {
    uint32_t right;  // a CHR_* value
    uint16_t fan;
};

// Every scored pattern.
const MahjongFanEntry* mahjongFanTable(int& count);

// The sum of the fans of the patterns set in `right`, plus 1 when self-drawn; at least 1.
uint16_t mahjongFanOf(const CChiHuRight& right, bool selfDrawn);

// The fan is capped so that a hand of patterns never costs more than this many cells.
constexpr uint16_t kMahjongMaxFan = 64;

}  // namespace devhall
