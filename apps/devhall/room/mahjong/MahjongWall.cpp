/*
 * Lists the tiles in play, shuffles them and deals them from a window of the vector, [m_head,
 * m_tail), that shrinks from both ends until the two meet. reset() must install a tile list before
 * the first draw.
 */
#include "apps/devhall/room/mahjong/MahjongWall.h"

#include <utility>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"

namespace devhall {

std::vector<uint8_t> CMahjongWall::freshTiles() {
    std::vector<uint8_t> tiles;
    for (uint8_t tile : CGameLogic_TwoMJ::m_cbMJCardData) {
        const bool played = tile <= 0x09 || (tile >= 0x31 && tile <= 0x37);  // characters and honours
        for (int copy = 0; played && copy < 4; ++copy) tiles.push_back(tile);
    }
    return tiles;
}

std::vector<uint8_t> CMahjongWall::shuffled(const std::function<uint32_t(uint32_t)>& random) {
    std::vector<uint8_t> tiles = freshTiles();
    for (size_t i = tiles.size() - 1; i > 0; --i) {
        const size_t j = random(static_cast<uint32_t>(i + 1));
        // An index at or past the bound falls back to i, so the tile swaps with itself: with i =
        // 5, a j of 9 leaves tiles[5] in place instead of reading past the range.
        std::swap(tiles[i], tiles[j < i + 1 ? j : i]);
    }
    return tiles;
}

void CMahjongWall::reset(std::vector<uint8_t> tiles) {
    m_tiles = std::move(tiles);
    m_head = 0;
    m_tail = m_tiles.size();
}

uint8_t CMahjongWall::drawHead() { return empty() ? 0 : m_tiles[m_head++]; }

uint8_t CMahjongWall::drawTail() { return empty() ? 0 : m_tiles[--m_tail]; }

std::vector<uint8_t> CMahjongWall::remaining() const {
    return std::vector<uint8_t>(m_tiles.begin() + static_cast<std::ptrdiff_t>(m_head),
                                m_tiles.begin() + static_cast<std::ptrdiff_t>(m_tail));
}

}  // namespace devhall
