/*
 * Checks a set of win flags kept in two 32-bit words, where the top nibble of a value names the
 * word its low 28 bits belong to: 0 for the first, 1 for the second. The tests change a set
 * through its operators and then read the raw words back. The nibble of the second word is static
 * state shared by all sets, so the test that moves it has to put it back.
 */
#include "Game/JWTwoMJ/ChiHuRight.h"

#include <gtest/gtest.h>

namespace {

struct Words {
    uint32_t first;
    uint32_t second;
};

Words WordsOf(const CChiHuRight& right) {
    // Filled with values other than 0, so a word that GetRightData() did not write cannot pass for
    // an empty one.
    uint32_t buffer[2] = {0xDEAD, 0xBEEF};
    EXPECT_EQ(right.GetRightData(buffer, 2), 2);
    return {buffer[0], buffer[1]};
}

TEST(ChiHuRight, StartsEmpty) {
    CChiHuRight right;
    EXPECT_TRUE(right.IsEmpty());
    const Words w = WordsOf(right);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.second, 0u);
}

TEST(ChiHuRight, ValidityFollowsTheTopNibbleOfTheMasks) {
    // The last two values are complements, ~0x10000008 and ~0x00000200. Their top nibbles E and F
    // name no word, which is how an operator can tell a complement from plain flags.
    struct Case {
        uint32_t value;
        bool valid;
    } cases[] = {
        {0x00000000, true},  {0x00000001, true},  {0x0FFFFFFF, true},  {0x10000008, true},
        {0x1FFFFFFF, true},  {0x20000000, false}, {0xEFFFFFF7, false}, {0xFFFFFDFF, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CChiHuRight::IsValidRight(c.value), c.valid) << std::hex << c.value;
}

TEST(ChiHuRight, OrAddsFlagsToTheWordTheValueNames) {
    CChiHuRight right;
    right |= CHR_PING_HU;
    right |= CHR_XIAO_SI_XI;
    right |= CHR_DA_SI_XI;
    right |= 0x20000001;  // names no word: ignored
    const Words w = WordsOf(right);
    // The nibble that picks the word is not stored: 0x10000008 and 0x10000010 end up as 0x08 |
    // 0x10 = 0x18 in the second word.
    EXPECT_EQ(w.first, 0x20u);
    EXPECT_EQ(w.second, 0x18u);
    EXPECT_FALSE(right.IsEmpty());
}

TEST(ChiHuRight, AndWithAComplementClearsOnlyThoseFlags) {
    CChiHuRight right;
    right |= CHR_PING_HU;
    right |= CHR_QING_YI_SE;
    right |= CHR_XIAO_SI_XI;
    right |= CHR_DA_SI_XI;

    // The value itself is not valid, but its complement names the second word, so only that word
    // is masked and the first keeps 0x100020.
    right &= ~CHR_XIAO_SI_XI;  // second word only
    Words w = WordsOf(right);
    EXPECT_EQ(w.first, 0x100020u);
    EXPECT_EQ(w.second, 0x10u);

    right &= ~CHR_PING_HU;  // first word only
    w = WordsOf(right);
    EXPECT_EQ(w.first, 0x100000u);
    EXPECT_EQ(w.second, 0x10u);
}

TEST(ChiHuRight, AndWithAValidValueKeepsItsFlagsAndClearsTheOtherWord) {
    CChiHuRight right;
    right |= CHR_PING_HU;
    right |= CHR_QING_YI_SE;
    right |= CHR_DA_SI_XI;
    // Both flags of the mask belong to the first word. Only the one already set survives there,
    // and the second word is emptied because the mask has nothing for it.
    right &= CHR_QING_YI_SE | CHR_MEN_QING;
    Words w = WordsOf(right);
    EXPECT_EQ(w.first, CHR_QING_YI_SE);
    EXPECT_EQ(w.second, 0u);

    right |= CHR_DA_SI_XI;
    right &= CHR_DA_SI_XI;
    w = WordsOf(right);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.second, 0x10u);
}

TEST(ChiHuRight, AssignSetsOneWordAndClearsTheOther) {
    CChiHuRight right;
    right |= CHR_DA_SI_XI;
    right = CHR_CHI_HU;
    Words w = WordsOf(right);
    EXPECT_EQ(w.first, 1u);
    EXPECT_EQ(w.second, 0u);

    right = CHR_SI_GANG;
    w = WordsOf(right);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.second, 0x200u);
}

TEST(ChiHuRight, AssignOfAComplementMeansEveryFlagButThose) {
    CChiHuRight right;
    right = ~CHR_PING_HU;
    Words w = WordsOf(right);
    // The result is cut to the low 28 bits, so the top nibble stays clear in both words.
    EXPECT_EQ(w.first, 0x0FFFFFFFu & ~0x20u);
    EXPECT_EQ(w.second, 0x0FFFFFFFu);

    right = ~CHR_DA_SI_XI;
    w = WordsOf(right);
    EXPECT_EQ(w.first, 0x0FFFFFFFu);
    EXPECT_EQ(w.second, 0x0FFFFFFFu & ~0x10u);

    right = 0x20000000;  // neither the value nor its complement names a word: unchanged
    EXPECT_EQ(WordsOf(right).second, 0x0FFFFFFFu & ~0x10u);
}

TEST(ChiHuRight, ComparisonsLookAtBothWords) {
    CChiHuRight a, b;
    a |= CHR_CHI_HU;
    b |= CHR_CHI_HU;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == CHR_CHI_HU);
    EXPECT_FALSE(a != CHR_CHI_HU);
    b |= CHR_DA_SI_XI;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(b == CHR_CHI_HU);  // the second word differs
    EXPECT_FALSE(b == CHR_DA_SI_XI);
    a.SetEmpty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a == 0u);
}

TEST(ChiHuRight, RightDataNeedsRoomForBothWords) {
    CChiHuRight right;
    right |= CHR_QI_XIAO_DUI;
    right |= CHR_SI_AN_KE;
    uint32_t one[1] = {7};
    // Too small a buffer gives 0 and is left untouched, not filled with the first word alone.
    EXPECT_EQ(right.GetRightData(one, 1), 0);
    EXPECT_EQ(one[0], 7u);
    EXPECT_EQ(right.GetRightData(nullptr, 2), 0);

    uint32_t both[2];
    ASSERT_EQ(right.GetRightData(both, 2), 2);
    CChiHuRight copy;
    EXPECT_TRUE(copy.SetRightData(both, 2));
    EXPECT_TRUE(copy == right);

    const uint32_t first[1] = {CHR_MEN_QING};
    EXPECT_TRUE(copy.SetRightData(first, 1));  // clears, then copies the first word
    EXPECT_TRUE(copy == CHR_MEN_QING);
    EXPECT_TRUE(copy.SetRightData(nullptr, 0));
    EXPECT_TRUE(copy.IsEmpty());

    const uint32_t three[3] = {1, 2, 3};
    copy |= CHR_CHI_HU;
    // Three words are refused before anything is cleared, while shorter data replaces the whole
    // set.
    EXPECT_FALSE(copy.SetRightData(three, 3));
    EXPECT_TRUE(copy == CHR_CHI_HU);  // unchanged
}

TEST(ChiHuRight, MaxRightMaskMovesTheSecondWord) {
    CChiHuRight::SetMaxRightMask(0x20000000);
    EXPECT_TRUE(CChiHuRight::IsValidRight(0x20000004));
    EXPECT_FALSE(CChiHuRight::IsValidRight(CHR_DA_SI_XI));
    CChiHuRight right;
    right |= 0x20000004;
    right |= CHR_DA_SI_XI;  // no longer valid: ignored
    const Words w = WordsOf(right);
    EXPECT_EQ(w.first, 0u);
    EXPECT_EQ(w.second, 4u);
    // Restores the mask for the tests that run after this one in the same process, which count on
    // 0x1 as the nibble of the second word.
    CChiHuRight::SetMaxRightMask(0x10000000);
    EXPECT_TRUE(CChiHuRight::IsValidRight(CHR_DA_SI_XI));
}

}  // namespace
