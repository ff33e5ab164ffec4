/*
 * Checks which cell of the card sheet a card shows for its value, its back and its disabled and
 * damaged looks, and that a missing sheet does no harm. The byte is set first and a show call then
 * picks the cell.
 */
#include "game_base/SingleCard.h"

#include "TableStage.h"

using namespace plat;

namespace {

class SingleCardTest : public TableStageTest {};

TEST_F(SingleCardTest, EachLookShowsItsCellOfTheSheet) {
    SingleCard* card = SingleCard::create("vm_public/size_poker.png");
    scene()->addChild(card);
    ASSERT_NE(card->cardSprite()->getTexture(), nullptr);
    EXPECT_FLOAT_EQ(card->cellWidth(), 72);
    EXPECT_FLOAT_EQ(card->cellHeight(), 96);

    struct Case {
        uint8_t card;
        int column, row, type, number;
    };
    // The type is the high half of the byte, and the number is the column plus one, so 0x4E counts
    // as 4 and not 14. Card 0x3C shows the cell at x = 11 * 72 = 792 and y = 3 * 96 = 288.
    const Case cases[] = {
        {0x01, 0, 0, 0, 1}, {0x0D, 12, 0, 0, 13}, {0x21, 0, 2, 2, 1},
        {0x3C, 11, 3, 3, 12}, {0x4E, 3, 4, 4, 4},  {0x4F, 4, 4, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.card));
        card->setCardData(c.card);
        EXPECT_EQ(card->getCardData(), c.card);
        EXPECT_EQ(card->getCardType(), c.type);
        EXPECT_EQ(card->getCardNumber(), c.number);
        card->showExact();
        EXPECT_EQ(card->cardSprite()->getTextureRect(), Rect(c.column * 72.0f, c.row * 96.0f, 72, 96));
    }
    // The three special looks fill columns 0 to 2 of row 4 (y = 4 * 96 = 384), in front of the
    // jokers.
    card->showReverse();
    EXPECT_EQ(card->cardSprite()->getTextureRect(), Rect(0, 384, 72, 96));
    card->showDisabled();
    EXPECT_EQ(card->cardSprite()->getTextureRect(), Rect(72, 384, 72, 96));
    card->showDamage();
    EXPECT_EQ(card->cardSprite()->getTextureRect(), Rect(144, 384, 72, 96));
    // No card (0) and bytes past the sheet show the back instead of a cell off the sheet.
    for (uint8_t bad : {0x00, 0x5A, 0xFF}) {
        card->setCardData(bad);
        card->showExact();
        EXPECT_EQ(card->cardSprite()->getTextureRect(), Rect(0, 384, 72, 96)) << static_cast<int>(bad);
    }
}

TEST_F(SingleCardTest, AMissingSheetMakesAnEmptyCard) {
    SingleCard* card = SingleCard::create("no/such_sheet.png");
    ASSERT_NE(card, nullptr);
    // Without a texture these calls must simply get through.
    card->setCardData(0x21);
    card->showExact();
    card->showReverse();
    EXPECT_EQ(card->cardSprite()->getTexture(), nullptr);
}

}  // namespace
