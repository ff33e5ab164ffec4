#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "TwoMJTestSupport.h"

namespace {

using twomj_test::Hand;
using twomj_test::HandOf;
using twomj_test::Tiles;
using twomj_test::Weave;

const CGameLogic_TwoMJ kLogic;
constexpr uint8_t P = CGameLogic_TwoMJ::WIK_PENG;
constexpr uint8_t G = CGameLogic_TwoMJ::WIK_GANG;
constexpr uint8_t L = CGameLogic_TwoMJ::WIK_LEFT;

// --- conversions and tables ---------------------------------------------------------------

TEST(TwoMJConversions, TileAndIndexMapBothWays) {
    struct Case {
        uint8_t tile;
        uint8_t index;
    } cases[] = {{0x01, 0}, {0x09, 8}, {0x11, 9}, {0x19, 17}, {0x21, 18}, {0x29, 26}, {0x31, 27}, {0x34, 30},
                 {0x35, 31}, {0x37, 33}};
    for (const Case& c : cases) {
        EXPECT_EQ(kLogic.SwitchToCardIndex(c.tile), c.index) << std::hex << int(c.tile);
        EXPECT_EQ(kLogic.SwitchToCardData(c.index), c.tile) << int(c.index);
    }
    for (uint8_t i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
        EXPECT_EQ(kLogic.SwitchToCardData(i), CGameLogic_TwoMJ::m_cbMJCardData[i]);
        EXPECT_EQ(kLogic.SwitchToCardIndex(kLogic.SwitchToCardData(i)), i);
    }
    // The raw formula, byte arithmetic included.
    EXPECT_EQ(kLogic.SwitchToCardIndex(0x00), 255);
    EXPECT_EQ(kLogic.SwitchToCardIndex(0x38), 34);
    EXPECT_EQ(kLogic.SwitchToCardData(34), 0x38);
}

TEST(TwoMJConversions, WallTableHoldsFourOfEachTileAndOneOfEachFlower) {
    std::map<uint8_t, int> seen;
    for (uint8_t tile : CGameLogic_TwoMJ::m_cbCardDataArray) ++seen[tile];
    EXPECT_EQ(seen.size(), 34u + 8u);
    for (uint8_t tile : CGameLogic_TwoMJ::m_cbMJCardData) EXPECT_EQ(seen[tile], 4) << std::hex << int(tile);
    for (uint8_t flower = 0x38; flower <= 0x3F; ++flower) EXPECT_EQ(seen[flower], 1);
    EXPECT_EQ(CGameLogic_TwoMJ::m_cbCardDataArray[0], 0x01);
    EXPECT_EQ(CGameLogic_TwoMJ::m_cbCardDataArray[135], 0x37);
    EXPECT_EQ(CGameLogic_TwoMJ::m_cbCardDataArray[136], 0x38);
}

TEST(TwoMJConversions, ListsAndCountsRoundTripAndSkipTilesOutsideTheIndexes) {
    const std::vector<uint8_t> tiles = Tiles("9 1 E 1 B 5");
    uint8_t index[CGameLogic_TwoMJ::MAX_INDEX];
    std::fill(index, index + CGameLogic_TwoMJ::MAX_INDEX, 7);  // cleared first
    EXPECT_EQ(kLogic.SwitchToCardIndex(tiles.data(), static_cast<uint8_t>(tiles.size()), index), 6);
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(index[27], 1);
    EXPECT_EQ(kLogic.GetCardCount(index), 6);

    uint8_t out[CGameLogic_TwoMJ::MAX_COUNT] = {};
    ASSERT_EQ(kLogic.SwitchToCardData(index, out), 6);
    const uint8_t expected[] = {0x01, 0x01, 0x05, 0x09, 0x31, 0x37};
    EXPECT_TRUE(std::equal(expected, expected + 6, out));

    // A flower, a zero and a bad byte would index past the counts: they are skipped.
    const uint8_t bad[] = {0x38, 0x00, 0x3F, 0xFF, 0x02};
    EXPECT_EQ(kLogic.SwitchToCardIndex(bad, 5, index), 1);
    EXPECT_EQ(kLogic.GetCardCount(index), 1);
    EXPECT_EQ(index[1], 1);

    // Expansion stops at the room given.
    Hand big = HandOf("11112222333344445555");
    uint8_t room[20] = {};
    EXPECT_EQ(kLogic.SwitchToCardData(big.index, room), CGameLogic_TwoMJ::MAX_COUNT);
    EXPECT_EQ(room[14], 0);
    EXPECT_EQ(kLogic.SwitchToCardData(big.index, room, 20), 20);
    EXPECT_EQ(kLogic.SwitchToCardData(big.index, room, 3), 3);
}

TEST(TwoMJConversions, CardCountSaturates) {
    uint8_t index[CGameLogic_TwoMJ::MAX_INDEX];
    std::fill(index, index + CGameLogic_TwoMJ::MAX_INDEX, 200);
    EXPECT_EQ(kLogic.GetCardCount(index), 255);
}

TEST(TwoMJSort, LogicValueKeepsSuitsAndHonoursApart) {
    EXPECT_EQ(kLogic.GetMJCardLogicValue(0x09), 9);
    EXPECT_EQ(kLogic.GetMJCardLogicValue(0x11), 11);
    EXPECT_EQ(kLogic.GetMJCardLogicValue(0x31), 31);
    EXPECT_EQ(kLogic.GetMJCardLogicValue(0x37), 37);
}

TEST(TwoMJSort, DescendingAndAscendingOrders) {
    std::vector<uint8_t> tiles = Tiles("5 E 1 B 9 5 a 3");
    kLogic.SortCardList(tiles.data(), static_cast<uint8_t>(tiles.size()));
    EXPECT_EQ(tiles, Tiles("B E a 9 5 5 3 1"));
    kLogic.SortMJCardListToBig(tiles.data(), static_cast<uint8_t>(tiles.size()));
    EXPECT_EQ(tiles, Tiles("1 3 5 5 9 a E B"));
    // Empty and single lists are left alone.
    kLogic.SortCardList(tiles.data(), 0);
    kLogic.SortMJCardListToBig(tiles.data(), 1);
    EXPECT_EQ(tiles[0], 0x01);
}

TEST(TwoMJWeave, TilesOfEachKind) {
    struct Case {
        uint8_t kind;
        uint8_t centre;
        uint8_t count;
        uint8_t tiles[4];
    } cases[] = {
        {CGameLogic_TwoMJ::WIK_LEFT, 0x03, 3, {0x03, 0x04, 0x05, 0}},
        {CGameLogic_TwoMJ::WIK_CENTER, 0x03, 3, {0x03, 0x02, 0x04, 0}},
        {CGameLogic_TwoMJ::WIK_RIGHT, 0x03, 3, {0x03, 0x01, 0x02, 0}},
        {CGameLogic_TwoMJ::WIK_PENG, 0x36, 3, {0x36, 0x36, 0x36, 0}},
        {CGameLogic_TwoMJ::WIK_GANG, 0x09, 4, {0x09, 0x09, 0x09, 0x09}},
        {CGameLogic_TwoMJ::WIK_LISTEN, 0x09, 0, {0, 0, 0, 0}},
        {CGameLogic_TwoMJ::WIK_CHI_HU, 0x09, 0, {0, 0, 0, 0}},
        {CGameLogic_TwoMJ::WIK_NULL, 0x09, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        EXPECT_EQ(kLogic.GetWeaveCard(c.kind, c.centre, out), c.count) << int(c.kind);
        EXPECT_TRUE(std::equal(out, out + 4, c.tiles)) << int(c.kind);
    }
}

// --- decomposition -------------------------------------------------------------------------

TEST(TwoMJAnalyseCard, HandSizeMustBeThreeKPlusTwo) {
    std::vector<tagAnalyseItem> items;
    for (const char* text : {"", "1", "1112", "1112345678999", "111222333444556"}) {
        EXPECT_FALSE(kLogic.AnalyseCard(HandOf(text).index, nullptr, 0, items)) << text;
    }
    EXPECT_TRUE(items.empty());
}

TEST(TwoMJAnalyseCard, APairAloneMustBeAPlayedTile) {
    const tagWeaveItem weaves[4] = {Weave(P, 0x01, 1), Weave(G, 0x31, 0), Weave(L, 0x04, 1), Weave(P, 0x35, 1)};
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(kLogic.AnalyseCard(HandOf("BB").index, weaves, 4, items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].cbCardEye, 0x37);
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(items[0].cbWeaveKind[m], weaves[m].cbWeaveKind);
        EXPECT_EQ(items[0].cbCenterCard[m], weaves[m].cbCenterCard);
        EXPECT_TRUE(std::equal(weaves[m].cbCardData, weaves[m].cbCardData + 4, items[0].cbCardData[m]));
    }
    items.clear();
    EXPECT_FALSE(kLogic.AnalyseCard(HandOf("aa").index, weaves, 4, items));  // second suit: not played
    EXPECT_FALSE(kLogic.AnalyseCard(HandOf("12").index, weaves, 4, items));
    EXPECT_TRUE(items.empty());
}

TEST(TwoMJAnalyseCard, APairAloneCopiesTheDeclaredTilesAsRecorded) {
    // With only a pair left the meld records' own tiles are used; with melds found in the
    // hand the declared tiles come from kind and centre.
    tagWeaveItem odd = Weave(L, 0x04, 1);
    odd.cbCardData[0] = 0x06;
    odd.cbCardData[2] = 0x04;
    std::vector<tagAnalyseItem> items;
    ASSERT_TRUE(kLogic.AnalyseCard(HandOf("99").index, &odd, 1, items));
    EXPECT_EQ(items[0].cbCardData[0][0], 0x06);
    items.clear();
    ASSERT_TRUE(kLogic.AnalyseCard(HandOf("12399").index, &odd, 1, items));
    EXPECT_EQ(items[0].cbCardData[0][0], 0x04);
    EXPECT_EQ(items[0].cbCardData[0][2], 0x06);
}

TEST(TwoMJAnalyseCard, DeclaredMeldsAndHandMeldsMustFitFourSlots) {
    const tagWeaveItem weaves[2] = {Weave(P, 0x31, 1), Weave(P, 0x32, 1)};
    std::vector<tagAnalyseItem> items;
    EXPECT_FALSE(kLogic.AnalyseCard(HandOf("11122233344455").index, weaves, 2, items));
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(kLogic.AnalyseCard(HandOf("11122233").index, weaves, 2, items));
    EXPECT_FALSE(kLogic.AnalyseCard(HandOf("BB").index, weaves, 5, items));
}

TEST(TwoMJAnalyseCard, ItemsFollowTheCombinationOrderOfTheCandidates) {
    // Candidates in scan order: pung 1, chow 123 three times, pung 2, chow 234 twice,
    // pung 3. The combination {pung 1, pung 2, pung 3} comes before {123, 123, 123}.
    std::vector<tagAnalyseItem> items;
    const tagWeaveItem declared = Weave(P, 0x36, 1);
    ASSERT_TRUE(kLogic.AnalyseCard(HandOf("11122233344").index, &declared, 1, items));
    // (0,4,7) pungs; (1,2,3) 123 x3; then 11 + 123 + 234 + 234 once per 123 candidate:
    // (1,5,6), (2,5,6), (3,5,6), three identical items.
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(items[i].cbCardEye, 0x01);
        EXPECT_EQ(std::memcmp(&items[i], &items[2], sizeof(tagAnalyseItem)), 0);
        EXPECT_EQ(items[i].cbCenterCard[1], 0x01);
        EXPECT_EQ(items[i].cbCenterCard[2], 0x02);
        EXPECT_EQ(items[i].cbCenterCard[3], 0x02);
    }
    const uint8_t pungs[4] = {P, P, P, P};
    const uint8_t chows[4] = {P, L, L, L};
    EXPECT_TRUE(std::equal(pungs, pungs + 4, items[0].cbWeaveKind));
    EXPECT_TRUE(std::equal(chows, chows + 4, items[1].cbWeaveKind));
    const uint8_t centres0[4] = {0x36, 0x01, 0x02, 0x03};
    const uint8_t centres1[4] = {0x36, 0x01, 0x01, 0x01};
    EXPECT_TRUE(std::equal(centres0, centres0 + 4, items[0].cbCenterCard));
    EXPECT_TRUE(std::equal(centres1, centres1 + 4, items[1].cbCenterCard));
    EXPECT_EQ(items[0].cbCardEye, 0x04);
    const uint8_t chowTiles[4] = {0x01, 0x02, 0x03, 0};
    EXPECT_TRUE(std::equal(chowTiles, chowTiles + 4, items[1].cbCardData[2]));

    // Identical chows found twice give identical items: 11 22 33 + 11 22 33 44 has the
    // candidates 123 (x2) and 234 (x2); {123, 123} leaves 44 and {234, 234} leaves 11.
    items.clear();
    const tagWeaveItem two[2] = {Weave(P, 0x36, 1), Weave(P, 0x37, 1)};
    ASSERT_TRUE(kLogic.AnalyseCard(HandOf("11223344").index, two, 2, items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].cbCardEye, 0x04);
    EXPECT_EQ(items[1].cbCardEye, 0x01);
}

TEST(TwoMJAnalyseCard, ChowsOnlyStartInTheFirstTwoSuits) {
    std::vector<tagAnalyseItem> items;
    EXPECT_TRUE(kLogic.AnalyseCard(HandOf("abc11").index, nullptr, 0, items));
    const uint8_t thirdSuit[CGameLogic_TwoMJ::MAX_INDEX] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
    EXPECT_FALSE(kLogic.AnalyseCard(thirdSuit, nullptr, 0, items));
    EXPECT_FALSE(kLogic.AnalyseCard(HandOf("ESW11").index, nullptr, 0, items));  // no honour chows
}

// --- win patterns ------------------------------------------------------------------------------

struct PatternCase {
    const char* name;
    const char* hand;  // without the winning tile
    std::vector<tagWeaveItem> weaves;
    char tile;
    bool selfDrawn;
    uint32_t first;   // expected first word
    uint32_t second;  // expected second word
};

class TwoMJPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(TwoMJPatterns, RecordsExactlyTheseFlags) {
    const PatternCase& c = GetParam();
    const Hand hand = HandOf(c.hand);
    CChiHuRight right;
    const uint8_t tile = twomj_test::TileOf(c.tile);
    const uint8_t result = kLogic.AnalyseChiHuCard(hand.index, c.weaves.data(), static_cast<uint8_t>(c.weaves.size()),
                                                   tile, right, c.selfDrawn, false);
    uint32_t words[2] = {};
    right.GetRightData(words, 2);
    EXPECT_EQ(result, (c.first | c.second) ? CGameLogic_TwoMJ::WIK_CHI_HU : CGameLogic_TwoMJ::WIK_NULL);
    EXPECT_EQ(words[0], c.first) << std::hex << words[0];
    EXPECT_EQ(words[1], c.second) << std::hex << words[1];

    // The win-only flag keeps the verdict and records nothing but the plain win.
    CChiHuRight only;
    EXPECT_EQ(kLogic.AnalyseChiHuCard(hand.index, c.weaves.data(), static_cast<uint8_t>(c.weaves.size()), tile, only,
                                      c.selfDrawn, true),
              result);
    if (result == CGameLogic_TwoMJ::WIK_CHI_HU) {
        EXPECT_TRUE(only == CHR_CHI_HU);
    } else {
        EXPECT_TRUE(only.IsEmpty());
    }
}

constexpr uint32_t W1 = 0x0FFFFFFF;  // flag bits of a right value
constexpr uint32_t w(uint32_t right) { return right & W1; }

INSTANTIATE_TEST_SUITE_P(
    HandMade, TwoMJPatterns,
    ::testing::Values(
        // 234 345 678 789 + 66: all chows, suited pair.
        PatternCase{"PingHu", "2343456786678", {}, '9', false,
                    CHR_PING_HU | CHR_MEN_QING | CHR_QING_YI_SE, 0},
        // 111 234 678 999 + 55 with the gates held before the tile.
        PatternCase{"NineGates", "1112345678999", {}, '5', true,
                    CHR_AN_KE | CHR_MEN_QING | CHR_QING_YI_SE, w(CHR_JIU_LIAN_BAO_DENG)},
        // Seven pairs that also split into 123 123 456 456 77 (and two other ways).
        PatternCase{"SevenPairs", "1122334455667", {}, '7', false,
                    CHR_QI_XIAO_DUI | CHR_LIANG_BEI_KOU | CHR_PING_HU | CHR_MEN_QING | CHR_QING_YI_SE, 0},
        // The winning tile makes a four: the four-in-seven-pairs pattern instead.
        PatternCase{"SevenPairsWithAFour", "1122334455666", {}, '6', false,
                    CHR_LONG_QI_DUI | CHR_LIANG_BEI_KOU | CHR_PING_HU | CHR_MEN_QING | CHR_QING_YI_SE, 0},
        // A four already in hand is plain seven pairs (only the tile's own count is looked at).
        PatternCase{"SevenPairsFourInHand", "1111223344556", {}, '6', false,
                    CHR_QI_XIAO_DUI | CHR_LIANG_BEI_KOU | CHR_PING_HU | CHR_MEN_QING | CHR_QING_YI_SE, 0},
        // ZZZ FFF BBB 123 + 44 on a discard.
        PatternCase{"BigThreeDragons", "ZZZFFFBBB1234", {}, '4', false,
                    CHR_SAN_AN_KE | CHR_JIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, w(CHR_DA_SAN_YUAN)},
        // ZZZ FFF 123 456 + BB.
        PatternCase{"LittleThreeDragons", "ZZZFFF123456B", {}, 'B', false,
                    CHR_XIAO_SAN_YUAN | CHR_JIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, 0},
        // EEE SSS WWW 123 + NN.
        PatternCase{"LittleFourWinds", "EEESSSWWWNN12", {}, '3', false,
                    CHR_SAN_AN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, w(CHR_XIAO_SI_XI)},
        // EEE SSS WWW NNN + 11: the pair is a terminal, the rest honours.
        PatternCase{"BigFourWinds", "EEESSSWWWNNN1", {}, '1', true,
                    CHR_PENG_PENG | CHR_HUN_LAO_TOU | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, w(CHR_DA_SI_XI)},
        // 111 222 333 444 + 55, drawn: four concealed pungs (first of its group, so the
        // four-consecutive pattern is not recorded for that decomposition); the split
        // 111 234 345 345 + 22 adds the double chow.
        PatternCase{"FourConcealedPungs", "1112223334445", {}, '5', true,
                    CHR_PENG_PENG | CHR_YI_BEI_KOU | CHR_SAN_LIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_QING_YI_SE, w(CHR_SI_AN_KE)},
        // The pung of 4 is completed by a discard: not four concealed; three remain.
        PatternCase{"PungCompletedByDiscard", "1112223334455", {}, '4', false,
                    CHR_PENG_PENG | CHR_YI_BEI_KOU | CHR_SAN_AN_KE | CHR_SAN_LIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_QING_YI_SE,
                    w(CHR_SI_LIAN_KE)},
        // The same self-drawn: four concealed pungs, so not exactly three.
        PatternCase{"PungCompletedByDraw", "1112223334455", {}, '4', true,
                    CHR_PENG_PENG | CHR_YI_BEI_KOU | CHR_SAN_LIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_QING_YI_SE, w(CHR_SI_AN_KE)},
        // A declared exposed pung: never four concealed pungs, even with three in hand.
        PatternCase{"ExposedPungBlocksFourConcealed", "2223334445", {Weave(P, 0x01, 1)}, '5', true,
                    CHR_PENG_PENG | CHR_YI_BEI_KOU | CHR_SAN_AN_KE | CHR_SAN_LIAN_KE | CHR_AN_KE | CHR_QING_YI_SE, w(CHR_SI_LIAN_KE)},
        // EEE SSS WWW ZZZ + FF, the Z pung by a discard. East counts as a terminal by its
        // low nibble and all tiles share one high nibble.
        PatternCase{"AllHonours", "EEESSSWWWZZFF", {}, 'Z', false,
                    CHR_HUN_LAO_TOU | CHR_QING_YI_SE | CHR_SAN_AN_KE | CHR_PENG_PENG | CHR_AN_KE | CHR_MEN_QING,
                    w(CHR_ZI_YI_SE)},
        // 111 999 (0x11)x3 EEE + (0x19)x2, East on a discard: low nibbles 1 and 9 only.
        PatternCase{"AllTerminals", "111999aaaiiEE", {}, 'E', false,
                    CHR_HUN_LAO_TOU | CHR_PENG_PENG | CHR_SAN_AN_KE | CHR_AN_KE | CHR_MEN_QING, w(CHR_QING_LAO_TOU)},
        // 123 456 789 NNN + EE.
        PatternCase{"HeartOfTheWinds", "123456789NNNE", {}, 'E', false,
                    CHR_YI_QI_TONG_GUAN | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, w(CHR_XIN_GAN_XIAN)},
        // 234 234 567 EEE + 99.
        PatternCase{"OneDoubleChow", "234234567EEE9", {}, '9', false,
                    CHR_YI_BEI_KOU | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE, 0},
        // Declared 234 and exposed NNN, 456 789 + SS in hand: only the plain win and the
        // honour-and-one-suit hand.
        PatternCase{"PlainWin", "45678SS", {Weave(L, 0x02, 1), Weave(P, 0x34, 1)}, '9', false,
                    CHR_CHI_HU | CHR_HUN_YI_SE, 0},
        // Four concealed kongs and a pair of 9.
        PatternCase{"FourKongs", "9",
                    {Weave(G, 0x01, 0), Weave(G, 0x02, 0), Weave(G, 0x03, 0), Weave(G, 0x31, 0)}, '9', true,
                    CHR_PENG_PENG | CHR_SAN_LIAN_KE | CHR_AN_KE | CHR_MEN_QING | CHR_HUN_YI_SE,
                    w(CHR_SI_AN_KE) | w(CHR_SI_GANG)},
        // An exposed kong is not concealed, so not a closed hand.
        PatternCase{"ExposedKong", "123456789E", {Weave(G, 0x32, 1)}, 'E', false,
                    CHR_YI_QI_TONG_GUAN | CHR_HUN_YI_SE, 0},
        PatternCase{"NoWin", "1357924688EEE", {}, 'S', false, 0, 0},
        PatternCase{"ZeroTile", "1122334455667", {}, ' ', true, 0, 0}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

struct FlagCase {
    const char* name;
    const char* hand;
    char tile;
    uint32_t present;
    uint32_t absent;
};

TEST(TwoMJPatternFlags, SingleFlagsOnHandsWithSeveralSplits) {
    const FlagCase cases[] = {
        // 666 777 888 999 + 55: faces add up to 100.
        {"MillionStones", "6667778889995", '5', CHR_BAI_WAN_DAN, 0},
        {"MillionStonesShort", "5556667778889", '9', 0, CHR_BAI_WAN_DAN},
        {"AllSimples", "2343455676788", '8', CHR_DUAN_YAO | CHR_PING_HU, CHR_HUN_YI_SE},
        {"SimplesBrokenByTheTile", "2223334445551", '1', 0, CHR_DUAN_YAO},
        {"PureStraight", "1234567899EEE", '9', CHR_YI_QI_TONG_GUAN, CHR_PING_HU},
        {"TwoDoubleChows", "1122335566779", '9', CHR_LIANG_BEI_KOU, CHR_YI_BEI_KOU},
        {"ThreeIdenticalChowsAreNoDoubleChow", "1112223334599", '6', 0, CHR_YI_BEI_KOU},
    };
    for (const FlagCase& c : cases) {
        CChiHuRight right;
        ASSERT_EQ(kLogic.AnalyseChiHuCard(HandOf(c.hand).index, nullptr, 0, twomj_test::TileOf(c.tile), right, false, false),
                  CGameLogic_TwoMJ::WIK_CHI_HU)
            << c.name;
        if (c.present != 0) {
            CChiHuRight probe = right;
            probe &= c.present;
            EXPECT_FALSE(probe.IsEmpty()) << c.name;
        }
        if (c.absent != 0) {
            CChiHuRight probe = right;
            probe &= c.absent;
            EXPECT_TRUE(probe.IsEmpty()) << c.name;
        }
    }
}

TEST(TwoMJPatternFlags, NineGatesWinsOnEveryTileOfTheSuit) {
    const Hand gates = HandOf("1112345678999");
    for (uint8_t tile = 0x01; tile <= 0x09; ++tile) {
        CChiHuRight right;
        ASSERT_EQ(kLogic.AnalyseChiHuCard(gates.index, nullptr, 0, tile, right, false, false), CGameLogic_TwoMJ::WIK_CHI_HU)
            << int(tile);
        CChiHuRight probe = right;
        probe &= CHR_JIU_LIAN_BAO_DENG;
        EXPECT_FALSE(probe.IsEmpty()) << int(tile);
    }
    EXPECT_FALSE(kLogic.IsJiuLianBaoDeng(HandOf("1112345678999").index, 0x31));
    EXPECT_FALSE(kLogic.IsJiuLianBaoDeng(HandOf("1122345678999").index, 0x01));
}

TEST(TwoMJPatternFlags, SevenPairsNeedNoDeclaredMeldAndFourteenTiles) {
    const Hand hand = HandOf("1122334455667");
    EXPECT_TRUE(kLogic.IsQiXiaoDui(hand.index, 0, 0x07));
    EXPECT_FALSE(kLogic.IsLongQiDui(hand.index, 0, 0x07));
    EXPECT_FALSE(kLogic.IsQiXiaoDui(hand.index, 1, 0x07));  // a declared meld: never seven pairs
    EXPECT_FALSE(kLogic.IsQiXiaoDui(hand.index, 0, 0x06));
    EXPECT_FALSE(kLogic.IsQiXiaoDui(HandOf("1").index, 0, 0x01));  // one pair is not seven
    EXPECT_TRUE(kLogic.IsLongQiDui(HandOf("1122334455666").index, 0, 0x06));
    EXPECT_FALSE(kLogic.IsQiXiaoDui(HandOf("1122334455666").index, 0, 0x06));
    // Seven pairs that no meld split covers: wins on the pattern alone.
    CChiHuRight right;
    ASSERT_EQ(kLogic.AnalyseChiHuCard(HandOf("1133557799EEB").index, nullptr, 0, 0x37, right, false, false),
              CGameLogic_TwoMJ::WIK_CHI_HU);
    uint32_t words[2];
    right.GetRightData(words, 2);
    EXPECT_EQ(words[0], CHR_QI_XIAO_DUI | CHR_MEN_QING | CHR_HUN_YI_SE);
    EXPECT_EQ(words[1], 0u);
}

TEST(TwoMJPatternFlags, TilesOutsideTheIndexesNeverWin) {
    CChiHuRight right;
    right |= CHR_CHI_HU;
    // A flower completing a "pair" would be counted past the 34 entries.
    EXPECT_EQ(kLogic.AnalyseChiHuCard(HandOf("123456789EEE1").index, nullptr, 0, 0x38, right, true, false),
              CGameLogic_TwoMJ::WIK_NULL);
    EXPECT_TRUE(right.IsEmpty());
    EXPECT_EQ(kLogic.AnalyseChiHuCard(HandOf("123456789EEE1").index, nullptr, 0, 0xFF, right, true, false),
              CGameLogic_TwoMJ::WIK_NULL);
}

TEST(TwoMJPatternFlags, PredicatesOnSingleDecompositions) {
    tagAnalyseItem item{};
    auto set = [&](int m, uint8_t kind, uint8_t centre) {
        item.cbWeaveKind[m] = kind;
        item.cbCenterCard[m] = centre;
        kLogic.GetWeaveCard(kind, centre, item.cbCardData[m]);
    };
    // Chows named by their middle or high tile still count by their lowest tile.
    item.cbCardEye = 0x05;
    set(0, CGameLogic_TwoMJ::WIK_CENTER, 0x02);
    set(1, CGameLogic_TwoMJ::WIK_RIGHT, 0x06);
    set(2, L, 0x07);
    set(3, P, 0x31);
    EXPECT_TRUE(kLogic.IsYiQiTongGuan(item));
    EXPECT_FALSE(kLogic.IsPingHu(item));
    set(3, CGameLogic_TwoMJ::WIK_RIGHT, 0x03);  // 123 again
    EXPECT_TRUE(kLogic.IsYiBeiKou(item));
    EXPECT_FALSE(kLogic.IsLiangBeiKou(item));
    set(2, L, 0x04);  // 123 123 456 456
    EXPECT_TRUE(kLogic.IsLiangBeiKou(item));
    EXPECT_FALSE(kLogic.IsYiBeiKou(item));
    EXPECT_TRUE(kLogic.IsPingHu(item));

    // Three consecutive suited pungs among four melds; honours do not join the run.
    item = tagAnalyseItem{};
    item.cbCardEye = 0x31;
    set(0, P, 0x07);
    set(1, G, 0x08);
    set(2, P, 0x09);
    set(3, L, 0x01);
    EXPECT_TRUE(kLogic.IsSanLianKe(item));
    EXPECT_FALSE(kLogic.IsSiLianKe(item));
    set(2, P, 0x31);
    EXPECT_FALSE(kLogic.IsSanLianKe(item));
    set(0, P, 0x06);
    set(2, P, 0x09);
    set(3, P, 0x07);
    EXPECT_TRUE(kLogic.IsSiLianKe(item));

    // Score helpers.
    const int32_t scores[2] = {12, -12};
    EXPECT_TRUE(kLogic.IsWinByOwnDraw(scores, 0));
    EXPECT_FALSE(kLogic.IsWinByOwnDraw(scores, 1));
    EXPECT_FALSE(kLogic.IsWinByOwnDraw(scores, 2));
    EXPECT_FALSE(kLogic.IsWinByOwnDraw(scores, 0xFFFF));
    EXPECT_FALSE(kLogic.IsNoWin(scores));
    const int32_t drawn[2] = {0, 5};
    EXPECT_TRUE(kLogic.IsNoWin(drawn));
}

// Half flush: one suit and at least one honour (kind 3); a byte of no kind is neither.
TEST(TwoMJPatternFlags, HalfFlushNeedsAnHonourTile) {
    const Hand hand = HandOf("1234567");
    const struct { uint8_t centre; bool expected; } cases[] = {
        {0x31, true},   // a declared pung of winds
        {0x05, false},  // characters only
        {0x15, false},  // two suits
        {0x45, false},  // a stray byte is no honour
    };
    for (const auto& c : cases) {
        const tagWeaveItem declared[2] = {Weave(P, 0x09, 1), Weave(P, c.centre, 1)};
        EXPECT_EQ(kLogic.IsHunYiSe(hand.index, declared, 2, 0x01), c.expected) << std::hex << int(c.centre);
    }
}

// Concealed pungs count every pung and kong of the decomposition, less the declared pungs,
// less the exposed declared kongs, less one pung named by a discarded winning tile,
// wherever that pung sits (here a declared one, so the hand's three pungs leave two).
TEST(TwoMJPatternFlags, ThreeConcealedPungsLessAPungOfTheDiscardedTile) {
    tagAnalyseItem item{};
    auto set = [&](int m, uint8_t kind, uint8_t centre) {
        item.cbWeaveKind[m] = kind;
        item.cbCenterCard[m] = centre;
        kLogic.GetWeaveCard(kind, centre, item.cbCardData[m]);
    };
    item.cbCardEye = 0x05;
    set(0, P, 0x05);
    set(1, P, 0x06);
    set(2, P, 0x07);
    set(3, P, 0x08);
    const tagWeaveItem declared[1] = {Weave(P, 0x05, 1)};
    const struct { uint8_t tile; bool selfDrawn; bool expected; } cases[] = {
        {0x05, true, true},    // drawn: 4 - 1 declared pung
        {0x05, false, false},  // discarded 5: the pung of 5 is taken off as well
        {0x06, false, false},  // discarded 6: a hand pung completed by it
        {0x09, false, true},   // a tile no pung is named by
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kLogic.IsSanAnKe(item, declared, 1, c.tile, c.selfDrawn), c.expected)
            << std::hex << int(c.tile) << " self-drawn " << c.selfDrawn;
    }
}

// --- kongs --------------------------------------------------------------------------------

TEST(TwoMJGang, ConcealedFoursThenAddedKongs) {
    const tagWeaveItem weaves[2] = {Weave(P, 0x05, 1), Weave(P, 0x36, 1)};
    tagGangCardResult result{};
    EXPECT_EQ(kLogic.AnalyseGangCard(HandOf("5 EEEE 2222 F").index, weaves, 2, result), CGameLogic_TwoMJ::WIK_GANG);
    ASSERT_EQ(result.cbCardCount, 4);
    const uint8_t expected[4] = {0x02, 0x31, 0x05, 0x36};
    EXPECT_TRUE(std::equal(expected, expected + 4, result.cbCardData));

    // Appends after the caller's count and never past the four slots.
    tagGangCardResult partial{};
    partial.cbCardCount = 3;
    EXPECT_EQ(kLogic.AnalyseGangCard(HandOf("EEEE 2222").index, nullptr, 0, partial), CGameLogic_TwoMJ::WIK_GANG);
    EXPECT_EQ(partial.cbCardCount, 4);
    EXPECT_EQ(partial.cbCardData[3], 0x02);

    tagGangCardResult none{};
    EXPECT_EQ(kLogic.AnalyseGangCard(HandOf("555 EEE 123").index, weaves, 2, none), CGameLogic_TwoMJ::WIK_NULL);
    EXPECT_EQ(none.cbCardCount, 0);
    // An exposed kong or a chow already declared is no added kong.
    const tagWeaveItem other[2] = {Weave(G, 0x05, 1), Weave(L, 0x01, 1)};
    EXPECT_EQ(kLogic.AnalyseGangCard(HandOf("51").index, other, 2, none), CGameLogic_TwoMJ::WIK_NULL);
}

}  // namespace
