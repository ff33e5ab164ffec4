#include "Game/JWDZ/Logic_DZ.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>

const uint8_t Logic_DZ::m_cbCardData[DZ_FULL_COUNT] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
};

namespace {

constexpr uint8_t kMaskColor = 0xF0;
constexpr uint8_t kMaskValue = 0x0F;

// ---- tables of the fast best-five path -------------------------------------------------
// A rank index r = logic value - 2 (0 = two .. 12 = ace) is one bit of a 13-bit mask.

constexpr uint8_t kNoCard = 0xFF;

// For each card byte of the deck: rank index | suit << 4; kNoCard for any other byte.
constexpr std::array<uint8_t, 256> makeCardCode() {
    std::array<uint8_t, 256> code{};
    for (int b = 0; b < 256; ++b) {
        const int suit = b >> 4;
        const int face = b & 0x0F;
        if (suit > 3 || face < 1 || face > 13) {
            code[b] = kNoCard;
        } else {
            const int r = face == 1 ? 12 : face - 2;
            code[b] = static_cast<uint8_t>(r | (suit << 4));
        }
    }
    return code;
}

// For each rank mask: 1 + the rank index of the top card of its best straight, 0 for none.
// The ace-to-five straight has the five (rank index 3) on top.
constexpr std::array<uint8_t, 8192> makeStraightTop() {
    std::array<uint8_t, 8192> top{};
    for (int m = 0; m < 8192; ++m) {
        uint8_t found = 0;
        for (int t = 12; t >= 4 && found == 0; --t) {
            const int run = 0x1F << (t - 4);
            if ((m & run) == run) found = static_cast<uint8_t>(t + 1);
        }
        const int wheel = (1 << 12) | 0x0F;
        if (found == 0 && (m & wheel) == wheel) found = 4;
        top[m] = found;
    }
    return top;
}

constexpr std::array<uint8_t, 256> kCardCode = makeCardCode();
constexpr std::array<uint8_t, 8192> kStraightTop = makeStraightTop();

inline int popCount(uint32_t m) { return __builtin_popcount(m); }
inline int topRank(uint32_t m) { return 31 - __builtin_clz(m); }
constexpr uint8_t faceOfRank(int r) { return static_cast<uint8_t>(r == 12 ? 1 : r + 2); }

// Which cards make the best five of seven distinct deck cards, described as the number of
// cards to take of each rank: the best hand's ranks are unique, and of the cards of one
// rank the higher suits come first in the sorted seven, so the first best selection met
// takes the highest suits of each rank it uses.
struct BestFive {
    uint32_t rankMask = 0;  // ranks used
    uint8_t take[13] = {};  // cards of each used rank
    uint8_t type = CT_INVALID_DZ;
};

inline void takeStraight(BestFive& best, int top) {
    if (top == 3) {  // ace-to-five
        best.rankMask = (1u << 12) | 0x0Fu;
        best.take[12] = best.take[0] = best.take[1] = best.take[2] = best.take[3] = 1;
    } else {
        best.rankMask = 0x1Fu << (top - 4);
        for (int r = top - 4; r <= top; ++r) best.take[r] = 1;
    }
}

inline void takeTopSingles(BestFive& best, uint32_t candidates, int count) {
    for (int i = 0; i < count; ++i) {
        const int r = topRank(candidates);
        candidates &= ~(1u << r);
        best.rankMask |= 1u << r;
        best.take[r] = 1;
    }
}

// The best five when no suit holds five cards: only the ranks decide.
inline void chooseWithoutFlush(const uint32_t sm[4], BestFive& best) {
    const uint32_t any = sm[0] | sm[1] | sm[2] | sm[3];
    const uint32_t ge2 = (sm[0] & sm[1]) | (sm[0] & sm[2]) | (sm[0] & sm[3]) |
                         (sm[1] & sm[2]) | (sm[1] & sm[3]) | (sm[2] & sm[3]);
    const uint32_t ge3 = (sm[0] & sm[1] & sm[2]) | (sm[0] & sm[1] & sm[3]) |
                         (sm[0] & sm[2] & sm[3]) | (sm[1] & sm[2] & sm[3]);
    const uint32_t ge4 = sm[0] & sm[1] & sm[2] & sm[3];

    if (ge4 != 0) {
        const int q = topRank(ge4);
        best.type = CT_TIE_ZHI_DZ;
        best.rankMask = 1u << q;
        best.take[q] = 4;
        takeTopSingles(best, any & ~(1u << q), 1);
        return;
    }
    if (ge3 != 0 && popCount(ge2) >= 2) {
        const int t = topRank(ge3);
        const int p = topRank(ge2 & ~(1u << t));
        best.type = CT_HU_LU_DZ;
        best.rankMask = (1u << t) | (1u << p);
        best.take[t] = 3;
        best.take[p] = 2;
        return;
    }
    if (const uint8_t st = kStraightTop[any]) {
        best.type = CT_SHUN_ZI_DZ;
        takeStraight(best, st - 1);
        return;
    }
    if (ge3 != 0) {
        const int t = topRank(ge3);
        best.type = CT_THREE_TIAO_DZ;
        best.rankMask = 1u << t;
        best.take[t] = 3;
        takeTopSingles(best, any & ~(1u << t), 2);
        return;
    }
    if (popCount(ge2) >= 2) {
        const int p1 = topRank(ge2);
        const int p2 = topRank(ge2 & ~(1u << p1));
        best.type = CT_TWO_LONG_DZ;
        best.rankMask = (1u << p1) | (1u << p2);
        best.take[p1] = best.take[p2] = 2;
        takeTopSingles(best, any & ~best.rankMask, 1);
        return;
    }
    if (ge2 != 0) {
        const int p = topRank(ge2);
        best.type = CT_ONE_LONG_DZ;
        best.rankMask = 1u << p;
        best.take[p] = 2;
        takeTopSingles(best, any & ~(1u << p), 3);
        return;
    }
    best.type = CT_SINGLE_DZ;
    takeTopSingles(best, any, 5);
}

// ---- the fast path for seven distinct deck cards --------------------------------------
// A card's sort code is rank index * 4 + suit: descending codes are exactly the order of
// SortCardList. The seven codes are sorted by a network of 16 exchanges. Without five
// cards of a suit no selection is a flush, so the ranks of the 21 selections depend only
// on the sequence of the seven ranks, and so does the first best selection met: a table
// over every rank sequence gives its type and its selection. With five of a suit that suit
// alone decides.

constexpr std::array<uint8_t, 256> makeSortCode() {
    std::array<uint8_t, 256> code{};
    for (int b = 0; b < 256; ++b) {
        const uint8_t c = kCardCode[b];
        code[b] = c == kNoCard ? kNoCard : static_cast<uint8_t>((c & 0x0F) * 4 + (c >> 4));
    }
    return code;
}

constexpr std::array<uint8_t, 52> makeByteOfCode() {
    std::array<uint8_t, 52> bytes{};
    for (int c = 0; c < 52; ++c) bytes[c] = static_cast<uint8_t>(((c & 3) << 4) | faceOfRank(c >> 2));
    return bytes;
}

constexpr int binomial(int n, int k) {
    if (k < 0 || k > n) return 0;
    long r = 1;
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return static_cast<int>(r);
}

// A non-increasing sequence of seven ranks v0 >= .. >= v6 is numbered by the combinatorial
// number system: sum over positions i of C(v_i + 6 - i, 7 - i), below C(19, 7).
constexpr int kRankSequenceCount = 50388;
constexpr std::array<std::array<uint16_t, 52>, 7> makeSequenceTerm() {
    std::array<std::array<uint16_t, 52>, 7> term{};
    for (int i = 0; i < 7; ++i)
        for (int code = 0; code < 52; ++code) term[i][code] = static_cast<uint16_t>(binomial((code >> 2) + 6 - i, 7 - i));
    return term;
}

// The 21 selections of five of seven positions in the order they are visited.
struct Selections {
    uint8_t pos[21][5];
    uint8_t idOfMask[128];
};
constexpr Selections makeSelections() {
    Selections sel{};
    int n = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 4; ++b)
            for (int c = b + 1; c < 5; ++c)
                for (int d = c + 1; d < 6; ++d)
                    for (int e = d + 1; e < 7; ++e) {
                        const int p[5] = {a, b, c, d, e};
                        for (int k = 0; k < 5; ++k) sel.pos[n][k] = static_cast<uint8_t>(p[k]);
                        sel.idOfMask[(1 << a) | (1 << b) | (1 << c) | (1 << d) | (1 << e)] = static_cast<uint8_t>(n);
                        ++n;
                    }
    return sel;
}

constexpr std::array<uint8_t, 256> kSortCode = makeSortCode();
constexpr std::array<uint8_t, 52> kByteOfCode = makeByteOfCode();
constexpr std::array<std::array<uint16_t, 52>, 7> kSequenceTerm = makeSequenceTerm();
constexpr Selections kSelections = makeSelections();

// For every rank sequence: type << 8 | selection; 0 for sequences with a rank five times.
struct RankSequenceTable {
    uint16_t entry[kRankSequenceCount] = {};

    RankSequenceTable() {
        int v[7];
        fill(v, 0, 12);
    }

    void fill(int v[7], int depth, int maxRank) {
        if (depth == 7) {
            store(v);
            return;
        }
        for (int r = maxRank; r >= 0; --r) {
            v[depth] = r;
            fill(v, depth + 1, r);
        }
    }

    void store(const int v[7]) {
        for (int i = 0; i + 4 < 7; ++i) {
            if (v[i] == v[i + 4]) return;  // five of one rank: no such hand
        }
        // Suits in turn along the sequence: equal ranks get distinct suits and no suit
        // holds more than two cards, so no flush is possible.
        uint32_t sm[4] = {0, 0, 0, 0};
        int index = 0;
        for (int i = 0; i < 7; ++i) {
            sm[i & 3] |= 1u << v[i];
            index += kSequenceTerm[i][v[i] * 4];
        }
        BestFive best;
        chooseWithoutFlush(sm, best);
        // The first selection of the best ranks takes the earliest cards of each rank.
        int mask = 0;
        for (int i = 0; i < 7; ++i) {
            if (best.take[v[i]] > 0) {
                --best.take[v[i]];
                mask |= 1 << i;
            }
        }
        entry[index] = static_cast<uint16_t>((best.type << 8) | kSelections.idOfMask[mask]);
    }
};

const RankSequenceTable& rankSequenceTable() {
    static const RankSequenceTable table;
    return table;
}

inline void exchange(uint32_t& a, uint32_t& b) {  // a keeps the larger
    const uint32_t hi = a > b ? a : b;
    const uint32_t lo = a > b ? b : a;
    a = hi;
    b = lo;
}

// Five or more cards of suit s among the seven sorted codes.
uint8_t bestFlush(const uint32_t k[7], uint32_t s, uint8_t out[5]) {
    uint32_t m = 0;
    for (int i = 0; i < 7; ++i) {
        if ((k[i] & 3) == s) m |= 1u << (k[i] >> 2);
    }
    const uint8_t suit = static_cast<uint8_t>(s << 4);
    if (const uint8_t st = kStraightTop[m]) {
        const int top = st - 1;
        if (top == 3) {
            out[0] = static_cast<uint8_t>(suit | 0x01);
            for (int i = 1; i < 5; ++i) out[i] = static_cast<uint8_t>(suit | (6 - i));
            return CT_TONG_HUA_SHUN_DZ;
        }
        for (int i = 0; i < 5; ++i) out[i] = static_cast<uint8_t>(suit | faceOfRank(top - i));
        return top == 12 ? CT_KING_TONG_HUA_SHUN_DZ : CT_TONG_HUA_SHUN_DZ;
    }
    int n = 0;
    for (int i = 0; i < 7 && n < 5; ++i) {
        if ((k[i] & 3) == s) out[n++] = kByteOfCode[k[i]];
    }
    return CT_TONG_HUA_DZ;
}

// False for anything but seven distinct deck cards. Written out card by card: the whole
// choice is a handful of table reads and no branch but the rare flush.
inline bool fiveFromSevenDistinct(const uint8_t seven[7], uint8_t out[5], uint8_t& type) {
    uint32_t k[7] = {kSortCode[seven[0]], kSortCode[seven[1]], kSortCode[seven[2]], kSortCode[seven[3]],
                    kSortCode[seven[4]], kSortCode[seven[5]], kSortCode[seven[6]]};
    exchange(k[0], k[6]); exchange(k[2], k[3]); exchange(k[4], k[5]);
    exchange(k[0], k[2]); exchange(k[1], k[4]); exchange(k[3], k[6]);
    exchange(k[0], k[1]); exchange(k[2], k[5]); exchange(k[3], k[4]);
    exchange(k[1], k[2]); exchange(k[4], k[6]);
    exchange(k[2], k[3]); exchange(k[4], k[5]);
    exchange(k[1], k[2]); exchange(k[3], k[4]); exchange(k[5], k[6]);

    // A byte outside the deck sorts first; a repeated card sits beside its twin.
    const bool repeated = (k[0] == kNoCard) | (k[0] == k[1]) | (k[1] == k[2]) | (k[2] == k[3]) |
                          (k[3] == k[4]) | (k[4] == k[5]) | (k[5] == k[6]);
    if (repeated) return false;

    // Four counters of four bits: a suit of five or more cards sets its counter's top bit.
    const uint32_t suits = (1u << ((k[0] & 3) * 4)) + (1u << ((k[1] & 3) * 4)) + (1u << ((k[2] & 3) * 4)) +
                           (1u << ((k[3] & 3) * 4)) + (1u << ((k[4] & 3) * 4)) + (1u << ((k[5] & 3) * 4)) +
                           (1u << ((k[6] & 3) * 4));
    const uint32_t flush = (suits + 0x3333u) & 0x8888u;
    if (flush != 0) {
        type = bestFlush(k, __builtin_ctz(flush) >> 2, out);
        return true;
    }

    const int index = kSequenceTerm[0][k[0]] + kSequenceTerm[1][k[1]] + kSequenceTerm[2][k[2]] +
                      kSequenceTerm[3][k[3]] + kSequenceTerm[4][k[4]] + kSequenceTerm[5][k[5]] +
                      kSequenceTerm[6][k[6]];
    const uint16_t entry = rankSequenceTable().entry[index];
    const uint8_t* pos = kSelections.pos[entry & 0xFF];
    out[0] = kByteOfCode[k[pos[0]]];
    out[1] = kByteOfCode[k[pos[1]]];
    out[2] = kByteOfCode[k[pos[2]]];
    out[3] = kByteOfCode[k[pos[3]]];
    out[4] = kByteOfCode[k[pos[4]]];
    type = static_cast<uint8_t>(entry >> 8);
    return true;
}

// ---- the fast path for five distinct deck cards in sorted order ------------------------
// Strictly descending sort codes are exactly a hand sorted by SortCardList with five
// distinct deck cards. Its shape (which neighbours share a rank) gives the type unless all
// ranks differ; a rank key orders hands of one type as CompareCard does.

// For each shape (bit 3 - i set when ranks i and i + 1 are equal): the type, and the five
// positions in the order they rank (larger groups first; of equal size, higher first).
struct FiveShape {
    uint8_t type;
    uint8_t order[5];
};

constexpr std::array<FiveShape, 16> makeFiveShapes() {
    std::array<FiveShape, 16> shapes{};
    for (int pattern = 0; pattern < 16; ++pattern) {
        int start[5] = {}, size[5] = {}, groups = 0;
        for (int i = 0; i < 5; ++i) {
            if (i > 0 && (pattern >> (4 - i)) & 1) {
                ++size[groups - 1];
            } else {
                start[groups] = i;
                size[groups++] = 1;
            }
        }
        int largest = 0, pairs = 0;
        for (int g = 0; g < groups; ++g) {
            largest = size[g] > largest ? size[g] : largest;
            pairs += size[g] == 2;
        }
        FiveShape& shape = shapes[pattern];
        shape.type = largest == 5 ? CT_INVALID_DZ
                   : largest == 4 ? CT_TIE_ZHI_DZ
                   : largest == 3 ? (pairs == 1 ? CT_HU_LU_DZ : CT_THREE_TIAO_DZ)
                   : pairs == 2   ? CT_TWO_LONG_DZ
                   : pairs == 1   ? CT_ONE_LONG_DZ
                                  : CT_SINGLE_DZ;
        int n = 0;
        for (int want = 5; want >= 1; --want)
            for (int g = 0; g < groups; ++g)
                if (size[g] == want)
                    for (int k = 0; k < want; ++k) shape.order[n++] = static_cast<uint8_t>(start[g] + k);
    }
    return shapes;
}

constexpr std::array<FiveShape, 16> kFiveShapes = makeFiveShapes();

// The type and rank key of a sorted hand of five distinct deck cards; false for any other
// five bytes. Keys of two hands of one type compare as CompareCard compares the hands.
[[gnu::always_inline]] inline bool rankSortedFive(const uint8_t cards[5], uint8_t& type, uint32_t& key) {
    const uint32_t k0 = kSortCode[cards[0]], k1 = kSortCode[cards[1]], k2 = kSortCode[cards[2]],
                   k3 = kSortCode[cards[3]], k4 = kSortCode[cards[4]];
    // kNoCard sorts above every deck card, so only the first can be one.
    if (!((k0 < DZ_FULL_COUNT) & (k0 > k1) & (k1 > k2) & (k2 > k3) & (k3 > k4))) return false;
    const uint32_t r[5] = {k0 >> 2, k1 >> 2, k2 >> 2, k3 >> 2, k4 >> 2};
    const unsigned pattern = (unsigned(r[0] == r[1]) << 3) | (unsigned(r[1] == r[2]) << 2) |
                             (unsigned(r[2] == r[3]) << 1) | unsigned(r[3] == r[4]);
    const FiveShape& shape = kFiveShapes[pattern];
    // A flush or a straight needs five ranks, so only the shape of five singles has one; no
    // branch on the hand, whose kind a random deal makes unpredictable.
    const bool flush = (((k0 ^ k1) | (k0 ^ k2) | (k0 ^ k3) | (k0 ^ k4)) & 3) == 0;
    const uint8_t straightTop = kStraightTop[(1u << r[0]) | (1u << r[1]) | (1u << r[2]) | (1u << r[3]) | (1u << r[4])];
    const unsigned kind = (unsigned(flush) << 1) | unsigned(straightTop != 0);
    constexpr uint8_t kKindType[4] = {CT_INVALID_DZ, CT_SHUN_ZI_DZ, CT_TONG_HUA_DZ, CT_TONG_HUA_SHUN_DZ};
    const uint8_t royal = kind == 3 && straightTop == 13;  // the ace on top
    type = kind == 0 ? shape.type : static_cast<uint8_t>(kKindType[kind] + royal);
    const uint32_t shapeKey = (r[shape.order[0]] << 16) | (r[shape.order[1]] << 12) | (r[shape.order[2]] << 8) |
                              (r[shape.order[3]] << 4) | r[shape.order[4]];
    key = straightTop != 0 ? straightTop - 1u : shapeKey;
    return true;
}

}  // namespace

bool Logic_DZ::RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount) const {
    if (cbBufferCount > DZ_FULL_COUNT) return false;
    srand48(static_cast<long>(time(nullptr)));
    uint8_t cbCardData[DZ_FULL_COUNT];
    std::memcpy(cbCardData, m_cbCardData, sizeof(cbCardData));
    for (int i = 0; i < cbBufferCount; ++i) {
        const int live = DZ_FULL_COUNT - i;
        const int pos = static_cast<int>(lrand48() % live);
        cbCardBuffer[i] = cbCardData[pos];
        cbCardData[pos] = cbCardData[live - 1];
    }
    return true;
}

uint8_t Logic_DZ::GetCardLogicValue(uint8_t cbCardData) {
    const uint8_t cbValue = cbCardData & kMaskValue;
    return cbValue == 1 ? 14 : cbValue;
}

void Logic_DZ::SortCardList(uint8_t cbCardData[], uint8_t cbCardCount) {
    // Descending by (logic value, card byte): a total order, so the result is the one of
    // any stable or unstable sort; insertion sort is the quickest for a handful of cards.
    auto key = [](uint8_t c) { return (GetCardLogicValue(c) << 8) | c; };
    for (int i = 1; i < cbCardCount; ++i) {
        const uint8_t cbCard = cbCardData[i];
        const int k = key(cbCard);
        int j = i - 1;
        while (j >= 0 && key(cbCardData[j]) < k) {
            cbCardData[j + 1] = cbCardData[j];
            --j;
        }
        cbCardData[j + 1] = cbCard;
    }
}

void Logic_DZ::AnalysebCardData(const uint8_t cbCardData[], uint8_t cbCardCount,
                                tagAnalyseResult_DZ& AnalyseResult) {
    std::memset(&AnalyseResult, 0, sizeof(AnalyseResult));
    for (int i = 0; i < cbCardCount;) {
        const uint8_t cbLogicValue = GetCardLogicValue(cbCardData[i]);
        uint8_t cbSameCardData[4] = {cbCardData[i], 0, 0, 0};
        int cbSameCount = 1;
        for (int j = i + 1; j < cbCardCount && GetCardLogicValue(cbCardData[j]) == cbLogicValue; ++j) {
            if (cbSameCount < 4) cbSameCardData[cbSameCount] = cbCardData[j];
            ++cbSameCount;
        }
        tagAnalyseResult_DZ& r = AnalyseResult;
        switch (cbSameCount) {
            case 1:
                if (r.cbSignedCount < sizeof(r.cbSignedLogicVolue)) {
                    r.cbSignedCardData[r.cbSignedCount] = cbSameCardData[0];
                    r.cbSignedLogicVolue[r.cbSignedCount++] = cbLogicValue;
                }
                break;
            case 2:
                if (r.cbDoubleCount < sizeof(r.cbDoubleLogicVolue)) {
                    std::memcpy(&r.cbDoubleCardData[r.cbDoubleCount * 2], cbSameCardData, 2);
                    r.cbDoubleLogicVolue[r.cbDoubleCount++] = cbLogicValue;
                }
                break;
            case 3:
                if (r.cbThreeCount < sizeof(r.cbThreeLogicVolue)) {
                    std::memcpy(&r.cbThreeCardData[r.cbThreeCount * 3], cbSameCardData, 3);
                    r.cbThreeLogicVolue[r.cbThreeCount++] = cbLogicValue;
                }
                break;
            case 4:
                if (r.cbFourCount < sizeof(r.cbFourLogicVolue)) {
                    std::memcpy(&r.cbFourCardData[r.cbFourCount * 4], cbSameCardData, 4);
                    r.cbFourLogicVolue[r.cbFourCount++] = cbLogicValue;
                }
                break;
            default:  // more equal cards than a deck holds: not a group of this game
                break;
        }
        i += cbSameCount;
    }
}

uint8_t Logic_DZ::GetCardType(const uint8_t cbCardData[], uint8_t cbCardCount) {
    if (cbCardCount != DZ_MAX_COUNT) return CT_INVALID_DZ;
    uint8_t cbFastType;
    uint32_t dwKey;
    if (rankSortedFive(cbCardData, cbFastType, dwKey)) return cbFastType;
    return GetCardTypeByRules(cbCardData);
}

uint8_t Logic_DZ::GetCardTypeByRules(const uint8_t cbCardData[]) {
    const uint8_t cbCardCount = DZ_MAX_COUNT;

    bool cbSameColor = true;
    bool bLineCard = true;
    const uint8_t cbFirstColor = cbCardData[0] & kMaskColor;
    const uint8_t cbFirstValue = GetCardLogicValue(cbCardData[0]);
    for (int i = 1; i < DZ_MAX_COUNT; ++i) {
        if ((cbCardData[i] & kMaskColor) != cbFirstColor) cbSameColor = false;
        if (cbFirstValue != GetCardLogicValue(cbCardData[i]) + i) bLineCard = false;
        if (!cbSameColor && !bLineCard) break;
    }

    // Ace to five: the ace sorts first, followed by 5, 4, 3, 2.
    if (!bLineCard && cbFirstValue == 14) {
        int i = 1;
        for (; i < DZ_MAX_COUNT; ++i) {
            if (GetCardLogicValue(cbCardData[i]) + i != 6) break;
        }
        if (i == DZ_MAX_COUNT) bLineCard = true;
    }

    if (cbSameColor && bLineCard) {
        return GetCardLogicValue(cbCardData[1]) == 13 ? CT_KING_TONG_HUA_SHUN_DZ : CT_TONG_HUA_SHUN_DZ;
    }
    if (cbSameColor) return CT_TONG_HUA_DZ;
    if (bLineCard) return CT_SHUN_ZI_DZ;

    tagAnalyseResult_DZ AnalyseResult;
    AnalysebCardData(cbCardData, cbCardCount, AnalyseResult);
    if (AnalyseResult.cbFourCount == 1) return CT_TIE_ZHI_DZ;
    if (AnalyseResult.cbDoubleCount == 2) return CT_TWO_LONG_DZ;
    if (AnalyseResult.cbDoubleCount == 1 && AnalyseResult.cbThreeCount == 1) return CT_HU_LU_DZ;
    if (AnalyseResult.cbThreeCount == 1 && AnalyseResult.cbDoubleCount == 0) return CT_THREE_TIAO_DZ;
    if (AnalyseResult.cbDoubleCount == 1) return CT_ONE_LONG_DZ;
    return CT_SINGLE_DZ;
}

namespace {

inline uint8_t compareValue(uint8_t a, uint8_t b) {
    if (a > b) return DZ_COMPARE_FIRST;
    if (a < b) return DZ_COMPARE_NEXT;
    return DZ_COMPARE_EQUAL;
}

// Compares two lists of logic values in order; the first difference decides.
inline uint8_t compareValues(const uint8_t a[], const uint8_t b[], int count) {
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i]) return compareValue(a[i], b[i]);
    }
    return DZ_COMPARE_EQUAL;
}

}  // namespace

uint8_t Logic_DZ::CompareCard(const uint8_t cbFirstData[], const uint8_t cbNextData[],
                              uint8_t cbCardCount) {
    if (cbCardCount == DZ_MAX_COUNT) {
        uint8_t cbFirstType, cbNextType;
        uint32_t dwFirstKey, dwNextKey;
        if (rankSortedFive(cbFirstData, cbFirstType, dwFirstKey) && rankSortedFive(cbNextData, cbNextType, dwNextKey)) {
            if (cbFirstType != cbNextType) return compareValue(cbFirstType, cbNextType);
            if (dwFirstKey == dwNextKey) return DZ_COMPARE_EQUAL;
            return dwFirstKey > dwNextKey ? DZ_COMPARE_FIRST : DZ_COMPARE_NEXT;
        }
    }
    const uint8_t cbNextType = GetCardType(cbNextData, cbCardCount);
    const uint8_t cbFirstType = GetCardType(cbFirstData, cbCardCount);
    if (cbFirstType != cbNextType) return compareValue(cbFirstType, cbNextType);

    switch (cbFirstType) {
        case CT_KING_TONG_HUA_SHUN_DZ:
            return DZ_COMPARE_EQUAL;
        case CT_SINGLE_DZ:
        case CT_TONG_HUA_DZ: {
            for (int i = 0; i < cbCardCount; ++i) {
                const uint8_t a = GetCardLogicValue(cbFirstData[i]);
                const uint8_t b = GetCardLogicValue(cbNextData[i]);
                if (a != b) return compareValue(a, b);
            }
            return DZ_COMPARE_EQUAL;
        }
        case CT_SHUN_ZI_DZ:
        case CT_TONG_HUA_SHUN_DZ: {
            const uint8_t a0 = GetCardLogicValue(cbFirstData[0]);
            const uint8_t b0 = GetCardLogicValue(cbNextData[0]);
            const bool bFirstLow = a0 == GetCardLogicValue(cbFirstData[1]) + 9;
            const bool bNextLow = b0 == GetCardLogicValue(cbNextData[1]) + 9;
            if (bFirstLow && bNextLow) return DZ_COMPARE_EQUAL;
            if (bFirstLow) return DZ_COMPARE_NEXT;
            if (bNextLow) return DZ_COMPARE_FIRST;
            return compareValue(a0, b0);
        }
        case CT_TIE_ZHI_DZ:
        case CT_HU_LU_DZ:
        case CT_THREE_TIAO_DZ:
        case CT_TWO_LONG_DZ:
        case CT_ONE_LONG_DZ: {
            tagAnalyseResult_DZ first;
            tagAnalyseResult_DZ next;
            AnalysebCardData(cbFirstData, cbCardCount, first);
            AnalysebCardData(cbNextData, cbCardCount, next);
            uint8_t r = DZ_COMPARE_EQUAL;
            if (cbFirstType == CT_TIE_ZHI_DZ) {
                r = compareValue(first.cbFourLogicVolue[0], next.cbFourLogicVolue[0]);
                if (r == DZ_COMPARE_EQUAL) r = compareValue(first.cbSignedLogicVolue[0], next.cbSignedLogicVolue[0]);
            } else if (cbFirstType == CT_HU_LU_DZ) {
                r = compareValue(first.cbThreeLogicVolue[0], next.cbThreeLogicVolue[0]);
                if (r == DZ_COMPARE_EQUAL) r = compareValue(first.cbDoubleLogicVolue[0], next.cbDoubleLogicVolue[0]);
            } else if (cbFirstType == CT_THREE_TIAO_DZ) {
                r = compareValue(first.cbThreeLogicVolue[0], next.cbThreeLogicVolue[0]);
                if (r == DZ_COMPARE_EQUAL) r = compareValues(first.cbSignedLogicVolue, next.cbSignedLogicVolue, 2);
            } else {
                const int pairs = cbFirstType == CT_TWO_LONG_DZ ? 2 : 1;
                r = compareValues(first.cbDoubleLogicVolue, next.cbDoubleLogicVolue, pairs);
                if (r == DZ_COMPARE_EQUAL) {
                    r = compareValues(first.cbSignedLogicVolue, next.cbSignedLogicVolue, 5 - 2 * pairs);
                }
            }
            return r;
        }
        default:
            return DZ_COMPARE_EQUAL;
    }
}

uint8_t Logic_DZ::FiveFromSevenBySelection(const uint8_t cbSevenData[7], uint8_t cbBest[5]) {
    std::memcpy(cbBest, cbSevenData, 5);
    uint8_t cbBestType = GetCardType(cbBest, 5);
    uint8_t cbTemp[5];
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 4; ++b)
            for (int c = b + 1; c < 5; ++c)
                for (int d = c + 1; d < 6; ++d)
                    for (int e = d + 1; e < 7; ++e) {
                        cbTemp[0] = cbSevenData[a];
                        cbTemp[1] = cbSevenData[b];
                        cbTemp[2] = cbSevenData[c];
                        cbTemp[3] = cbSevenData[d];
                        cbTemp[4] = cbSevenData[e];
                        if (CompareCard(cbTemp, cbBest, 5) == DZ_COMPARE_FIRST) {
                            std::memcpy(cbBest, cbTemp, 5);
                            cbBestType = GetCardType(cbBest, 5);
                        }
                    }
    return cbBestType;
}

uint8_t Logic_DZ::FiveFromSeven(const uint8_t cbHandCardData[], uint8_t cbHandCardCount,
                                const uint8_t cbCenterCardData[], uint8_t cbCenterCardCount,
                                uint8_t cbLastCardData[], uint8_t cbLastCardCount) {
    if (cbHandCardCount < DZ_HOLE_COUNT || cbCenterCardCount < DZ_BOARD_COUNT ||
        cbLastCardCount < DZ_MAX_COUNT) {
        return CT_INVALID_DZ;
    }
    uint8_t cbSeven[7] = {cbHandCardData[0], cbHandCardData[1], cbCenterCardData[0],
                          cbCenterCardData[1], cbCenterCardData[2], cbCenterCardData[3],
                          cbCenterCardData[4]};
    uint8_t cbType = CT_INVALID_DZ;
    if (fiveFromSevenDistinct(cbSeven, cbLastCardData, cbType)) return cbType;
    // Repeated cards or bytes outside the deck: the selection itself decides.
    SortCardList(cbSeven, 7);
    return FiveFromSevenBySelection(cbSeven, cbLastCardData);
}

bool Logic_DZ::SelectMaxUser(const uint8_t bCardData[DZ_GAME_PLAYER][DZ_MAX_COUNT],
                             UserWinList& EndResult, const int32_t lAddScore[]) {
    std::memset(&EndResult, 0, sizeof(EndResult));

    int wWinnerID = 0;
    while (wWinnerID < DZ_GAME_PLAYER && bCardData[wWinnerID][0] == 0) ++wWinnerID;
    if (wWinnerID == DZ_GAME_PLAYER) return false;

    const int wFirst = wWinnerID;
    for (int k = 1; k < DZ_GAME_PLAYER; ++k) {
        const int wChair = (wFirst + k) % DZ_GAME_PLAYER;
        if (bCardData[wChair][0] == 0) continue;
        if (CompareCard(bCardData[wChair], bCardData[wWinnerID], DZ_MAX_COUNT) == DZ_COMPARE_FIRST) {
            wWinnerID = wChair;
        }
    }

    EndResult.wWinerList[EndResult.cbSameCount++] = static_cast<uint16_t>(wWinnerID);
    for (int i = 0; i < DZ_GAME_PLAYER; ++i) {
        if (i == wWinnerID || bCardData[i][0] == 0) continue;
        if (CompareCard(bCardData[i], bCardData[wWinnerID], DZ_MAX_COUNT) == DZ_COMPARE_EQUAL) {
            EndResult.wWinerList[EndResult.cbSameCount++] = static_cast<uint16_t>(i);
        }
    }

    if (lAddScore != nullptr && EndResult.cbSameCount > 1) {
        uint16_t* list = EndResult.wWinerList;
        for (int p = EndResult.cbSameCount - 1; p > 0; --p) {
            for (int q = 0; q < p; ++q) {
                if (lAddScore[list[q]] > lAddScore[list[p]]) {
                    const uint16_t t = list[q];
                    list[q] = list[p];
                    list[p] = t;
                }
            }
        }
    }
    return true;
}
