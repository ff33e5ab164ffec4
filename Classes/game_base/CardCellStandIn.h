#pragma once
// Where a card byte's picture sits on a card sheet: the column (the value - 1; the jokers 0x4E
// and 0x4F at 3 and 4) and the row (the colour, the high four bits). A stand-in for the
// toolbox's pfGetCardImgX / pfGetCardImgY until both meet.
#include <cstdint>

inline int cardCellColumn(uint8_t card) {
    if (card == 0x4E || card == 0x4F) return (card & 0x0F) % 14 + 3;
    return (card & 0x0F) - 1;
}

inline int cardCellRow(uint8_t card) { return card >> 4; }
