#pragma once
// The cell of a card byte in the card sheet: the high four bits are the colour (the row), the
// low four the value 1..13 (column value - 1); the jokers 0x4E and 0x4F take columns 3 and 4.

inline int pfGetCardImgX(unsigned char card) {
    if (card == 0x4E || card == 0x4F) return (card & 0x0F) % 14 + 3;
    return (card & 0x0F) - 1;
}

inline int pfGetCardImgY(unsigned char card) { return card >> 4; }
