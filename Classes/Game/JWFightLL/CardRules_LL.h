#pragma once
// The card rules of CGameLogic_LL as free functions over plain card lists, shared by
// the class and its play search. Pure functions, safe from any thread.
#include "Game/JWFightLL/DeckSet_LL.h"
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

// Every byte's place in the ascending order of sort keys, and the byte at each place.
struct OrderTable {
    uint8_t place[256];
    uint8_t cardAt[256];
    constexpr OrderTable() : place(), cardAt() {
        LogicTable logic;
        for (int i = 0; i < 256; ++i) cardAt[i] = static_cast<uint8_t>(i);
        for (int i = 1; i < 256; ++i) {
            const uint8_t card = cardAt[i];
            const unsigned key = (unsigned(logic.value[card]) << 8) | card;
            int j = i;
            while (j > 0 && ((unsigned(logic.value[cardAt[j - 1]]) << 8) | cardAt[j - 1]) > key) {
                cardAt[j] = cardAt[j - 1];
                --j;
            }
            cardAt[j] = card;
        }
        for (int i = 0; i < 256; ++i) place[cardAt[i]] = static_cast<uint8_t>(i);
    }
};
inline constexpr OrderTable kOrderTable{};

inline void insertionSortByValue(uint8_t cards[], unsigned count) {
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

// The deck order is the sorting order restricted to the cards of the deck.
constexpr bool deckOrderIsSortingOrder() {
    int next = 0;
    for (int place = 255; place >= 0; --place) {
        const uint8_t card = kOrderTable.cardAt[place];
        if (kDeckOrder.index[card] == 0xFF) continue;
        if (kDeckOrder.cardAt[next] != card || kDeckOrder.valueAt[next] != kLogicTable.value[card]) return false;
        ++next;
    }
    return next == 54;
}
static_assert(deckOrderIsSortingOrder(), "deck order");

// Descending logic value, equal values by descending card byte: the order an exchange
// sort with that rule ends in. Distinct cards of the deck are written out of their set;
// other bytes are placed through a 256-bit set of their places in that order, and a list
// that holds a byte twice is sorted by insertion.
inline void sortByValue(uint8_t cards[], unsigned count) {
    if (count < 2) return;
    uint64_t set;
    if (count <= 54 && deckSet(cards, count, set)) {
        writeDeckSet(set, cards);
        return;
    }
    uint64_t present[4] = {0, 0, 0, 0};
    for (unsigned i = 0; i < count; ++i) {
        const unsigned place = kOrderTable.place[cards[i]];
        const uint64_t bit = uint64_t(1) << (place & 63);
        if (present[place >> 6] & bit) {
            insertionSortByValue(cards, count);
            return;
        }
        present[place >> 6] |= bit;
    }
    unsigned out = 0;
    for (int word = 3; word >= 0; --word) {
        uint64_t bits = present[word];
        while (bits) {
            const int high = 63 - __builtin_clzll(bits);
            cards[out++] = kOrderTable.cardAt[word * 64 + high];
            bits &= ~(uint64_t(1) << high);
        }
    }
}

// Groups a value-sorted list; at most its first 20 cards are read (the capacity of the
// result's arrays). Runs longer than four cannot come from one deck and are left out.
void analyse(const uint8_t cards[], unsigned count, tagAnalyseResult_LL& result);

uint8_t cardType(const uint8_t cards[], unsigned count);

// The type of three to twenty cards by the analysis of their sorted copy: the way for any
// bytes (empty slots, a card listed twice).
uint8_t cardTypeByAnalysis(const uint8_t cards[], unsigned count);

// The type of three to twenty distinct cards of the deck given as a set; the same answer
// as the analysis of the sorted list gives.
uint8_t cardTypeOfSet(uint64_t set, unsigned n);

bool compareCards(const uint8_t first[], const uint8_t next[], unsigned firstCount, unsigned nextCount);

}  // namespace logic_ll
