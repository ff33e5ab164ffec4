// The play search of CGameLogic_LL: which cards of a hand to propose against the play
// on the table. The order in which candidates are tried decides which of several
// winning plays is proposed; the table client, the development hall's bots and its
// servers all rely on that order, so every loop below keeps it exactly.
#include "Game/JWFightLL/GameLogic_LL.h"

#include "Game/JWFightLL/CardRules_LL.h"

#include <cstring>

using namespace logic_ll;
using L = CGameLogic_LL;

namespace {

constexpr unsigned kValues = 18;   // logic values 0..17 (3..17 occur)

// The hand sorted by value, with the logic value of every position and, per logic
// value, how many cards the hand holds and where the first of them is. Equal values
// lie together, so the count of a value is the length of its group in the analysis.
struct SortedHand {
    uint8_t card[L::MAX_COUNT];
    uint8_t value[L::MAX_COUNT];
    uint8_t count[kValues];
    uint8_t first[kValues];
    unsigned n;

    SortedHand(const uint8_t cards[], unsigned cardCount) : n(cardCount) {
        if (fromDeckSet(cards)) return;
        std::memcpy(card, cards, n);
        sortByValue(card, n);
        std::memset(count, 0, sizeof(count));
        for (unsigned i = 0; i < n; ++i) {
            value[i] = logicValue(card[i]);
            ++count[value[i]];
        }
        unsigned position = 0;
        for (unsigned v = kValues; v-- > 0;) {
            first[v] = static_cast<uint8_t>(position);
            position += count[v];
        }
    }

private:
    // Distinct cards of the deck: their set gives the order, the counts and the positions.
    bool fromDeckSet(const uint8_t cards[]) {
        uint64_t set;
        if (!deckSet(cards, n, set)) return false;
        count[17] = uint8_t(set & 1);
        count[16] = uint8_t((set >> 1) & 1);
        first[17] = 0;
        first[16] = count[17];
        unsigned position = count[17] + count[16];
        const uint64_t counts = valueCounts(set);
        for (unsigned v = 15, shift = 0; v >= 3; --v, shift += 4) {
            count[v] = uint8_t((counts >> shift) & 0xF);
            first[v] = uint8_t(position);
            position += count[v];
        }
        count[0] = count[1] = count[2] = 0;
        first[0] = first[1] = first[2] = uint8_t(position);
        unsigned out = 0;
        for (; set; set &= set - 1, ++out) {
            const unsigned index = unsigned(__builtin_ctzll(set));
            card[out] = kDeckOrder.cardAt[index];
            value[out] = kDeckOrder.valueAt[index];
        }
        return true;
    }
};

// Proposed cards, written to the caller's result only when the search succeeds.
struct Play {
    uint8_t card[L::MAX_COUNT];
    unsigned n = 0;
    void add(uint8_t c) { card[n++] = c; }
};

bool answer(const Play& play, tagOutCardResult_LL& result) {
    result.cbCardCount = static_cast<uint8_t>(play.n);
    std::memcpy(result.cbResultCard, play.card, play.n);
    return true;
}

// Free lead: the lowest card and every card of the same value next to it, lowest first.
bool searchFreeLead(const SortedHand& h, Play& play) {
    const uint8_t lowest = h.value[h.n - 1];
    for (int i = int(h.n) - 1; i >= 0 && h.value[i] == lowest; --i) play.add(h.card[i]);
    return true;
}

// Single, pair or triple: the analysis's singles, then pairs, then triples, each from
// the lowest up; a larger group gives its first m cards; four-groups are never split.
// A group of the analysis is a value held that many times.
bool searchSameCount(const SortedHand& h, unsigned m, unsigned beat, Play& play) {
    for (unsigned held = m; held <= 3; ++held) {
        for (unsigned v = beat + 1; v < kValues; ++v) {
            if (h.count[v] != held) continue;
            for (unsigned j = 0; j < m; ++j) play.add(h.card[h.first[v] + j]);
            return true;
        }
    }
    return false;
}

// Straight of m cards: candidate tops from position n-m upwards; from the candidate
// down, the first card of each lower value. The walk from a candidate of value w
// succeeds exactly when the hand holds every value w-1 .. w-m+1, which is checked first.
bool searchStraight(const SortedHand& h, unsigned m, unsigned beat, Play& play) {
    for (int i = int(h.n) - int(m); i >= 0; --i) {
        const int w = h.value[i];
        if (w > 14) return false;
        if (w <= int(beat)) continue;
        if (w - int(m) + 1 < 0) continue;
        bool complete = true;
        for (unsigned k = 1; k < m && complete; ++k) complete = h.count[w - k] > 0;
        if (!complete) continue;
        unsigned k = 0;
        for (unsigned j = unsigned(i); j < h.n && k < m; ++j) {
            if (h.value[j] == w - int(k)) {
                play.add(h.card[j]);
                ++k;
            }
        }
        return true;
    }
    return false;
}

// Pair straight of m cards: candidate tops as for the straight; from the candidate
// down, wherever two adjacent cards both have the next value needed, take them.
bool searchPairLine(const SortedHand& h, unsigned m, unsigned beat, Play& play) {
    for (int i = int(h.n) - int(m); i >= 0; --i) {
        const int w = h.value[i];
        if (w > 14) return false;
        if (w <= int(beat)) continue;
        // The walk from here succeeds only with two cards of w from the candidate on and
        // two of every lower value needed.
        if (h.first[w] + h.count[w] < unsigned(i) + 2) continue;
        const int pairs = int(m / 2);
        if (w - pairs + 1 < 0) continue;
        bool complete = true;
        for (int k = 1; k < pairs && complete; ++k) complete = h.count[w - k] >= 2;
        if (!complete) continue;
        unsigned k = 0;
        play.n = 0;
        for (unsigned j = unsigned(i); j + 1 < h.n; ++j) {
            const int need = w - int(k);
            if (h.value[j] == need && h.value[j + 1] == need) {
                play.add(h.card[j]);
                play.add(h.card[j + 1]);
                ++k;
                if (2 * k == m) return true;
            }
        }
    }
    play.n = 0;
    return false;
}

// Value of the first three equal adjacent cards of the turn, scanning from its start.
unsigned firstTripleValue(const uint8_t turn[], unsigned m) {
    for (unsigned i = 0; i + 2 < m; ++i) {
        const uint8_t v = logicValue(turn[i]);
        if (logicValue(turn[i + 1]) == v && logicValue(turn[i + 2]) == v) return v;
    }
    return 0;
}

// Wings for g triples already in `play`: from the rest of the hand, as the turn's type asks.
void addWings(const SortedHand& h, const bool taken[], unsigned type, unsigned m, Play& play) {
    uint8_t rest[L::MAX_COUNT];
    unsigned restCount = 0;
    for (unsigned i = 0; i < h.n; ++i) {
        if (!taken[i]) rest[restCount++] = h.card[i];
    }
    tagAnalyseResult_LL a;
    analyse(rest, restCount, a);

    if (type == L::CT_THREE_TAKE_ONE) {
        for (int i = int(a.cbSignedCount) - 1; i >= 0 && play.n < m; --i) play.add(a.cbSignedCardData[i]);
        for (int i = int(a.cbDoubleCount) - 1; i >= 0 && play.n < m; --i)
            for (unsigned j = 0; j < 2 && play.n < m; ++j) play.add(a.cbDoubleCardData[i * 2 + j]);
        for (int i = int(a.cbThreeCount) - 1; i >= 0 && play.n < m; --i)
            for (unsigned j = 0; j < 3 && play.n < m; ++j) play.add(a.cbThreeCardData[i * 3 + j]);
        for (int i = int(a.cbFourCount) - 1; i >= 0 && play.n < m; --i)
            for (unsigned j = 0; j < 4 && play.n < m; ++j) play.add(a.cbFourCardData[i * 4 + j]);
    } else if (type == L::CT_THREE_TAKE_TWO) {
        for (int i = int(a.cbDoubleCount) - 1; i >= 0 && play.n < m; --i) {
            play.add(a.cbDoubleCardData[i * 2]);
            play.add(a.cbDoubleCardData[i * 2 + 1]);
        }
        for (int i = int(a.cbThreeCount) - 1; i >= 0 && play.n < m; --i) {
            play.add(a.cbThreeCardData[i * 3]);
            play.add(a.cbThreeCardData[i * 3 + 1]);
        }
        for (int i = int(a.cbFourCount) - 1; i >= 0 && play.n < m; --i) {
            play.add(a.cbFourCardData[i * 4]);
            play.add(a.cbFourCardData[i * 4 + 1]);
        }
    }
    // A plane found here carries no wings.
}

// g consecutive triples above the turn's first triple, then wings up to m cards.
bool searchTriples(const SortedHand& h, const uint8_t turn[], unsigned m, unsigned type, unsigned g,
                   Play& play) {
    if (g == 0 || 3 * g > h.n) return false;
    const int beat = int(firstTripleValue(turn, m));
    for (int i = int(h.n) - int(3 * g); i >= 0; --i) {
        const int w = h.value[i];
        if (w <= beat) continue;
        if (w > 14 && g > 1) return false;
        // The walk from here takes g triples only with three cards of w from the
        // candidate on and three of every lower value needed.
        if (h.first[w] + h.count[w] < unsigned(i) + 3) continue;
        if (w - int(g) + 1 < 0) continue;
        bool complete = true;
        for (int k = 1; k < int(g) && complete; ++k) complete = h.count[w - k] >= 3;
        if (!complete) continue;
        unsigned j = 0;
        bool taken[L::MAX_COUNT] = {};
        play.n = 0;
        for (unsigned p = unsigned(i); p + 2 < h.n; ++p) {
            const int need = w - int(j);
            if (h.value[p] != need || h.value[p + 1] != need || h.value[p + 2] != need) continue;
            for (unsigned q = p; q < p + 3; ++q) {
                play.add(h.card[q]);
                taken[q] = true;
            }
            if (++j == g) {
                addWings(h, taken, type, m, play);
                if (play.n == m) return true;
                // More triples further down cannot bring the count back to g.
                break;
            }
        }
    }
    play.n = 0;
    return false;
}

enum class Wings { Bare, Singles, Pairs };

bool wingsFor(unsigned m, unsigned triples, Wings& wings) {
    if (m == 3 * triples) wings = Wings::Bare;
    else if (m == 4 * triples) wings = Wings::Singles;
    else if (m == 5 * triples) wings = Wings::Pairs;
    else return false;
    return true;
}

// A plane of `triples` triples of the values low .. low+triples-1 (the hand holds each at
// least three times; of a four the first three are taken) with wings of the values not in
// the plane, lowest first: single wings take singles, then the cards of pairs, then two
// cards of each triple and four (never three of one value, which would be one more
// triple); pair wings take pairs, then two cards of each triple and four. Kept only when
// it is a plane that beats the turn.
bool buildPlane(const SortedHand& h, unsigned low, unsigned triples, Wings wings, const uint8_t turn[],
                unsigned m, Play& play) {
    const unsigned high = low + triples - 1;
    if (high >= kValues) return false;
    play.n = 0;
    for (unsigned v = high + 1; v-- > low;) {
        if (h.count[v] < 3) return false;
        for (unsigned q = 0; q < 3; ++q) play.add(h.card[h.first[v] + q]);
    }
    const auto inPlane = [&](unsigned v) { return v >= low && v <= high; };
    if (wings == Wings::Singles) {
        for (unsigned held = 1; held <= 4; ++held) {
            const unsigned take = held < 2 ? held : 2;
            for (unsigned v = 3; v < kValues && play.n < m; ++v) {
                if (h.count[v] != held || inPlane(v)) continue;
                for (unsigned q = 0; q < take && play.n < m; ++q) play.add(h.card[h.first[v] + q]);
            }
        }
    } else if (wings == Wings::Pairs) {
        for (unsigned held = 2; held <= 4; ++held) {
            for (unsigned v = 3; v < kValues && play.n + 2 <= m; ++v) {
                if (h.count[v] != held || inPlane(v)) continue;
                play.add(h.card[h.first[v]]);
                play.add(h.card[h.first[v] + 1]);
            }
        }
    }
    if (play.n != m) return false;
    sortByValue(play.card, play.n);
    return cardType(play.card, play.n) == L::CT_THREE_LINE && compareCards(turn, play.card, m, play.n);
}

// Plane on the table.
bool searchPlane(const SortedHand& h, const uint8_t turn[], unsigned m, Play& play) {
    tagAnalyseResult_LL at;
    analyse(turn, m, at);
    const unsigned k = at.cbThreeCount;

    // The hand's groups: triple values ascending, and how many fours and pairs.
    uint8_t handValues[L::MAX_COUNT / 3];
    unsigned handTriples = 0, handFours = 0, handPairs = 0;
    for (unsigned v = 0; v < kValues; ++v) {
        if (h.count[v] == 3) handValues[handTriples++] = uint8_t(v);
        if (h.count[v] == 4) ++handFours;
        if (h.count[v] == 2) ++handPairs;
    }

    if (handTriples >= k && k > 0) {
        // The plane test: runs of k consecutive triples of the hand, from the lowest,
        // whose lowest value is above the table's lowest. A run that qualifies is
        // proposed as a plane of the table's shape when its wings can be found.
        // The table's lowest triple, whatever order its triples were given in.
        uint8_t planeLow = logicValue(at.cbThreeCardData[0]);
        for (unsigned t = 1; t < k; ++t) {
            const uint8_t v = logicValue(at.cbThreeCardData[t * 3]);
            if (v < planeLow) planeLow = v;
        }
        const int sparePairs = int(2 * handFours + handPairs + handTriples) - int(k);
        const int planePairs = at.cbDoubleCount;
        Wings wings = Wings::Bare;
        const bool shaped = wingsFor(m, k, wings);
        for (unsigned s = 0; s + k <= handTriples; ++s) {
            if (handValues[s] <= planeLow) continue;
            if (planePairs >= 2 && sparePairs < planePairs) continue;
            bool consecutive = true;
            for (unsigned j = 1; j < k && consecutive; ++j) consecutive = handValues[s + j] == handValues[s] + j;
            if (!consecutive) continue;
            if (shaped && buildPlane(h, handValues[s], k, wings, turn, m, play)) return true;
        }

        // The triple search, which finds bare planes of 6, 9 and 18 cards.
        const unsigned g = m % 4 == 0 ? m / 4 : (m % 5 == 0 ? m / 5 : m / 3);
        if (searchTriples(h, turn, m, L::CT_THREE_LINE, g, play)) return true;
    }

    // Every other plane of m cards: the plane comparison lets a plane of another number
    // of triples beat the table (an empty slot counts 13), and the test above needs
    // spare pairs for single wings that are pairs. Fewest triples first, lowest first.
    for (unsigned triples = 2; 3 * triples <= m; ++triples) {
        Wings wings = Wings::Bare;
        if (!wingsFor(m, triples, wings)) continue;
        for (unsigned low = 3; low + triples - 1 <= 14; ++low) {
            if (buildPlane(h, low, triples, wings, turn, m, play)) return true;
        }
    }
    play.n = 0;
    return false;
}

// The lowest bomb above the table's bomb (any bomb when the table holds none), then the
// rocket. Scanning four adjacent cards from the low end finds the lowest value held four
// times (or more, with bytes that are no cards of one deck), at the lowest four positions.
bool searchBombs(const SortedHand& h, const uint8_t turn[], unsigned type, Play& play) {
    play.n = 0;
    if (h.n > 3) {
        const unsigned beat = type == L::CT_BOMB_CARD ? logicValue(turn[0]) : 0;
        for (unsigned v = beat + 1; v < kValues; ++v) {
            if (h.count[v] < 4) continue;
            const unsigned from = h.first[v] + h.count[v] - 4;
            for (unsigned q = 0; q < 4; ++q) play.add(h.card[from + q]);
            return true;
        }
    }
    if (h.n >= 2 && h.card[0] == 0x4F && h.card[1] == 0x4E && turn[0] != 0x4F) {
        play.add(0x4F);
        play.add(0x4E);
        return true;
    }
    return false;
}

}  // namespace

bool CGameLogic_LL::judgeSendCard(const uint8_t cbHandCardData[], uint8_t cbHandCardCount,
                                  const uint8_t cbTurnCardData[], uint8_t cbTurnCardCount,
                                  tagOutCardResult_LL& OutCardResult, bool /*bFlag*/) const {
    std::memset(&OutCardResult, 0, sizeof(OutCardResult));
    const unsigned n = cbHandCardCount;
    const unsigned m = cbTurnCardCount;
    if (n == 0 || n > MAX_COUNT) return false;

    const uint8_t* turn = cbTurnCardData;
    const uint8_t type = cardType(turn, m);
    if (type == CT_MISSILE_CARD) return false;   // nothing beats the rocket
    const SortedHand h(cbHandCardData, n);
    Play play;

    bool found = false;
    switch (type) {
    case CT_ERROR:
        searchFreeLead(h, play);
        return answer(play, OutCardResult);
    case CT_SINGLE:
    case CT_DOUBLE:
    case CT_THREE:
        found = searchSameCount(h, m, logicValue(turn[0]), play);
        break;
    case CT_SINGLE_LINE:
        found = n >= m && searchStraight(h, m, logicValue(turn[0]), play);
        break;
    case CT_DOUBLE_LINE:
    case CT_DOUBLE_LINE_LONG:
        found = n >= m && searchPairLine(h, m, logicValue(turn[0]), play);
        break;
    case CT_THREE_TAKE_ONE:
        found = n >= m && searchTriples(h, turn, m, type, m / 4, play);
        break;
    case CT_THREE_TAKE_TWO:
        found = n >= m && searchTriples(h, turn, m, type, m / 5, play);
        break;
    case CT_THREE_LINE:
        found = n >= m && searchPlane(h, turn, m, play);
        break;
    case CT_MISSILE_CARD:
        return false;
    default:   // four with two, four with two pairs, bomb: only a bomb or the rocket
        break;
    }
    if (!found) found = searchBombs(h, turn, type, play);
    if (!found) return false;
    return answer(play, OutCardResult);
}
