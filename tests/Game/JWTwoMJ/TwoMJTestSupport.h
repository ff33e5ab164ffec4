#pragma once
// Hand notation for the two-player Mahjong tests: digits 1..9 are the characters
// 0x01..0x09, lower-case a..i the second suit 0x11..0x19, E S W N the winds 0x31..0x34,
// Z F B the dragons 0x35..0x37; spaces are ignored.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

namespace twomj_test {

inline uint8_t TileOf(char c) {
    if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'i') return static_cast<uint8_t>(0x11 + (c - 'a'));
    switch (c) {
        case 'E': return 0x31;
        case 'S': return 0x32;
        case 'W': return 0x33;
        case 'N': return 0x34;
        case 'Z': return 0x35;
        case 'F': return 0x36;
        case 'B': return 0x37;
        default: return 0;
    }
}

inline std::vector<uint8_t> Tiles(const std::string& text) {
    std::vector<uint8_t> tiles;
    for (char c : text) {
        if (c != ' ') tiles.push_back(TileOf(c));
    }
    return tiles;
}

struct Hand {
    uint8_t index[CGameLogic_TwoMJ::MAX_INDEX] = {};
};

inline Hand HandOf(const std::string& text) {
    Hand hand;
    for (uint8_t tile : Tiles(text)) ++hand.index[CGameLogic_TwoMJ().SwitchToCardIndex(tile)];
    return hand;
}

inline tagWeaveItem Weave(uint8_t kind, uint8_t centre, uint8_t exposed) {
    tagWeaveItem weave{};
    weave.cbWeaveKind = kind;
    weave.cbCenterCard = centre;
    weave.cbPublicCard = exposed;
    CGameLogic_TwoMJ().GetWeaveCard(kind, centre, weave.cbCardData);
    return weave;
}

// The 16 tile indexes the game plays, in index order.
inline std::vector<uint8_t> PlayedIndexes() {
    std::vector<uint8_t> v;
    for (uint8_t i = 0; i < 9; ++i) v.push_back(i);
    for (uint8_t i = 27; i < 34; ++i) v.push_back(i);
    return v;
}

// Calls visit(counts) for every count vector of `slots` entries (each 0..cap) whose sum is
// `total` (or at most `total` when `upTo`), in lexicographic order.
template <typename Visit>
void ForEachCounts(int slots, int cap, int total, bool upTo, Visit visit) {
    std::vector<int> counts(slots, 0);
    struct Rec {
        static void Go(std::vector<int>& c, int at, int cap, int left, bool upTo, Visit& visit) {
            if (at == static_cast<int>(c.size())) {
                if (upTo || left == 0) visit(c);
                return;
            }
            for (int x = 0; x <= cap && x <= left; ++x) {
                c[at] = x;
                Go(c, at + 1, cap, left - x, upTo, visit);
            }
            c[at] = 0;
        }
    };
    Rec::Go(counts, 0, cap, total, upTo, visit);
}

}  // namespace twomj_test
