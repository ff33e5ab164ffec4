/*
 * Keeps plain records of a hand with its discards and melds, or of the wall, and shows them as
 * child sprites. Hand methods change the slots or the hidden count and then rebuild the sprites,
 * with tilePosition giving drawing and hit testing the same places. Discard and meld methods
 * change their list and lay the whole list out again. The wall works by tag: createCenterCard must
 * run first, because it sets the front and back from which playerDrawCardFromCenter takes tiles.
 * These records do not update one another, so a caller that shows a meld must also remove its
 * tiles from the hand.
 */
#include "Game/JWTwoMJ/CCardControl_TwoMJ.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Sprite.h"
#include "game_base/NumberText.h"

namespace {

// Cells of the tile sheets (design pixels).
constexpr float kSelfW = 60, kSelfH = 86;          // tile_self: the local hand
constexpr float kSelfOpenW = 48, kSelfOpenH = 70;  // tile_self_open: local melds, laid-down hand
constexpr float kPlayerW = 40, kPlayerH = 58;      // tile_player_open and the hidden tiles
constexpr float kWallW = 36, kWallH = 52;          // tile_wall: discards; tile_draw: the wall

// Where things stand on the 960 x 640 table.
constexpr float kSelfHandRight = 820;  // centre of slot 0
constexpr float kSelfHandY = 93;
constexpr float kDrawnGap = 14;        // the drawn tile stands apart from the hand
constexpr float kPlayerHandLeft = 300;
constexpr float kPlayerHandY = 540;
constexpr float kSelfMeldLeft = 30;
constexpr float kPlayerMeldRight = 930;
constexpr float kMeldGap = 12;
constexpr float kSelfDiscardX = 290, kSelfDiscardY = 255;
constexpr float kPlayerDiscardX = 650, kPlayerDiscardY = 420;
// Gives 34, so neighbouring discard rows overlap by 18 pixels and their z order decides which edge
// stays visible.
constexpr float kDiscardRowStep = kWallH - 18;
// The first wall (201..232) runs leftwards from its origin, the second (233..264) rightwards.
constexpr float kWall1X = 830, kWall1Y = 470;
// Each wall is 16 stacks of 36 pixels: stack centres run from 830 down to 290 in the first and
// from 130 up to 670 in the second.
constexpr float kWall2X = 130, kWall2Y = 200;
constexpr float kUpperLift = 0.23f * kWallH;
constexpr float kRaise = 0.2f;         // a raised tile, in tile heights

// The wall tiles are added straight to the control at z 1 and 2, below all of these.
constexpr int kZHand = 10, kZDrawn = 11, kZMeld = 5, kZDiscard = 4;

// Folds any tag back into 201..264. The remainder of a negative number is negative in C++, hence
// the added n: 199 gives -2, then 62, then tag 263.
int wrapTag(int tag) {
    const int n = CCardControl_TwoMJ::kWallTiles;
    return CCardControl_TwoMJ::kWallFirstTag + ((tag - CCardControl_TwoMJ::kWallFirstTag) % n + n) % n;
}

}  // namespace

CCardControl_TwoMJ* CCardControl_TwoMJ::create(Role role) { return plat::createNode<CCardControl_TwoMJ>(role); }

CCardControl_TwoMJ::CCardControl_TwoMJ(Role role) : m_role(role) {}

// The three container nodes are created here and not in the constructor, so the layout methods for
// discards and melds need init to have succeeded. Separate containers let one group be cleared
// without touching the others.
bool CCardControl_TwoMJ::init() {
    if (!Node::init()) return false;
    m_pHandNode = plat::Node::create();
    m_pDiscardNode = plat::Node::create();
    m_pWeaveNode = plat::Node::create();
    addChild(m_pDiscardNode, kZDiscard);
    addChild(m_pWeaveNode, kZMeld);
    addChild(m_pHandNode, kZHand);
    return true;
}

// Cuts one cell out of a sheet: the low four bits of the tile select the column and the high bits
// the row, so 0x25 is column 4, row 2.
plat::Sprite* CCardControl_TwoMJ::createTileSprite(const char* sheet, uint8_t tile) {
    const int column = (tile & 0x0F) - 1;
    const int row = tile >> 4;
    // Tile 0 gives column -1 and ends here with the tile back, as does any other byte outside the
    // 9 x 4 grid.
    if (column < 0 || column > 8 || row > 3) return plat::Sprite::createWithSpriteFrameName("tile_self_back.png");
    plat::Texture2D* texture = plat::TextureCache::getInstance()->addImage(sheet);
    if (!texture) return plat::Sprite::create(sheet);
    // The cell size comes from the texture itself, so a sheet of another resolution works as long
    // as it keeps 9 columns and 4 rows.
    const float w = static_cast<float>(texture->pixelsWide()) / 9;
    const float h = static_cast<float>(texture->pixelsHigh()) / 4;
    plat::Sprite* sprite = plat::Sprite::createWithTexture(texture, plat::Rect(column * w, row * h, w, h));
    sprite->setName("tile_" + std::to_string(tile));
    return sprite;
}

// --- the wall ---------------------------------------------------------------------------------

int CCardControl_TwoMJ::centerCalcultion(int dice1, int dice2, int bankerView) {
    // The parity of the first die and the banker's view picks the wall, and the second die counts
    // stacks of two tags. Dice 3 and 4 with banker view 0 give wall 0 and tag 209; with banker
    // view 1 they give wall 1 and tag 241. The offsets are even, so the start is an odd tag, the
    // upper tile of a stack.
    const int wall = (dice1 + bankerView + 1) % 2;
    return wrapTag(kWallFirstTag + 2 * dice2 + 32 * wall);
}

void CCardControl_TwoMJ::createCenterCard(int dice1, int dice2, int bankerView) {
    // Must come before the loop: on a wall control it removes old tiles by the same tags that are
    // about to be reused and clears the taken flags.
    resetControl();
    for (int i = 0; i < kWallTiles; ++i) {
        const int tag = kWallFirstTag + i;
        const bool second = i >= 32;
        // Two consecutive tags share a stack: 201 and 202 are the upper and lower tile of stack 0,
        // and 233 (i = 32) starts again at stack 0 of the second wall.
        const int stack = (i % 32) / 2;
        const bool upper = (tag % 2) == 1;
        plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName("tile_draw.png");
        const float x = second ? kWall2X + stack * kWallW : kWall1X - stack * kWallW;
        const float y = (second ? kWall2Y : kWall1Y) + (upper ? kUpperLift : 0);
        sprite->setPosition(x, y);
        // The upper tile needs the higher z because it is added before the lower tile that it
        // covers.
        addChild(sprite, upper ? 2 : 1, tag);
    }
    const int start = centerCalcultion(dice1, dice2, bankerView);
    m_nFront = start;
    // The back starts on the upper tile of the stack before the deal start, so both ends move away
    // from each other round the ring. A start of 201 gives 199, which wraps to 263.
    m_nBack = wrapTag(start - 2);
}

bool CCardControl_TwoMJ::hasWallTile(int tag) const {
    if (tag < kWallFirstTag || tag > kWallLastTag) return false;
    // Both tests matter: after resetControl the flags are all false although no tile exists, and
    // then only the missing child marks the place as empty.
    return !m_bTaken[tag - kWallFirstTag] && getChildByTag(tag) != nullptr;
}

int CCardControl_TwoMJ::wallCount() const {
    int count = 0;
    for (int tag = kWallFirstTag; tag <= kWallLastTag; ++tag) count += hasWallTile(tag) ? 1 : 0;
    return count;
}

// The tag is used as an array index without a check, so callers must pass 201..264.
void CCardControl_TwoMJ::removeWallTile(int tag) {
    m_bTaken[tag - kWallFirstTag] = true;
    removeChildByTag(tag);
}

void CCardControl_TwoMJ::advanceFront() {
    // Skips places already emptied, including those taken from the back. The step limit ends the
    // search after one full round when the wall is empty.
    for (int step = 0; step < kWallTiles && !hasWallTile(m_nFront); ++step) m_nFront = wrapTag(m_nFront + 1);
}

// The front moves through the tags in rising order and the back stack by stack the other way. The
// check for an empty wall comes first, so both searches below are sure to find a tile; 0 is free
// as a failure value because tags start at 201.
int CCardControl_TwoMJ::playerDrawCardFromCenter(bool fromEnd) {
    if (m_role != kWall || wallCount() == 0) return 0;
    if (fromEnd) {
        // The back moves up from an upper tile and to the next stack's upper tile from a lower one.
        for (int step = 0; step < kWallTiles && !hasWallTile(m_nBack); ++step) {
            // From 207 the order is 207, 208, 205, 206: the upper tile, the lower one, then the
            // stack before. After 202 the step gives 199, below the ring, so the back continues at
            // 263, the upper tile of the last stack.
            m_nBack = m_nBack % 2 ? m_nBack + 1 : m_nBack - 3;
            if (m_nBack < kWallFirstTag) m_nBack = 263;
        }
        const int tag = m_nBack;
        removeWallTile(tag);
        // Moves on at once, but the place reached may already be empty; the loop above deals with
        // that on the next draw from the back.
        m_nBack = m_nBack % 2 ? m_nBack + 1 : m_nBack - 3;
        if (m_nBack < kWallFirstTag) m_nBack = 263;
        return tag;
    }
    advanceFront();
    const int tag = m_nFront;
    removeWallTile(tag);
    m_nFront = wrapTag(m_nFront + 1);
    // Leaves wallFront() on a tile that is still there, unless this was the last one.
    advanceFront();
    return tag;
}

// Replays the draws on a wall that createCenterCard has just laid in full, so the front and back
// end up where further draws continue.
void CCardControl_TwoMJ::GoOnCenterCard(int leftCount, int kongCount) {
    if (m_role != kWall) return;
    leftCount = std::clamp(leftCount, 0, kWallTiles);
    kongCount = std::clamp(kongCount, 0, leftCount);
    // The tiles left include those a kong took from the back.
    const int drawn = kWallTiles - leftCount - kongCount;
    for (int i = 0; i < drawn; ++i) playerDrawCardFromCenter(false);
    for (int i = 0; i < kongCount; ++i) playerDrawCardFromCenter(true);
}

void CCardControl_TwoMJ::clearCenterCard() {
    for (int tag = kWallFirstTag; tag <= kWallLastTag; ++tag) {
        if (getChildByTag(tag)) removeWallTile(tag);
        // Places that were empty before are marked too, so the flags agree that the whole wall is
        // gone.
        m_bTaken[tag - kWallFirstTag] = true;
    }
}

// --- the hand ---------------------------------------------------------------------------------

float CCardControl_TwoMJ::handStep() const {
    // The step changes once the local hand lies face up, because the open tiles are narrower.
    // tilePosition and tileIndexAt both use it, so drawn tiles and touch areas stay in line.
    if (m_role == kSelfHand) return m_bHandDown ? kSelfOpenW : kSelfW;
    return kPlayerW;
}

float CCardControl_TwoMJ::handTileHeight() const {
    if (m_role == kSelfHand) return m_bHandDown ? kSelfOpenH : kSelfH;
    return kPlayerH;
}

int CCardControl_TwoMJ::handCount() const {
    // The opponent's count is kept apart from the slots, since hidden tiles have no known value
    // and m_Slots may be empty while tiles are shown.
    return m_role == kSelfHand ? static_cast<int>(m_Slots.size()) : m_nHidden;
}

uint8_t CCardControl_TwoMJ::handTile(int index) const {
    if (index < 0 || index >= static_cast<int>(m_Slots.size())) return 0;
    return m_Slots[index].tile;
}

// Zero entries are skipped, and no more than MAX_COUNT entries are read. The face-up state is left
// as it was; only resetControl turns it off.
void CCardControl_TwoMJ::setHandCard(const uint8_t* tiles, int count) {
    m_Slots.clear();
    m_bHasDrawn = false;
    for (int i = 0; i < count && i < CGameLogic_TwoMJ::MAX_COUNT; ++i) {
        if (tiles[i] == 0) continue;
        HandSlot slot;
        slot.tile = tiles[i];
        m_Slots.push_back(slot);
    }
    // Known tiles also set the opponent's count, because handCount and the drawing go by m_nHidden
    // for that role.
    if (m_role == kPlayerHand) m_nHidden = static_cast<int>(m_Slots.size());
    layoutHand();
}

void CCardControl_TwoMJ::setHiddenCount(int count) {
    m_nHidden = std::clamp(count, 0, static_cast<int>(CGameLogic_TwoMJ::MAX_COUNT));
    rebuildHandSprites();
}

// Leaves the hand unchanged when it already holds MAX_COUNT tiles.
void CCardControl_TwoMJ::createHandCard(uint8_t tile, bool asDrawn) {
    if (m_role == kPlayerHand) {
        if (m_nHidden < CGameLogic_TwoMJ::MAX_COUNT) ++m_nHidden;
        rebuildHandSprites();
        return;
    }
    if (m_role != kSelfHand || m_Slots.size() >= CGameLogic_TwoMJ::MAX_COUNT) return;
    // Only the last slot can be the drawn tile, so an earlier drawn tile is sorted into the hand
    // before the new one is appended.
    if (m_bHasDrawn) layoutHandSortOnly();
    HandSlot slot;
    slot.tile = tile;
    m_Slots.push_back(slot);
    // Set after the sort above, which clears the flag.
    m_bHasDrawn = asDrawn;
    if (!asDrawn) layoutHandSortOnly();
    rebuildHandSprites();
}

// A bubble sort that stops after a pass without exchanges: 0x11, 0x13, 0x12 becomes 0x13, 0x12,
// 0x11 in one pass, and the second pass ends it. It touches only the records, so the caller must
// rebuild the sprites.
void CCardControl_TwoMJ::layoutHandSortOnly() {
    // Highest tile byte first: slot 0 stands at the right end.
    for (size_t pass = 0; pass + 1 < m_Slots.size(); ++pass) {
        bool exchanged = false;
        for (size_t i = 0; i + 1 < m_Slots.size() - pass; ++i) {
            if (m_Slots[i].tile < m_Slots[i + 1].tile) {
                std::swap(m_Slots[i], m_Slots[i + 1]);
                exchanged = true;
            }
        }
        if (!exchanged) break;
    }
    m_bHasDrawn = false;
}

// Only the local hand is sorted; the opponent's slots keep the order in which they were given.
// Every tile is lowered, since slot indexes may have changed and a remembered raised index would
// point at another tile.
void CCardControl_TwoMJ::layoutHand() {
    if (m_role == kSelfHand) layoutHandSortOnly();
    for (HandSlot& slot : m_Slots) slot.raised = 0;
    m_nRaised = -1;
    rebuildHandSprites();
}

// For the opponent this succeeds even when no hidden tile is left, and the tile value is ignored.
bool CCardControl_TwoMJ::removeHandCard(uint8_t tile) {
    if (m_role == kPlayerHand) {
        if (m_nHidden > 0) --m_nHidden;
        rebuildHandSprites();
        return true;
    }
    if (m_role != kSelfHand || m_Slots.empty()) return false;
    int index = -1;
    if (m_bHasDrawn && m_Slots.back().tile == tile) {
        index = static_cast<int>(m_Slots.size()) - 1;
    } else {
        for (size_t i = 0; i < m_Slots.size(); ++i) {
            if (m_Slots[i].tile == tile) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (index < 0) return false;
    m_Slots.erase(m_Slots.begin() + index);
    // Sorting here also brings a drawn tile that was kept into the hand, so after a local discard
    // no tile stands apart.
    layoutHand();
    return true;
}

void CCardControl_TwoMJ::removeHandCards(uint8_t tile, int count) {
    for (int i = 0; i < count; ++i) {
        // Stops at the first miss, so fewer than count tiles may go, and the caller is not told.
        if (!removeHandCard(tile)) break;
    }
}

void CCardControl_TwoMJ::changeHandCardDown() {
    // The flag is set before the layout because sheet, step, height and baseline all depend on it.
    m_bHandDown = true;
    layoutHand();
}

// Replaces the opponent's slots with the revealed tiles and puts the score under them. The slots,
// the count and the face-up flag must all be set before the rebuild, which picks each sprite from
// them.
void CCardControl_TwoMJ::ShowEndCard(const uint8_t* tiles, int count, uint8_t tile, int64_t score) {
    if (m_role != kPlayerHand) return;
    m_Slots.clear();
    for (int i = 0; i < count && i < CGameLogic_TwoMJ::MAX_COUNT; ++i) {
        if (tiles[i] == 0) continue;
        HandSlot slot;
        slot.tile = tiles[i];
        m_Slots.push_back(slot);
    }
    (void)tile;
    m_nHidden = static_cast<int>(m_Slots.size());
    m_bHandDown = true;
    rebuildHandSprites();
    // The opponent's score of the hand stands below the end of the row.
    if (plat::Node* old = getChildByName("mj_other_score")) removeChild(old);
    // A score of zero counts as not won and uses the same digits as a loss.
    const bool won = score > 0;
    plat::LabelAtlas* label =
        pfCreateLabelAtlas(won ? "vm_two_mj/number/num_coin_emerge.png" : "vm_two_mj/number/num_lose.png", 2);
    // Without a label the tiles still stay revealed; only the score is left out.
    if (!label) return;
    label->setString(score == 0 ? pfL2CAndChangeDot(0) : pfL2CAndChangeDotSign(static_cast<long>(score)));
    label->setAnchorPoint(plat::Vec2(1, 0.5f));
    // The label is anchored at its right edge, in line with the right edge of the last tile. Five
    // tiles with none set apart give 300 + 160 + 20 = 480. The max keeps the index at 0 for an
    // empty row.
    label->setPosition(tilePosition(std::max(0, m_nHidden - 1)).x + kPlayerW / 2, kPlayerHandY - kPlayerH / 2 - 18);
    label->setName("mj_other_score");
    addChild(label, kZHand + 1);
}

void CCardControl_TwoMJ::createChiHuCard(uint8_t tile) {
    if (m_role == kPlayerHand) {
        HandSlot slot;
        slot.tile = tile;
        // The value is recorded only when the opponent's hand already lies face up. Otherwise the
        // row just grows by one hidden tile.
        if (m_bHandDown && m_Slots.size() < CGameLogic_TwoMJ::MAX_COUNT) m_Slots.push_back(slot);
        if (m_nHidden < CGameLogic_TwoMJ::MAX_COUNT) ++m_nHidden;
        m_bHasDrawn = true;
        rebuildHandSprites();
        return;
    }
    if (m_Slots.size() >= CGameLogic_TwoMJ::MAX_COUNT) return;
    // As in createHandCard, a tile still standing apart joins the hand first, so that the new one
    // can take that place.
    if (m_bHasDrawn) layoutHandSortOnly();
    HandSlot slot;
    slot.tile = tile;
    m_Slots.push_back(slot);
    m_bHasDrawn = true;
    rebuildHandSprites();
}

// Computes a centre from the current state alone. A standing local hand has slot 3 at 820 - 180 =
// 640 and the drawn tile at 820 + 60 + 14 = 894, whatever its index.
plat::Vec2 CCardControl_TwoMJ::tilePosition(int index) const {
    const int count = handCount();
    const float step = handStep();
    if (m_role == kSelfHand) {
        const bool drawn = m_bHasDrawn && index == count - 1;
        const float x = drawn ? kSelfHandRight + step + kDrawnGap : kSelfHandRight - index * step;
        // The range check protects the slot access, so an index outside the hand still gives a
        // position, just without the lift. A raised standing tile moves up 0.2 * 86 = 17.2 pixels.
        const float lift = index >= 0 && index < count && m_Slots[index].raised ? kRaise * handTileHeight() : 0;
        // Lowers the centre of the shorter open tiles from 93 to 85, which keeps the bottom edge
        // at 50 in both states.
        const float y = m_bHandDown ? kSelfHandY - (kSelfH - kSelfOpenH) / 2 : kSelfHandY;
        return plat::Vec2(x, y + lift);
    }
    // The opponent's tiles run rightwards from the left end; a drawn tile stands apart.
    const bool drawn = m_bHasDrawn && index == count - 1;
    return plat::Vec2(kPlayerHandLeft + index * step + (drawn ? kDrawnGap : 0), kPlayerHandY);
}

// Throws away all hand sprites and builds one per tile in slot order, so m_HandSprites[i] matches
// index i. Pointers obtained earlier from tileSprite must not be used after this.
void CCardControl_TwoMJ::rebuildHandSprites() {
    // The hand node does not exist until init has run.
    if (!m_pHandNode) return;
    m_pHandNode->removeAllChildren();
    m_HandSprites.clear();
    const int count = handCount();
    for (int i = 0; i < count; ++i) {
        plat::Sprite* sprite = nullptr;
        if (m_role == kSelfHand) {
            sprite = createTileSprite(m_bHandDown ? kSheetSelfOpen : kSheetSelf, m_Slots[i].tile);
        } else if (m_bHandDown && i < static_cast<int>(m_Slots.size())) {
            sprite = createTileSprite(kSheetPlayerOpen, m_Slots[i].tile);
        } else if (m_bHandDown) {
            // Reached when the opponent's count exceeds the known slots: the remaining places show
            // a concealed tile, scaled by 40 / 48 to the width of the opponent's tiles.
            sprite = plat::Sprite::createWithSpriteFrameName("tile_player_concealed.png");
            sprite->setScale(kPlayerW / kSelfOpenW);
        } else {
            sprite = plat::Sprite::createWithSpriteFrameName("tile_self_back.png");
        }
        sprite->setName((m_role == kSelfHand ? "mj_tile_" : "mj_other_tile_") + std::to_string(i));
        sprite->setPosition(tilePosition(i));
        const bool drawn = m_bHasDrawn && i == count - 1;
        // Tiles further left are drawn over those to their right, so edges overlap evenly.
        m_pHandNode->addChild(sprite, drawn ? kZDrawn : (m_role == kSelfHand ? i : count - i));
        m_HandSprites.push_back(sprite);
    }
}

// An index outside the hand lowers everything. The existing sprites are only moved, so their
// pointers stay valid.
void CCardControl_TwoMJ::raiseTile(int index) {
    if (m_role != kSelfHand) return;
    for (HandSlot& slot : m_Slots) slot.raised = 0;
    m_nRaised = -1;
    if (index >= 0 && index < static_cast<int>(m_Slots.size())) {
        m_Slots[index].raised = 1;
        m_nRaised = index;
    }
    for (size_t i = 0; i < m_HandSprites.size(); ++i) m_HandSprites[i]->setPosition(tilePosition(static_cast<int>(i)));
}

std::vector<int> CCardControl_TwoMJ::raiseTiles(const uint8_t list[CGameLogic_TwoMJ::MAX_INDEX]) {
    std::vector<int> raised;
    if (m_role != kSelfHand) return raised;
    CGameLogic_TwoMJ logic;
    for (size_t i = 0; i < m_Slots.size(); ++i) {
        const uint8_t tile = m_Slots[i].tile;
        const uint8_t index = logic.SwitchToCardIndex(tile);
        // The index is checked before the list is read, so a tile that has no place in the list is
        // simply not raised.
        m_Slots[i].raised = index < CGameLogic_TwoMJ::MAX_INDEX && list[index] != 0 ? 1 : 0;
        if (m_Slots[i].raised) raised.push_back(static_cast<int>(i));
    }
    // Several tiles may be up now, so there is no single raised index; the returned list tells
    // which ones they are.
    m_nRaised = -1;
    for (size_t i = 0; i < m_HandSprites.size(); ++i) m_HandSprites[i]->setPosition(tilePosition(static_cast<int>(i)));
    return raised;
}

// Tests against tilePosition, so the touch area of a raised tile moves up with it. Where two areas
// meet, the lower index wins.
int CCardControl_TwoMJ::tileIndexAt(const plat::Vec2& point) const {
    const float w = handStep() * getScaleX();
    const float h = handTileHeight() * getScaleY();
    for (int i = 0; i < handCount(); ++i) {
        const plat::Vec2 centre = tilePosition(i);
        if (std::abs(point.x - centre.x) <= w / 2 && std::abs(point.y - centre.y) <= h / 2) return i;
    }
    return -1;
}

plat::Sprite* CCardControl_TwoMJ::tileSprite(int index) const {
    if (index < 0 || index >= static_cast<int>(m_HandSprites.size())) return nullptr;
    return m_HandSprites[index];
}

// --- discards ---------------------------------------------------------------------------------

void CCardControl_TwoMJ::createSendCard(uint8_t tile) {
    if (m_role == kWall) return;
    m_Discards.push_back(tile);
    layoutDiscards();
}

// Does nothing when there is no discard, so calling it on an empty list is harmless.
void CCardControl_TwoMJ::deleteChiPengGangPai() {
    if (m_Discards.empty()) return;
    m_Discards.pop_back();
    layoutDiscards();
}

uint8_t CCardControl_TwoMJ::discardTile(int index) const {
    if (index < 0 || index >= discardCount()) return 0;
    return m_Discards[index];
}

// Lays out every discard from its place in the list. Index 12 is row 1, column 1: the local one
// stands at 326, 289 and the opponent's at 614, 386, because the opponent's rows run left and
// down.
void CCardControl_TwoMJ::layoutDiscards() {
    m_pDiscardNode->removeAllChildren();
    m_DiscardSprites.clear();
    const bool self = m_role == kSelfHand;
    for (size_t i = 0; i < m_Discards.size(); ++i) {
        const int row = static_cast<int>(i) / kDiscardsPerRow;
        const int column = static_cast<int>(i) % kDiscardsPerRow;
        plat::Sprite* sprite = createTileSprite(kSheetWall, m_Discards[i]);
        const float x = self ? kSelfDiscardX + column * kWallW : kPlayerDiscardX - column * kWallW;
        const float y = self ? kSelfDiscardY + row * kDiscardRowStep : kPlayerDiscardY - row * kDiscardRowStep;
        sprite->setPosition(x, y);
        sprite->setName("mj_discard_" + std::to_string(i));
        // Later rows of the local player stand behind, those of the opponent in front.
        m_pDiscardNode->addChild(sprite, self ? -row : row);
        m_DiscardSprites.push_back(sprite);
    }
}

// --- melds ------------------------------------------------------------------------------------

void CCardControl_TwoMJ::ShowChiPai(uint8_t kind, uint8_t tile) {
    tagWeaveItem item{};
    item.cbWeaveKind = kind;
    item.cbCenterCard = 0;
    item.cbPublicCard = 1;
    CGameLogic_TwoMJ logic;
    logic.GetWeaveCard(kind, tile, item.cbCardData);
    // Chows lie in ascending order.
    std::sort(item.cbCardData, item.cbCardData + 3);
    // At MAX_WEAVE melds a new one is dropped without notice, here and in the other methods that
    // add one.
    if (m_Weaves.size() < CGameLogic_TwoMJ::MAX_WEAVE) m_Weaves.push_back(item);
    layoutWeaves();
}

// The fourth entry stays 0 until ShowPengGang fills it.
void CCardControl_TwoMJ::ShowPengPai(uint8_t tile) {
    tagWeaveItem item{};
    item.cbWeaveKind = CGameLogic_TwoMJ::WIK_PENG;
    item.cbCenterCard = tile;
    item.cbPublicCard = 1;
    std::fill(item.cbCardData, item.cbCardData + 3, tile);
    if (m_Weaves.size() < CGameLogic_TwoMJ::MAX_WEAVE) m_Weaves.push_back(item);
    layoutWeaves();
}

void CCardControl_TwoMJ::ShowGangPai(uint8_t tile) {
    tagWeaveItem item{};
    item.cbWeaveKind = CGameLogic_TwoMJ::WIK_GANG;
    item.cbCenterCard = tile;
    item.cbPublicCard = 1;
    std::fill(item.cbCardData, item.cbCardData + 4, tile);
    if (m_Weaves.size() < CGameLogic_TwoMJ::MAX_WEAVE) m_Weaves.push_back(item);
    layoutWeaves();
}

void CCardControl_TwoMJ::ShowAnGang(uint8_t tile) {
    tagWeaveItem item{};
    item.cbWeaveKind = CGameLogic_TwoMJ::WIK_GANG;
    item.cbCenterCard = tile;
    // This flag is all that separates a concealed kong from the exposed one of ShowGangPai, and
    // layoutWeaves reads it to turn three tiles face down.
    item.cbPublicCard = 0;
    std::fill(item.cbCardData, item.cbCardData + 4, tile);
    if (m_Weaves.size() < CGameLogic_TwoMJ::MAX_WEAVE) m_Weaves.push_back(item);
    layoutWeaves();
}

// The pung is changed in place, so the meld keeps its position in the row. If no pung of this tile
// exists, the melds stay as they are.
void CCardControl_TwoMJ::ShowPengGang(uint8_t tile) {
    for (tagWeaveItem& item : m_Weaves) {
        if (item.cbWeaveKind == CGameLogic_TwoMJ::WIK_PENG && item.cbCardData[0] == tile) {
            item.cbWeaveKind = CGameLogic_TwoMJ::WIK_GANG;
            item.cbPublicCard = 1;
            item.cbCardData[3] = tile;
            break;
        }
    }
    layoutWeaves();
}

void CCardControl_TwoMJ::setWeaves(const tagWeaveItem* items, int count) {
    // Replaces all earlier melds. A count of zero or less clears them, and items must hold at
    // least the clamped count.
    m_Weaves.assign(items, items + std::clamp(count, 0, static_cast<int>(CGameLogic_TwoMJ::MAX_WEAVE)));
    layoutWeaves();
}

void CCardControl_TwoMJ::layoutWeaves() {
    m_pWeaveNode->removeAllChildren();
    const bool self = m_role == kSelfHand;
    const float w = self ? kSelfOpenW : kPlayerW;
    const float y = self ? kSelfHandY - (kSelfH - kSelfOpenH) / 2 : kPlayerHandY;
    // x is the centre of a meld's first tile: 30 + 24 = 54 for the local player and 930 - 20 = 910
    // for the opponent.
    float x = self ? kSelfMeldLeft + w / 2 : kPlayerMeldRight - w / 2;
    for (size_t m = 0; m < m_Weaves.size(); ++m) {
        const tagWeaveItem& item = m_Weaves[m];
        const bool kong = item.cbWeaveKind == CGameLogic_TwoMJ::WIK_GANG;
        const int tiles = kong ? 4 : 3;
        // The melds of the opponent run leftwards from the right end: lay them right to left.
        for (int t = 0; t < tiles; ++t) {
            plat::Sprite* sprite = nullptr;
            // A concealed kong shows its fourth tile face up over the middle, the others face down.
            if (kong && !item.cbPublicCard && t < 3) {
                sprite = plat::Sprite::createWithSpriteFrameName(self ? "tile_self_concealed.png"
                                                                      : "tile_player_concealed.png");
                if (!self) sprite->setScale(kPlayerW / kSelfOpenW);
            } else {
                // The opponent's tiles are placed from right to left, so they are read from the
                // end of the record; a chow then still rises from left to right on screen.
                sprite = createTileSprite(self ? kSheetSelfOpen : kSheetPlayerOpen, item.cbCardData[self ? t : tiles - 1 - t]);
            }
            float tx = x + (self ? t : -t) * w;
            float ty = y;
            if (kong && t == 3) {  // the fourth tile of a kong lies on the middle one
                tx = x + (self ? 1 : -1) * w;
                ty = y + 0.22f * (self ? kSelfOpenH : kPlayerH);
            }
            sprite->setPosition(tx, ty);
            sprite->setName("mj_meld_" + std::to_string(m) + "_" + std::to_string(t));
            // The fourth tile overlaps the middle one and needs the higher z to lie on top.
            m_pWeaveNode->addChild(sprite, t == 3 ? 2 : 1);
        }
        // A kong takes no more room than three tiles, as its fourth lies on them. The next local
        // meld starts at 54 + 144 + 12 = 210, the opponent's at 910 - 132 = 778.
        const float span = 3 * w + kMeldGap;
        x += self ? span : -span;
    }
}

void CCardControl_TwoMJ::resetControl() {
    m_Slots.clear();
    m_bHasDrawn = false;
    m_nHidden = 0;
    m_bHandDown = false;
    m_nRaised = -1;
    m_Discards.clear();
    m_Weaves.clear();
    if (m_pHandNode) m_pHandNode->removeAllChildren();
    if (m_pDiscardNode) m_pDiscardNode->removeAllChildren();
    if (m_pWeaveNode) m_pWeaveNode->removeAllChildren();
    // The sprites were removed with their parents' children above, so the stored pointers are
    // dropped as well.
    m_HandSprites.clear();
    m_DiscardSprites.clear();
    if (plat::Node* score = getChildByName("mj_other_score")) removeChild(score);
    if (m_role == kWall) {
        for (int tag = kWallFirstTag; tag <= kWallLastTag; ++tag) removeChildByTag(tag);
        std::fill(std::begin(m_bTaken), std::end(m_bTaken), false);
        // 0 is not a wall tag; createCenterCard sets real positions before the next draw.
        m_nFront = 0;
        m_nBack = 0;
    }
}
