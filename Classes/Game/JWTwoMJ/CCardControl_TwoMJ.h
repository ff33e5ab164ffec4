#pragma once
// CCardControl_TwoMJ: one of the three tile controls of the two-player Mahjong table: a
// player's hand with that player's discards and declared melds (view chair 0, the local
// player, or 1, the opponent), or the wall.
//
// The local hand keeps a 3-byte slot per tile {raised, spare, tile}, sorted by tile byte,
// highest first; slot 0 stands at the right end of the hand line, so the hand reads in
// ascending order from left to right. A drawn tile stands at its own spot beside the hand
// until the next local discard. The wall holds 64 tiles (tags 201..264) in two walls of 16
// stacks of two; the tags form one ring in which 201 follows 264.
//
// Positions are in the 960 x 640 design area; the control is placed at the origin of the
// table view, which scales it. Main loop thread only.
#include <cstdint>
#include <vector>

#include "Game/JWTwoMJ/GameLogic_TwoMJ.h"
#include "engine/core/Node.h"

namespace plat {
class Sprite;
}

class CCardControl_TwoMJ : public plat::Node {
public:
    // What the control shows.
    enum Role { kSelfHand = 0, kPlayerHand = 1, kWall = 2 };

    static constexpr int kWallTiles = 64;
    static constexpr int kWallFirstTag = 201;
    static constexpr int kWallLastTag = 264;
    static constexpr int kDealTiles = 26;
    static constexpr int kDiscardsPerRow = 11;

    // Tile sheets (9 columns x 4 rows; the cell of tile t: column (t & 0x0F) - 1, row t >> 4).
    static constexpr const char* kSheetSelf = "vm_direction/tile_self.png";
    static constexpr const char* kSheetSelfOpen = "vm_direction/tile_self_open.png";
    static constexpr const char* kSheetPlayerOpen = "vm_direction/tile_player_open.png";
    static constexpr const char* kSheetWall = "vm_direction/tile_wall.png";
    static constexpr const char* kSheetTingPai = "vm_direction/tile_tingpai.png";

    static CCardControl_TwoMJ* create(Role role);
    explicit CCardControl_TwoMJ(Role role);
    const char* className() const override { return "CCardControl_TwoMJ"; }
    bool init() override;

    Role role() const { return m_role; }
    int viewChair() const { return m_role == kPlayerHand ? 1 : 0; }

    // A sprite of tile t from one of the sheets, or a single frame for t = 0.
    static plat::Sprite* createTileSprite(const char* sheet, uint8_t tile);

    // --- the wall ---------------------------------------------------------------------------
    // Lays the 64 wall tiles and works out where the deal starts from the dice and the banker.
    void createCenterCard(int dice1, int dice2, int bankerView);
    // The deal start and the front and back positions (tags) for those dice and banker.
    static int centerCalcultion(int dice1, int dice2, int bankerView);
    // A restored game: removes the tiles already drawn, then one from the back per kong.
    void GoOnCenterCard(int leftCount, int kongCount);
    // Takes one tile off the wall (the back when fromEnd); returns its tag, 0 when none left.
    int playerDrawCardFromCenter(bool fromEnd);
    // The drawn-game display: every wall tile removed.
    void clearCenterCard();
    int wallFront() const { return m_nFront; }
    int wallBack() const { return m_nBack; }
    int wallCount() const;
    bool hasWallTile(int tag) const;

    // --- a hand -----------------------------------------------------------------------------
    // The local hand: replaces the slots with these tiles (sorted, laid out, no drawn tile).
    void setHandCard(const uint8_t* tiles, int count);
    // Adds a tile: for the local hand a face-up tile (as the drawn tile when asDrawn), for the
    // opponent a hidden one (tile ignored).
    void createHandCard(uint8_t tile, bool asDrawn);
    // The opponent's hand holds count hidden tiles.
    void setHiddenCount(int count);
    // Removes one tile from the hand: the drawn tile if it is that tile, else the first match;
    // the opponent loses one hidden tile. False when the local hand holds no such tile.
    bool removeHandCard(uint8_t tile);
    // Removes count tiles t from the hand (tiles moved into a meld).
    void removeHandCards(uint8_t tile, int count);
    // Lays the hand face up (a declared ready hand, or the end of the hand).
    void changeHandCardDown();
    // The opponent's remaining tiles face up at the end of the hand.
    void ShowEndCard(const uint8_t* tiles, int count, uint8_t tile, int64_t score);
    // The winning tile joins the hand (face up, beside the hand).
    void createChiHuCard(uint8_t tile);
    // Lays the slots out again (sorted; the drawn tile joins the hand).
    void layoutHand();

    int handCount() const;
    bool isHandDown() const { return m_bHandDown; }
    uint8_t handTile(int index) const;        // tile of slot index (the drawn tile is the last)
    int raisedIndex() const { return m_nRaised; }
    // Raises slot index by 0.2 tile heights (lowering the previous one); -1 lowers all.
    void raiseTile(int index);
    // Raises every slot whose tile is in the list (34 entries by tile index, nonzero = raise);
    // returns their indexes.
    std::vector<int> raiseTiles(const uint8_t list[CGameLogic_TwoMJ::MAX_INDEX]);
    // The slot under a point in the control's space, -1 when none.
    int tileIndexAt(const plat::Vec2& point) const;
    // Centre of slot index in the control's space.
    plat::Vec2 tilePosition(int index) const;
    plat::Sprite* tileSprite(int index) const;

    // --- discards ---------------------------------------------------------------------------
    // Adds a tile to the discard rows (11 to a row).
    void createSendCard(uint8_t tile);
    // Takes the last discard away (claimed by the other player).
    void deleteChiPengGangPai();
    int discardCount() const { return static_cast<int>(m_Discards.size()); }
    uint8_t discardTile(int index) const;

    // --- melds ------------------------------------------------------------------------------
    void ShowChiPai(uint8_t kind, uint8_t tile);   // kind 1, 2 or 4: tile lowest, middle, highest
    void ShowPengPai(uint8_t tile);
    void ShowGangPai(uint8_t tile);                 // an exposed kong of a discard
    void ShowAnGang(uint8_t tile);                  // a concealed kong
    void ShowPengGang(uint8_t tile);                // a declared pung of that tile becomes a kong
    // Shows the melds from their records (a restored game).
    void setWeaves(const tagWeaveItem* items, int count);
    int weaveCount() const { return static_cast<int>(m_Weaves.size()); }
    const tagWeaveItem& weave(int index) const { return m_Weaves[index]; }

    // Empties hand, discards and melds (the wall: all tiles).
    void resetControl();

private:
    struct HandSlot {
        uint8_t raised = 0;
        uint8_t spare = 0;
        uint8_t tile = 0;
    };

    void layoutHandSortOnly();   // sorts the slots; the drawn tile joins the hand
    void layoutDiscards();
    void layoutWeaves();
    void rebuildHandSprites();
    plat::Vec2 handOrigin() const;
    float handStep() const;
    float handTileHeight() const;
    void advanceFront();
    void removeWallTile(int tag);

    Role m_role;
    std::vector<HandSlot> m_Slots;            // the hand, sorted; the drawn tile last
    bool m_bHasDrawn = false;                  // the last slot is the drawn tile
    int m_nHidden = 0;                         // the opponent's hidden tiles
    bool m_bHandDown = false;
    int m_nRaised = -1;
    std::vector<plat::Sprite*> m_HandSprites;  // children, one per slot
    std::vector<uint8_t> m_Discards;
    std::vector<plat::Sprite*> m_DiscardSprites;
    std::vector<tagWeaveItem> m_Weaves;
    plat::Node* m_pWeaveNode = nullptr;
    plat::Node* m_pHandNode = nullptr;
    plat::Node* m_pDiscardNode = nullptr;
    // The wall.
    bool m_bTaken[kWallTiles] = {};
    int m_nFront = 0;
    int m_nBack = 0;
};
