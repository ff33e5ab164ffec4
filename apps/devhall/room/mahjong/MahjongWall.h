#pragma once
// CMahjongWall: the 64 tiles of a two-player hand (four each of the nine characters, the
// four winds and the three dragons; flowers are not played). Tiles are drawn from the head;
// the replacement tile of a kong comes from the tail.
#include <cstdint>
#include <functional>
#include <vector>

namespace devhall {

class CMahjongWall {
public:
    // The tiles of a fresh wall in table order (before any shuffle).
    static std::vector<uint8_t> freshTiles();
    // A shuffle by Fisher-Yates with `random(bound)` (a value below bound).
    static std::vector<uint8_t> shuffled(const std::function<uint32_t(uint32_t)>& random);

    void reset(std::vector<uint8_t> tiles);
    bool empty() const { return m_head >= m_tail; }
    uint8_t left() const { return static_cast<uint8_t>(m_tail - m_head); }
    // 0 when empty.
    uint8_t drawHead();
    uint8_t drawTail();
    // The tiles not drawn yet, head first.
    std::vector<uint8_t> remaining() const;

private:
    std::vector<uint8_t> m_tiles;
    size_t m_head = 0;
    size_t m_tail = 0;
};

}  // namespace devhall
