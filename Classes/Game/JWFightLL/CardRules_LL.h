#pragma once
// The card rules of CGameLogic_LL as free functions over plain card lists, shared by
// the class and its play search. Pure functions, safe from any thread.
#include "Game/JWFightLL/GameLogic_LL.h"

#include <cstdint>

namespace logic_ll {

// Logic value of every byte: jokers (0x40..0x4F) low nibble + 2, faces 0..2 face + 13
// (so an empty slot counts 13), other faces the face itself.
struct LogicTable {
    uint8_t value[256];
    constexpr LogicTable() : value() {
        for (int card = 0; card < 256; ++card) {
            const int color = card & 0xF0;
            const int face = card & 0x0F;
            value[card] = static_cast<uint8_t>(color == 0x40 ? face + 2 : (face <= 2 ? face + 13 : face));
        }
    }
};
inline constexpr LogicTable kLogicTable{};

inline uint8_t logicValue(uint8_t card) { return kLogicTable.value[card]; }

// Sort key: logic value first, card byte second; the list is sorted by descending key.
inline unsigned sortKey(uint8_t card) { return (unsigned(logicValue(card)) << 8) | card; }

// Descending logic value, equal values by descending card byte (the order a bubble
// sort with that exchange rule ends in).
inline void sortByValue(uint8_t cards[], unsigned count) {
    for (unsigned i = 1; i < count; ++i) {
        const uint8_t card = cards[i];
        const unsigned key = sortKey(card);
        unsigned j = i;
        while (j > 0 && sortKey(cards[j - 1]) < key) {
            cards[j] = cards[j - 1];
            --j;
        }
        cards[j] = card;
    }
}

// Groups a value-sorted list; at most its first 20 cards are read (the capacity of the
// result's arrays). Runs longer than four cannot come from one deck and are left out.
void analyse(const uint8_t cards[], unsigned count, tagAnalyseResult_LL& result);

uint8_t cardType(const uint8_t cards[], unsigned count);

bool compareCards(const uint8_t first[], const uint8_t next[], unsigned firstCount, unsigned nextCount);

}  // namespace logic_ll
