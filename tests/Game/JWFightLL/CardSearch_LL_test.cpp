// The play search of the Fight the Landlord rules: the cards proposed against each kind
// of play, and random deals checked against a brute-force search of the hand.
#include "Game/JWFightLL/GameLogic_LL.h"

#include "tests/Game/JWFightLL/PlayGenerator_LL.h"
#include "tests/Game/JWFightLL/ReferenceRules_LL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace ll_test;

namespace {

using L = CGameLogic_LL;

constexpr uint8_t c(int suit, int face) { return uint8_t(suit << 4 | face); }
constexpr uint8_t SJ = 0x4E, BJ = 0x4F;

// Faces (3..13, 1 ace, 2 two, 16/17 jokers) in consecutive suits per face, sorted.
Cards faces(std::initializer_list<int> list) {
    int used[16] = {};
    Cards cards;
    for (int f : list) {
        if (f == 16) cards.push_back(SJ);
        else if (f == 17) cards.push_back(BJ);
        else cards.push_back(c(used[f]++, f));
    }
    sortDescending(cards);
    return cards;
}

std::string show(const Cards& cards) {
    static const char* names = "?A23456789TJQK";
    std::string text;
    for (uint8_t card : cards) {
        if (!text.empty()) text += ' ';
        if (card == SJ) text += "sj";
        else if (card == BJ) text += "BJ";
        else text += std::string(1, names[card & 0x0F]) + char('a' + (card >> 4));
    }
    return text;
}

struct Search {
    bool found;
    Cards cards;
    bool restCleared;
};

Search search(const L& logic, const Cards& hand, const Cards& turn) {
    tagOutCardResult_LL result;
    std::memset(&result, 0xCD, sizeof(result));
    Search s;
    s.found = logic.judgeSendCard(hand.data(), uint8_t(hand.size()), turn.data(), uint8_t(turn.size()), result, true);
    s.cards.assign(result.cbResultCard, result.cbResultCard + std::min<int>(result.cbCardCount, 20));
    s.restCleared = true;
    for (int i = result.cbCardCount; i < 20; ++i) s.restCleared = s.restCleared && result.cbResultCard[i] == 0;
    return s;
}

bool beats(const L& logic, const Cards& first, const Cards& next) {
    return logic.CompareCard(first.data(), next.data(), uint8_t(first.size()), uint8_t(next.size()));
}

TEST(CardSearchLL, ProposesTheCardsTheRulesName) {
    L logic;
    const struct { Cards hand, turn; bool found; Cards result; const char* what; } cases[] = {
        // Free lead: the lowest card with every card of its value, lowest position first.
        {faces({4, 4, 7, 9, 2}), {}, true, {c(0, 4), c(1, 4)}, "free lead: the lowest pair"},
        {faces({3, 3, 3, 3, 5}), {}, true, {c(0, 3), c(1, 3), c(2, 3), c(3, 3)}, "free lead: the lowest four"},
        {{BJ, SJ}, {}, true, {SJ}, "free lead: the small joker"},
        {faces({6, 8}), {SJ, BJ}, true, {c(0, 6)}, "a turn that is no play is a free lead"},
        // Singles, pairs, triples: singles first, then a card of a pair, then of a triple.
        {faces({3, 5, 8, 11, 11}), faces({10}), true, {c(1, 11)}, "single 10 against J J: one J"},
        {faces({3, 5, 8, 11, 11, 12}), faces({10}), true, {c(0, 12)}, "a single above before a pair"},
        {faces({3, 5, 9, 9, 9}), faces({8}), true, {c(2, 9)}, "single from a triple"},
        {faces({3, 4, 4, 9, 9, 9}), faces({6, 6}), true, {c(2, 9), c(1, 9)}, "pair from a triple"},
        {faces({5, 5, 7, 7, 13, 13}), faces({6, 6}), true, {c(1, 7), c(0, 7)}, "lowest pair above"},
        {faces({3, 9, 9, 9, 9}), faces({8}), true, {c(3, 9), c(2, 9), c(1, 9), c(0, 9)},
         "a four is never split: the bomb"},
        {faces({4, 4, 4, 12, 12, 12}), faces({10, 10, 10}), true, {c(2, 12), c(1, 12), c(0, 12)}, "triple"},
        // Straights: candidate tops from the low end; the first of each value below it.
        {faces({3, 4, 5, 6, 7, 8, 9, 9, 1}), faces({3, 4, 5, 6, 7}), true,
         {c(0, 8), c(0, 7), c(0, 6), c(0, 5), c(0, 4)}, "straight one higher"},
        {faces({3, 4, 5, 6, 7, 8, 9, 9, 1}), faces({4, 5, 6, 7, 8}), true,
         {c(0, 9), c(0, 8), c(0, 7), c(0, 6), c(0, 5)}, "the lower-suit nine is the first candidate"},
        {faces({10, 11, 12, 13, 1, 2}), faces({9, 10, 11, 12, 13}), true,
         {c(0, 1), c(0, 13), c(0, 12), c(0, 11), c(0, 10)}, "up to the ace"},
        {faces({11, 12, 13, 1, 2}), faces({10, 11, 12, 13, 1}), false, {}, "no straight above the ace"},
        {faces({4, 5, 6, 7}), faces({3, 4, 5, 6, 7}), false, {}, "fewer cards than the straight"},
        // Pair straights.
        {faces({5, 5, 6, 6, 6, 7, 7, 8, 8, 1}), faces({3, 3, 4, 4, 5, 5}), true,
         {c(1, 7), c(0, 7), c(2, 6), c(1, 6), c(1, 5), c(0, 5)}, "pair straight, a pair out of a triple"},
        {faces({4, 4, 5, 5, 6, 6, 7, 7, 9, 9}), faces({3, 3, 4, 4, 5, 5, 6, 6}), true,
         {c(1, 7), c(0, 7), c(1, 6), c(0, 6), c(1, 5), c(0, 5), c(1, 4), c(0, 4)}, "44-77 beats 33-66"},
        {faces({13, 13, 1, 1, 2, 2, 2}), faces({11, 11, 12, 12, 13, 13}), false, {}, "no pair straight with twos"},
        // Triple with one or with a pair: the triple, then wings from the rest.
        {faces({3, 5, 5, 9, 9, 9, 13}), faces({7, 7, 7, 4}), true, {c(2, 9), c(1, 9), c(0, 9), c(0, 3)},
         "lowest single as the wing"},
        {faces({5, 5, 9, 9, 9}), faces({7, 7, 7, 4}), true, {c(2, 9), c(1, 9), c(0, 9), c(1, 5)},
         "one card of a pair as the wing"},
        {faces({2, 2, 2, 3}), faces({1, 1, 1, 13}), true, {c(2, 2), c(1, 2), c(0, 2), c(0, 3)},
         "a triple of twos with one"},
        {faces({3, 4, 4, 9, 9, 9, 12, 12, 12}), faces({7, 7, 7, 3, 3}), true,
         {c(2, 9), c(1, 9), c(0, 9), c(1, 4), c(0, 4)}, "lowest pair as the wing"},
        {faces({9, 9, 9, 12, 12, 12, 3}), faces({7, 7, 7, 3, 3}), true,
         {c(2, 9), c(1, 9), c(0, 9), c(2, 12), c(1, 12)}, "two cards of a triple as the pair"},
        {faces({9, 9, 9, 3, 4, 5}), faces({7, 7, 7, 3, 3}), false, {}, "no pair for the wing"},
        // Planes.
        {faces({7, 7, 7, 8, 8, 8, 9}), faces({3, 3, 3, 4, 4, 4}), true,
         {c(2, 8), c(1, 8), c(0, 8), c(2, 7), c(1, 7), c(0, 7)}, "bare plane"},
        {faces({5, 5, 5, 6, 6, 6, 9, 10, 10, 13, 1}), faces({3, 3, 3, 4, 4, 4, 7, 8}), true,
         {c(0, 13), c(0, 9), c(2, 6), c(1, 6), c(0, 6), c(2, 5), c(1, 5), c(0, 5)},
         "plane with the two lowest singles as wings"},
        {faces({7, 7, 7, 8, 8, 8, 9, 9, 10, 10, 10, 12, 12}), faces({3, 3, 3, 4, 4, 4, 5, 5, 6, 6}), true,
         {c(1, 12), c(0, 12), c(1, 9), c(0, 9), c(2, 8), c(1, 8), c(0, 8), c(2, 7), c(1, 7), c(0, 7)},
         "plane with the two lowest pairs"},
        {faces({7, 7, 7, 7, 8, 8, 8, 5, 5, 5}), faces({3, 3, 3, 4, 4, 4}), true,
         {c(2, 8), c(1, 8), c(0, 8), c(3, 7), c(2, 7), c(1, 7)}, "bare plane out of a four"},
        {faces({1, 1, 1, 2, 2, 2, 3, 4}), faces({12, 12, 12, 13, 13, 13}), false, {},
         "AAA 222 is no plane, though its triples are consecutive"},
        {faces({7, 7, 7, 8, 8, 8, 9, 9, 9, 3, 4, 5, 13}), faces({3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}), true,
         {c(2, 9), c(1, 9), c(0, 9), c(2, 8), c(1, 8), c(0, 8), c(2, 7), c(1, 7), c(0, 7), c(0, 5), c(0, 4), c(0, 3)},
         "three triples with wings beat four bare triples"},
        {faces({8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 3, 4, 5, 6, 13}),
         faces({3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 8, 8}), true,
         {c(2, 11), c(1, 11), c(0, 11), c(2, 10), c(1, 10), c(0, 10), c(2, 9), c(1, 9), c(0, 9), c(2, 8), c(1, 8),
          c(0, 8), c(0, 6), c(0, 5), c(0, 4), c(0, 3)},
         "single wings need no spare pairs"},
        // Only bombs or the rocket beat a four with two, a bomb or a higher bomb.
        {faces({9, 9, 9, 9, 10, 10, 10, 10, 3, 4}), faces({5, 5, 5, 5, 3, 4}), true,
         {c(3, 9), c(2, 9), c(1, 9), c(0, 9)}, "four with two: the lowest bomb"},
        {faces({3, 4, 5, 6, 7, 8}), faces({5, 5, 5, 5, 9, 9, 10, 10}), false, {}, "four with two pairs"},
        {faces({5, 5, 5, 5, 9, 9, 9, 9, 2, 2, 2, 2}), faces({7, 7, 7, 7}), true,
         {c(3, 9), c(2, 9), c(1, 9), c(0, 9)}, "the lowest bomb above the bomb"},
        {{BJ, SJ, c(0, 3)}, faces({2, 2, 2, 2}), true, {BJ, SJ}, "the rocket over the highest bomb"},
        {{BJ, SJ, c(0, 3)}, faces({2}), true, {SJ}, "a single joker before the rocket"},
        {{BJ, SJ, c(0, 3)}, {SJ}, true, {BJ}, "big joker over small joker"},
        {{BJ, SJ, c(0, 3)}, {BJ}, false, {}, "no rocket over a big joker"},
        {faces({3, 3, 3, 3, 2, 2, 2, 2}), {BJ, SJ}, false, {}, "nothing beats the rocket"},
        {{}, faces({5}), false, {}, "empty hand"},
        {{}, {}, false, {}, "empty hand, free lead"},
    };
    for (const auto& k : cases) {
        const Search s = search(logic, k.hand, k.turn);
        EXPECT_EQ(s.found, k.found) << k.what;
        EXPECT_EQ(show(s.cards), show(k.result)) << k.what;
        EXPECT_TRUE(s.restCleared) << k.what;
    }
}

// The plane test compares the hand's runs with the table's lowest triple, whatever order
// the table's triples arrive in: against 333 444 555 666 given lowest first, the run of
// 444..777 is proposed bare, not three of its triples with wings.
TEST(CardSearchLL, PlaneOnTheTableIsMeasuredFromItsLowestTriple) {
    L logic;
    const Cards hand = faces({4, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 9});
    Cards turn;
    for (int face = 3; face <= 6; ++face)
        for (int suit = 3; suit >= 1; --suit) turn.push_back(c(suit, face));
    const Search s = search(logic, hand, turn);
    EXPECT_TRUE(s.found);
    EXPECT_EQ(show(s.cards), show(faces({7, 7, 7, 6, 6, 6, 5, 5, 5, 4, 4, 4})));
}

// ---------------------------------------------------------------------------------
// Brute force: every sub-multiset of the hand's ranks with the turn's card count, built
// from the hand's own cards; those that form a play at all are tried with the comparison.

class BruteForce {
public:
    BruteForce(const L& logic, const Cards& hand, const Cards& turn)
        : m_logic(logic), m_turn(turn), m_turnType(referenceType(turn)) {
        for (uint8_t card : hand) m_byRank[rankOf(card)].push_back(card);
        for (auto& cards : m_byRank) sortDescending(cards);
        // Cards the hand holds of each rank and every lower one.
        for (int r = 3; r <= 17; ++r) m_capacity[r] = m_capacity[r - 1] + int(m_byRank[r].size());
    }

    // A play of the hand that beats the turn, or empty.
    Cards beatingPlay() {
        // Bombs and the rocket, whatever the count of cards.
        for (int r = 3; r <= 15; ++r) {
            if (m_byRank[r].size() == 4 && beats(m_logic, m_turn, m_byRank[r])) return m_byRank[r];
        }
        if (!m_byRank[16].empty() && !m_byRank[17].empty()) {
            const Cards rocket = {BJ, SJ};
            if (beats(m_logic, m_turn, rocket)) return rocket;
        }
        // Four with two needs a four, which is a bomb, tried above; nothing but a bomb or
        // the rocket beats a bomb or the rocket. Other plays hold no rank more than three
        // times, straights once and pair straights twice.
        if (m_turnType == kFourTwo || m_turnType == kFourTwoPairs || m_turnType == kBomb || m_turnType == kRocket)
            return {};
        m_most = m_turnType == kStraight ? 1 : (m_turnType == kPairStraight || m_turnType == kLongPairStraight) ? 2 : 3;
        m_size = 0;
        if (dfs(17, int(m_turn.size()))) return Cards(m_play, m_play + m_size);
        return {};
    }

private:
    bool dfs(int rank, int remaining) {
        if (remaining == 0) {
            // Only a play of the turn's own type can beat it (bombs and the rocket are tried above).
            if (referenceType(m_count, m_size, true) != m_turnType) return false;
            return m_logic.CompareCard(m_turn.data(), m_play, uint8_t(m_turn.size()), uint8_t(m_size));
        }
        if (rank < 3 || m_capacity[rank] < remaining) return false;
        const int most = std::min({int(m_byRank[rank].size()), remaining, m_most});
        for (int x = most; x >= 0; --x) {
            for (int i = 0; i < x; ++i) m_play[m_size++] = m_byRank[rank][i];
            m_count[rank] = x;
            if (dfs(rank - 1, remaining - x)) return true;
            m_size -= x;
        }
        m_count[rank] = 0;
        return false;
    }

    const L& m_logic;
    const Cards& m_turn;
    const uint8_t m_turnType;
    Cards m_byRank[18];
    int m_capacity[18] = {};
    int m_count[18] = {};
    int m_most = 3;
    uint8_t m_play[20] = {};
    int m_size = 0;
};

bool madeOfHand(const Cards& play, Cards hand) {
    for (uint8_t card : play) {
        auto it = std::find(hand.begin(), hand.end(), card);
        if (it == hand.end()) return false;
        hand.erase(it);
    }
    return true;
}

// A plane of `count` cards, of another number of triples when the count allows one.
Cards planeOfOtherShape(PlayMaker& maker, size_t count, Rng& rng) {
    std::vector<std::pair<int, int>> shapes;   // triples, shape
    for (int triples = 2; triples <= 6; ++triples)
        for (int shape = 0; shape < 3; ++shape)
            if (size_t(triples * (3 + shape)) == count) shapes.push_back({triples, shape});
    const auto pick = shapes[rng.below(unsigned(shapes.size()))];
    return maker.makePlane(pick.first, pick.second);
}

// Random deals against random plays of every type: a proposal is a play of the hand that
// beats the table; no proposal means the hand holds no such play at all.
TEST(CardSearchLL, RandomDealsAgreeWithTheBruteForceSearch) {
    L logic;
    Rng rng(2026);
    int found[14] = {}, notFound[14] = {};
    for (uint8_t type = 1; type <= 13; ++type) {
        for (int round = 0; round < 450; ++round) {
            Cards pool = fullDeck();
            shuffle(pool, rng);
            PlayMaker maker(pool, rng);
            const Cards turn = maker.make(type);
            ASSERT_FALSE(turn.empty());
            const size_t handSize = round % 2 == 0 ? 17 : 20;
            Cards hand;
            if (round % 3 == 0) {
                // Give the hand a play of the same type to make beating it likelier.
                hand = maker.make(type);
            } else if (round % 3 == 1 && type == kPlane) {
                // Or a plane of the same count of cards in another shape: four bare
                // triples against three with wings, and so on.
                hand = planeOfOtherShape(maker, turn.size(), rng);
            }
            // Every third hand holds no bomb and no rocket, so that only plays of the
            // table's own type can beat it.
            const bool noBombs = round % 3 == 1;
            int held[18] = {};
            for (uint8_t card : hand) ++held[rankOf(card)];
            for (uint8_t card : pool) {
                if (hand.size() >= handSize) break;
                const int rank = rankOf(card);
                if (noBombs && (held[rank] == 3 || (rank >= 16 && held[33 - rank] > 0))) continue;
                ++held[rank];
                hand.push_back(card);
            }
            shuffle(hand, rng);

            const Search s = search(logic, hand, turn);
            const std::string where = "type " + std::to_string(type) + " round " + std::to_string(round) +
                                      "\n hand " + show(hand) + "\n turn " + show(turn);
            ASSERT_TRUE(s.restCleared) << where;
            if (s.found) {
                ++found[type];
                ASSERT_FALSE(s.cards.empty()) << where;
                ASSERT_TRUE(madeOfHand(s.cards, hand)) << where << "\n play " << show(s.cards);
                ASSERT_TRUE(beats(logic, turn, s.cards)) << where << "\n play " << show(s.cards);
                Cards sorted = s.cards;
                sortDescending(sorted);
                ASSERT_TRUE(beats(logic, turn, sorted)) << where << "\n play " << show(s.cards);
            } else {
                ++notFound[type];
                ASSERT_TRUE(s.cards.empty()) << where;
                Cards sortedHand = hand;
                sortDescending(sortedHand);
                const Cards missed = BruteForce(logic, sortedHand, turn).beatingPlay();
                ASSERT_TRUE(missed.empty()) << where << "\n missed " << show(missed);
            }
        }
    }
    for (uint8_t type = 1; type <= 12; ++type) {
        EXPECT_GT(found[type], 10) << "type " << int(type);
        EXPECT_GT(notFound[type], 10) << "type " << int(type);
    }
    EXPECT_EQ(found[13], 0);
}

// The hint cycle: each press searches against the previous proposal of the same hand; every
// proposal beats the one before, and the cycle ends.
TEST(CardSearchLL, HintCycleRisesAndEnds) {
    L logic;
    Rng rng(99);
    for (int round = 0; round < 400; ++round) {
        Cards deck = fullDeck();
        shuffle(deck, rng);
        Cards hand(deck.begin(), deck.begin() + (round % 2 ? 20 : 17));
        sortDescending(hand);
        Cards reference;   // free lead first
        int steps = 0;
        for (;; ++steps) {
            ASSERT_LT(steps, 60) << show(hand);
            const Search s = search(logic, hand, reference);
            if (!s.found) break;
            ASSERT_TRUE(madeOfHand(s.cards, hand));
            if (!reference.empty()) {
                ASSERT_TRUE(beats(logic, reference, s.cards)) << show(reference) << " / " << show(s.cards);
            }
            reference = s.cards;
        }
        EXPECT_GT(steps, 0);
    }
}

// A hand that lists a card twice (no hand of one deck) is searched by its values like the
// hand with the other card of that value.
TEST(CardSearchLL, ARepeatedCardIsSearchedLikeTheCardOfTheSameValueItStandsFor) {
    L logic;
    Rng rng(77);
    const auto values = [](Cards cards) {
        std::vector<int> ranks;
        for (uint8_t card : cards) ranks.push_back(rankOf(card));
        std::sort(ranks.begin(), ranks.end());
        return ranks;
    };
    int repeated = 0;
    for (int round = 0; round < 3000; ++round) {
        Cards pool = fullDeck();
        shuffle(pool, rng);
        PlayMaker maker(pool, rng);
        const Cards turn = round % 14 == 0 ? Cards() : maker.make(uint8_t(1 + round % 13));
        Cards hand(pool.begin(), pool.begin() + 17 + (round % 2) * 3);
        const size_t i = rng.below(unsigned(hand.size()));
        size_t j = hand.size();
        for (size_t k = 0; k < hand.size(); ++k)
            if (k != i && rankOf(hand[k]) == rankOf(hand[i])) j = k;
        if (j == hand.size()) continue;
        const Search plain = search(logic, hand, turn);
        Cards twice = hand;
        twice[i] = twice[j];
        const Search repeatedSearch = search(logic, twice, turn);
        ASSERT_EQ(repeatedSearch.found, plain.found) << show(hand) << " / " << show(turn);
        ASSERT_EQ(values(repeatedSearch.cards), values(plain.cards)) << show(hand) << " / " << show(turn);
        ASSERT_TRUE(madeOfHand(repeatedSearch.cards, twice));
        ++repeated;
    }
    EXPECT_GT(repeated, 1000);
}

// Whatever bytes arrive (a peer's message, a stale slot), every rule reads only the cards
// it is given and answers with cards it was given.
TEST(CardSearchLL, ArbitraryBytesAreHandledWithinTheirLists) {
    L logic;
    Rng rng(404);
    const Cards deck = fullDeck();
    for (int round = 0; round < 10000; ++round) {
        Cards hand(rng.below(24)), turn(rng.below(24));
        for (uint8_t& b : hand) b = uint8_t(round % 3 == 0 ? rng.below(256) : deck[rng.below(54)]);
        for (uint8_t& b : turn) b = uint8_t(round % 5 == 0 ? rng.below(256) : deck[rng.below(54)]);
        const Search s = search(logic, hand, turn);
        ASSERT_TRUE(s.restCleared);
        if (s.found) {
            ASSERT_TRUE(madeOfHand(s.cards, hand));
            ASSERT_LE(hand.size(), size_t(20));
        }
        logic.CompareCard(turn.data(), hand.data(), uint8_t(turn.size()), uint8_t(hand.size()));
        Cards sorted = hand;
        logic.SortCardList(sorted.data(), uint8_t(sorted.size()), uint8_t(round % 2));
        std::sort(sorted.begin(), sorted.end());
        Cards original = hand;
        std::sort(original.begin(), original.end());
        ASSERT_EQ(sorted, original);   // both sorts keep every byte
        Cards list = hand;
        logic.RemoveCard(turn.data(), uint8_t(turn.size()), list.data(), uint8_t(list.size()));
    }
}

TEST(CardSearchLL, FreeLeadIsTheLowestGroup) {
    L logic;
    Rng rng(5);
    for (int round = 0; round < 500; ++round) {
        Cards deck = fullDeck();
        shuffle(deck, rng);
        const Cards hand(deck.begin(), deck.begin() + 1 + rng.below(20));
        const Search s = search(logic, hand, {});
        ASSERT_TRUE(s.found);
        int lowest = 99;
        for (uint8_t card : hand) lowest = std::min(lowest, rankOf(card));
        Cards expected;
        for (uint8_t card : hand)
            if (rankOf(card) == lowest) expected.push_back(card);
        std::sort(expected.begin(), expected.end());   // lowest position first: ascending byte
        ASSERT_EQ(show(s.cards), show(expected));
    }
}

}  // namespace
