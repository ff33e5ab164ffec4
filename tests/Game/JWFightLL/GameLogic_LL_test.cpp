// Card values, sorting, analysis, card types, comparison, removal and shuffling of the
// Fight the Landlord rules.
#include "Game/JWFightLL/GameLogic_LL.h"

#include "Game/JWFightLL/CardRules_LL.h"

#include "tests/Game/JWFightLL/PlayGenerator_LL.h"
#include "tests/Game/JWFightLL/ReferenceRules_LL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

using namespace ll_test;

namespace {

using L = CGameLogic_LL;

// Card bytes by name: suit 0..3 and face; "S" small joker, "B" big joker.
constexpr uint8_t c(int suit, int face) { return uint8_t(suit << 4 | face); }
// The jokers sit outside the four suits: their high half is 4, with faces 14 and 15. The big joker
// is also the larger byte.
constexpr uint8_t SJ = 0x4E, BJ = 0x4F;

// A list of faces (3..13, 1 ace, 2 two) in consecutive suits per face: "3 3 3" is
// three threes of suits 0, 1, 2.
Cards faces(std::initializer_list<int> list) {
    // Counts how often each face has come up, which gives the next suit: the second 3 becomes c(1,
    // 3), or 0x13. A list may hold a face at most four times, since a fifth would get suit 4 and
    // be no card. The joker numbers 16 and 17 are handled first and never index this array.
    int used[16] = {};
    Cards cards;
    for (int f : list) {
        if (f == 16) cards.push_back(SJ);
        else if (f == 17) cards.push_back(BJ);
        else cards.push_back(c(used[f]++, f));
    }
    // Lets a list be written in any order; {16, 17} still comes out as big joker, small joker, the
    // order a rocket needs.
    sortDescending(cards);
    return cards;
}

uint8_t typeOf(const L& logic, const Cards& cards) {
    return logic.GetCardType(cards.data(), uint8_t(cards.size()));
}

// ---------------------------------------------------------------------------------

// The exchange sort the client uses: descending value, ties by descending card byte;
// passes until one makes no exchange, each pass one place shorter.
void bubbleSort(Cards& cards) {
    // Without this, size() - 1 would wrap around on an empty list.
    if (cards.size() < 2) return;
    // Hides the helper of the same name to give an empty slot the value 13, the same as a king.
    const auto rankOf = [](uint8_t card) { return card == 0 ? 13 : ll_test::rankOf(card); };
    size_t last = cards.size() - 1;
    bool sorted;
    do {
        sorted = true;
        for (size_t i = 0; i < last; ++i) {
            const int a = rankOf(cards[i]), b = rankOf(cards[i + 1]);
            // Two threes tie in value, so the byte decides: 0x03 before 0x13 is exchanged and the
            // higher suit comes first. An empty slot ties with the kings but has the lowest byte,
            // so it ends up behind them.
            if (a < b || (a == b && cards[i] < cards[i + 1])) {
                std::swap(cards[i], cards[i + 1]);
                sorted = false;
            }
        }
        // Each pass carries the lowest remaining card to the end, so the next pass can stop one
        // place earlier.
        --last;
    } while (!sorted && last > 0);
}

// ---------------------------------------------------------------------------------

TEST(GameLogicLL, LogicValueOrdersThreeUpToBigJoker) {
    L logic;
    const struct { uint8_t card; uint8_t value; } cases[] = {
        {c(0, 3), 3}, {c(3, 10), 10}, {c(1, 11), 11}, {c(2, 13), 13}, {c(0, 1), 14}, {c(3, 1), 14},
        {c(0, 2), 15}, {c(2, 2), 15}, {SJ, 16}, {BJ, 17},
        {0x00, 13},   // an empty slot reads as face 0 + 13
    };
    // The ace and the two are stored as faces 1 and 2 but rank above the king: c(3, 1) is 0x31 and
    // must give 14, c(2, 2) is 0x22 and must give 15.
    for (const auto& k : cases) EXPECT_EQ(logic.GetCardLogicValue(k.card), k.value) << std::hex << int(k.card);
}

TEST(GameLogicLL, ValidCardsAreTheDeckAndNothingElse) {
    L logic;
    const Cards deck = fullDeck();
    std::set<uint8_t> valid;
    // The counter is an int because a uint8_t would wrap at 255 and the loop would never end.
    // Trying each byte value finds both a missing card and an extra one.
    for (int b = 0; b < 256; ++b)
        if (logic.IsValidCard(uint8_t(b))) valid.insert(uint8_t(b));
    EXPECT_EQ(valid, std::set<uint8_t>(deck.begin(), deck.end()));
    for (uint8_t card : {0x00, 0x0E, 0x0F, 0x10, 0x3E, 0x40, 0x41, 0x4D, 0x50, 0x5E, 0xFF})
        EXPECT_FALSE(logic.IsValidCard(card)) << std::hex << int(card);
}

TEST(GameLogicLL, DeckIsInDealingOrder) {
    const Cards deck = fullDeck();
    // Has to hold before the comparison below, which reads as many entries from the rules' table
    // as this deck has. The shuffle test further down replays its draws on fullDeck(), so it
    // relies on the two decks agreeing place by place.
    ASSERT_EQ(deck.size(), size_t(L::FULL_COUNT));
    EXPECT_TRUE(std::equal(deck.begin(), deck.end(), L::m_cbCardData));
}

TEST(GameLogicLL, SortByValueBreaksTiesByDescendingCardByte) {
    L logic;
    const struct { Cards in, out; } cases[] = {
        {{c(0, 3), c(1, 3), SJ, c(0, 2), c(2, 2), c(0, 1)}, {SJ, c(2, 2), c(0, 2), c(0, 1), c(1, 3), c(0, 3)}},
        {{c(0, 13), 0x00, c(1, 13)}, {c(1, 13), c(0, 13), 0x00}},   // an empty slot ties with the kings
        {{BJ, SJ}, {BJ, SJ}},
        {{SJ, BJ, c(3, 2)}, {BJ, SJ, c(3, 2)}},
    };
    for (const auto& k : cases) {
        Cards cards = k.in;
        logic.SortCardList(cards.data(), uint8_t(cards.size()), L::ST_ORDER);
        EXPECT_EQ(cards, k.out);
    }
    // The smallest inputs: a single card stays as it is, and a null list is accepted with a count
    // of 0.
    uint8_t one = c(2, 5);
    logic.SortCardList(&one, 1, L::ST_ORDER);
    logic.SortCardList(nullptr, 0, L::ST_ORDER);
    EXPECT_EQ(one, c(2, 5));
}

TEST(GameLogicLL, SortByValueMatchesTheExchangeSortOnRandomLists) {
    L logic;
    // A fixed seed, so a failing round comes up again on the next run.
    Rng rng(7);
    for (int round = 0; round < 2000; ++round) {
        Cards deck = fullDeck();
        deck.push_back(0x00);   // empty slots sort among the kings
        deck.push_back(0x00);
        shuffle(deck, rng);
        // Keeps between 1 and 20 cards from the front of the shuffled 56 bytes.
        deck.resize(1 + rng.below(20));
        Cards expected = deck;
        // The expected order comes from the plain exchange sort above, so the rules' own sort may
        // work differently as long as each result is identical, ties included.
        bubbleSort(expected);
        logic.SortCardList(deck.data(), uint8_t(deck.size()), L::ST_ORDER);
        ASSERT_EQ(deck, expected);
    }
}

TEST(GameLogicLL, SortByCountPutsFoursThenTriplesThenPairsThenSingles) {
    L logic;
    Cards cards = {c(0, 3), c(0, 1), c(1, 3), c(0, 2), c(1, 5), c(3, 2), c(0, 13), c(2, 3),
                   c(1, 2), c(0, 5), c(2, 2), BJ};
    logic.SortCardList(cards.data(), uint8_t(cards.size()), L::ST_COUNT);
    // Group size decides first and value only within a size. The threes therefore stand before the
    // fives, and the big joker, the highest card, comes only after the pair.
    const Cards expected = {c(3, 2), c(2, 2), c(1, 2), c(0, 2),   // four twos
                            c(2, 3), c(1, 3), c(0, 3),            // three threes
                            c(1, 5), c(0, 5),                     // the pair
                            BJ, c(0, 1), c(0, 13)};               // singles, descending
    EXPECT_EQ(cards, expected);

    // A whole deck regroups without losing a card.
    Cards deck = fullDeck();
    logic.SortCardList(deck.data(), uint8_t(deck.size()), L::ST_COUNT);
    // A set drops repeats, so 54 distinct bytes mean that no card was lost or written twice.
    EXPECT_EQ(std::set<uint8_t>(deck.begin(), deck.end()).size(), size_t(54));
    EXPECT_EQ(deck[0], c(3, 2));
    // The thirteen faces make thirteen fours, which fill places 0 to 51 from the twos down to the
    // threes. The jokers are singles and so come last in spite of their value.
    EXPECT_EQ(deck[51], c(0, 3));
    EXPECT_EQ(deck[52], BJ);
    EXPECT_EQ(deck[53], SJ);
}

TEST(GameLogicLL, AnalysisGroupsRunsInTheOrderMet) {
    L logic;
    const Cards cards = faces({2, 2, 2, 2, 13, 13, 13, 9, 9, 7, 7, 17, 5, 3});
    tagAnalyseResult_LL a;
    // Fills the result with a byte that is neither a card nor zero, so a slot the analysis fails
    // to write shows up in the checks for 0 below.
    std::memset(&a, 0xAB, sizeof(a));
    logic.AnalysebCardData(cards.data(), uint8_t(cards.size()), a);
    // The counts are numbers of groups, not of cards: two pairs give a cbDoubleCount of 2 and take
    // four slots of cbDoubleCardData. Here 4 + 3 + 4 + 3 accounts for all 14 cards.
    EXPECT_EQ(a.cbFourCount, 1);
    EXPECT_EQ(a.cbThreeCount, 1);
    EXPECT_EQ(a.cbDoubleCount, 2);
    EXPECT_EQ(a.cbSignedCount, 3);
    EXPECT_EQ(Cards(a.cbFourCardData, a.cbFourCardData + 4), Cards({c(3, 2), c(2, 2), c(1, 2), c(0, 2)}));
    EXPECT_EQ(Cards(a.cbThreeCardData, a.cbThreeCardData + 3), Cards({c(2, 13), c(1, 13), c(0, 13)}));
    EXPECT_EQ(Cards(a.cbDoubleCardData, a.cbDoubleCardData + 4), Cards({c(1, 9), c(0, 9), c(1, 7), c(0, 7)}));
    EXPECT_EQ(Cards(a.cbSignedCardData, a.cbSignedCardData + 3), Cards({BJ, c(0, 5), c(0, 3)}));
    // Everything past the groups is cleared: the plane comparison reads those slots.
    EXPECT_EQ(a.cbThreeCardData[3], 0);
    EXPECT_EQ(a.cbFourCardData[19], 0);
    EXPECT_EQ(a.cbSignedCardData[19], 0);
}

TEST(GameLogicLL, AnalysisReadsAtMostTwentyCards) {
    L logic;
    Cards deck = fullDeck();
    // The analysis groups neighbouring cards of equal value, so the deck has to be sorted first.
    logic.SortCardList(deck.data(), 54, L::ST_ORDER);
    tagAnalyseResult_LL a;
    logic.AnalysebCardData(deck.data(), 54, a);
    // Jokers, four twos, four aces, four kings, four queens, two jacks.
    EXPECT_EQ(a.cbSignedCount, 2);
    // The two jokers and four fours make 18 cards, which leaves room for two of the four jacks.
    // The cut turns them into a pair, where reading on would have found a fifth four.
    EXPECT_EQ(a.cbFourCount, 4);
    EXPECT_EQ(a.cbDoubleCount, 1);
}

TEST(GameLogicLL, CardTypesOfTheRules) {
    L logic;
    // faces() sorts what it builds, so the rows that depend on the order of the jokers are written
    // as plain lists. The order matters for exactly two cards: the big joker first is a rocket,
    // the small joker first is no play.
    const struct { Cards cards; uint8_t type; const char* what; } cases[] = {
        {{}, kInvalid, "no cards"},
        {faces({9}), kSingle, "single"},
        {{BJ, SJ}, kRocket, "rocket, big joker first"},
        {{SJ, BJ}, kInvalid, "small joker first"},
        {faces({2, 2}), kPair, "two twos"},
        {faces({2, 1}), kInvalid, "two and ace"},
        {faces({7, 7, 7}), kTriple, "triple"},
        {faces({7, 7, 7, 17}), kTripleOne, "triple with a joker"},
        {faces({7, 7, 7, 3, 3}), kTriplePair, "triple with a pair"},
        {faces({7, 7, 7, 3, 4}), kInvalid, "triple with two singles"},
        {faces({3, 4, 5, 6, 7}), kStraight, "3-7"},
        {faces({10, 11, 12, 13, 1}), kStraight, "10-A"},
        {faces({11, 12, 13, 1, 2}), kInvalid, "J-2: top above the ace"},
        {faces({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}), kStraight, "3-A"},
        {faces({3, 4, 5, 6, 8}), kInvalid, "gap"},
        {faces({3, 4, 5, 6}), kInvalid, "four in a row"},
        {faces({3, 3, 4, 4, 5, 5}), kPairStraight, "33 44 55"},
        {faces({3, 3, 4, 4, 5, 5, 6, 6}), kLongPairStraight, "33 44 55 66"},
        {faces({13, 13, 1, 1, 2, 2}), kInvalid, "KK AA 22"},
        {faces({3, 3, 4, 4}), kInvalid, "two pairs"},
        {faces({3, 3, 4, 4, 6, 6}), kInvalid, "pairs with a gap"},
        {faces({3, 3, 4, 4, 5, 5, 6}), kInvalid, "pairs and a single"},
        {faces({3, 3, 3, 3}), kBomb, "bomb"},
        {faces({3, 3, 3, 3, 5, 6}), kFourTwo, "four threes with 5 and 6"},
        {faces({3, 3, 3, 3, 5, 5}), kFourTwo, "four with a pair"},
        {{BJ, SJ, c(0, 3), c(1, 3), c(2, 3), c(3, 3)}, kFourTwo, "four with both jokers"},
        {faces({3, 3, 3, 3, 5, 5, 6, 6}), kFourTwoPairs, "four with two pairs"},
        {faces({3, 3, 3, 3, 4, 4, 4, 4}), kInvalid, "two fours"},
        {faces({3, 3, 3, 3, 5, 5, 6, 7}), kInvalid, "four with a pair and two singles"},
        {faces({3, 3, 3, 3, 5}), kInvalid, "four with one"},
        {faces({3, 3, 3, 4, 4, 4}), kPlane, "bare plane"},
        {faces({3, 3, 3, 4, 4, 4, 5, 6}), kPlane, "plane with two wings"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5}), kPlane, "plane with a pair as wings"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 6, 6}), kPlane, "plane with two pairs"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 5, 7, 7, 7}), kInvalid, "fourth triple not consecutive"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}), kPlane, "four bare triples"},
        {faces({3, 3, 3, 5, 5, 5}), kInvalid, "triples with a gap"},
        {faces({1, 1, 1, 2, 2, 2}), kInvalid, "AAA 222"},
        {faces({13, 13, 13, 1, 1, 1}), kPlane, "KKK AAA"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 6}), kInvalid, "plane with three wing cards"},
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 6, 7}), kInvalid, "plane with a pair and two singles, 10 cards"},
        {faces({3, 3, 3, 4, 4, 4, 9, 9, 9, 9}), kInvalid, "plane with a four"},
        {faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12}), kPlane, "six triples"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(typeOf(logic, k.cards), k.type) << k.what;
        // Holds the reference to the same handwritten answers. The larger tests below trust it
        // over millions of plays, so a wrong idea shared by both sides would have to get past this
        // table first.
        EXPECT_EQ(referenceType(k.cards), k.type) << "reference: " << k.what;
    }
}

TEST(GameLogicLL, TypeOfThreeOrMoreCardsDoesNotDependOnTheirOrder) {
    L logic;
    Cards cards = faces({9, 9, 9, 10, 10, 10, 3, 4});
    // Reversing puts the wings 3 and 4 in front of the triples, so the plane cannot be found by
    // looking at the first cards alone.
    std::reverse(cards.begin(), cards.end());
    EXPECT_EQ(typeOf(logic, cards), kPlane);
    // The jokers are apart and the small one comes first, which would spoil a rocket. Among six
    // cards they are just the two extra cards of the four fives.
    Cards rocketWithFour = {SJ, c(0, 5), BJ, c(1, 5), c(2, 5), c(3, 5)};
    EXPECT_EQ(typeOf(logic, rocketWithFour), kFourTwo);
}

TEST(GameLogicLL, MoreThanTwentyCardsAreNoPlay) {
    L logic;
    // Eleven pairs in a row from the threes to the kings: only the length of 22 makes this no
    // play.
    Cards cards = faces({3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13});
    EXPECT_EQ(typeOf(logic, cards), kInvalid);
    // The list is in descending order, so this cuts off the threes. The pairs from four to king
    // remain, ten in a row, which is the longest length still accepted.
    cards.resize(20);
    EXPECT_EQ(typeOf(logic, cards), kLongPairStraight);
}

// Bytes that are no cards of one deck take the sorted analysis: an empty slot reads as a
// king, a card listed twice counts twice, and a run longer than four is no group.
TEST(GameLogicLL, EmptySlotsAndRepeatedCardsAreClassifiedByTheirValues) {
    L logic;
    const struct { Cards cards; uint8_t type; const char* what; } cases[] = {
        {{c(0, 13), c(1, 13), 0x00}, kTriple, "two kings and an empty slot"},
        {{0x00, 0x00}, kPair, "two empty slots"},
        {{0x00, 0x00, 0x00, 0x00}, kBomb, "four empty slots"},
        {{c(0, 13), c(1, 13), c(2, 13), c(3, 13), 0x00}, kInvalid, "five of a value"},
        {{c(0, 5), c(0, 5), c(0, 5)}, kTriple, "one card three times"},
        {{c(0, 9), c(0, 10), c(0, 11), c(0, 12), 0x00}, kStraight, "9 to Q and an empty slot"},
    };
    for (const auto& k : cases) EXPECT_EQ(typeOf(logic, k.cards), k.type) << k.what;
}

TEST(GameLogicLL, ARepeatedCardIsTypedLikeTheCardOfTheSameValueItStandsFor) {
    L logic;
    Rng rng(23);
    int repeated = 0;
    for (int round = 0; round < 4000; ++round) {
        Cards pool = fullDeck();
        // Draws one of the types 1 to 13 and builds a play of it from the deck.
        Cards cards = PlayMaker(pool, rng).make(uint8_t(1 + rng.below(13)));
        // Plays of one or two cards are left out: the shuffle below could turn a rocket around and
        // change its type for another reason.
        if (cards.size() < 3) continue;
        // Replace one card by another card of the same value in the play.
        const size_t i = rng.below(unsigned(cards.size()));
        // The list's own size stands for no match found. A card without a partner of its value
        // leaves j there, and the round is skipped.
        size_t j = cards.size();
        for (size_t k = 0; k < cards.size(); ++k)
            if (k != i && rankOf(cards[k]) == rankOf(cards[i])) j = k;
        if (j == cards.size()) continue;
        const uint8_t type = typeOf(logic, cards);
        // The play now holds one byte twice, while the count of each value is unchanged. A triple
        // 0x05, 0x15, 0x25 may become 0x15, 0x15, 0x25 and must still be a triple.
        cards[i] = cards[j];
        shuffle(cards, rng);
        ASSERT_EQ(typeOf(logic, cards), type);
        ++repeated;
    }
    // Rounds are skipped in several places above, so this makes sure that enough of them reached
    // the comparison.
    EXPECT_GT(repeated, 1000);
}

// Every combination of one to five cards of the deck, against the classification by counts.
TEST(GameLogicLL, EveryPlayOfUpToFiveCardsMatchesTheReference) {
    L logic;
    const Cards deck = fullDeck();
    int rank[54];
    for (int i = 0; i < 54; ++i) rank[i] = rankOf(deck[i]);
    // How many cards of each value the current play holds, indexed by value up to the big joker's
    // 17. The loops below keep it in step with cards[], which saves counting again for each of the
    // millions of plays.
    int count[18] = {};
    uint8_t cards[5];
    long checked = 0, failures = 0;
    // Compares the first n entries of cards with the reference. The caller must have brought count
    // up to exactly those cards.
    const auto check = [&](int n) {
        const uint8_t want = referenceType(count, n, true);
        const uint8_t got = logic.GetCardType(cards, uint8_t(n));
        // The analysis, which bytes that are no cards of one deck take, agrees too.
        const uint8_t analysed = n >= 3 ? logic_ll::cardTypeByAnalysis(cards, unsigned(n)) : want;
        ++checked;
        // The failure counter goes up only when an answer differs, and only the first ten are
        // printed. The rest are still counted for the check at the end, so a broken rule does not
        // flood the output.
        if ((got != want || analysed != want) && ++failures <= 10) {
            std::string text;
            for (int i = 0; i < n; ++i) text += " " + std::to_string(cards[i]);
            ADD_FAILURE() << "cards" << text << ": got " << int(got) << " / " << int(analysed) << " want " << int(want);
        }
    };
    for (int a = 0; a < 54; ++a) {
        cards[0] = deck[a];
        // Each level adds its card before going deeper and takes it off again on the way out, so
        // count is all zeros when the next first card begins. A new exit from one of these loops
        // would have to keep that balance.
        ++count[rank[a]];
        check(1);
        // Starts from 0 and not from a + 1, because both orders of a pair have to be tried: big
        // joker, small joker is a rocket and the reverse is not.
        for (int b = 0; b < 54; ++b) {
            if (b == a) continue;
            // Two cards are taken in the order given.
            int two[18] = {};
            ++two[rank[a]];
            ++two[rank[b]];
            const uint8_t pair[2] = {deck[a], deck[b]};
            const uint8_t want = referenceType(two, 2, deck[a] == BJ && deck[b] == SJ);
            EXPECT_EQ(logic.GetCardType(pair, 2), want);
        }
        // From here on each set of cards is built once, in deck order, since three or more cards
        // are typed without regard to order. Two cards are not checked again at this level.
        for (int b = a + 1; b < 54; ++b) {
            cards[1] = deck[b];
            ++count[rank[b]];
            for (int d = b + 1; d < 54; ++d) {
                cards[2] = deck[d];
                ++count[rank[d]];
                check(3);
                for (int e = d + 1; e < 54; ++e) {
                    cards[3] = deck[e];
                    ++count[rank[e]];
                    check(4);
                    for (int f = e + 1; f < 54; ++f) {
                        cards[4] = deck[f];
                        ++count[rank[f]];
                        check(5);
                        --count[rank[f]];
                    }
                    --count[rank[e]];
                }
                --count[rank[d]];
            }
            --count[rank[b]];
        }
        --count[rank[a]];
    }
    // The number of ways to choose 1, 3, 4 and 5 cards out of 54, for example 54 * 53 * 52 / 6 =
    // 24804. A loop that left out or repeated a play would miss this sum. The pairs are tested
    // outside check() and are not part of it.
    EXPECT_EQ(checked, 54L + 24804L + 316251L + 3162510L);
    EXPECT_EQ(failures, 0);
}

// Longer lists: random plays of every type and random handfuls, against the reference.
TEST(GameLogicLL, LongerPlaysMatchTheReference) {
    L logic;
    Rng rng(11);
    int seen[14] = {};
    for (int round = 0; round < 10000; ++round) {
        Cards pool = fullDeck();
        Cards cards;
        // Even rounds build a play of a drawn type, because random handfuls would seldom hit the
        // rare ones. Odd rounds take 6 to 20 random cards, which also tries lists that fit no
        // type.
        if (round % 2 == 0) {
            const uint8_t type = uint8_t(1 + rng.below(13));
            cards = PlayMaker(pool, rng).make(type);
            // The maker may come back with nothing for the type asked for, and such a round is
            // passed over.
            if (cards.empty()) continue;
            // Checks the generator against the reference while the cards are still in the order
            // they were made, so a fault in the maker is not taken for one in the rules.
            ASSERT_EQ(referenceType(cards), type);
        } else {
            shuffle(pool, rng);
            cards.assign(pool.begin(), pool.begin() + 6 + rng.below(15));
        }
        shuffle(cards, rng);
        // The shuffle may have put the small joker first, so two cards are brought back to playing
        // order. Longer plays stay mixed on purpose.
        if (cards.size() == 2) sortDescending(cards);
        const uint8_t want = referenceType(cards);
        ++seen[want];
        ASSERT_EQ(typeOf(logic, cards), want) << "round " << round;
        // The analysis is compared directly as well, since ordinary cards need not take that way
        // through GetCardType.
        if (cards.size() >= 3) {
            ASSERT_EQ(logic_ll::cardTypeByAnalysis(cards.data(), unsigned(cards.size())), want) << "round " << round;
        }
    }
    // Without this the test could pass while a type had never come up at all.
    for (int t = 1; t <= 13; ++t) EXPECT_GT(seen[t], 0) << "type " << t;
}

// ---------------------------------------------------------------------------------

bool beats(const L& logic, const Cards& first, const Cards& next) {
    // The play on the table comes first and the one that wants to beat it second; the two counts
    // follow in the same order. True means that next wins.
    return logic.CompareCard(first.data(), next.data(), uint8_t(first.size()), uint8_t(next.size()));
}

TEST(GameLogicLL, ComparisonOfPlays) {
    L logic;
    const Cards rocket = {BJ, SJ};
    // Plays of equal length and type are compared by their main cards and must be strictly higher.
    // Planes add up the values of their triples, as many as the first play has. Four bare triples
    // 3 to 6 give 18, and 777 888 999 with wings gives 7 + 8 + 9 plus 13 for the empty place, 37,
    // so it wins. Bombs and the rocket stand outside the rule of equal length.
    const struct { Cards first, next; bool beats; const char* what; } cases[] = {
        {faces({9}), faces({10}), true, "higher single"},
        {faces({10}), faces({10}), false, "equal single"},
        {faces({1}), faces({2}), true, "two beats ace"},
        {faces({2}), {SJ}, true, "small joker beats two"},
        {{SJ}, {BJ}, true, "big joker beats small joker"},
        {faces({9, 9}), faces({2, 2}), true, "pair of twos"},
        {faces({9, 9}), faces({9, 9, 9}), false, "different count"},
        {faces({3, 4, 5, 6, 7}), faces({4, 5, 6, 7, 8}), true, "higher straight"},
        {faces({3, 4, 5, 6, 7}), faces({4, 5, 6, 7, 8, 9}), false, "longer straight"},
        {faces({3, 3, 4, 4, 5, 5, 6, 6}), faces({4, 4, 5, 5, 6, 6, 7, 7}), true, "33-66 beaten by 44-77"},
        {faces({3, 3, 4, 4, 5, 5}), faces({4, 4, 5, 5, 6, 6, 7, 7}), false, "pair straights of other length"},
        {faces({9, 9, 9, 2}), faces({10, 10, 10, 3}), true, "triple with one: the triple counts"},
        {faces({9, 9, 9, 3}), faces({8, 8, 8, 2}), false, "triple with one: the wing does not count"},
        {faces({9, 9, 9, 3, 3}), faces({10, 10, 10, 4, 4}), true, "triple with a pair"},
        {faces({9, 9, 9, 3}), faces({10, 10, 10, 4, 4}), false, "triple with one against with a pair"},
        {faces({5, 5, 5, 5, 3, 4}), faces({6, 6, 6, 6, 3, 4}), true, "four with two: the four counts"},
        {faces({5, 5, 5, 5, 1, 2}), faces({6, 6, 6, 6, 3, 4}), true, "four with two: wings do not count"},
        {faces({5, 5, 5, 5, 3, 3, 4, 4}), faces({6, 6, 6, 6, 7, 7, 8, 8}), true, "four with two pairs"},
        {faces({3, 3, 3, 4, 4, 4}), faces({4, 4, 4, 5, 5, 5}), true, "higher plane"},
        {faces({3, 3, 3, 4, 4, 4, 9, 10}), faces({5, 5, 5, 6, 6, 6, 3, 4}), true, "plane with wings"},
        {faces({5, 5, 5, 6, 6, 6, 3, 4}), faces({3, 3, 3, 4, 4, 4, 9, 10}), false, "lower plane, higher wings"},
        // The next play's missing triples read as empty slots, 13 each.
        {faces({3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}), faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 4, 5}), true,
         "three triples and wings against four bare triples"},
        {faces({10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13}), faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 4, 5}),
         false, "missing triple counts 13: 7+8+9+13 < 10+11+12+13"},
        {faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 4, 5}), faces({4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7}), false,
         "only as many triples as the first play has are added: 7+6+5 < 9+8+7"},
        {faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 4, 5}), faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10, 10}), true,
         "the highest three of four triples: 10+9+8 > 9+8+7"},
        {faces({9}), faces({3, 3, 3, 3}), true, "bomb beats a single"},
        {faces({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1}), faces({3, 3, 3, 3}), true, "bomb beats a long straight"},
        {faces({5, 5, 5, 5, 3, 4}), faces({3, 3, 3, 3}), true, "bomb beats four with two"},
        {faces({3, 3, 3, 3}), faces({4, 4, 4, 4}), true, "higher bomb"},
        {faces({4, 4, 4, 4}), faces({3, 3, 3, 3}), false, "lower bomb"},
        {faces({4, 4, 4, 4}), faces({2, 2}), false, "pair against a bomb"},
        {faces({3, 3, 3, 3}), faces({4, 4, 4, 4, 5, 6}), false, "four with two against a bomb"},
        {faces({2, 2, 2, 2}), rocket, true, "rocket beats the highest bomb"},
        {faces({3}), rocket, true, "rocket beats a single"},
        {faces({3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10}), rocket, true, "rocket beats a long play"},
        {rocket, faces({2, 2, 2, 2}), false, "no bomb beats the rocket"},
        {rocket, faces({3, 3, 3, 3}), false, "no bomb beats the rocket"},
        {rocket, rocket, false, "not even another rocket"},
        {rocket, {BJ}, false, "single against the rocket"},
        {faces({9}), {SJ, BJ}, false, "jokers in the wrong order are no play"},
        {faces({9}), faces({10, 11}), false, "invalid next"},
        {faces({9, 10}), faces({3, 3, 3, 3}), true, "bomb after an invalid first"},
        {faces({9, 10}), faces({10}), false, "single after an invalid first"},
    };
    for (const auto& k : cases) EXPECT_EQ(beats(logic, k.first, k.next), k.beats) << k.what;
}

// ---------------------------------------------------------------------------------

TEST(GameLogicLL, RemoveCardTakesEachCardOnceAndClosesTheGaps) {
    L logic;
    // The last column is the whole array, including the places behind the cards that are left.
    // Taking c(2, 5) out of four cards moves c(3, 6) forward and leaves its old copy in the last
    // place, so a caller has to lower its own count. If one of the cards to remove is not found,
    // the list stays exactly as it was, even when others did match.
    const struct { Cards list, remove; bool ok; Cards after; } cases[] = {
        {{c(0, 3), c(1, 4), c(2, 5), c(3, 6)}, {c(2, 5)}, true, {c(0, 3), c(1, 4), c(3, 6), c(3, 6)}},
        {{c(0, 3), c(1, 4), c(2, 5), c(3, 6)}, {c(3, 6), c(0, 3)}, true, {c(1, 4), c(2, 5), c(2, 5), c(3, 6)}},
        {{c(0, 3), c(0, 3), c(2, 5)}, {c(0, 3)}, true, {c(0, 3), c(2, 5), c(2, 5)}},
        {{c(0, 3), c(1, 4)}, {c(0, 3), c(0, 3)}, false, {c(0, 3), c(1, 4)}},
        {{c(0, 3), c(1, 4)}, {c(2, 9)}, false, {c(0, 3), c(1, 4)}},
        {{c(0, 3), c(1, 4)}, {}, true, {c(0, 3), c(1, 4)}},
        {{c(0, 3), c(1, 4)}, {c(1, 4), c(0, 3)}, true, {c(0, 3), c(1, 4)}},
        // A zero byte is matched once like any card; a removed slot is never matched again.
        {{0x00, c(0, 3), c(2, 5)}, {c(2, 5)}, true, {0x00, c(0, 3), c(2, 5)}},
        {{c(0, 3), 0x00}, {c(0, 3), 0x00}, true, {c(0, 3), 0x00}},
        {{c(0, 3), c(1, 4)}, {c(0, 3), 0x00}, false, {c(0, 3), c(1, 4)}},
    };
    for (const auto& k : cases) {
        Cards list = k.list;
        EXPECT_EQ(logic.RemoveCard(k.remove.data(), uint8_t(k.remove.size()), list.data(), uint8_t(list.size())), k.ok);
        EXPECT_EQ(list, k.after);
    }
    // The card is present, so it is the length of 21 that gets the call refused, again without a
    // change to the list.
    Cards big(21, c(0, 3));
    const uint8_t three = c(0, 3);
    EXPECT_FALSE(logic.RemoveCard(&three, 1, big.data(), uint8_t(big.size())));
    EXPECT_EQ(big, Cards(21, c(0, 3)));
}

TEST(GameLogicLL, ShuffleDrawsPositionsWithTheFortyEightBitGenerator) {
    L logic;
    for (long seed : {1L, 42L, 20260101L}) {
        // The generator's state belongs to the whole process. Seeding it again with the same
        // number before the replay below gives the same draws, provided nothing else calls it in
        // between.
        srand48(seed);
        uint8_t shuffled[54];
        logic.RandCardList(shuffled, 54);
        EXPECT_EQ(std::set<uint8_t>(shuffled, shuffled + 54).size(), size_t(54));
        // Position i is drawn as lrand48() mod (54 - i); the last card moves into the gap.
        srand48(seed);
        Cards deck = fullDeck();
        for (int i = 0; i < 54; ++i) {
            // At i = 0 the draw is from places 0 to 53, at i = 1 from 0 to 52. The modulus shrinks
            // along with the part of the deck that is still undealt.
            const long p = lrand48() % (54 - i);
            ASSERT_EQ(shuffled[i], deck[p]) << "seed " << seed << " position " << i;
            // Place 53 - i is the last undealt card. Moving it into the gap keeps the remaining
            // cards together at the front, and when p is that last place the move changes nothing.
            deck[p] = deck[53 - i];
        }
    }
}

TEST(GameLogicLL, ShuffleOfFewerCardsUsesTheFrontOfTheDeck) {
    L logic;
    srand48(5);
    uint8_t cards[60];
    // A byte that is no card marks the untouched places, so writing past the requested count can
    // be seen.
    std::memset(cards, 0xEE, sizeof(cards));
    logic.RandCardList(cards, 17);
    std::set<uint8_t> drawn(cards, cards + 17);
    // Seventeen cards asked for are the first seventeen of the table in some order, not a random
    // pick from the whole deck.
    EXPECT_EQ(drawn, std::set<uint8_t>(L::m_cbCardData, L::m_cbCardData + 17));
    EXPECT_EQ(cards[17], 0xEE);

    logic.RandCardList(cards, 0);   // nothing drawn, nothing divided by zero
    // Marks the array afresh, since the earlier call has left cards in its first 17 places.
    std::memset(cards, 0xEE, sizeof(cards));
    logic.RandCardList(cards, 60);  // at most the 54 cards of the deck
    EXPECT_EQ(std::set<uint8_t>(cards, cards + 54).size(), size_t(54));
    // Place 54 would be the first one beyond the deck, and it must keep its mark although 60 cards
    // were asked for.
    EXPECT_EQ(cards[54], 0xEE);
}

TEST(GameLogicLL, ResetClearsTheHandStateButKeepsTheTrialRoom) {
    L logic;
    // Looks at a fresh object before anything is set, so these starting values come from
    // construction and not from resetData().
    EXPECT_FALSE(logic.m_bTrial);
    EXPECT_EQ(logic.m_nHintCount, 0);
    logic.m_bTrial = true;
    logic.m_nTrialValue = 5000;
    // Every field checked after the reset gets a value other than its cleared one first, otherwise
    // the checks would prove nothing. The array entries lie partly beyond the first place, such as
    // [1][4], to catch a reset that clears only the beginning.
    logic.m_bLeftCardsLive = true;
    logic.m_bNoBiggerCard = true;
    logic.m_nMultiple = 6;
    logic.m_nScores[2] = -300;
    logic.m_cbShownCardData[1][4] = c(1, 9);
    logic.m_cbHintCardData[0] = c(1, 9);
    logic.m_nHintCount = 1;
    logic.m_cbBottomCardData[2] = SJ;
    logic.resetData();
    // The trial flag and its value describe the room and not the hand, so they must survive from
    // one hand to the next. A new field that belongs to the room needs the same treatment.
    EXPECT_TRUE(logic.m_bTrial);
    EXPECT_EQ(logic.m_nTrialValue, 5000);
    EXPECT_FALSE(logic.m_bLeftCardsLive);
    EXPECT_FALSE(logic.m_bNoBiggerCard);
    EXPECT_EQ(logic.m_nMultiple, 0);
    EXPECT_EQ(logic.m_nScores[2], 0);
    EXPECT_EQ(logic.m_cbShownCardData[1][4], 0);
    EXPECT_EQ(logic.m_cbHintCardData[0], 0);
    EXPECT_EQ(logic.m_nHintCount, 0);
    EXPECT_EQ(logic.m_cbBottomCardData[2], 0);
}

}  // namespace
