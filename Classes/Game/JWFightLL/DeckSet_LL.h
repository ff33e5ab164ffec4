#pragma once
// A list of distinct cards of one deck as a 64-bit set: bit i stands for the card at
// index i of the deck in sorting order (big joker 0, small joker 1, then four indices per
// value from the twos at 2..5 down to the threes at 50..53, suits descending). Sorting,
// counting equal values and classifying such a list become a few bit operations; lists
// with other bytes (empty slots, card backs) or a card twice take the general path.
#include <cstdint>

namespace logic_ll {

// Each value's count packed four bits a value: bits 4j..4j+3 count value 15 - j (j = 0
// the twos .. 12 the threes); the jokers are bits 0 and 1 of the set itself.
constexpr uint64_t kNibbleOnes = 0x1111111111111ull;   // the low bit of each of 13 nibbles

struct DeckOrder {
    uint8_t index[256];    // deck index of a byte, 0xFF for a byte that is no card
    uint8_t cardAt[64];
    uint8_t valueAt[64];   // logic value of the card at an index
    constexpr DeckOrder() : index(), cardAt(), valueAt() {
        for (int i = 0; i < 256; ++i) index[i] = 0xFF;
        cardAt[0] = 0x4F;
        valueAt[0] = 17;
        cardAt[1] = 0x4E;
        valueAt[1] = 16;
        int next = 2;
        for (int value = 15; value >= 3; --value) {
            const int face = value >= 14 ? value - 13 : value;   // ace 1, two 2
            for (int suit = 3; suit >= 0; --suit) {
                cardAt[next] = static_cast<uint8_t>(suit << 4 | face);
                valueAt[next] = static_cast<uint8_t>(value);
                ++next;
            }
        }
        for (int i = 0; i < 54; ++i) index[cardAt[i]] = static_cast<uint8_t>(i);
    }
};
inline constexpr DeckOrder kDeckOrder{};

// The set of a list; false when it holds a byte that is no card or a card twice.
inline bool deckSet(const uint8_t cards[], unsigned count, uint64_t& set) {
    uint64_t bits = 0, twice = 0;
    unsigned outside = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned index = kDeckOrder.index[cards[i]];
        const uint64_t bit = uint64_t(1) << (index & 63);
        outside |= index >> 6;   // 0xFF has bits above the 64 indices
        twice |= bits & bit;
        bits |= bit;
    }
    set = bits;
    return outside == 0 && twice == 0;
}

// Writes the cards of a set in sorting order; returns how many.
inline unsigned writeDeckSet(uint64_t set, uint8_t out[]) {
    unsigned n = 0;
    for (; set; set &= set - 1) out[n++] = kDeckOrder.cardAt[__builtin_ctzll(set)];
    return n;
}

// The count of every value from the twos down to the threes, four bits each.
inline uint64_t valueCounts(uint64_t set) {
    uint64_t x = set >> 2;
    x = x - ((x >> 1) & 0x5555555555555ull);
    return (x & 0x3333333333333ull) + ((x >> 2) & 0x3333333333333ull);
}

// The values held exactly k times: the low bit of each such value's nibble.
inline uint64_t valuesHeld(uint64_t counts, unsigned k) {
    const uint64_t differ = counts ^ (kNibbleOnes * k);
    return ~(differ | differ >> 1 | differ >> 2 | differ >> 3) & kNibbleOnes;
}

// How many values a mask of nibble low bits holds (at most 13, so the sum fits a nibble).
inline unsigned valueCount(uint64_t mask) { return unsigned((mask * kNibbleOnes) >> 48) & 0xF; }

// The values of a non-empty mask are consecutive (adjacent nibbles).
inline bool consecutive(uint64_t mask) {
    const uint64_t run = mask >> __builtin_ctzll(mask);   // 0x1..1 when consecutive
    const uint64_t filled = run * 15;                     // then all ones
    return (filled & (filled + 1)) == 0;
}

}  // namespace logic_ll
