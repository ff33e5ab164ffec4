#pragma once
// Every one of the 133,784,560 sets of seven deck cards, handed over as two hole cards and a
// board of five, in deck order. Shared by the exhaustive test and the benchmark.
#include <cstdint>

#include "Game/JWDZ/Logic_DZ.h"

namespace dztest {

template <typename Visit>
void forEverySevenCardSet(Visit&& visit) {
    const uint8_t* d = Logic_DZ::m_cbCardData;
    uint8_t hole[2];
    uint8_t board[5];
    for (int a = 0; a < 46; ++a) {
        hole[0] = d[a];
        for (int b = a + 1; b < 47; ++b) {
            hole[1] = d[b];
            for (int c = b + 1; c < 48; ++c) {
                board[0] = d[c];
                for (int e = c + 1; e < 49; ++e) {
                    board[1] = d[e];
                    for (int f = e + 1; f < 50; ++f) {
                        board[2] = d[f];
                        for (int g = f + 1; g < 51; ++g) {
                            board[3] = d[g];
                            for (int h = g + 1; h < 52; ++h) {
                                board[4] = d[h];
                                visit(hole, board);
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace dztest
