/*
 * Checks that a card byte picks its cell in the card picture: the high half gives the row and the
 * low half less one the column, except that jokers 0x4E and 0x4F take columns 3 and 4.
 */
#include "game_base/CardCells.h"

#include <gtest/gtest.h>

namespace {

struct CardCase {
    unsigned char card;
    int column;
    int row;
};

TEST(CardCells, ColumnAndRowOfEveryKindOfCardByte) {
    const CardCase cases[] = {
        {0x01, 0, 0},   // ace of the first colour
        {0x0D, 12, 0},  // king
        {0x21, 0, 2},
        {0x3C, 11, 3},
        {0x4E, 3, 4},   // small joker
        {0x4F, 4, 4},   // big joker
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.card));
        EXPECT_EQ(pfGetCardImgX(c.card), c.column);
        EXPECT_EQ(pfGetCardImgY(c.card), c.row);
    }
}

}  // namespace
