/*
 * Classifies a list of cards as a kind of play and decides whether one play beats another.
 * cardType() settles up to two cards itself, then sends distinct deck cards to the bit-set test
 * and other lists to the sort-and-group test. Those two must give the same answer for the same
 * cards, so a rule changed in one has to change in the other. compareCards() types both plays
 * first and groups them again only where side cards could hide the deciding value. No state is
 * kept between calls.
 */
#include "Game/JWFightLL/CardRules_LL.h"

#include <cstring>

namespace logic_ll {

using L = CGameLogic_LL;

// Equal values must lie together, since a group ends at the first different value: 5, 3, 5 would
// give three singles. For 7 5 5 3 3 3 the result is one single, one pair and one triple.
void analyse(const uint8_t cards[], unsigned count, tagAnalyseResult_LL& result) {
    // The zero fill matters beyond the counts: compareCards() may read triple slots past the last
    // one filled and relies on finding 0 bytes there.
    std::memset(&result, 0, sizeof(result));
    if (count > L::MAX_COUNT) count = L::MAX_COUNT;
    for (unsigned i = 0; i < count;) {
        const uint8_t value = logicValue(cards[i]);
        unsigned j = i + 1;
        while (j < count && logicValue(cards[j]) == value) ++j;
        const unsigned run = j - i;
        switch (run) {
        case 1:
            result.cbSignedCardData[result.cbSignedCount++] = cards[i];
            break;
        case 2:
            // Groups are packed back to back in input order, so group g starts at g times its size
            // and group 0 is the highest of a descending list.
            std::memcpy(result.cbDoubleCardData + 2 * result.cbDoubleCount, cards + i, 2);
            ++result.cbDoubleCount;
            break;
        case 3:
            std::memcpy(result.cbThreeCardData + 3 * result.cbThreeCount, cards + i, 3);
            ++result.cbThreeCount;
            break;
        case 4:
            std::memcpy(result.cbFourCardData + 4 * result.cbFourCount, cards + i, 4);
            ++result.cbFourCount;
            break;
        default:
            break;
        }
        i = j;
    }
}

namespace {

// Each group of `size` cards in `data` (descending) is exactly one value below the one before.
bool descendingByOne(const uint8_t data[], unsigned groups, unsigned size) {
    const unsigned top = logicValue(data[0]);
    for (unsigned i = 1; i < groups; ++i) {
        if (logicValue(data[i * size]) != top - i) return false;
    }
    return true;
}

}  // namespace

uint8_t cardType(const uint8_t cards[], unsigned count) {
    if (count == 0) return L::CT_ERROR;
    if (count == 1) return L::CT_SINGLE;
    if (count == 2) {
        // The rocket is matched in descending order only; 0x4E before 0x4F falls through and, with
        // values 16 and 17, is an error.
        if (cards[0] == 0x4F && cards[1] == 0x4E) return L::CT_MISSILE_CARD;
        return logicValue(cards[0]) == logicValue(cards[1]) ? L::CT_DOUBLE : L::CT_ERROR;
    }
    // No play holds more cards than a hand.
    if (count > L::MAX_COUNT) return L::CT_ERROR;

    uint64_t set;
    if (deckSet(cards, count, set)) return cardTypeOfSet(set, count);
    return cardTypeByAnalysis(cards, count);
}

// The count is not checked here: more than 20 would overrun the local copy. Working on a copy
// leaves the caller's order alone.
uint8_t cardTypeByAnalysis(const uint8_t cards[], unsigned count) {
    uint8_t sorted[L::MAX_COUNT];
    std::memcpy(sorted, cards, count);
    sortByValue(sorted, count);
    tagAnalyseResult_LL a;
    analyse(sorted, count, a);

    if (a.cbFourCount > 0) {
        if (count == 4 && a.cbFourCount == 1) return L::CT_BOMB_CARD;
        // The two side cards may be anything, a pair or two singles, while the eight-card form
        // below insists on two pairs.
        if (count == 6 && a.cbFourCount == 1) return L::CT_FOUR_TAKE_ONE;
        if (count == 8 && a.cbFourCount == 1 && a.cbDoubleCount == 2) return L::CT_FOUR_TAKE_TWO;
        return L::CT_ERROR;
    }

    if (a.cbThreeCount == 1) {
        if (count == 3) return L::CT_THREE;
        if (count == 4) return L::CT_THREE_TAKE_ONE;
        if (count == 5 && a.cbDoubleCount == 1) return L::CT_THREE_TAKE_TWO;
    } else if (a.cbThreeCount >= 2) {
        const unsigned triples = a.cbThreeCount;
        // Value 14 is the ace, so a run of triples cannot include the twos at 15.
        if (logicValue(a.cbThreeCardData[0]) > 14) return L::CT_ERROR;
        if (!descendingByOne(a.cbThreeCardData, triples, 3)) return L::CT_ERROR;
        if (count == 3 * triples) return L::CT_THREE_LINE;
        // Single wings may be pairs split in two: 444 333 with 5 5 has 8 cards, and 0 singles + 2
        // * 1 pair equals its 2 triples. A further triple cannot serve as wings, because every
        // triple found must belong to the run.
        if (count == 4 * triples && triples == a.cbSignedCount + 2u * a.cbDoubleCount) return L::CT_THREE_LINE;
        if (count == 5 * triples && a.cbDoubleCount == triples) return L::CT_THREE_LINE;
        return L::CT_ERROR;
    }

    if (a.cbDoubleCount >= 3) {
        if (logicValue(a.cbDoubleCardData[0]) > 14) return L::CT_ERROR;
        if (!descendingByOne(a.cbDoubleCardData, a.cbDoubleCount, 2)) return L::CT_ERROR;
        if (count != 2u * a.cbDoubleCount) return L::CT_ERROR;
        // Three pairs make the short kind, four or more the long one.
        return count <= 7 ? L::CT_DOUBLE_LINE : L::CT_DOUBLE_LINE_LONG;
    }
    if (count >= 5 && a.cbSignedCount == count) {
        if (logicValue(a.cbSignedCardData[0]) > 14) return L::CT_ERROR;
        if (!descendingByOne(a.cbSignedCardData, a.cbSignedCount, 1)) return L::CT_ERROR;
        return L::CT_SINGLE_LINE;
    }
    return L::CT_ERROR;
}

// n must be the number of cards in the set. The value nibbles run downwards from the twos, so the
// ace is nibble 1 and the three is nibble 12.
uint8_t cardTypeOfSet(uint64_t set, unsigned n) {
    // The groups of the analysis are the values held once, twice, three or four times.
    // A group of values "at most the ace and each one below the other" is a set of
    // consecutive nibbles without the twos' nibble (bit 0) and without the jokers.
    const uint64_t counts = valueCounts(set);
    const uint64_t fours = valuesHeld(counts, 4);
    const uint64_t threes = valuesHeld(counts, 3);
    const uint64_t pairs = valuesHeld(counts, 2);
    const uint64_t singles = valuesHeld(counts, 1);
    // The value counts leave the jokers out, so they are counted apart and join the singles as
    // wings: 444 333 with both jokers gives 2 singles for 2 triples.
    const unsigned jokers = unsigned(set & 1) + unsigned((set >> 1) & 1);
    const unsigned pairCount = valueCount(pairs);
    const auto line = [](uint64_t mask) { return mask != 0 && (mask & 1) == 0 && consecutive(mask); };

    if (fours != 0) {
        const unsigned fourCount = valueCount(fours);
        if (n == 4 && fourCount == 1) return L::CT_BOMB_CARD;
        if (n == 6 && fourCount == 1) return L::CT_FOUR_TAKE_ONE;
        if (n == 8 && fourCount == 1 && pairCount == 2) return L::CT_FOUR_TAKE_TWO;
        return L::CT_ERROR;
    }
    const unsigned triples = valueCount(threes);
    if (triples == 1) {
        if (n == 3) return L::CT_THREE;
        if (n == 4) return L::CT_THREE_TAKE_ONE;
        if (n == 5 && pairCount == 1) return L::CT_THREE_TAKE_TWO;
        return L::CT_ERROR;   // a list with a triple is neither pairs only nor singles only
    }
    if (triples >= 2) {
        if (!line(threes)) return L::CT_ERROR;
        const unsigned singleCount = valueCount(singles) + jokers;
        if (n == 3 * triples) return L::CT_THREE_LINE;
        if (n == 4 * triples && triples == singleCount + 2 * pairCount) return L::CT_THREE_LINE;
        if (n == 5 * triples && pairCount == triples) return L::CT_THREE_LINE;
        return L::CT_ERROR;
    }
    if (pairCount >= 3) {
        if (!line(pairs) || n != 2 * pairCount) return L::CT_ERROR;
        return n <= 7 ? L::CT_DOUBLE_LINE : L::CT_DOUBLE_LINE_LONG;
    }
    if (n >= 5 && jokers == 0 && valueCount(singles) == n && line(singles)) return L::CT_SINGLE_LINE;
    return L::CT_ERROR;
}

// Both lists must be in descending order, as the first card is taken for the highest and the
// grouping needs equal values together. An empty or invalid first play loses only to a bomb or the
// rocket, so a free lead is for the caller to handle.
bool compareCards(const uint8_t first[], const uint8_t next[], unsigned firstCount, unsigned nextCount) {
    const uint8_t nextType = cardType(next, nextCount);
    if (nextType == L::CT_ERROR) return false;
    const uint8_t firstType = cardType(first, firstCount);

    // The rocket is the highest play: nothing beats it, it beats everything else.
    if (firstType == L::CT_MISSILE_CARD) return false;
    if (nextType == L::CT_MISSILE_CARD) return true;

    if (nextType == L::CT_BOMB_CARD && firstType != L::CT_BOMB_CARD) return true;
    // From here on either both plays are bombs or neither is. A four with side cards has its own
    // type and does not count as a bomb.
    if (firstType == L::CT_BOMB_CARD && nextType != L::CT_BOMB_CARD) return false;

    if (firstType != nextType || firstCount != nextCount) return false;

    switch (nextType) {
    case L::CT_SINGLE:
    case L::CT_DOUBLE:
    case L::CT_THREE:
    case L::CT_SINGLE_LINE:
    case L::CT_DOUBLE_LINE:
    case L::CT_DOUBLE_LINE_LONG:
    case L::CT_BOMB_CARD:
        // Equal length makes the top card decide: 8 7 6 5 4 beats 7 6 5 4 3. An equal value does
        // not win.
        return logicValue(next[0]) > logicValue(first[0]);
    case L::CT_THREE_TAKE_ONE:
    case L::CT_THREE_TAKE_TWO: {
        tagAnalyseResult_LL a, b;
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        // The side card may sort first: 5 5 5 3 beats 9 4 4 4 because 5 > 4, though its first card
        // is lower than the 9.
        return logicValue(b.cbThreeCardData[0]) > logicValue(a.cbThreeCardData[0]);
    }
    case L::CT_FOUR_TAKE_ONE:
    case L::CT_FOUR_TAKE_TWO: {
        tagAnalyseResult_LL a, b;
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        return logicValue(b.cbFourCardData[0]) > logicValue(a.cbFourCardData[0]);
    }
    case L::CT_THREE_LINE: {
        // Sum over as many triples as the first play has; the next play's slots past its
        // own triples are empty and count as a zero byte (13 each).
        tagAnalyseResult_LL a, b;
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        unsigned firstSum = 0, nextSum = 0;
        for (unsigned i = 0; i < a.cbThreeCount; ++i) {
            firstSum += logicValue(a.cbThreeCardData[i * 3]);
            nextSum += logicValue(b.cbThreeCardData[i * 3]);
        }
        // For 444 333 against 555 444 the sums are 7 and 9, so the second wins; equal sums do not.
        return nextSum > firstSum;
    }
    default:
        return false;
    }
}

}  // namespace logic_ll
