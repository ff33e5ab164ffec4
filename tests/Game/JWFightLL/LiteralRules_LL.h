/*
 * Classifies, compares and searches card plays by direct, unoptimised steps, so that tests can
 * hold a faster implementation against them. Lists are ranked by value(), analyse() cuts a list
 * into runs of equal rank, and type() turns the group counts into a play code from 0 (no play) to
 * 13. compare() and search() both start from that code; search() tries the same kind of play
 * first, then a four, then the pair 0x4F 0x4E. No state is shared, but analyse() sees only
 * neighbouring equals, so the order of its input matters. type() and search() copy into 20-byte
 * buffers, which limits the list length.
 */
#pragma once
// The card rules written out step by step in their plainest form (exchange sort, walks
// over the sorted list, the analysis before every decision), for the tests: the fast
// paths of CGameLogic_LL must give the same answer on any list whose values are held at
// most four times, including empty slots, repeated bytes and unsorted plays.
#include <cstdint>
#include <cstring>

namespace ll_literal {

// Groups are packed without gaps: the second pair of a list sits in data[2][2] and data[2][3], so
// group i of size s starts at i * s.
struct Analysis {
    uint8_t count[4];        // fours, threes, pairs, singles
    uint8_t data[4][64];     // room for any walk over a list of at most 20 cards
};

// Gives a rank from 2 to 17: 0x4E becomes 16 and 0x4F becomes 17, both above 0x02 with 15. Face 0
// becomes 13, so an empty slot 0x00 ranks with 0x0D and is grouped with it.
inline uint8_t value(uint8_t card) {
    const uint8_t face = card & 0x0F;
    if ((card & 0xF0) == 0x40) return uint8_t(face + 2);
    return face <= 2 ? uint8_t(face + 13) : face;
}

inline void sortByValue(uint8_t cards[], int n) {
    if (n < 2) return;
    uint8_t v[256];
    for (int i = 0; i < n; ++i) v[i] = value(cards[i]);
    int last = n - 1;
    bool sorted;
    do {
        sorted = true;
        for (int i = 0; i < last; ++i) {
            // Equal ranks are ordered by the larger byte first. search() picks cards by position,
            // so another tie rule would name other cards of the same rank.
            if (v[i] < v[i + 1] || (v[i] == v[i + 1] && cards[i] < cards[i + 1])) {
                uint8_t t = cards[i]; cards[i] = cards[i + 1]; cards[i + 1] = t;
                t = v[i]; v[i] = v[i + 1]; v[i + 1] = t;
                sorted = false;
            }
        }
        --last;
    } while (!sorted);
}

// Group index of a run of 1..4 equal values: 0 fours, 1 threes, 2 pairs, 3 singles.
inline void analyse(const uint8_t cards[], int n, Analysis& a) {
    // The zeros are read: compare() looks at data[1][0] even when a play given out of order shows
    // no adjacent triple, and the zero byte then ranks as 13.
    std::memset(&a, 0, sizeof(a));
    for (int i = 0; i < n;) {
        int same = 1;
        while (i + same < n && value(cards[i + same]) == value(cards[i])) ++same;
        // Needs runs of at most four; a fifth equal card would give group -1.
        const int group = 4 - same;
        for (int j = 0; j < same; ++j) a.data[group][a.count[group] * same + j] = cards[i + j];
        ++a.count[group];
        i += same;
    }
}

// Puts larger groups first and keeps descending rank inside each: 9 8 8 7 7 7 becomes 7 7 7 8 8 9.
// Each card falls into exactly one group, so the copies refill the whole list.
inline void sortByCount(uint8_t cards[], int n) {
    sortByValue(cards, n);
    Analysis a;
    analyse(cards, n, a);
    int pos = 0;
    for (int group = 0; group < 4; ++group) {
        const int size = 4 - group;
        std::memcpy(cards + pos, a.data[group], size_t(a.count[group] * size));
        pos += a.count[group] * size;
    }
}

inline uint8_t type(const uint8_t cards[], int n) {
    if (n == 0) return 0;
    if (n == 1) return 1;
    if (n == 2) {
        // Only this order counts as the rocket. 0x4E before 0x4F has ranks 16 and 17, which are no
        // pair, and gives 0.
        if (cards[0] == 0x4F && cards[1] == 0x4E) return 13;
        return value(cards[0]) == value(cards[1]) ? 2 : 0;
    }
    uint8_t copy[20];
    std::memcpy(copy, cards, size_t(n));
    // Sorting a copy makes the result independent of the order the cards are held in, from three
    // cards up.
    sortByValue(copy, n);
    Analysis a;
    analyse(copy, n, a);
    const int fours = a.count[0], threes = a.count[1], pairs = a.count[2], singles = a.count[3];
    if (fours > 0) {
        if (n == 4 && fours == 1) return 12;
        // The two extra cards may be a pair or two singles; with eight cards they must form two
        // separate pairs.
        if (n == 6 && fours == 1) return 8;
        if (n == 8 && fours == 1 && pairs == 2) return 9;
        return 0;
    }
    if (threes == 1) {
        if (n == 3) return 3;
        if (n == 4) return 4;
        if (n == 5 && pairs == 1) return 5;
    }
    if (threes >= 2) {
        // The groups are in descending rank, so the first triple is the highest. A run may end at
        // 14 but not contain 15.
        if (value(a.data[1][0]) > 14) return 0;
        uint8_t v[8];
        for (int i = 0; i < threes; ++i) v[i] = value(a.data[1][i * 3]);
        for (int i = 0; i < threes; ++i)
            for (int j = i + 1; j < threes; ++j)
                if (v[j] < v[i]) { const uint8_t t = v[i]; v[i] = v[j]; v[j] = t; }
        for (int i = 1; i < threes; ++i)
            if (v[i] != v[i - 1] + 1) return 0;
        if (n == 3 * threes) return 10;
        // Each triple carries one extra card, and a pair counts as two of them: 333 444 with 7 7
        // passes as 2 == 0 + 2 * 1.
        if (n == 4 * threes && threes == singles + 2 * pairs) return 10;
        if (n == 5 * threes && pairs == threes) return 10;
        return 0;
    }
    if (pairs >= 3) {
        if (value(a.data[2][0]) > 14) return 0;
        for (int i = 1; i < pairs; ++i)
            if (value(a.data[2][i * 2]) != value(a.data[2][0]) - i) return 0;
        // Rejects leftovers beside the pairs, including a single triple that fell through from
        // above.
        if (n != 2 * pairs) return 0;
        // Three pairs give 7, four or more give 11.
        return n <= 7 ? 7 : 11;
    }
    if (n >= 5 && singles == n) {
        if (value(a.data[3][0]) > 14) return 0;
        for (int i = 1; i < singles; ++i)
            if (value(a.data[3][i]) != value(a.data[3][0]) - i) return 0;
        return 6;
    }
    return 0;
}

// Nothing beats the rocket (the one deliberate difference to the plain order of steps).
inline bool compare(const uint8_t first[], const uint8_t next[], int firstCount, int nextCount) {
    const uint8_t nt = type(next, nextCount);
    // The new play is tested first, so an unrecognised one never wins. An unrecognised first play
    // (0) loses only to types 12 and 13, since any other type fails the equality test below.
    if (nt == 0) return false;
    const uint8_t ft = type(first, firstCount);
    if (ft == 13) return false;
    if (nt == 13) return true;
    if (nt == 12 && ft != 12) return true;
    if (ft == 12 && nt != 12) return false;
    if (ft != nt || firstCount != nextCount) return false;
    Analysis a, b;
    switch (nt) {
    case 1: case 2: case 3: case 6: case 7: case 11: case 12:
        // Uses the cards as given, because type() sorted only its own copy. For runs, the first
        // card must be the highest for this to compare the tops.
        return value(next[0]) > value(first[0]);
    case 4: case 5:
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        return value(b.data[1][0]) > value(a.data[1][0]);
    case 8: case 9:
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        return value(b.data[0][0]) > value(a.data[0][0]);
    case 10: {
        analyse(first, firstCount, a);
        analyse(next, nextCount, b);
        int fs = 0, ns = 0;
        // For runs of equal length the sum orders them like their lowest triple: 333 444 gives 7,
        // 444 555 gives 9.
        for (int i = 0; i < a.count[1]; ++i) {
            fs += value(a.data[1][i * 3]);
            ns += value(b.data[1][i * 3]);
        }
        return ns > fs;
    }
    default:
        return false;
    }
}

// Outcome of the plain search. planeTest: the plane test reported found (it names no
// cards); planeMissed: a plane on the table that neither the plane test nor the triple
// search answered, before the bombs.
struct Outcome {
    bool found = false;
    bool planeTest = false;
    bool planeMissed = false;
    uint8_t count = 0;
    uint8_t cards[64] = {};
    void add(uint8_t c) { cards[count++] = c; }
};

// Looks for g consecutive triples above the first adjacent triple of turn, fills up with side
// cards for types 4 and 5, and succeeds only if exactly m cards result. h must be sorted, and n at
// least 3 * g.
inline bool tripleSearch(const uint8_t h[], int n, const uint8_t turn[], int m, int t, int g, Outcome& r) {
    int v = 0;
    for (int i = 0; i + 2 < m; ++i) {
        if (value(turn[i]) == value(turn[i + 1]) && value(turn[i]) == value(turn[i + 2])) {
            v = value(turn[i]);
            break;
        }
    }
    // Starts from the low end of the hand, so the weakest sufficient triple is tried first.
    for (int i = n - 3 * g; i >= 0; --i) {
        const int w = value(h[i]);
        if (w <= v) continue;
        // Rank 15 may stand as a lone triple but not in a run; all earlier positions rank at least
        // as high, so the walk can stop.
        if (w > 14 && g > 1) break;
        int j = 0;
        r.count = 0;
        bool taken[20] = {};
        for (int p = i; p + 2 < n; ++p) {
            // After j triples the next must rank j below the start: from 9 with g = 2 it needs
            // 999, then 888. Three cards of a four also match.
            const int need = w - j;
            if (value(h[p]) != need || value(h[p + 1]) != need || value(h[p + 2]) != need) continue;
            for (int q = p; q < p + 3; ++q) { r.add(h[q]); taken[q] = true; }
            if (++j != g) continue;
            uint8_t rest[20];
            int restCount = 0;
            for (int q = 0; q < n; ++q)
                if (!taken[q]) rest[restCount++] = h[q];
            // The rest keeps the hand's order, so the analysis is valid and each group is walked
            // backwards from its lowest rank.
            Analysis a;
            analyse(rest, restCount, a);
            if (t == 4) {
                // Side cards come from singles first, then pairs, triples and fours, so larger
                // groups are broken only when needed.
                for (int k = a.count[3] - 1; k >= 0 && r.count < m; --k) r.add(a.data[3][k]);
                for (int k = a.count[2] - 1; k >= 0 && r.count < m; --k)
                    for (int c = 0; c < 2 && r.count < m; ++c) r.add(a.data[2][k * 2 + c]);
                for (int k = a.count[1] - 1; k >= 0 && r.count < m; --k)
                    for (int c = 0; c < 3 && r.count < m; ++c) r.add(a.data[1][k * 3 + c]);
                for (int k = a.count[0] - 1; k >= 0 && r.count < m; --k)
                    for (int c = 0; c < 4 && r.count < m; ++c) r.add(a.data[0][k * 4 + c]);
            } else if (t == 5) {
                // Only whole pairs are taken, from pairs first, then two cards out of a triple or
                // a four.
                for (int k = a.count[2] - 1; k >= 0 && r.count < m; --k) {
                    r.add(a.data[2][k * 2]);
                    r.add(a.data[2][k * 2 + 1]);
                }
                for (int k = a.count[1] - 1; k >= 0 && r.count < m; --k) {
                    r.add(a.data[1][k * 3]);
                    r.add(a.data[1][k * 3 + 1]);
                }
                for (int k = a.count[0] - 1; k >= 0 && r.count < m; --k) {
                    r.add(a.data[0][k * 4]);
                    r.add(a.data[0][k * 4 + 1]);
                }
            }
            if (r.count == m) return true;
        }
    }
    r.count = 0;
    return false;
}

inline void ascending(uint8_t v[], int n) {
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (v[j] < v[i]) { const uint8_t t = v[i]; v[i] = v[j]; v[j] = t; }
}

// hand of 1..20 cards, turn of 0..20 cards.
inline Outcome search(const uint8_t hand[], int n, const uint8_t turn[], int m) {
    Outcome r;
    uint8_t h[20];
    std::memcpy(h, hand, size_t(n));
    sortByValue(h, n);
    const uint8_t t = type(turn, m);
    const int v = m > 0 ? value(turn[0]) : 0;
    // Covers an empty table and an unrecognised play: it leads with every card of the lowest rank,
    // so 9 5 5 gives both fives. The hand must not be empty.
    if (t == 0) {
        const uint8_t lowest = value(h[n - 1]);
        for (int i = n - 1; i >= 0 && value(h[i]) == lowest; --i) r.add(h[i]);
        r.found = true;
        return r;
    }
    if (t == 13) return r;
    Analysis a;
    switch (t) {
    case 1: case 2: case 3:
        analyse(h, n, a);
        // Loose cards go before broken groups: against a single 8, the hand 10 9 9 gives 10, not a
        // 9. Fours are left for the bomb step.
        if (m <= 1)
            for (int i = a.count[3] - 1; i >= 0; --i)
                if (value(a.data[3][i]) > v) { r.add(a.data[3][i]); r.found = true; return r; }
        if (m <= 2)
            for (int i = a.count[2] - 1; i >= 0; --i)
                if (value(a.data[2][i * 2]) > v) {
                    for (int c = 0; c < m; ++c) r.add(a.data[2][i * 2 + c]);
                    r.found = true;
                    return r;
                }
        for (int i = a.count[1] - 1; i >= 0; --i)
            if (value(a.data[1][i * 3]) > v) {
                for (int c = 0; c < m; ++c) r.add(a.data[1][i * 3 + c]);
                r.found = true;
                return r;
            }
        break;
    case 6:
        if (n < m) break;
        for (int i = n - m; i >= 0; --i) {
            const int w = value(h[i]);
            if (w > 14) break;
            if (w <= v) continue;
            r.count = 0;
            int k = 0;
            // Cards of a rank already taken are skipped, so 8 7 7 6 5 4 still yields a run of five
            // from 8.
            for (int j = i; j < n && k < m; ++j)
                if (value(h[j]) == w - k) { r.add(h[j]); ++k; }
            if (k == m) { r.found = true; return r; }
        }
        r.count = 0;
        break;
    case 7: case 11:
        if (n < m) break;
        for (int i = n - m; i >= 0; --i) {
            const int w = value(h[i]);
            if (w <= v) continue;
            if (w > 14) break;
            r.count = 0;
            int k = 0;
            for (int j = i; j + 1 < n; ++j) {
                // Once a pair is taken the wanted rank drops by one, so a third equal card is
                // passed over.
                if (value(h[j]) == w - k && value(h[j + 1]) == w - k) {
                    r.add(h[j]);
                    r.add(h[j + 1]);
                    ++k;
                    if (2 * k == m) { r.found = true; return r; }
                }
            }
        }
        r.count = 0;
        break;
    case 4: case 5:
        if (n < m) break;
        if (tripleSearch(h, n, turn, m, t, t == 4 ? m / 4 : m / 5, r)) { r.found = true; return r; }
        break;
    case 10: {
        if (n < m) break;
        Analysis at;
        analyse(turn, m, at);
        analyse(h, n, a);
        const int k = at.count[1];
        // A plane given out of order may show no triple to the analysis: the test then has
        // no lowest triple to compare with, and what follows is left to the search.
        if (k == 0 || a.count[1] < k) { r.planeMissed = true; break; }
        uint8_t pv[8], hv[8];
        for (int i = 0; i < k; ++i) pv[i] = value(at.data[1][i * 3]);
        for (int i = 0; i < a.count[1]; ++i) hv[i] = value(a.data[1][i * 3]);
        ascending(pv, k);
        ascending(hv, a.count[1]);
        // Counts the pairs left after k triples are used: a four gives two, a pair or spare triple
        // one. One four, one pair and three triples with k = 2 give 2 + 1 + 3 - 2 = 4.
        const int spare = 2 * a.count[0] + a.count[2] + a.count[1] - k;
        for (int s = 0; s + k <= a.count[1]; ++s) {
            if (hv[s] <= pv[0]) continue;
            if (at.count[2] >= 2 && spare < at.count[2]) continue;
            bool run = true;
            // hv is ascending, so k triples in a row must rise by one each: 5 6 7 passes for k =
            // 3, 5 6 8 does not.
            for (int j = 1; j < k; ++j) run = run && hv[s + j] == hv[s] + j;
            if (run) { r.planeTest = true; r.found = true; return r; }
        }
        // tripleSearch() adds no side cards for type 10, so it can answer only where 3 * g equals
        // m, as with 6 cards and g = 2. Unlike the test above, it may take three cards out of a
        // four.
        const int g = m % 4 == 0 ? m / 4 : m % 5 == 0 ? m / 5 : m / 3;
        if (tripleSearch(h, n, turn, m, 10, g, r)) { r.found = true; return r; }
        r.planeMissed = true;
        break;
    }
    default:
        break;
    }
    r.count = 0;
    if (n > 3) {
        // A four on the table raises the bar to its own rank; against other types any four will
        // do, lowest first.
        const int b = t == 12 ? v : 0;
        for (int i = n - 4; i >= 0; --i) {
            const int w = value(h[i]);
            if (w == value(h[i + 1]) && w == value(h[i + 2]) && w == value(h[i + 3]) && w > b) {
                for (int q = i; q < i + 4; ++q) r.add(h[q]);
                r.found = true;
                return r;
            }
        }
    }
    // Sorting puts these two bytes first when each is held once. turn[0] exists here because an
    // empty turn has already returned; a turn starting with 0x4F is not answered with this pair.
    if (n >= 2 && h[0] == 0x4F && h[1] == 0x4E && turn[0] != 0x4F) {
        r.add(0x4F);
        r.add(0x4E);
        r.found = true;
    }
    return r;
}

}  // namespace ll_literal
