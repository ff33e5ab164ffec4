// The card controls of the Fight the Landlord table through the stage: the local hand's
// selection by taps and drags over 30-px slices, the display order, the layouts of the
// cards played by each chair and the other players' backs.
#include "Game/JWFightLL/CCardControl_FightLL.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "tests/Game/JWFightLL/FightLLTableStage.h"

namespace fightll::test {
namespace {

using plat::Vec2;

struct SelectionCase {
    const char* what;
    // Cards are counted from 0 at the left, so the "fifth card" of a description is 4 here.
    int from;        // card where the touch begins
    int to;          // card whose slice the touch ends in (-1: the touch ends where it began)
    float toDx;      // offset in that card
    // The complete selection in ascending order; a card not listed must be down.
    std::vector<int> raised;
};

class HandSelection : public FightLLTableStage, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(HandSelection, RaisesExactlyTheCardsTheTouchCrossed) {
    const SelectionCase& c = GetParam();
    dealLocalHand(seventeenCards());
    // The table reaches card 16, so a shorter hand would make its rows meaningless.
    ASSERT_EQ(hand()->handCount(), 17);
    const Vec2 from = inSlice(c.from);
    const Vec2 to = c.to < 0 ? from : inSlice(c.to, c.toDx);
    if (c.to < 0) {
        stage().tap(from);
    } else {
        stage().drag(from, to, 6);
    }
    EXPECT_EQ(raised(), c.raised) << c.what;
    // Goes over the whole hand and not only the expected cards, so a card moved or left tinted by
    // mistake is found too. A raised card stands 20 px higher, at 134 instead of 114.
    for (int i = 0; i < hand()->handCount(); ++i) {
        const bool up = hand()->slot(i).cbRaised != 0;
        EXPECT_FLOAT_EQ(hand()->handSprite(i)->getPositionY(), up ? 134.f : 114.f) << c.what << " card " << i;
        EXPECT_EQ(hand()->handSprite(i)->getColor(), plat::Color3B(255, 255, 255)) << "no tint left after the touch";
    }
}

// Drags to the right and to the left over the same cards must give the same selection, as in the
// rows 4 to 7 and 7 to 4. An offset of 0 lies on the border between two slices and counts for the
// card that begins there.
INSTANTIATE_TEST_SUITE_P(
    Touches, HandSelection,
    ::testing::Values(SelectionCase{"a tap raises one card", 3, -1, 0, {3}},
                      SelectionCase{"a drag from the fifth card over three more", 4, 7, 10, {4, 5, 6, 7}},
                      SelectionCase{"a drag back from the eighth card to the fifth", 7, 4, 10, {4, 5, 6, 7}},
                      SelectionCase{"the left edge of a slice belongs to its card", 2, 5, 0, {2, 3, 4, 5}},
                      SelectionCase{"the last card is hit over its full width", 16, -1, 60, {16}},
                      SelectionCase{"a drag back from the last card", 16, 14, 5, {14, 15, 16}}));

TEST_F(FightLLTableStage, ATapOnARaisedCardLowersItAndADragOverRaisedCardsTogglesEach) {
    dealLocalHand(seventeenCards());
    stage().tap(inSlice(5));
    stage().tap(inSlice(6));
    EXPECT_EQ(raised(), (std::vector<int>{5, 6}));
    // A raised card is hit at its raised height.
    stage().tap(inSlice(5));
    EXPECT_EQ(raised(), (std::vector<int>{6}));
    // Card 6 is still up from before, so crossing it lowers it while 4, 5 and 7 rise. A drag
    // therefore flips each card and does not simply raise the whole range.
    stage().drag(inSlice(4), inSlice(7), 4);
    EXPECT_EQ(raised(), (std::vector<int>{4, 5, 7}));
}

TEST_F(FightLLTableStage, DraggedCardsAreGreyWhileTheTouchMoves) {
    dealLocalHand(seventeenCards());
    // The touch is kept down instead of using drag, because the grey exists only until the
    // release.
    stage().touchDown(1, inSlice(2));
    stage().touchMove(1, inSlice(4));
    stage().frame();
    const plat::Color3B grey(166, 166, 166), white(255, 255, 255);
    for (int i = 0; i < 17; ++i) {
        // The marked range includes both the card where the touch began and the one it is on now.
        EXPECT_EQ(hand()->handSprite(i)->getColor(), (i >= 2 && i <= 4) ? grey : white) << i;
    }
    stage().touchMove(1, inSlice(3));  // back over one card: it is no longer marked
    EXPECT_EQ(hand()->handSprite(4)->getColor(), white);
    stage().touchUp(1, inSlice(3));
    // The release acts on the range as it stands at that moment, so card 4, which was crossed and
    // left again, stays down.
    EXPECT_EQ(raised(), (std::vector<int>{2, 3}));
}

TEST_F(FightLLTableStage, TouchesAreNotTakenOutsideTheHandOrWhileNoHandRuns) {
    dealLocalHand(seventeenCards());
    // Keeps the x of card 3 and changes only the height, so it is the vertical limit that refuses
    // this tap.
    const Vec2 aboveTheHand = inSlice(3) + Vec2(0, 90);
    stage().tap(aboveTheHand);
    stage().tap(Vec2(20, 114));  // left of the first card
    EXPECT_TRUE(raised().empty());
    // The next tap goes to a point on card 3 that would otherwise raise it, so only the playing
    // flag can keep the hand still.
    IClientKernel::get()->SetIsPlaying(false);
    stage().tap(inSlice(3));
    EXPECT_TRUE(raised().empty());
}

TEST_F(FightLLTableStage, SeventeenCardsSpanThirtyEightPixelsApartAroundTheHandCentre) {
    dealLocalHand(seventeenCards());
    // Card 8 is the middle one and lies on 470. With eight steps of 38 px to each side the ends
    // are at 166 and 774.
    EXPECT_FLOAT_EQ(hand()->handSprite(0)->getPositionX(), 470.f - 38 * 8);
    EXPECT_FLOAT_EQ(hand()->handSprite(16)->getPositionX(), 470.f + 38 * 8);
    // Left to right, each card is drawn over the one before it.
    for (int i = 1; i < 17; ++i) EXPECT_GT(hand()->handSprite(i)->getZOrder(), hand()->handSprite(i - 1)->getZOrder());
    EXPECT_EQ(hand()->handSprite(3)->getName(), "ll_card_3");
}

TEST(CardDisplayOrder, LargerFirstTheSmallJokerBeforeTheTwosEqualFacesBySuitDescending) {
    uint8_t cards[] = {0x03, 0x22, 0x4E, 0x01, 0x12, 0x4F, 0x3D, 0x0D, 0x11, 0x04};
    CCardControl_FightLL::SortCardList(cards, 10);
    // The face order differs from the byte order: behind the jokers 4F and 4E come the twos, then
    // the aces, then the kings. Equal faces follow the high half of the byte, so 22 goes before
    // 12.
    const std::vector<uint8_t> expected = {0x4F, 0x4E, 0x22, 0x12, 0x11, 0x01, 0x3D, 0x0D, 0x04, 0x03};
    EXPECT_EQ(std::vector<uint8_t>(cards, cards + 10), expected);
}

TEST_F(FightLLTableStage, SortingByGroupsPutsFoursThenTriplesThenPairsThenSingles) {
    // Twos as a pair, a triple of fives, four sevens, single king and three.
    dealLocalHand({0x02, 0x12, 0x05, 0x15, 0x25, 0x07, 0x17, 0x27, 0x37, 0x0D, 0x03});
    // The order before the switch, by value alone: the twos lead and the king stands before the
    // four sevens.
    EXPECT_EQ(hand()->handCards(),
              (std::vector<uint8_t>{0x12, 0x02, 0x0D, 0x37, 0x27, 0x17, 0x07, 0x25, 0x15, 0x05, 0x03}));
    hand()->setSortType(CCardControl_FightLL::kSortByGroups);
    EXPECT_EQ(hand()->handCards(),
              (std::vector<uint8_t>{0x37, 0x27, 0x17, 0x07, 0x25, 0x15, 0x05, 0x12, 0x02, 0x0D, 0x03}));
}

TEST_F(FightLLTableStage, APlayedStraightOfTwelveFillsARowOfSevenAndASecondOfFive) {
    const uint8_t straight[] = {0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03};
    for (int v : {1, 2}) {
        CCardControl_FightLL* control = view->getCardControl(v);
        // Both players start with 17 backs, so a play of twelve must leave the five that are
        // checked further down.
        for (int i = 0; i < 17; ++i) control->createHandCard(v == 1 ? CCardControl_FightLL::kKindLeftBacks
                                                                     : CCardControl_FightLL::kKindRightBacks);
        control->createSendCard(v, 0, straight, 12, false);
        const auto& sent = control->sentSprites();
        ASSERT_EQ(sent.size(), 12u);
        const float firstX = v == 1 ? 250.f : 560.f;
        for (int i = 0; i < 7; ++i) {
            EXPECT_FLOAT_EQ(sent[i]->getPositionX(), firstX + 25 * i) << v << " first row " << i;
            EXPECT_FLOAT_EQ(sent[i]->getPositionY(), 420.f);
        }
        for (int i = 7; i < 12; ++i) EXPECT_FLOAT_EQ(sent[i]->getPositionY(), 385.f);
        // The second row of the left player begins under the first at 250. For the right player
        // the rows meet at the right end instead: 560 + 6 * 25 and 610 + 4 * 25 are both 710.
        EXPECT_FLOAT_EQ(sent[7]->getPositionX(), v == 1 ? 250.f : 610.f) << v;
        EXPECT_FLOAT_EQ(sent[11]->getPositionX(), v == 1 ? 350.f : 710.f) << v;
        EXPECT_EQ(control->backCount(), 5);
        EXPECT_FLOAT_EQ(sent[0]->getScale(), 0.64f);
        // The tilt is checked as a range from -6 to 5 and not as one value.
        EXPECT_GE(sent[0]->getRotation(), -6.f);
        EXPECT_LE(sent[0]->getRotation(), 5.f);
    }
}

TEST_F(FightLLTableStage, TheLocalPlayLeavesTheHandAndIsCentredOnTheTable) {
    dealLocalHand(seventeenCards());
    const uint8_t pair[] = {0x03, 0x13};
    hand()->createSendCard(0, 1, pair, 2, false);
    EXPECT_EQ(hand()->handCount(), 15);
    // Looks for the two cards themselves, since a count of 15 would also fit if the wrong pair had
    // left the hand.
    for (uint8_t card : hand()->handCards()) EXPECT_TRUE(card != 0x03 && card != 0x13);
    ASSERT_EQ(hand()->sentSprites().size(), 2u);
    // The cards are 25 px apart, so the pair starts at 455 and its second card lies on 480.
    EXPECT_FLOAT_EQ(hand()->sentSprites()[0]->getPositionX(), 480.f - 25);
    EXPECT_FLOAT_EQ(hand()->sentSprites()[1]->getPositionX(), 480.f);
    EXPECT_FLOAT_EQ(hand()->sentSprites()[0]->getPositionY(), 240.f);
    hand()->DeleteSendCard();
    EXPECT_TRUE(hand()->sentSprites().empty());
}

TEST_F(FightLLTableStage, TheLastThreeBacksOfAPlayerStartTheAlarmAndTheSignCountsDown) {
    CCardControl_FightLL* left = view->getCardControl(1);
    // Five backs put the count two plays of one card away from three, so both sides of the limit
    // are seen.
    for (int i = 0; i < 5; ++i) left->createHandCard(CCardControl_FightLL::kKindLeftBacks);
    left->showSurplusCount(1);
    const uint8_t one[] = {0x05};
    left->createSendCard(1, 0, one, 1, false);
    EXPECT_FALSE(plat::test::Stage::isShown(view->alarmLight(1)));  // four left
    EXPECT_EQ(left->surplusLabel()->getString(), "4");
    // The same card byte is played again: the backs go down by the number of cards played, here
    // from four to three, which card it is makes no difference.
    left->createSendCard(1, 0, one, 1, false);
    EXPECT_TRUE(plat::test::Stage::isShown(view->alarmLight(1)) || view->alarmLight(1)->isVisible());
    EXPECT_EQ(left->surplusLabel()->getString(), "3");
    const uint8_t rest[] = {0x06, 0x07, 0x08};
    // The last three cards leave together, so the count goes from 3 to 0 at once, and the sign and
    // its label must both disappear.
    left->createSendCard(1, 0, rest, 3, false);
    EXPECT_EQ(left->backCount(), 0);
    EXPECT_FALSE(left->surplusSign()->isVisible());
    EXPECT_FALSE(left->surplusLabel()->isVisible());
}

}  // namespace
}  // namespace fightll::test
