/*
 * Checks CGameLogic's card rules: hand types, arrangement, multipliers, comparison, dealing and
 * reset. Tables of worked hands pin single rules, and an oracle that shares no code with
 * CGameLogic is compared with it over every five-card hand of the deck. A card byte holds its face
 * in the low four bits and its suit above them. GetOxCard and GetCardType reorder the cards in
 * place, moving the left-over pair to the front, so the tests give each a copy and then pass
 * GetOxCard's result to GetOxNum.
 */
#include "Game/JWCowcow/Logic_Cowcow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "engine/base/Log.h"

namespace {

using Hand = std::array<uint8_t, 5>;

// Works on the low four bits alone: 0x25 counts 5, 0x1A and 0x0D count 10, and a no-card byte
// counts 0.
int countingValue(uint8_t card) {
    const int face = card & 0x0F;
    return face >= 10 ? 10 : face;
}

// An independent reading of a hand: does any three of the five make a multiple of ten,
// which pair of cards is left over first (pairs in order (0,1), (0,2) .. (3,4)), and the type.
struct OxOracle {
    // first and second are positions in the hand, not cards, and stay -1 without an ox. type is 0
    // for no ox, 1 to 9 for the point, 10 for ox-ox and 11 for five face cards.
    bool hasOx = false;
    int first = -1;
    int second = -1;
    int type = 0;
};

OxOracle oracle(const Hand& h) {
    OxOracle o;
    // Above any real key, the largest being 3 * 5 + 4 = 19 for the pair (3,4).
    int bestPair = 100;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 4; ++b)
            for (int c = b + 1; c < 5; ++c) {
                if ((countingValue(h[a]) + countingValue(h[b]) + countingValue(h[c])) % 10 != 0) continue;
                int rest[2];
                int n = 0;
                for (int k = 0; k < 5; ++k)
                    if (k != a && k != b && k != c) rest[n++] = k;
                // The key puts pairs in the order (0,1) = 1, (0,2) = 2 up to (3,4) = 19. The
                // smallest has to be searched for, since the loops meet triples in nearly the
                // opposite order: for 3, 7, K, 5, 5 the triple (0,1,2) comes first and leaves
                // (3,4), key 19, and only later does (2,3,4) leave (0,1), key 1, which wins.
                if (rest[0] * 5 + rest[1] < bestPair) {
                    bestPair = rest[0] * 5 + rest[1];
                    o.first = rest[0];
                    o.second = rest[1];
                }
                o.hasOx = true;
            }
    // Strictly above 10, so a ten spoils the hand. This type takes precedence over the ox that
    // such a hand always has too, as any three of its cards make 30.
    const bool fiveFaces = std::all_of(h.begin(), h.end(), [](uint8_t c) { return (c & 0x0F) > 10; });
    if (fiveFaces) {
        o.type = 11;
    } else if (o.hasOx) {
        const int point = (countingValue(h[o.first]) + countingValue(h[o.second])) % 10;
        // 9 + 10 gives 19, point 9; 5 + 5 gives point 0 and so type 10. This holds for real cards
        // only: two no-card bytes left over would also give 10 here, where GetOxNum gives 0.
        o.type = point == 0 ? 10 : point;
    }
    return o;
}

// Puts the pair in front and keeps the other three in their old order: 1, 2, 3, 4, 6 with
// positions 1 and 3 becomes 2, 4, 1, 3, 6. Both positions must be valid, so it is not for a hand
// without an ox.
Hand arrangedBy(const Hand& h, int first, int second) {
    Hand out{h[first], h[second]};
    int n = 2;
    for (int k = 0; k < 5; ++k)
        if (k != first && k != second) out[n++] = h[k];
    return out;
}

class CowcowLogic : public ::testing::Test {
protected:
    // The echo setting does not belong to the fixture, so TearDown puts it back for whatever runs
    // next.
    void SetUp() override { plat::setLogEcho(false); }
    void TearDown() override { plat::setLogEcho(true); }
};

}  // namespace

// The same face in different suits must count the same, and the empty byte 0x00 counts nothing.
TEST_F(CowcowLogic, CountingValues) {
    const std::pair<uint8_t, int> cases[] = {
        {0x01, 1}, {0x31, 1}, {0x09, 9}, {0x1A, 10}, {0x2B, 10}, {0x0C, 10}, {0x3D, 10}, {0x00, 0},
    };
    for (auto [card, value] : cases) EXPECT_EQ(CGameLogic::GetCardLogicValue(card), value) << std::hex << int(card);
}

TEST_F(CowcowLogic, IsIntValueLogsEachPartialSum) {
    plat::LogCapture capture;
    const uint8_t ten[] = {0x03, 0x17, 0x2D};
    EXPECT_TRUE(CGameLogic::IsIntValue(ten, 3));
    // One log line for each of the three cards; the last sum is 3 + 7 + 10 = 20. The second hand
    // makes 1 + 10 = 11, no multiple of ten.
    EXPECT_EQ(capture.count("CGameLogic::IsIntValue"), 3u);
    EXPECT_TRUE(capture.contains("sum = 20"));
    const uint8_t eleven[] = {0x01, 0x1A};
    EXPECT_FALSE(CGameLogic::IsIntValue(eleven, 2));
}

TEST_F(CowcowLogic, SortIsKingHighAceLowThenSuit) {
    uint8_t cards[] = {0x01, 0x0D, 0x2A, 0x31, 0x1D, 0x0B};
    CGameLogic::SortCardList(cards, 6);
    // Faces fall from king to ace. Between equal faces the higher suit bits go first: 0x1D before
    // 0x0D, and 0x31 before 0x01.
    const uint8_t expected[] = {0x1D, 0x0D, 0x0B, 0x2A, 0x31, 0x01};
    EXPECT_TRUE(std::equal(cards, cards + 6, expected));
}

TEST_F(CowcowLogic, HandTypesAndArrangements) {
    struct Case {
        Hand cards;
        uint8_t type;
        Hand arranged;
        const char* what;
    };
    const Case cases[] = {
        {{0x0D, 0x1C, 0x2B, 0x3B, 0x1D}, 11, {0x0D, 0x1C, 0x2B, 0x3B, 0x1D}, "five face cards, left as they are"},
        {{0x0A, 0x0D, 0x1C, 0x2B, 0x3B}, 10, {0x0A, 0x0D, 0x1C, 0x2B, 0x3B}, "a ten is not a face card"},
        {{0x03, 0x17, 0x2D, 0x05, 0x15}, 10, {0x03, 0x17, 0x2D, 0x05, 0x15}, "ox-ox from the first pair"},
        {{0x01, 0x02, 0x03, 0x04, 0x06}, 6, {0x02, 0x04, 0x01, 0x03, 0x06}, "the first valid pair is 2 and 4"},
        {{0x09, 0x22, 0x18, 0x3A, 0x0D}, 9, {0x09, 0x3A, 0x22, 0x18, 0x0D}, "9 + 10 gives 9"},
        {{0x05, 0x05, 0x05, 0x05, 0x05}, 0, {0x05, 0x05, 0x05, 0x05, 0x05}, "no three make ten"},
        {{0x01, 0x11, 0x21, 0x31, 0x03}, 0, {0x01, 0x11, 0x21, 0x31, 0x03}, "no ox"},
        {{0x0A, 0x1A, 0x2A, 0x3A, 0x0D}, 10, {0x0A, 0x1A, 0x2A, 0x3A, 0x0D}, "twenty is ox-ox"},
    };
    for (const Case& c : cases) {
        // Two separate copies, because either method may reorder its cards and would hide what the
        // other does.
        Hand byType = c.cards;
        EXPECT_EQ(CGameLogic::GetCardType(byType.data(), 5), c.type) << c.what;
        EXPECT_EQ(byType, c.arranged) << c.what;

        Hand byOx = c.cards;
        // In this table an ox and a type other than 0 go together; the five face cards count as an
        // ox too. The next test has the hand where the two part.
        EXPECT_EQ(CGameLogic::GetOxCard(byOx.data(), 5), c.type != 0) << c.what;
        EXPECT_EQ(byOx, c.arranged) << c.what;
        // byOx has been arranged by GetOxCard just above, which is the order GetOxNum reads.
        EXPECT_EQ(CGameLogic::GetOxNum(byOx.data(), 5), c.type) << c.what;
    }
}

// No-card bytes count nothing: 1 + 4 + 5 make ten, so the hand has an ox, and the two
// empty places left over give it the point 0.
TEST_F(CowcowLogic, AnOxOfPointZeroIsStillAnOx) {
    // 0x10 is as empty as 0x00, since its face bits are zero. Positions 1 and 2 are left over and
    // move to the front.
    const Hand cards = {0x01, 0x00, 0x10, 0x04, 0x05};
    const Hand arranged = {0x00, 0x10, 0x01, 0x04, 0x05};
    Hand byOx = cards;
    EXPECT_TRUE(CGameLogic::GetOxCard(byOx.data(), 5));
    EXPECT_EQ(byOx, arranged);
    // Type 0 alone therefore does not prove that a hand has no ox; GetOxCard's result does.
    EXPECT_EQ(CGameLogic::GetOxNum(byOx.data(), 5), 0);
    Hand byType = cards;
    EXPECT_EQ(CGameLogic::GetCardType(byType.data(), 5), 0);
    EXPECT_EQ(byType, arranged);
}

// Every five-card hand in deck order, against the independent reading.
TEST_F(CowcowLogic, EveryFiveCardHandAgreesWithTheOracle) {
    const uint8_t* d = CGameLogic::m_cbCardListData;
    std::array<int, 12> counts{};
    int failures = 0;
    // Each index starts above the one before it, so every set of five cards comes up once, in deck
    // order.
    for (int a = 0; a < 48; ++a)
        for (int b = a + 1; b < 49; ++b)
            for (int c = b + 1; c < 50; ++c)
                for (int e = c + 1; e < 51; ++e)
                    for (int f = e + 1; f < 52; ++f) {
                        const Hand h = {d[a], d[b], d[c], d[e], d[f]};
                        const OxOracle o = oracle(h);
                        Hand byType = h;
                        const int type = CGameLogic::GetCardType(byType.data(), 5);
                        Hand byOx = h;
                        const bool ox = CGameLogic::GetOxCard(byOx.data(), 5);
                        // The oracle's positions are -1 without an ox, so arrangedBy is called
                        // only when there is one.
                        const Hand want = o.hasOx ? arrangedBy(h, o.first, o.second) : h;
                        // With five face cards the two expected orders agree: every triple makes
                        // 30, the first pair (0,1) is left over, and the arranged hand is the hand
                        // as dealt.
                        const bool ok = type == o.type && ox == o.hasOx && byOx == want &&
                                        byType == (o.type == 11 ? h : want) &&
                                        CGameLogic::GetOxNum(byOx.data(), 5) == o.type;
                        ++counts[o.type];
                        // Every mismatch is counted, but only the first five are printed, so a
                        // broken rule does not bury the log under millions of lines.
                        if (!ok && ++failures <= 5) {
                            ADD_FAILURE() << std::hex << int(h[0]) << " " << int(h[1]) << " " << int(h[2]) << " "
                                          << int(h[3]) << " " << int(h[4]) << ": type " << std::dec << type
                                          << ", oracle " << o.type;
                        }
                    }
    EXPECT_EQ(failures, 0);
    int total = 0;
    for (int n : counts) total += n;
    // 52 cards taken five at a time; this shows that the loops left out no hand.
    EXPECT_EQ(total, 2598960);
    EXPECT_EQ(counts[11], 792);  // five of the twelve jacks, queens and kings
    // Each remaining type must occur at least once, or the agreement above would say nothing about
    // it.
    for (int t = 0; t <= 10; ++t) EXPECT_GT(counts[t], 0) << "type " << t;
}

TEST_F(CowcowLogic, GetOxCardWithFewerCardsReportsAndReadsNothingPast) {
    plat::LogCapture capture;
    // Exactly four bytes on the heap: a read of a fifth is caught by the address sanitizer.
    std::unique_ptr<uint8_t[]> four(new uint8_t[4]{0x03, 0x07, 0x0D, 0x05});
    // 3 + 7 + 10 makes 20, so these cards do contain an ox; the result is false because of the
    // count alone.
    EXPECT_FALSE(CGameLogic::GetOxCard(four.get(), 4));
    EXPECT_TRUE(capture.contains("Logic_Cowcow GetOxCard: Card Count error"));
    const uint8_t unchanged[] = {0x03, 0x07, 0x0D, 0x05};
    EXPECT_TRUE(std::equal(four.get(), four.get() + 4, unchanged));
    EXPECT_FALSE(CGameLogic::GetOxCard(nullptr, 0));
    // One report from each of the two calls, the null one included.
    EXPECT_EQ(capture.count("Card Count error"), 2u);
    EXPECT_EQ(CGameLogic::GetOxNum(four.get(), 4), 0);
    EXPECT_EQ(CGameLogic::GetCardType(four.get(), 4), 0);
}

TEST_F(CowcowLogic, GetOxCardWithMoreCardsReportsAndUsesTheFirstFive) {
    plat::LogCapture capture;
    uint8_t six[] = {0x01, 0x02, 0x03, 0x04, 0x06, 0x09};
    EXPECT_TRUE(CGameLogic::GetOxCard(six, 6));
    EXPECT_TRUE(capture.contains("Logic_Cowcow GetOxCard: Card Count error"));
    // The first five are arranged as the ox of 6 they are, and the sixth card stays in its place.
    const uint8_t expected[] = {0x02, 0x04, 0x01, 0x03, 0x06, 0x09};
    EXPECT_TRUE(std::equal(six, six + 6, expected));

    // A fresh capture, so the report from the six cards is not counted against the correct call.
    plat::LogCapture quiet;
    uint8_t five[] = {0x01, 0x02, 0x03, 0x04, 0x06};
    CGameLogic::GetOxCard(five, 5);
    EXPECT_EQ(quiet.count("Card Count error"), 0u);
}

TEST_F(CowcowLogic, MultipliersByType) {
    CGameLogic logic;
    // Indexed by type. Types 0 to 6 share the first multiplier, 7 to 11 have one each, and 12 is
    // past the last type and gives 0.
    const uint8_t defaults[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 4, 5, 0};
    for (int t = 0; t <= 12; ++t) EXPECT_EQ(logic.GetTimes(static_cast<uint8_t>(t)), defaults[t]) << "type " << t;

    // Six different values, so a multiplier taken from the wrong place shows. times[0] serves
    // types 0 to 6, and times[1] to times[5] serve 7 to 11.
    const uint8_t times[] = {11, 17, 18, 19, 20, 21};
    logic.SetTimes(times);
    const uint8_t expected[] = {11, 11, 11, 11, 11, 11, 11, 17, 18, 19, 20, 21, 0};
    for (int t = 0; t <= 12; ++t) EXPECT_EQ(logic.GetTimes(static_cast<uint8_t>(t)), expected[t]) << "type " << t;
    EXPECT_EQ(logic.GetTimes(static_cast<uint8_t>(255)), 0);
}

TEST_F(CowcowLogic, MultipliersOfCards) {
    CGameLogic logic;
    const uint8_t times[] = {1, 2, 3, 4, 5, 6};
    logic.SetTimes(times);

    // Arranged ox 9: GetTimes reads it as arranged.
    const uint8_t arranged[] = {0x09, 0x3A, 0x22, 0x18, 0x0D};
    // Ox 9 takes the fourth multiplier. Any count other than five gives 0, which is not one of the
    // multipliers set.
    EXPECT_EQ(logic.GetTimes(arranged, 5), 4);
    EXPECT_EQ(logic.GetTimes(arranged, 4), 0);
    EXPECT_EQ(logic.GetTimes(arranged, 6), 0);
    // Not arranged: GetTimes sees no ox, GetAndroidTimes finds it and arranges the cards.
    uint8_t raw[] = {0x09, 0x22, 0x18, 0x3A, 0x0D};
    // Read as it lies, the last three are 8 + 10 + 10 = 28, no ox, so type 0 gives the first
    // multiplier.
    EXPECT_EQ(logic.GetTimes(raw, 5), 1);
    EXPECT_EQ(logic.GetAndroidTimes(raw, 4), 0);
    EXPECT_EQ(logic.GetAndroidTimes(raw, 5), 4);
    EXPECT_TRUE(std::equal(raw, raw + 5, arranged));
    uint8_t faces[] = {0x0B, 0x1B, 0x2C, 0x3D, 0x0D};
    // Five face cards are type 11, which takes the last of the six.
    EXPECT_EQ(logic.GetAndroidTimes(faces, 5), 6);
}

TEST_F(CowcowLogic, CompareCardTable) {
    // A FromCards flag makes CompareCard work out that hand's type itself; otherwise the type
    // given in the row is used. Rows with the flag set pass 0 as the type, which would give a
    // wrong result if it were used.
    struct Case {
        Hand first;
        bool firstFromCards;
        Hand next;
        bool nextFromCards;
        uint8_t firstType, nextType;
        bool firstValid, nextValid;
        bool wins;
        const char* what;
    };
    const Hand ox6 = {0x01, 0x02, 0x03, 0x04, 0x06};
    const Hand ox9 = {0x09, 0x22, 0x18, 0x3A, 0x0D};
    // This hand and those below serve the ties. The rows give both sides the same type, whether or
    // not the cards have it, so the highest card decides, by face and then by suit.
    const Hand kingHigh = {0x0D, 0x01, 0x02, 0x03, 0x04};
    const Hand queenHigh = {0x0C, 0x11, 0x12, 0x13, 0x14};
    const Hand spadeKing = {0x3D, 0x21, 0x22, 0x23, 0x24};
    const Hand twoHigh = {0x02, 0x12, 0x21, 0x31, 0x01};
    const Hand aces = {0x01, 0x11, 0x21, 0x31, 0x01};
    const Case cases[] = {
        {ox9, true, ox6, true, 0, 0, false, false, false, "invalid first loses even to an invalid next"},
        {ox6, true, ox9, true, 0, 0, false, true, false, "invalid first loses"},
        {ox6, true, ox9, true, 0, 0, true, false, true, "invalid next loses"},
        {ox9, true, ox6, true, 0, 0, true, true, true, "higher type from the cards"},
        {ox6, true, ox9, true, 0, 0, true, true, false, "lower type from the cards"},
        {ox6, false, ox9, false, 10, 3, true, true, true, "given types are used as they are"},
        {ox6, false, ox9, true, 8, 0, true, true, false, "a given type against one from the cards"},
        {kingHigh, false, queenHigh, false, 4, 4, true, true, true, "equal types: king above queen"},
        {queenHigh, false, kingHigh, false, 4, 4, true, true, false, "equal types: queen below king"},
        {spadeKing, false, kingHigh, false, 4, 4, true, true, true, "equal faces: the higher suit"},
        {kingHigh, false, spadeKing, false, 4, 4, true, true, false, "equal faces: the lower suit"},
        {twoHigh, false, aces, false, 0, 0, true, true, true, "the ace is the lowest card"},
        {aces, false, aces, false, 0, 0, true, true, false, "the same cards do not beat each other"},
    };
    for (const Case& c : cases) {
        // Copies, because CompareCard arranges a hand whose type it works out, and the rows share
        // their hands.
        Hand a = c.first;
        Hand b = c.next;
        EXPECT_EQ(CGameLogic::CompareCard(a.data(), c.firstFromCards, b.data(), c.nextFromCards, 5, c.firstType,
                                          c.nextType, c.firstValid, c.nextValid),
                  c.wins)
            << c.what;
    }
}

TEST_F(CowcowLogic, CompareCardArrangesTheHandsItTypes) {
    Hand a = {0x01, 0x02, 0x03, 0x04, 0x06};
    Hand b = {0x09, 0x22, 0x18, 0x3A, 0x0D};
    // Only a is typed from its cards, so only a is arranged. b comes with type 9 and must stay
    // untouched, although its cards are not in arranged order. 6 against 9 loses.
    EXPECT_FALSE(CGameLogic::CompareCard(a.data(), true, b.data(), false, 5, 0, 9, true, true));
    EXPECT_EQ(a, (Hand{0x02, 0x04, 0x01, 0x03, 0x06}));
    EXPECT_EQ(b, (Hand{0x09, 0x22, 0x18, 0x3A, 0x0D}));
}

TEST_F(CowcowLogic, RandCardListDealsDistinctDeckCards) {
    uint8_t all[COWCOW_FULL_COUNT];
    ASSERT_TRUE(CGameLogic::RandCardList(all, COWCOW_FULL_COUNT));
    std::vector<uint8_t> got(all, all + COWCOW_FULL_COUNT);
    std::vector<uint8_t> want(CGameLogic::m_cbCardListData, CGameLogic::m_cbCardListData + COWCOW_FULL_COUNT);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    // Equal after sorting means that each deck card was dealt once: none missing, none twice.
    EXPECT_EQ(got, want);

    uint8_t buffer[60];
    // The filler shows any byte written. 53 is one more than the deck holds, so the deal must be
    // refused with the buffer left as it was.
    std::memset(buffer, 0xEE, sizeof(buffer));
    EXPECT_FALSE(CGameLogic::RandCardList(buffer, 53));
    EXPECT_TRUE(std::all_of(buffer, buffer + 60, [](uint8_t b) { return b == 0xEE; }));
}

// The deals draw the process generator without seeding it, so a seed set once (at the
// application's start, or by a test or bot) gives the same deal again.
TEST_F(CowcowLogic, DealsFollowTheProcessSeed) {
    const uint8_t excluded[] = {0x01, 0x11};
    uint8_t a[20], b[20], c[20], d[20];
    srand48(2003);
    ASSERT_TRUE(CGameLogic::RandCardList(a, 20));
    ASSERT_TRUE(CGameLogic::RandCardUser(c, 20, excluded, 2));
    // Both calls are repeated in the same order, because they draw from one generator and each
    // moves it on for the next.
    srand48(2003);
    ASSERT_TRUE(CGameLogic::RandCardList(b, 20));
    ASSERT_TRUE(CGameLogic::RandCardUser(d, 20, excluded, 2));
    EXPECT_TRUE(std::equal(a, a + 20, b));
    EXPECT_TRUE(std::equal(c, c + 20, d));
    // The second deal goes on with the sequence; had it seeded the generator again, it could
    // repeat the first.
    EXPECT_FALSE(std::equal(a, a + 20, c));
}

TEST_F(CowcowLogic, RandCardUserNeverDealsAnExcludedCard) {
    // A fixed seed makes the 200 rounds the same on every run.
    srand48(42);
    const uint8_t excluded[] = {0x01, 0x1D, 0x25, 0x33, 0x0A};
    for (int round = 0; round < 200; ++round) {
        uint8_t cards[10];
        ASSERT_TRUE(CGameLogic::RandCardUser(cards, 10, excluded, 5));
        // A set drops repeats, so ten members mean ten different cards.
        EXPECT_EQ(std::set<uint8_t>(cards, cards + 10).size(), 10u);
        for (uint8_t c : cards) EXPECT_EQ(std::count(excluded, excluded + 5, c), 0) << std::hex << int(c);
    }
}

TEST_F(CowcowLogic, RandCardUserDealsAllThatIsLeftAndRefusesMore) {
    srand48(7);
    // 47 excluded deck cards plus a repeat and bytes that are not deck cards: 5 remain.
    std::vector<uint8_t> excluded(CGameLogic::m_cbCardListData + 5, CGameLogic::m_cbCardListData + 52);
    // These three bytes must not lower the number of cards left. Counted byte by byte, 50
    // exclusions would leave 2 cards and the deal of five below would be refused.
    excluded.push_back(0x3D);
    excluded.push_back(0x00);
    excluded.push_back(0x4E);
    const uint8_t count = static_cast<uint8_t>(excluded.size());

    uint8_t five[5];
    ASSERT_TRUE(CGameLogic::RandCardUser(five, 5, excluded.data(), count));
    std::sort(five, five + 5);
    const uint8_t left[] = {0x01, 0x02, 0x03, 0x04, 0x05};
    EXPECT_TRUE(std::equal(five, five + 5, left));

    uint8_t six[6];
    std::memset(six, 0xEE, sizeof(six));
    // Six from the five that remain is refused before anything is written.
    EXPECT_FALSE(CGameLogic::RandCardUser(six, 6, excluded.data(), count));
    EXPECT_TRUE(std::all_of(six, six + 6, [](uint8_t b) { return b == 0xEE; }));
    // Without exclusions the deck's 52 cards are still the limit. Asking for no cards at all, on
    // the next line, succeeds.
    EXPECT_FALSE(CGameLogic::RandCardUser(six, 53, nullptr, 0));
    EXPECT_TRUE(CGameLogic::RandCardUser(six, 0, excluded.data(), count));
}

TEST_F(CowcowLogic, ResetDataClearsTheTableButNotTheMultipliers) {
    CGameLogic logic;
    const uint8_t times[] = {2, 3, 4, 5, 6, 7};
    logic.SetTimes(times);
    // Each field first gets a value other than its reset value, so the checks below cannot pass on
    // what the constructor left.
    logic.m_cbGameStarted = 1;
    logic.m_cbTryPlay = 1;
    logic.m_nGameStatus = 5;
    logic.m_lCellScore = 100;
    logic.m_lRoomValue = 9;
    logic.m_lTryPlayScore = 5000;
    logic.m_nBankerViewChair = 2;
    logic.m_nCountdown = 12;
    logic.m_nDealtHands = 4;
    logic.m_lPrepareBet = 300;
    logic.m_lMaxBet = 900;
    logic.m_lGameResult[3] = -40;
    logic.m_vBankerCandidates = {0, 2};
    logic.resetData();
    EXPECT_EQ(logic.m_cbGameStarted, 0);
    EXPECT_EQ(logic.m_cbTryPlay, 0);
    EXPECT_EQ(logic.m_nGameStatus, 0);
    EXPECT_EQ(logic.m_lCellScore, 0);
    EXPECT_EQ(logic.m_lRoomValue, 0);
    EXPECT_EQ(logic.m_lTryPlayScore, 0);
    // The banker's chair goes back to -1, not to 0 like the other numbers.
    EXPECT_EQ(logic.m_nBankerViewChair, -1);
    EXPECT_EQ(logic.m_nCountdown, 0);
    EXPECT_EQ(logic.m_nDealtHands, 0);
    EXPECT_EQ(logic.m_lPrepareBet, 0);
    EXPECT_EQ(logic.m_lMaxBet, 0);
    EXPECT_EQ(logic.m_lGameResult[3], 0);
    EXPECT_TRUE(logic.m_vBankerCandidates.empty());
    // The multipliers set before the reset are all still there, so a caller need not set them
    // again after it.
    EXPECT_TRUE(std::equal(times, times + 6, logic.m_cbTimes));
}
