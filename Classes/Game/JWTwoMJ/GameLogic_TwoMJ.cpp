/*
 * Turns tile bytes into counts per tile index and answers from those counts whether a hand wins,
 * which patterns it shows, what it waits for and which kongs it may declare. AnalyseChiHuCard
 * first asks IsWinningHand, then walks the decompositions with ForEachDecomposition, tests each
 * one, and last adds the flags that look at the whole hand. AnalyseTingCard asks WaitProbe
 * instead, which must keep giving the same answers as IsWinningHand. CanDecompose and the probe
 * share CoverLowestFirst, while the listing uses CombinationSearch, so a change to what counts as
 * a meld has to reach both. The methods are const and keep no state between calls.
 */
#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// The three chow kinds tell where the centre tile sits in the run: lowest for WIK_LEFT, middle for
// WIK_CENTER, highest for WIK_RIGHT.
bool IsChow(uint8_t kind) {
    return kind == CGameLogic_TwoMJ::WIK_LEFT || kind == CGameLogic_TwoMJ::WIK_CENTER ||
           kind == CGameLogic_TwoMJ::WIK_RIGHT;
}
bool IsPungOrKong(uint8_t kind) {
    return kind == CGameLogic_TwoMJ::WIK_PENG || kind == CGameLogic_TwoMJ::WIK_GANG;
}
// Looks at the high nibble alone, so the value 0 of an unused meld slot also counts as suited.
// Callers that care test the meld kind as well.
bool IsSuited(uint8_t tile) { return (tile >> 4) < 3; }
bool IsHonour(uint8_t tile) { return (tile >> 4) == 3; }
// Face 1 or 9 by the low nibble alone (so 0x31 counts as well).
bool IsTerminal(uint8_t tile) { return (tile & 0x0F) == 1 || (tile & 0x0F) == 9; }
bool IsWind(uint8_t tile) { return tile >= 0x31 && tile <= 0x34; }
bool IsDragon(uint8_t tile) { return tile >= 0x35 && tile <= 0x37; }
// Indexes the game plays: the characters and the honours.
bool IsPlayedIndex(uint8_t index) { return index <= 8 || (index >= 27 && index <= 33); }
// A chow may start at index i of the first two suits at faces 1..7.
bool CanStartChow(int index) { return index <= 16 && index % 9 <= 6; }

// The lowest tile of a chow meld of an analysis item.
uint8_t ChowLowTile(const tagAnalyseItem& item, int meld) {
    // Relies on the order GetWeaveCard writes: the centre first, then the other two ascending. A
    // WIK_RIGHT chow centred on 0x05 is stored as 5, 3, 4, so its low tile 3 is in position 1;
    // only WIK_LEFT has the low tile in position 0.
    return item.cbWeaveKind[meld] == CGameLogic_TwoMJ::WIK_LEFT ? item.cbCardData[meld][0]
                                                                 : item.cbCardData[meld][1];
}

// The declared melds that may be read: none without records, never more than four.
uint8_t DeclaredCount(const tagWeaveItem* weaves, uint8_t count) {
    if (weaves == nullptr) return 0;
    return count < CGameLogic_TwoMJ::MAX_WEAVE ? count : CGameLogic_TwoMJ::MAX_WEAVE;
}

int CountOf(const uint8_t* begin, const uint8_t* end) {
    int total = 0;
    for (const uint8_t* p = begin; p != end; ++p) total += *p;
    return total;
}

// Looks for the chows 1-2-3, 4-5-6 and 7-8-9 within one suit. The fourth meld is free, and the
// order of the slots does not matter because each low tile is compared with all three starts.
bool HasChowsOneFourSeven(const tagAnalyseItem& item) {
    uint8_t lows[4];
    int chows = 0;
    for (int m = 0; m < 4; ++m) {
        if (IsChow(item.cbWeaveKind[m])) lows[chows++] = ChowLowTile(item, m);
    }
    for (uint8_t suit = 0; suit < 3; ++suit) {
        const uint8_t base = static_cast<uint8_t>(suit << 4);
        bool one = false, four = false, seven = false;
        for (int c = 0; c < chows; ++c) {
            one = one || lows[c] == (base | 1);
            four = four || lows[c] == (base | 4);
            seven = seven || lows[c] == (base | 7);
        }
        if (one && four && seven) return true;
    }
    return false;
}

// Depth-first search over the candidate melds in increasing order: it visits exactly the
// combinations whose tiles the hand holds, in lexicographic order, and skips the rest
// (a combination that over-draws a count stays over-drawn in every extension). Each
// combination that leaves a pair is handed to the sink as an analysis item.
template <typename Sink>
struct CombinationSearch {
    const CGameLogic_TwoMJ& logic;
    const CGameLogic_TwoMJ::tagCandidateWeave* candidates;
    int candidateCount;
    int need;
    int declared;
    const tagAnalyseItem& prefix;  // the declared melds
    Sink& sink;
    int counts[CGameLogic_TwoMJ::MAX_INDEX];
    int chosen[CGameLogic_TwoMJ::MAX_WEAVE];

    // Sign 1 removes the meld from the counts and -1 puts it back. The subtraction is carried out
    // in full even when a count drops below zero, so the caller has to undo it after a false
    // result too.
    bool Take(const CGameLogic_TwoMJ::tagCandidateWeave& c, int sign) {
        const int i = c.cbCardIndex;
        if (c.cbWeaveKind == CGameLogic_TwoMJ::WIK_PENG) {
            counts[i] -= 3 * sign;
            return counts[i] >= 0;
        }
        counts[i] -= sign;
        counts[i + 1] -= sign;
        counts[i + 2] -= sign;
        return counts[i] >= 0 && counts[i + 1] >= 0 && counts[i + 2] >= 0;
    }

    void Run(int start, int depth) {
        // All the melds are placed, so exactly two tiles remain and no count is negative. They are
        // either one index with 2, the pair, or two singles; the first index holding 2 is
        // therefore the only one.
        if (depth == need) {
            for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
                if (counts[i] != 2) continue;
                // Each item starts as a fresh copy of the declared melds. The found ones follow
                // from slot `declared` on, and the pattern checks rely on slot m below the
                // declared count matching WeaveItem[m].
                tagAnalyseItem item = prefix;
                item.cbCardEye = logic.SwitchToCardData(static_cast<uint8_t>(i));
                for (int m = 0; m < need; ++m) {
                    const auto& c = candidates[chosen[m]];
                    const int slot = declared + m;
                    item.cbWeaveKind[slot] = c.cbWeaveKind;
                    item.cbCenterCard[slot] = c.cbCenterCard;
                    logic.GetWeaveCard(c.cbWeaveKind, c.cbCenterCard, item.cbCardData[slot]);
                }
                sink(item);
                return;
            }
            return;
        }
        // Candidates come in index order, so a tile below the next candidate's lowest
        // index can only end up in the pair: once more than a pair is stranded there, no
        // later combination of this branch leaves a pair.
        int scanned = 0, stranded = 0;
        // The bound leaves enough candidates for the open slots: with 7 candidates, 4 needed and
        // depth 0, the last useful start is 3, which still allows 3, 4, 5, 6.
        for (int c = start; c <= candidateCount - (need - depth); ++c) {
            for (; scanned < candidates[c].cbCardIndex; ++scanned) {
                const int left = counts[scanned];
                // One index can strand nothing or exactly a pair. A single, three or four copies
                // left below the next candidate can no longer be used up, so the whole branch ends
                // here.
                if (left == 1 || left > 2) return;
                stranded += left;
            }
            if (stranded > 2) return;
            if (Take(candidates[c], 1)) {
                chosen[depth] = c;
                // Starting at c + 1 uses each list entry once. A chow that the hand holds twice
                // has two entries, so the same split can reach the sink twice: 1,1,1,2,2,3,3,4
                // gives 11 + 123 + 234 once for each copy of 123.
                Run(c + 1, depth + 1);
            }
            // Undone whether or not the meld fitted, so the stranding scan of the next round sees
            // the counts as they were when this level began.
            Take(candidates[c], -1);
        }
    }
};

// Hands every decomposition of the hand, in the order the decomposition lists them, to
// `sink`. Returns false when the hand cannot be decomposed at all (size, slots, no pair
// alone, too few candidates), else true (even when no combination leaves a pair).
template <typename Sink>
bool ForEachDecomposition(const CGameLogic_TwoMJ& logic, const uint8_t cbCardIndex[], const tagWeaveItem WeaveItem[],
                          uint8_t cbWeaveCount, Sink&& sink) {
    const int total = CountOf(cbCardIndex, cbCardIndex + CGameLogic_TwoMJ::MAX_INDEX);
    // A winning hand is one pair plus threes: 14 tiles need four melds, 11 need three, 2 need
    // none. Declared melds are not part of cbCardIndex, so a declared kong takes one slot and does
    // not disturb this sum.
    if (total < 2 || total > CGameLogic_TwoMJ::MAX_COUNT || (total - 2) % 3 != 0) return false;
    const int need = (total - 2) / 3;
    // The declared melds and the found ones share the four slots of an item.
    if (cbWeaveCount + need > CGameLogic_TwoMJ::MAX_WEAVE) return false;
    if (cbWeaveCount > 0 && WeaveItem == nullptr) return false;

    tagAnalyseItem prefix{};
    // With two tiles left there is nothing to search: the hand wins only if both are the same
    // played tile, and the item is the declared melds plus that pair.
    if (need == 0) {
        for (uint8_t i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
            if (cbCardIndex[i] != 2 || !IsPlayedIndex(i)) continue;
            prefix.cbCardEye = logic.SwitchToCardData(i);
            for (uint8_t w = 0; w < cbWeaveCount; ++w) {
                prefix.cbWeaveKind[w] = WeaveItem[w].cbWeaveKind;
                prefix.cbCenterCard[w] = WeaveItem[w].cbCenterCard;
                // The tiles come straight from the record here, while the search path below
                // rebuilds them from kind and centre. ChowLowTile thus depends on the record
                // keeping GetWeaveCard's order.
                std::memcpy(prefix.cbCardData[w], WeaveItem[w].cbCardData, 4);
            }
            sink(prefix);
            return true;
        }
        return false;
    }

    CGameLogic_TwoMJ::tagCandidateWeave candidates[CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES];
    const int found = logic.ListCandidateWeaves(cbCardIndex, candidates);
    // A hand of at most MAX_COUNT tiles never has more candidates than the room.
    const int candidateCount = std::min<int>(found, CGameLogic_TwoMJ::MAX_CANDIDATE_WEAVES);
    if (candidateCount < need) return false;

    for (uint8_t w = 0; w < cbWeaveCount; ++w) {
        prefix.cbWeaveKind[w] = WeaveItem[w].cbWeaveKind;
        prefix.cbCenterCard[w] = WeaveItem[w].cbCenterCard;
        logic.GetWeaveCard(WeaveItem[w].cbWeaveKind, WeaveItem[w].cbCenterCard, prefix.cbCardData[w]);
    }
    // The search holds references to locals of this call (candidates, prefix, sink), so it must
    // not outlive it. Its counts start at zero and are filled from the hand just below, before
    // Run.
    CombinationSearch<std::remove_reference_t<Sink>> search{logic, candidates, candidateCount, need, cbWeaveCount,
                                                            prefix, sink, {}, {}};
    for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) search.counts[i] = cbCardIndex[i];
    search.Run(0, 0);
    return true;
}

// Whether tile index j and two tiles of the hand form a chow.
bool CanJoinChow(const uint8_t hand[], int j) {
    // Tries the three runs that could contain j. For index 4 these start at 2, 3 and 4 and need
    // the partners 2+3, 3+5 or 5+6 in the hand; j itself is not required, as it is the tile to be
    // added. For indexes from 18 up no start is allowed, so the answer is false.
    for (int start = j - 2; start <= j; ++start) {
        if (start < 0 || !CanStartChow(start)) continue;
        bool partners = true;
        for (int k = start; k < start + 3; ++k) {
            if (k != j && hand[k] == 0) partners = false;
        }
        if (partners) return true;
    }
    return false;
}

// Exact cover of counts[from, end) by melds and (unless already taken) one pair, lowest
// index first. A pung may be taken once per index (the candidate list holds one pung per
// index), a chow only where a chow may start; the pair anywhere.
bool CoverLowestFirst(int counts[], int from, int end, bool pairTaken, int pungTakenAt) {
    // Everything below the lowest filled index is used up, so that tile can only belong to the
    // pair, to a pung, or to a chow starting there. Trying these three is therefore exhaustive.
    // Each branch restores the counts before it returns, on success as well.
    int i = from;
    while (i < end && counts[i] == 0) ++i;
    // An empty range succeeds only if the pair is already accounted for. Callers pass pairTaken =
    // true for a block that must consist of melds alone.
    if (i == end) return pairTaken;
    // The one-pung limit belongs to a single index, so it is forgotten as soon as the search moves
    // on to a higher one.
    if (i != pungTakenAt) pungTakenAt = -1;
    if (!pairTaken && counts[i] >= 2) {
        counts[i] -= 2;
        const bool ok = CoverLowestFirst(counts, i, end, true, pungTakenAt);
        counts[i] += 2;
        if (ok) return true;
    }
    if (counts[i] >= 3 && pungTakenAt != i) {
        counts[i] -= 3;
        const bool ok = CoverLowestFirst(counts, i, end, pairTaken, i);
        counts[i] += 3;
        if (ok) return true;
    }
    // CanStartChow also keeps i + 2 inside the same nine-tile block, so this never reads past
    // `end` for a block of a whole suit.
    if (CanStartChow(i) && counts[i + 1] > 0 && counts[i + 2] > 0) {
        --counts[i];
        --counts[i + 1];
        --counts[i + 2];
        const bool ok = CoverLowestFirst(counts, i, end, pairTaken, pungTakenAt);
        ++counts[i];
        ++counts[i + 1];
        ++counts[i + 2];
        if (ok) return true;
    }
    return false;
}

// How a pung-only index (third suit, honours) can be covered: 0 and 3 need no pair, 2 and
// 5 hold the pair, any other count cannot be covered (one pung per index).
enum PungOnlyCover { kNoPair, kHoldsPair, kUncoverable };
PungOnlyCover CoverOfPungOnly(int count) {
    if (count == 0 || count == 3) return kNoPair;
    if (count == 2 || count == 5) return kHoldsPair;
    return kUncoverable;
}

// The ready analysis asks one hand about many waits. The probe keeps what the win check
// needs of the hand (parities, the pung-only covers, the block sums) so that each wait
// only updates the entries of its own index; it answers exactly as the win check does
// (seven pairs, or a decomposition with the declared melds in the slots).
struct WaitProbe {
    // Wins changes this array for a moment and puts it back, so one probe can be asked about many
    // waits in a row. After a change of the hand, Load must run again, because the sums below are
    // not adjusted.
    int counts[CGameLogic_TwoMJ::MAX_INDEX];
    int total = 0;
    int weaveCount = 0;
    int odd = 0;             // indexes holding an odd count
    int uncoverable = 0;     // pung-only indexes that cannot be covered
    int pungOnlyPairs = 0;   // pung-only indexes that hold the pair
    int blockSum[2] = {0, 0};

    // Rebuilds every sum from zero. Indexes below 18 go into the two chow blocks (i / 9 is 0 or
    // 1); the third suit and the honours are judged one index at a time, since they form no chows.
    void Load(const uint8_t hand[], int declared) {
        weaveCount = declared;
        total = odd = uncoverable = pungOnlyPairs = 0;
        blockSum[0] = blockSum[1] = 0;
        for (int i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
            const int c = counts[i] = hand[i];
            total += c;
            odd += c & 1;
            if (i < 18) {
                blockSum[i / 9] += c;
            } else {
                const PungOnlyCover cover = CoverOfPungOnly(c);
                uncoverable += cover == kUncoverable;
                pungOnlyPairs += cover == kHoldsPair;
            }
        }
    }

    // Index j is not yet in the sums, so each test adds its effect on the fly. The cheap
    // arithmetic comes first, and the recursive cover runs only for hands that pass it.
    bool Wins(int j) {
        const int n = total + 1;
        if (n < 2 || n > CGameLogic_TwoMJ::MAX_COUNT || (n - 2) % 3 != 0) return false;
        const int need = (n - 2) / 3;
        if (weaveCount + need > CGameLogic_TwoMJ::MAX_WEAVE) return false;
        // Seven pairs: no declared meld, 14 tiles, no odd count once j is added.
        if (weaveCount == 0 && n == CGameLogic_TwoMJ::MAX_COUNT && odd + ((counts[j] & 1) ? -1 : 1) == 0) return true;
        // The hand is a single tile here, so only its own twin completes the pair.
        if (need == 0) return counts[j] == 1 && IsPlayedIndex(static_cast<uint8_t>(j));

        int pairs = pungOnlyPairs;
        if (j >= 18) {
            // Takes out what index j contributed before and adds what it contributes with one more
            // tile. A count of 1 goes from uncoverable to holding the pair; a count of 2 goes from
            // the pair to a pung, so the pair must then come from elsewhere.
            const PungOnlyCover before = CoverOfPungOnly(counts[j]);
            const PungOnlyCover after = CoverOfPungOnly(counts[j] + 1);
            if (uncoverable - (before == kUncoverable) + (after == kUncoverable) > 0) return false;
            pairs += (after == kHoldsPair) - (before == kHoldsPair);
        } else if (uncoverable > 0) {
            // A tile added to a chow block cannot mend a third-suit or honour index that has no
            // cover.
            return false;
        }
        bool blockHasPair[2] = {false, false};
        for (int b = 0; b < 2; ++b) {
            const int sum = blockSum[b] + (j / 9 == b ? 1 : 0);
            // Melds take threes and the pair takes two, so a block's remainder decides its role: 0
            // means melds only, 2 means it holds the pair (8 tiles = pair + two melds), and 1
            // cannot be covered.
            if (sum % 3 == 1) return false;
            if (sum % 3 == 2) {
                blockHasPair[b] = true;
                ++pairs;
            }
        }
        if (pairs != 1) return false;
        // The cover must see the hand with the tile added. The count is taken back before
        // returning, so the next wait starts from the loaded hand.
        ++counts[j];
        bool ok = true;
        for (int b = 0; b < 2 && ok; ++b) ok = CoverLowestFirst(counts, 9 * b, 9 * b + 9, !blockHasPair[b], -1);
        --counts[j];
        return ok;
    }
};

}  // namespace

const uint8_t CGameLogic_TwoMJ::m_cbMJCardData[MAX_INDEX] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
};

// Expands to 36 list entries, four copies of each face of the suit whose high nibble is in k.
#define FOUR_OF_NINE(k)                                                                       \
    k | 1, k | 1, k | 1, k | 1, k | 2, k | 2, k | 2, k | 2, k | 3, k | 3, k | 3, k | 3, k | 4, \
        k | 4, k | 4, k | 4, k | 5, k | 5, k | 5, k | 5, k | 6, k | 6, k | 6, k | 6, k | 7,   \
        k | 7, k | 7, k | 7, k | 8, k | 8, k | 8, k | 8, k | 9, k | 9, k | 9, k | 9

// The list holds 3 x 36 suited tiles, 7 x 4 honours and one each of 0x38..0x3F, 144 entries. That
// is the full set of tile bytes, not the 64-tile wall that CMD_TwoMJ.h describes.
const uint8_t CGameLogic_TwoMJ::m_cbCardDataArray[MAX_REPERTORY] = {
    FOUR_OF_NINE(0x00),
    FOUR_OF_NINE(0x10),
    FOUR_OF_NINE(0x20),
    0x31, 0x31, 0x31, 0x31, 0x32, 0x32, 0x32, 0x32, 0x33, 0x33, 0x33, 0x33, 0x34, 0x34, 0x34, 0x34,
    0x35, 0x35, 0x35, 0x35, 0x36, 0x36, 0x36, 0x36, 0x37, 0x37, 0x37, 0x37,
    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
};

#undef FOUR_OF_NINE

// --- conversions ---------------------------------------------------------------------

uint8_t CGameLogic_TwoMJ::SwitchToCardIndex(uint8_t cbCardData) const {
    // 0x01 gives 0 and 0x37 gives 7 + 27 - 1 = 33. The tile 0 wraps to 255 and 0x38 gives 34, so
    // callers detect both with a test against MAX_INDEX. The face is not checked: 0x0A would give
    // 9, the index of 0x11.
    return static_cast<uint8_t>((cbCardData & 0x0F) + 9 * (cbCardData >> 4) - 1);
}

uint8_t CGameLogic_TwoMJ::SwitchToCardData(uint8_t cbCardIndex) const {
    // Indexes 0..33 are the table; past it the honour formula (index - 26) | 0x30 goes on.
    if (cbCardIndex < MAX_INDEX) return m_cbMJCardData[cbCardIndex];
    // Index 34 gives 8 | 0x30 = 0x38, which SwitchToCardIndex maps back to 34.
    return static_cast<uint8_t>((cbCardIndex - 26) | 0x30);
}

// Writes the tiles in ascending index order, as many copies as each count says. It stops once
// cbMaxCount tiles are written, so a result equal to cbMaxCount may stand for a longer hand.
uint8_t CGameLogic_TwoMJ::SwitchToCardData(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCardData[],
                                           uint8_t cbMaxCount) const {
    uint8_t written = 0;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        for (uint8_t j = 0; j < cbCardIndex[i]; ++j) {
            if (written >= cbMaxCount) return written;
            cbCardData[written++] = SwitchToCardData(i);
        }
    }
    return written;
}

// Clears the counts first, then skips tiles without an index, such as a 0 for an unknown tile. A
// result below cbCardCount tells the caller that some were skipped.
uint8_t CGameLogic_TwoMJ::SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount,
                                            uint8_t cbCardIndex[MAX_INDEX]) const {
    std::memset(cbCardIndex, 0, MAX_INDEX);
    uint8_t counted = 0;
    for (uint8_t i = 0; i < cbCardCount; ++i) {
        const uint8_t index = SwitchToCardIndex(cbCardData[i]);
        if (index >= MAX_INDEX) continue;
        ++cbCardIndex[index];
        ++counted;
    }
    return counted;
}

uint8_t CGameLogic_TwoMJ::GetCardCount(const uint8_t cbCardIndex[MAX_INDEX]) const {
    // The sum is capped at 255 so that it cannot wrap to a small number in the byte result.
    return static_cast<uint8_t>(std::min(CountOf(cbCardIndex, cbCardIndex + MAX_INDEX), 255));
}

// Puts ten values between suits, so 0x09, 0x11 and 0x19 become 9, 11 and 19 and the suits keep
// their order. It serves the sorts only and is not the tile index.
uint8_t CGameLogic_TwoMJ::GetMJCardLogicValue(uint8_t cbCardData) const {
    return static_cast<uint8_t>((cbCardData & 0x0F) + 10 * (cbCardData >> 4));
}

// Bubble sort in place, highest tile first. The sort type has no influence on the result.
void CGameLogic_TwoMJ::SortCardList(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t /*cbSortType*/) const {
    // Without this guard a count of 0 would make `last` wrap to 255 and the loop would run far
    // past the array.
    if (cbCardCount < 2) return;
    for (uint8_t last = static_cast<uint8_t>(cbCardCount - 1); last > 0; --last) {
        bool exchanged = false;
        for (uint8_t i = 0; i < last; ++i) {
            const uint8_t a = GetMJCardLogicValue(cbCardData[i]);
            const uint8_t b = GetMJCardLogicValue(cbCardData[i + 1]);
            // Equal values can come only from different bytes with a face above 9, such as 0x1B
            // and 0x21, both 21. Comparing the bytes then gives a fixed order.
            if (a < b || (a == b && cbCardData[i] < cbCardData[i + 1])) {
                std::swap(cbCardData[i], cbCardData[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
}

// The same sort as SortCardList with both comparisons turned round: lowest tile first.
void CGameLogic_TwoMJ::SortMJCardListToBig(uint8_t cbCardData[], uint8_t cbCardCount) const {
    if (cbCardCount < 2) return;
    for (uint8_t last = static_cast<uint8_t>(cbCardCount - 1); last > 0; --last) {
        bool exchanged = false;
        for (uint8_t i = 0; i < last; ++i) {
            const uint8_t a = GetMJCardLogicValue(cbCardData[i]);
            const uint8_t b = GetMJCardLogicValue(cbCardData[i + 1]);
            if (a > b || (a == b && cbCardData[i] > cbCardData[i + 1])) {
                std::swap(cbCardData[i], cbCardData[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
}

// Builds a meld's tiles with the centre first and the rest ascending, and returns how many there
// are. For centre 0x05 the result is 5,6,7 as WIK_LEFT, 5,4,6 as WIK_CENTER and 5,3,4 as
// WIK_RIGHT. ChowLowTile reads by these positions. Three-tile kinds leave the fourth byte
// untouched.
uint8_t CGameLogic_TwoMJ::GetWeaveCard(uint8_t cbWeaveKind, uint8_t cbCenterCard, uint8_t cbCardBuffer[4]) const {
    const uint8_t a = cbCenterCard;
    switch (cbWeaveKind) {
        case WIK_LEFT:
            cbCardBuffer[0] = a;
            cbCardBuffer[1] = static_cast<uint8_t>(a + 1);
            cbCardBuffer[2] = static_cast<uint8_t>(a + 2);
            return 3;
        case WIK_CENTER:
            cbCardBuffer[0] = a;
            cbCardBuffer[1] = static_cast<uint8_t>(a - 1);
            cbCardBuffer[2] = static_cast<uint8_t>(a + 1);
            return 3;
        case WIK_RIGHT:
            cbCardBuffer[0] = a;
            cbCardBuffer[1] = static_cast<uint8_t>(a - 2);
            cbCardBuffer[2] = static_cast<uint8_t>(a - 1);
            return 3;
        case WIK_PENG:
            cbCardBuffer[0] = cbCardBuffer[1] = cbCardBuffer[2] = a;
            return 3;
        case WIK_GANG:
            cbCardBuffer[0] = cbCardBuffer[1] = cbCardBuffer[2] = cbCardBuffer[3] = a;
            return 4;
        default:
            // An unknown kind writes nothing, so the buffer may only be read up to the returned
            // count.
            return 0;
    }
}

// --- candidates and decomposition ----------------------------------------------------------

uint8_t CGameLogic_TwoMJ::ListCandidateWeaves(const uint8_t cbCardIndex[MAX_INDEX],
                                              tagCandidateWeave candidates[MAX_CANDIDATE_WEAVES]) const {
    // Lists the melds that the hand's counts allow, each on its own, so they may compete for the
    // same tiles. The entries come out in order of their lowest index, pung before chows, and the
    // pruning in CombinationSearch depends on that order.
    int count = 0;
    auto add = [&](uint8_t kind, uint8_t index) {
        if (count < MAX_CANDIDATE_WEAVES) {
            candidates[count] = tagCandidateWeave{kind, SwitchToCardData(index), index};
        }
        // Counts past the room as well, so the result tells how many melds exist and not how many
        // were stored. ForEachDecomposition clips it before reading the array.
        ++count;
    };
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (cbCardIndex[i] >= 3) add(WIK_PENG, i);
        if (CanStartChow(i) && cbCardIndex[i] > 0) {
            // The j-th copy of a chow needs j tiles at all three indexes: counts 2,2,2 list it
            // twice, counts 3,2,2 list one pung and the chow twice. Found chows are WIK_LEFT, so
            // their centre is the lowest tile.
            for (int j = 1; j <= cbCardIndex[i]; ++j) {
                if (cbCardIndex[i + 1] >= j && cbCardIndex[i + 2] >= j) add(WIK_LEFT, i);
            }
        }
    }
    return static_cast<uint8_t>(std::min(count, 255));
}

bool CGameLogic_TwoMJ::AnalyseCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                   uint8_t cbWeaveCount, std::vector<tagAnalyseItem>& items) const {
    // Items are appended and the vector is not cleared, so it should come in empty for the result
    // to speak about this hand. The emptiness test is needed because ForEachDecomposition also
    // returns true when no combination leaves a pair.
    if (!ForEachDecomposition(*this, cbCardIndex, WeaveItem, cbWeaveCount,
                              [&items](const tagAnalyseItem& item) { items.push_back(item); })) {
        return false;
    }
    return !items.empty();
}

// Answers whether ForEachDecomposition would deliver at least one item, but without listing. Take
// 1,1,1,2,2,3,3,4 of characters with pungs of 0x31 and 0x35: the honours hold no pair, the first
// block sums to 8 and so must hold it, the second block is empty, and the cover finds 11 + 123 +
// 234.
bool CGameLogic_TwoMJ::CanDecompose(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount) const {
    int counts[MAX_INDEX];
    int total = 0;
    for (int i = 0; i < MAX_INDEX; ++i) total += counts[i] = cbCardIndex[i];
    if (total < 2 || total > MAX_COUNT || (total - 2) % 3 != 0) return false;
    const int need = (total - 2) / 3;
    if (cbWeaveCount + need > MAX_WEAVE) return false;
    if (need == 0) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            // The total is 2 here, so an index with two copies is the whole hand and the first hit
            // settles the answer.
            if (counts[i] == 2) return IsPlayedIndex(i);
        }
        return false;
    }
    // Melds never cross the blocks 0..8, 9..17 and the pung-only indexes 18..33, so each
    // block is covered on its own and only one of them holds the pair. A pung-only index
    // has one cover at most: 2 the pair, 3 a pung, 5 both.
    int pairs = 0;
    for (int i = 18; i < MAX_INDEX; ++i) {
        const int c = counts[i];
        if (c == 0 || c == 3) continue;
        if (c != 2 && c != 5) return false;
        if (++pairs > 1) return false;
    }
    bool blockHasPair[2] = {false, false};
    for (int b = 0; b < 2; ++b) {
        // The same remainder rule as in WaitProbe::Wins, which has to stay in step with this
        // method.
        const int sum = CountOf(cbCardIndex + 9 * b, cbCardIndex + 9 * b + 9);
        if (sum % 3 == 1) return false;
        if (sum % 3 == 2) {
            blockHasPair[b] = true;
            if (++pairs > 1) return false;
        }
    }
    if (pairs != 1) return false;
    for (int b = 0; b < 2; ++b) {
        if (!CoverLowestFirst(counts, 9 * b, 9 * b + 9, !blockHasPair[b], -1)) return false;
    }
    return true;
}

// cbCardIndex is the hand without the winning tile, so a full hand has 13 tiles here. A tile of 0
// or one without an index never wins, and neither does a hand that would exceed MAX_COUNT with the
// tile added.
bool CGameLogic_TwoMJ::IsWinningHand(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount,
                                     uint8_t cbCurrentCard) const {
    if (cbCurrentCard == 0) return false;
    const uint8_t current = SwitchToCardIndex(cbCurrentCard);
    if (current >= MAX_INDEX || cbWeaveCount > MAX_WEAVE) return false;
    if (CountOf(cbCardIndex, cbCardIndex + MAX_INDEX) + 1 > MAX_COUNT) return false;
    // Tested on its own because seven pairs usually do not split into four melds and a pair, so
    // CanDecompose would turn them down.
    if (IsQiXiaoDui(cbCardIndex, cbWeaveCount, cbCurrentCard) || IsLongQiDui(cbCardIndex, cbWeaveCount, cbCurrentCard)) {
        return true;
    }
    // The winning tile goes into a copy; the caller's counts stay as they were.
    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    ++temp[current];
    return CanDecompose(temp, cbWeaveCount);
}

// --- win check -------------------------------------------------------------------------

uint8_t CGameLogic_TwoMJ::AnalyseChiHuCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                           uint8_t cbWeaveCount, uint8_t cbCurrentCard, CChiHuRight& right,
                                           bool bSelfDrawn, bool bWinOnly) const {
    // Cleared before the first exit, so a hand that does not win leaves no rights from an earlier
    // call behind.
    right.SetEmpty();
    if (cbWeaveCount > 0 && WeaveItem == nullptr) return WIK_NULL;
    // Most hands do not win: answer those without listing decompositions. A win with the
    // win-only flag records the plain win alone, whichever way the hand wins.
    if (!IsWinningHand(cbCardIndex, cbWeaveCount, cbCurrentCard)) return WIK_NULL;
    if (bWinOnly) {
        // The assignment, unlike `|=`, replaces both words, so the plain win is the one flag left.
        right = CHR_CHI_HU;
        return WIK_CHI_HU;
    }

    // The two seven-pair forms exclude each other. The work goes on after either, because such a
    // hand may split into melds too: 11223344556677 also reads as 123 123 456 456 77 and so gains
    // CHR_LIANG_BEI_KOU on top.
    if (IsLongQiDui(cbCardIndex, cbWeaveCount, cbCurrentCard)) {
        right |= bWinOnly ? CHR_CHI_HU : CHR_LONG_QI_DUI;
    } else if (IsQiXiaoDui(cbCardIndex, cbWeaveCount, cbCurrentCard)) {
        right |= bWinOnly ? CHR_CHI_HU : CHR_QI_XIAO_DUI;
    }

    uint8_t temp[MAX_INDEX];
    std::memcpy(temp, cbCardIndex, MAX_INDEX);
    ++temp[SwitchToCardIndex(cbCurrentCard)];

    bool decomposed = false;
    bool dragonPung = false;
    bool concealedPung = false;
    // The flags of all decompositions are merged, so the result may join patterns that no single
    // split shows together. Seeing the same split twice does no harm, as setting a flag again
    // changes nothing.
    ForEachDecomposition(*this, temp, WeaveItem, cbWeaveCount, [&](const tagAnalyseItem& item) {
        decomposed = true;
        if (bWinOnly) return;
        // The first match in this chain wins for the decomposition. Four wind pungs with a pair of
        // 0x35 are recorded as CHR_DA_SI_XI, and CHR_ZI_YI_SE is not reached although all tiles
        // are honours.
        if (IsXiaoSiXi(item)) right |= CHR_XIAO_SI_XI;
        else if (IsDaSiXi(item)) right |= CHR_DA_SI_XI;
        else if (IsDaSanYuan(item)) right |= CHR_DA_SAN_YUAN;
        else if (IsSiAnKe(item, WeaveItem, cbWeaveCount, cbCurrentCard, bSelfDrawn)) right |= CHR_SI_AN_KE;
        else if (IsSiLianKe(item)) right |= CHR_SI_LIAN_KE;
        else if (IsZiYiSe(item)) right |= CHR_ZI_YI_SE;
        else if (IsQingLaoTou(item)) right |= CHR_QING_LAO_TOU;
        else if (IsXinGanXian(item)) right |= CHR_XIN_GAN_XIAN;

        // From here on the checks are independent, so one decomposition can set several of these
        // flags, also beside one from the chain above.
        if (IsPingHu(item)) right |= CHR_PING_HU;
        if (IsYiBeiKou(item)) right |= CHR_YI_BEI_KOU;
        if (IsLiangBeiKou(item)) right |= CHR_LIANG_BEI_KOU;
        if (IsPengPeng(item)) right |= CHR_PENG_PENG;
        if (IsSanAnKe(item, WeaveItem, cbWeaveCount, cbCurrentCard, bSelfDrawn)) right |= CHR_SAN_AN_KE;
        if (IsSanLianKe(item)) right |= CHR_SAN_LIAN_KE;
        if (IsHunLaoTou(item)) right |= CHR_HUN_LAO_TOU;
        if (IsXiaoSanYuan(item)) right |= CHR_XIAO_SAN_YUAN;
        if (IsYiQiTongGuan(item)) right |= CHR_YI_QI_TONG_GUAN;

        for (int m = 0; m < MAX_WEAVE; ++m) {
            if (!IsPungOrKong(item.cbWeaveKind[m])) continue;
            // Kept in locals and added after the plain-win test below; otherwise a dragon or
            // concealed pung alone would keep `right` from being empty and CHR_CHI_HU would be
            // missing.
            if (item.cbCenterCard[m] == 0x36 || item.cbCenterCard[m] == 0x37) dragonPung = true;
            // Positions past the declared melds are melds formed in the hand: concealed.
            if (m >= cbWeaveCount || WeaveItem[m].cbPublicCard == 0) concealedPung = true;
        }
    });

    if (decomposed) {
        if (!bWinOnly) {
            if (IsSiGang(WeaveItem, cbWeaveCount)) right |= CHR_SI_GANG;
            if (IsJiuLianBaoDeng(cbCardIndex, cbCurrentCard)) right |= CHR_JIU_LIAN_BAO_DENG;
        }
        // The plain win stands for a hand whose melds show no pattern. The whole-hand flags follow
        // later and do not replace it, so a hand with nothing but simple tiles carries CHR_CHI_HU
        // and CHR_DUAN_YAO together.
        if (right.IsEmpty()) right |= CHR_CHI_HU;
        if (bWinOnly) right = CHR_CHI_HU;
    }
    if (right.IsEmpty()) return WIK_NULL;

    if (!bWinOnly) {
        if (dragonPung) right |= CHR_JIAN_KE;
        if (concealedPung) right |= CHR_AN_KE;
        // These flags depend on the tiles or the declared melds, not on a split, so a seven-pair
        // hand without any decomposition can get them too.
        if (IsMenQing(WeaveItem, cbWeaveCount)) right |= CHR_MEN_QING;
        if (IsDuanYao(cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard)) right |= CHR_DUAN_YAO;
        if (IsHunYiSe(cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard)) right |= CHR_HUN_YI_SE;
        if (IsQingYiSe(cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard)) right |= CHR_QING_YI_SE;
        if (IsBaiWanDan(cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard)) right |= CHR_BAI_WAN_DAN;
    }
    return WIK_CHI_HU;
}

// --- ready and kong ----------------------------------------------------------------------

uint8_t CGameLogic_TwoMJ::AnalyseTingCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                          uint8_t cbWeaveCount, uint8_t cbOutCard[MAX_INDEX],
                                          uint8_t cbHuCard[MAX_INDEX]) const {
    // Both outputs are optional and are zeroed before any check, so a refused call leaves no old
    // marks in them.
    if (cbOutCard != nullptr) std::memset(cbOutCard, 0, MAX_INDEX);
    if (cbHuCard != nullptr) std::memset(cbHuCard, 0, MAX_INDEX);
    if (cbWeaveCount > MAX_WEAVE || (cbWeaveCount > 0 && WeaveItem == nullptr)) return WIK_NULL;

    // Copies of each tile the player holds (hand and declared melds): four held means
    // none is left to win with.
    int held[MAX_INDEX];
    for (int i = 0; i < MAX_INDEX; ++i) held[i] = cbCardIndex[i];
    // A declared pung of 0x05 and a fourth copy in the hand give 4, so 0x05 is not offered as a
    // wait. `held` is not changed by the trial discards below: a tile the player throws is still a
    // copy that cannot come again.
    for (uint8_t w = 0; w < cbWeaveCount; ++w) {
        uint8_t tiles[4];
        const uint8_t n = GetWeaveCard(WeaveItem[w].cbWeaveKind, WeaveItem[w].cbCenterCard, tiles);
        for (uint8_t t = 0; t < n; ++t) {
            const uint8_t index = SwitchToCardIndex(tiles[t]);
            if (index < MAX_INDEX) ++held[index];
        }
    }

    uint8_t hand[MAX_INDEX];
    std::memcpy(hand, cbCardIndex, MAX_INDEX);
    WaitProbe probe;
    // Tries every wait for the current hand; true when one wins.
    auto tryWaits = [&]() {
        // Reloaded on each call because the trial discards change `hand` between calls.
        probe.Load(hand, cbWeaveCount);
        bool any = false;
        for (uint8_t j = 0; j < MAX_INDEX; ++j) {
            if (!IsPlayedIndex(j) || held[j] >= 4) continue;
            // A tile that meets neither its own kind nor two chow partners stays alone.
            if (hand[j] == 0 && !CanJoinChow(hand, j)) continue;
            // The filter above loses no win: a tile that completes a pair, a pung or seven pairs
            // has its own kind in the hand, and one that completes a chow has two partners there.
            if (!probe.Wins(j)) continue;
            any = true;
            // Without a wait list the caller asks only whether the hand is ready, so the first
            // winning tile is enough.
            if (cbHuCard == nullptr) return true;
            cbHuCard[j] = SwitchToCardData(j);
        }
        return any;
    };

    const int total = CountOf(cbCardIndex, cbCardIndex + MAX_INDEX);
    bool ready = false;
    // The hand size tells whose move it is. 13, 10, 7, 4 or 1 tiles wait for one more; 14, 11, 8,
    // 5 or 2 must discard first, so each discard is tried. A multiple of three fits neither and
    // reports WIK_NULL.
    if (total % 3 == 1) {
        ready = tryWaits();
    } else if (total % 3 == 2) {
        for (uint8_t i = 0; i < MAX_INDEX; ++i) {
            if (!IsPlayedIndex(i) || hand[i] == 0) continue;
            // Removes the discard only for the trial and restores it right after, so every
            // candidate is judged against the same full hand.
            --hand[i];
            const bool found = tryWaits();
            ++hand[i];
            if (!found) continue;
            ready = true;
            // cbOutCard marks each discard that leaves a ready hand, while cbHuCard collects the
            // waits of all of them together. For the waits after one particular discard, pass the
            // hand without that tile.
            if (cbOutCard != nullptr) cbOutCard[i] = SwitchToCardData(i);
            // Without cbHuCard the scan ends at the first suitable discard, so cbOutCard then
            // holds that one alone.
            if (cbHuCard == nullptr) break;
        }
    }
    return ready ? WIK_LISTEN : WIK_NULL;
}

// Finds the kongs a player can make from the hand itself: four copies in the hand, or the single
// fourth tile of a declared pung. Results are added after result.cbCardCount, which is not reset
// here, so the caller must set it beforehand.
uint8_t CGameLogic_TwoMJ::AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                          uint8_t cbWeaveCount, tagGangCardResult& result) const {
    bool found = false;
    auto add = [&](uint8_t tile) {
        found = true;
        // Past four entries the tile is not stored, but the kong is still reported by the return
        // value.
        if (result.cbCardCount < 4) result.cbCardData[result.cbCardCount++] = tile;
    };
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (cbCardIndex[i] == 4) add(SwitchToCardData(i));
    }
    if (WeaveItem != nullptr) {
        for (uint8_t w = 0; w < std::min<uint8_t>(cbWeaveCount, MAX_WEAVE); ++w) {
            if (WeaveItem[w].cbWeaveKind != WIK_PENG) continue;
            const uint8_t index = SwitchToCardIndex(WeaveItem[w].cbCenterCard);
            if (index < MAX_INDEX && cbCardIndex[index] == 1) add(WeaveItem[w].cbCenterCard);
        }
    }
    return found ? WIK_GANG : WIK_NULL;
}

// --- scores ----------------------------------------------------------------------------

bool CGameLogic_TwoMJ::IsWinByOwnDraw(const int32_t lScore[GAME_PLAYER], uint16_t wChairID) const {
    // The chair is checked before it is used as an index, so INVALID_CHAIR gives false. Beyond
    // that only a score above zero counts.
    return wChairID < GAME_PLAYER && lScore[wChairID] > 0;
}

bool CGameLogic_TwoMJ::IsNoWin(const int32_t lScore[GAME_PLAYER]) const { return lScore[0] == 0; }

// --- patterns of one decomposition -------------------------------------------------------

bool CGameLogic_TwoMJ::IsPingHu(const tagAnalyseItem& item) const {
    // The pair must be a suited tile and no slot may hold a pung or kong, which leaves chows for
    // the filled slots.
    if (!IsSuited(item.cbCardEye)) return false;
    for (int m = 0; m < 4; ++m) {
        if (IsPungOrKong(item.cbWeaveKind[m])) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsYiBeiKou(const tagAnalyseItem& item) const {
    uint8_t lows[4];
    int chows = 0;
    for (int m = 0; m < 4; ++m) {
        if (IsChow(item.cbWeaveKind[m])) lows[chows++] = ChowLowTile(item, m);
    }
    // Counts equal couples among the chows and wants exactly one. Lows 1,1,4,7 give 1. Lows
    // 1,1,4,4 give 2 and belong to IsLiangBeiKou, and three equal chows give 3.
    int identicalPairs = 0;
    for (int a = 0; a < chows; ++a) {
        for (int b = a + 1; b < chows; ++b) identicalPairs += lows[a] == lows[b];
    }
    return identicalPairs == 1;
}

bool CGameLogic_TwoMJ::IsLiangBeiKou(const tagAnalyseItem& item) const {
    uint8_t lows[4];
    for (int m = 0; m < 4; ++m) {
        if (!IsChow(item.cbWeaveKind[m])) return false;
        lows[m] = ChowLowTile(item, m);
    }
    // After sorting, equal chows are neighbours, so two comparisons suffice. Four identical chows
    // pass as well.
    std::sort(lows, lows + 4);
    return lows[0] == lows[1] && lows[2] == lows[3];
}

bool CGameLogic_TwoMJ::IsPengPeng(const tagAnalyseItem& item) const {
    for (int m = 0; m < 4; ++m) {
        if (IsChow(item.cbWeaveKind[m])) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsSanAnKe(const tagAnalyseItem& item, const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                                 uint8_t cbCurrentCard, bool bSelfDrawn) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    // Every pung and kong, less the declared pungs, less the exposed declared kongs, less
    // (on a discard) one pung named by the winning tile, declared or not.
    int concealed = 0;
    bool completedByDiscard = false;
    for (int m = 0; m < 4; ++m) {
        const uint8_t kind = item.cbWeaveKind[m];
        if (!IsPungOrKong(kind)) continue;
        // Tested before the declared melds are skipped, so a declared pung of the winning tile
        // also sets it. Four pungs formed in the hand, one completed by a discard, give 4 - 1 = 3
        // and pass; three of them give 2 and fail.
        if (!bSelfDrawn && kind == WIK_PENG && item.cbCenterCard[m] == cbCurrentCard) completedByDiscard = true;
        if (m < cbWeaveCount) {
            if (kind == WIK_PENG) continue;                   // a declared pung is exposed
            if (WeaveItem[m].cbPublicCard != 0) continue;     // an exposed kong
        }
        ++concealed;
    }
    if (completedByDiscard) --concealed;
    return concealed == 3;
}

bool CGameLogic_TwoMJ::IsSiAnKe(const tagAnalyseItem& item, const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                                uint8_t cbCurrentCard, bool bSelfDrawn) const {
    // Stricter than IsSanAnKe: one exposed meld, or one pung completed by a discard, is enough to
    // fail. Winning on the pair by a discard still passes, since the pair is not looked at.
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    for (int m = 0; m < 4; ++m) {
        const uint8_t kind = item.cbWeaveKind[m];
        if (!IsPungOrKong(kind)) return false;
        if (m < cbWeaveCount && (kind == WIK_PENG || WeaveItem[m].cbPublicCard != 0)) return false;
        if (!bSelfDrawn && kind == WIK_PENG && item.cbCenterCard[m] == cbCurrentCard) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsSanLianKe(const tagAnalyseItem& item) const {
    uint8_t centres[4];
    int pungs = 0, chows = 0;
    for (int m = 0; m < 4; ++m) {
        if (IsChow(item.cbWeaveKind[m])) ++chows;
        if (IsPungOrKong(item.cbWeaveKind[m]) && IsSuited(item.cbCenterCard[m])) centres[pungs++] = item.cbCenterCard[m];
    }
    if (chows > 1) return false;
    for (int a = 0; a < pungs; ++a) {
        const uint8_t v = centres[a];
        // A run of three must end at face 9 at the latest, so it starts at 7 or lower. Centres
        // 0x03, 0x05 and 0x04 pass in any slot order, because both followers are searched among
        // all pungs.
        if ((v & 0x0F) < 1 || (v & 0x0F) > 7) continue;
        bool next = false, after = false;
        for (int b = 0; b < pungs; ++b) {
            next = next || centres[b] == v + 1;
            after = after || centres[b] == v + 2;
        }
        if (next && after) return true;
    }
    return false;
}

bool CGameLogic_TwoMJ::IsSiLianKe(const tagAnalyseItem& item) const {
    uint8_t centres[4];
    for (int m = 0; m < 4; ++m) {
        if (!IsPungOrKong(item.cbWeaveKind[m]) || !IsSuited(item.cbCenterCard[m])) return false;
        centres[m] = item.cbCenterCard[m];
    }
    std::sort(centres, centres + 4);
    // Four in a row starting at face 6 end at 9, hence the upper limit of 6. After the sort each
    // centre must be exactly one above the last, as in 0x02, 0x03, 0x04, 0x05.
    if ((centres[0] & 0x0F) < 1 || (centres[0] & 0x0F) > 6) return false;
    for (int m = 1; m < 4; ++m) {
        if (centres[m] != centres[0] + m) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsHunLaoTou(const tagAnalyseItem& item) const {
    const uint8_t eye = item.cbCardEye;
    if (!IsTerminal(eye) && !IsHonour(eye)) return false;
    bool terminal = IsTerminal(eye), honour = IsHonour(eye);
    for (int m = 0; m < 4; ++m) {
        const uint8_t c = item.cbCenterCard[m];
        if (IsChow(item.cbWeaveKind[m])) return false;
        if (!IsTerminal(c) && !IsHonour(c)) return false;
        terminal = terminal || IsTerminal(c);
        honour = honour || IsHonour(c);
    }
    // Both kinds have to occur somewhere in the pair or the melds, so a hand of suited ones and
    // nines alone is left to IsQingLaoTou.
    return terminal && honour;
}

bool CGameLogic_TwoMJ::IsXiaoSanYuan(const tagAnalyseItem& item) const {
    // Two dragon melds plus the dragon pair. With a third dragon meld the pair cannot matter, and
    // IsDaSanYuan takes the hand instead.
    if (!IsDragon(item.cbCardEye)) return false;
    int dragons = 0;
    for (int m = 0; m < 4; ++m) dragons += IsDragon(item.cbCenterCard[m]);
    return dragons == 2;
}

bool CGameLogic_TwoMJ::IsYiQiTongGuan(const tagAnalyseItem& item) const { return HasChowsOneFourSeven(item); }

bool CGameLogic_TwoMJ::IsXiaoSiXi(const tagAnalyseItem& item) const {
    // The wind pair completes three wind melds. Four wind melds are IsDaSiXi, where the pair is
    // free.
    if (!IsWind(item.cbCardEye)) return false;
    int winds = 0;
    for (int m = 0; m < 4; ++m) winds += IsWind(item.cbCenterCard[m]);
    return winds == 3;
}

bool CGameLogic_TwoMJ::IsDaSiXi(const tagAnalyseItem& item) const {
    for (int m = 0; m < 4; ++m) {
        if (!IsWind(item.cbCenterCard[m])) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsDaSanYuan(const tagAnalyseItem& item) const {
    int dragons = 0;
    for (int m = 0; m < 4; ++m) dragons += IsDragon(item.cbCenterCard[m]);
    return dragons >= 3;
}

bool CGameLogic_TwoMJ::IsZiYiSe(const tagAnalyseItem& item) const {
    if (!IsHonour(item.cbCardEye)) return false;
    for (int m = 0; m < 4; ++m) {
        if (!IsHonour(item.cbCenterCard[m])) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsQingLaoTou(const tagAnalyseItem& item) const {
    if (!IsTerminal(item.cbCardEye)) return false;
    for (int m = 0; m < 4; ++m) {
        // The kind must be tested besides the centre: a found chow 1-2-3 is WIK_LEFT with centre
        // 0x01, which would pass as a terminal on its own.
        if (!IsTerminal(item.cbCenterCard[m]) || !IsPungOrKong(item.cbWeaveKind[m])) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsXinGanXian(const tagAnalyseItem& item) const {
    auto eastOrNorth = [](uint8_t tile) { return tile == 0x31 || tile == 0x34; };
    if (!eastOrNorth(item.cbCardEye)) return false;
    int pungs = 0;
    bool pungOfWind = false;
    for (int m = 0; m < 4; ++m) {
        if (!IsPungOrKong(item.cbWeaveKind[m])) continue;
        ++pungs;
        // Overwritten by each pung, which does no harm because the result counts only when there
        // is exactly one.
        pungOfWind = eastOrNorth(item.cbCenterCard[m]);
    }
    return pungs == 1 && pungOfWind && HasChowsOneFourSeven(item);
}

// --- patterns of the whole hand ----------------------------------------------------------

namespace {

// Seven pairs: no declared melds, 14 tiles with the winning one, every count even.
// Returns the count the winning tile reached, or 0 when the hand is not seven pairs.
int SevenPairsTileCount(const CGameLogic_TwoMJ& logic, const uint8_t cbCardIndex[], uint8_t cbWeaveCount,
                        uint8_t cbCurrentCard) {
    if (cbWeaveCount != 0 || cbCurrentCard == 0) return 0;
    const uint8_t current = logic.SwitchToCardIndex(cbCurrentCard);
    if (current >= CGameLogic_TwoMJ::MAX_INDEX) return 0;
    // Starts at 1 for the winning tile, while the loop adds the hand without it; 13 tiles in the
    // hand thus reach 14.
    int total = 1;
    for (uint8_t i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
        const int count = cbCardIndex[i] + (i == current ? 1 : 0);
        if (count % 2 != 0) return 0;
        total += cbCardIndex[i];
    }
    if (total != CGameLogic_TwoMJ::MAX_COUNT) return 0;
    // The parity test leaves 2 or 4 for an ordinary hand. One copy held before gives 2, three give
    // 4, and the two seven-pair checks are told apart by this number.
    return cbCardIndex[current] + 1;
}

// Calls `visit(tile, copies)` for the hand's tiles, the winning tile and the declared
// melds' tiles (by kind and centre).
template <typename Visit>
void VisitAllTiles(const CGameLogic_TwoMJ& logic, const uint8_t cbCardIndex[], const tagWeaveItem WeaveItem[],
                   uint8_t cbWeaveCount, uint8_t cbCurrentCard, Visit visit) {
    for (uint8_t i = 0; i < CGameLogic_TwoMJ::MAX_INDEX; ++i) {
        if (cbCardIndex[i] > 0) visit(logic.SwitchToCardData(i), cbCardIndex[i]);
    }
    visit(cbCurrentCard, 1);
    // A declared kong is visited four times, so sums over copies count all its tiles.
    for (uint8_t w = 0; w < cbWeaveCount; ++w) {
        uint8_t tiles[4];
        const uint8_t n = logic.GetWeaveCard(WeaveItem[w].cbWeaveKind, WeaveItem[w].cbCenterCard, tiles);
        for (uint8_t t = 0; t < n; ++t) visit(tiles[t], 1);
    }
}

}  // namespace

bool CGameLogic_TwoMJ::IsQiXiaoDui(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount,
                                   uint8_t cbCurrentCard) const {
    const int reached = SevenPairsTileCount(*this, cbCardIndex, cbWeaveCount, cbCurrentCard);
    // Four copies of some other tile do not matter here: only the kind of the winning tile decides
    // between this form and IsLongQiDui.
    return reached != 0 && reached != 4;
}

bool CGameLogic_TwoMJ::IsLongQiDui(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount,
                                   uint8_t cbCurrentCard) const {
    return SevenPairsTileCount(*this, cbCardIndex, cbWeaveCount, cbCurrentCard) == 4;
}

bool CGameLogic_TwoMJ::IsSiGang(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const {
    // Exposed and concealed kongs count alike; cbPublicCard is not consulted.
    if (cbWeaveCount != 4 || WeaveItem == nullptr) return false;
    for (uint8_t w = 0; w < 4; ++w) {
        if (WeaveItem[w].cbWeaveKind != WIK_GANG) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsJiuLianBaoDeng(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const {
    if (!IsSuited(cbCurrentCard) || (cbCurrentCard & 0x0F) < 1 || (cbCurrentCard & 0x0F) > 9) return false;
    static const uint8_t kGates[9] = {3, 1, 1, 1, 1, 1, 1, 1, 3};
    const int base = (cbCurrentCard >> 4) * 9;
    for (int f = 0; f < 9; ++f) {
        // The hand before the winning tile must be 1112345678999 of that tile's suit, so whichever
        // face from 1 to 9 arrives completes it. These are 13 tiles, which under the 14-tile limit
        // of IsWinningHand leaves no room for others.
        if (cbCardIndex[base + f] != kGates[f]) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsMenQing(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    for (uint8_t w = 0; w < cbWeaveCount; ++w) {
        // Concealed kongs are the one kind of declared meld that keeps the hand closed. With no
        // melds the loop does not run and the answer is true.
        if (WeaveItem[w].cbWeaveKind != WIK_GANG || WeaveItem[w].cbPublicCard != 0) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsDuanYao(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                 uint8_t cbWeaveCount, uint8_t cbCurrentCard) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    bool simple = true;
    // Every tile of a meld is visited, not just its centre, so a declared 1-2-3 centred on 2 is
    // still caught by its 1.
    VisitAllTiles(*this, cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard, [&](uint8_t tile, int) {
        if (IsTerminal(tile) || IsHonour(tile)) simple = false;
    });
    return simple;
}

bool CGameLogic_TwoMJ::IsHunYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                 uint8_t cbWeaveCount, uint8_t cbCurrentCard) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    int suits = 0;  // bit per suit seen
    bool honour = false;
    auto see = [&](uint8_t tile) {
        if (IsSuited(tile)) suits |= 1 << (tile >> 4);
        else if (IsHonour(tile)) honour = true;
    };
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (cbCardIndex[i] > 0) see(SwitchToCardData(i));
    }
    see(cbCurrentCard);
    // The centre alone is enough, as a meld does not leave its suit.
    for (uint8_t w = 0; w < cbWeaveCount; ++w) see(WeaveItem[w].cbCenterCard);
    // Each suit sets its own bit, so exactly one suit gives 1, 2 or 4; two suits give 3, 5 or 6.
    const bool oneSuit = suits == 1 || suits == 2 || suits == 4;
    return oneSuit && honour;
}

bool CGameLogic_TwoMJ::IsQingYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                  uint8_t cbWeaveCount, uint8_t cbCurrentCard) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    // The winning tile sets the standard, and each hand tile and meld centre must share its high
    // nibble. A mix of suit and honours fails here and is left to IsHunYiSe.
    const uint8_t kind = cbCurrentCard >> 4;
    for (uint8_t i = 0; i < MAX_INDEX; ++i) {
        if (cbCardIndex[i] > 0 && (SwitchToCardData(i) >> 4) != kind) return false;
    }
    for (uint8_t w = 0; w < cbWeaveCount; ++w) {
        if ((WeaveItem[w].cbCenterCard >> 4) != kind) return false;
    }
    return true;
}

bool CGameLogic_TwoMJ::IsBaiWanDan(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                                   uint8_t cbWeaveCount, uint8_t cbCurrentCard) const {
    cbWeaveCount = DeclaredCount(WeaveItem, cbWeaveCount);
    bool characters = true;
    int faces = 0;
    VisitAllTiles(*this, cbCardIndex, WeaveItem, cbWeaveCount, cbCurrentCard, [&](uint8_t tile, int copies) {
        if (tile < 0x01 || tile > 0x09) characters = false;
        // The face values of all tiles are added up, including the winning tile and the declared
        // melds. Pungs of 9, 8, 7 and 6 with a pair of 5 give 27 + 24 + 21 + 18 + 10 = 100, which
        // just passes.
        faces += (tile & 0x0F) * copies;
    });
    return characters && faces >= 100;
}
