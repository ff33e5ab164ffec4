#pragma once
// CGameLogic_TwoMJ: the tile rules of the two-player Mahjong game (game kind 2005).
//
// Tiles are bytes: high nibble the kind (0, 1, 2 suits, 3 honours and flowers), low
// nibble the face (1..9 for suits; 0x31..0x34 winds, 0x35..0x37 dragons, 0x38..0x3F
// flowers); 0 is no tile. Only the characters 0x01..0x09, the winds and the dragons are
// played. A hand is usually held as 34 counts indexed by tile index
// (face - 1 + 9 * kind: 0x01 -> 0, 0x09 -> 8, 0x31 -> 27, 0x37 -> 33).
//
// The class decomposes a hand into melds and a pair, decides whether a hand wins with a
// tile and with which patterns (CChiHuRight), lists the tiles a ready hand waits for and
// the discards that make a hand ready, and finds the tiles a kong may be declared with.
// It has no state: every member is a pure function of its arguments (the tables are
// constant), so one object may be used from several threads at once.
//
// Input from peers is never trusted: tiles outside the 34 indexes are ignored where a
// list is turned into counts, output lists never grow past their stated room, and a
// hand whose melds would not fit the four meld slots of an analysis item does not
// decompose.
#include <cstdint>
#include <vector>

#include "Game/JWTwoMJ/ChiHuRight.h"

#pragma pack(push, 1)

// A declared meld (9 bytes on the wire).
struct tagWeaveItem {
    uint8_t cbWeaveKind;    // meld kind (WIK_LEFT .. WIK_GANG)
    uint8_t cbCenterCard;   // the tile named by the kind
    uint8_t cbPublicCard;   // 1 exposed (melded from a discard, exposed kong), 0 concealed kong
    uint16_t wProvideUser;  // providing chair
    uint8_t cbCardData[4];  // the meld's tiles
};
static_assert(sizeof(tagWeaveItem) == 9, "tagWeaveItem is 9 packed bytes");

// One decomposition of a winning hand: the declared melds first (in their order), then
// the melds found in the hand.
struct tagAnalyseItem {
    uint8_t cbCardEye;          // the pair's tile
    uint8_t cbWeaveKind[4];     // kinds of the four melds (0 for an unused slot)
    uint8_t cbCenterCard[4];    // their centre tiles
    uint8_t cbCardData[4][4];   // the tiles of each meld
};
static_assert(sizeof(tagAnalyseItem) == 25, "tagAnalyseItem is 25 packed bytes");

// Kong candidates.
struct tagGangCardResult {
    uint8_t cbCardCount;     // number of tiles in cbCardData
    uint8_t cbCardData[4];   // the kong tiles
};
static_assert(sizeof(tagGangCardResult) == 5, "tagGangCardResult is 5 packed bytes");

#pragma pack(pop)

class CGameLogic_TwoMJ {
public:
    static constexpr uint8_t MAX_INDEX = 34;       // distinct tiles of the index array
    static constexpr uint8_t MAX_WEAVE = 4;        // declared melds per player
    static constexpr uint8_t MAX_COUNT = 14;       // tiles in a hand
    static constexpr uint8_t MAX_REPERTORY = 144;  // tiles of the full wall table
    static constexpr uint8_t GAME_PLAYER = 2;

    // Candidate melds a hand of at most MAX_COUNT tiles can yield. Proved by the tests:
    // the candidate count is the sum, over the indexes, of one pung per count of three
    // or more and min(c[i], c[i+1], c[i+2]) chows; no hand of 14 tiles (whatever its
    // counts) exceeds 12, reached by 5 5 6 6 6 7 7 7 8 8 8 9 9 9 of one suit.
    static constexpr uint8_t MAX_CANDIDATE_WEAVES = 12;

    // Meld kinds; the same bits name the player's options.
    static constexpr uint8_t WIK_NULL = 0x00;
    static constexpr uint8_t WIK_LEFT = 0x01;    // a, a+1, a+2
    static constexpr uint8_t WIK_CENTER = 0x02;  // a, a-1, a+1
    static constexpr uint8_t WIK_RIGHT = 0x04;   // a, a-2, a-1
    static constexpr uint8_t WIK_PENG = 0x08;    // a, a, a
    static constexpr uint8_t WIK_GANG = 0x10;    // a, a, a, a
    static constexpr uint8_t WIK_LISTEN = 0x20;  // ready
    static constexpr uint8_t WIK_CHI_HU = 0x40;  // win

    // The 34 distinct tiles in index order.
    static const uint8_t m_cbMJCardData[MAX_INDEX];
    // The full wall table: four of each of the 34 tiles in index order, then one of each
    // flower 0x38..0x3F.
    static const uint8_t m_cbCardDataArray[MAX_REPERTORY];

    // --- conversions -----------------------------------------------------------------
    // (low nibble) + 9 * (high nibble) - 1, in byte arithmetic (0 gives 255, flowers 34..41).
    uint8_t SwitchToCardIndex(uint8_t cbCardData) const;
    // Index 0..26: suit tile; 27 and above: (index - 26) | 0x30.
    uint8_t SwitchToCardData(uint8_t cbCardIndex) const;
    // Expands counts into tiles in index order, writing at most `cbMaxCount` tiles;
    // returns the number written.
    uint8_t SwitchToCardData(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCardData[],
                             uint8_t cbMaxCount = MAX_COUNT) const;
    // Clears the counts and counts the tiles; tiles outside the 34 indexes (0, flowers,
    // bad bytes) are skipped. Returns the number of tiles counted.
    uint8_t SwitchToCardIndex(const uint8_t cbCardData[], uint8_t cbCardCount,
                              uint8_t cbCardIndex[MAX_INDEX]) const;
    // Sum of the 34 counts (255 at most).
    uint8_t GetCardCount(const uint8_t cbCardIndex[MAX_INDEX]) const;
    // low nibble + 10 * high nibble: suits and honours sort apart.
    uint8_t GetMJCardLogicValue(uint8_t cbCardData) const;
    // Descending logic value, ties larger byte first. The sort kind is accepted for
    // callers that name one; every kind sorts the same way.
    void SortCardList(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbSortType = 0) const;
    // Ascending logic value, ties smaller byte first.
    void SortMJCardListToBig(uint8_t cbCardData[], uint8_t cbCardCount) const;
    // The tiles of a meld in the order of the kind table (3, or 4 for a kong); other
    // kinds give 0 and write nothing.
    uint8_t GetWeaveCard(uint8_t cbWeaveKind, uint8_t cbCenterCard, uint8_t cbCardBuffer[4]) const;

    // --- analysis ----------------------------------------------------------------------
    // Appends every decomposition of the hand (with the declared melds in front) to
    // `items`, one per combination of candidate melds (so identical chows found twice
    // give identical items). False when the hand size is not 3k + 2 in 2..14, when the
    // declared melds plus k exceed four, or when nothing decomposes; else true when
    // `items` is not empty.
    bool AnalyseCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                     uint8_t cbWeaveCount, std::vector<tagAnalyseItem>& items) const;

    // WIK_CHI_HU when the hand plus `cbCurrentCard` wins, else WIK_NULL; `right` gets the
    // patterns (only CHR_CHI_HU with `bWinOnly`). `bSelfDrawn` decides whether a pung
    // completed by the tile counts as concealed. A tile outside the 34 indexes never wins,
    // nor does a hand that holds more than 14 tiles with it.
    uint8_t AnalyseChiHuCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                             uint8_t cbWeaveCount, uint8_t cbCurrentCard, CChiHuRight& right,
                             bool bSelfDrawn, bool bWinOnly) const;

    // WIK_LISTEN when the hand is ready (3m + 1 tiles) or one discard makes it ready
    // (3m + 2 tiles). Both arrays (34 entries by tile index, either may be null) are
    // cleared and receive tile bytes: the waits (the union over the discards) and the
    // discards. Without a wait array the first success ends the search. Only indexes
    // 0..8 and 27..33 are tried; a tile of which the hand and the declared melds already
    // hold four is not a wait, since no copy of it is left to win with.
    uint8_t AnalyseTingCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                            uint8_t cbWeaveCount, uint8_t cbOutCard[MAX_INDEX],
                            uint8_t cbHuCard[MAX_INDEX]) const;

    // WIK_GANG when a kong can be declared: every tile held four times (index order),
    // then every declared pung whose tile is held once, appended to `result` after the
    // count the caller left there (never past its four slots).
    uint8_t AnalyseGangCard(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[],
                            uint8_t cbWeaveCount, tagGangCardResult& result) const;

    // --- scores ------------------------------------------------------------------------
    // True when that chair's score is positive (false for a chair outside 0..1).
    bool IsWinByOwnDraw(const int32_t lScore[GAME_PLAYER], uint16_t wChairID) const;
    // True when the first chair's score is 0 (a drawn hand).
    bool IsNoWin(const int32_t lScore[GAME_PLAYER]) const;

    // --- patterns of one decomposition -------------------------------------------------
    bool IsPingHu(const tagAnalyseItem& item) const;
    bool IsYiBeiKou(const tagAnalyseItem& item) const;
    bool IsLiangBeiKou(const tagAnalyseItem& item) const;
    bool IsPengPeng(const tagAnalyseItem& item) const;
    bool IsSanAnKe(const tagAnalyseItem& item, const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                   uint8_t cbCurrentCard, bool bSelfDrawn) const;
    bool IsSiAnKe(const tagAnalyseItem& item, const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                  uint8_t cbCurrentCard, bool bSelfDrawn) const;
    bool IsSanLianKe(const tagAnalyseItem& item) const;
    bool IsSiLianKe(const tagAnalyseItem& item) const;
    bool IsHunLaoTou(const tagAnalyseItem& item) const;
    bool IsXiaoSanYuan(const tagAnalyseItem& item) const;
    bool IsYiQiTongGuan(const tagAnalyseItem& item) const;
    bool IsXiaoSiXi(const tagAnalyseItem& item) const;
    bool IsDaSiXi(const tagAnalyseItem& item) const;
    bool IsDaSanYuan(const tagAnalyseItem& item) const;
    bool IsZiYiSe(const tagAnalyseItem& item) const;
    bool IsQingLaoTou(const tagAnalyseItem& item) const;
    bool IsXinGanXian(const tagAnalyseItem& item) const;

    // --- patterns of the whole hand (hand = the counts without the winning tile) ----------
    // Seven pairs: no declared meld, 14 tiles with the winning one, every count even; the
    // four-in-seven-pairs form when the winning tile itself makes a four.
    bool IsQiXiaoDui(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount, uint8_t cbCurrentCard) const;
    bool IsLongQiDui(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount, uint8_t cbCurrentCard) const;
    bool IsSiGang(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    bool IsJiuLianBaoDeng(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbCurrentCard) const;
    bool IsMenQing(const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount) const;
    bool IsDuanYao(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                   uint8_t cbCurrentCard) const;
    bool IsHunYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                   uint8_t cbCurrentCard) const;
    bool IsQingYiSe(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                    uint8_t cbCurrentCard) const;
    bool IsBaiWanDan(const uint8_t cbCardIndex[MAX_INDEX], const tagWeaveItem WeaveItem[], uint8_t cbWeaveCount,
                     uint8_t cbCurrentCard) const;

    // --- candidate melds -----------------------------------------------------------------
    // The candidate melds of a hand in scan order (per index 0..33: a pung when the count
    // is at least 3, then one chow per j = 1..count with both followers holding j).
    // Writes at most MAX_CANDIDATE_WEAVES; returns the number of candidates the hand has
    // (which may exceed the room only for hands of more than MAX_COUNT tiles, never
    // analysed).
    struct tagCandidateWeave {
        uint8_t cbWeaveKind;
        uint8_t cbCenterCard;
        uint8_t cbCardIndex;  // index of the meld's lowest tile
    };
    uint8_t ListCandidateWeaves(const uint8_t cbCardIndex[MAX_INDEX],
                                tagCandidateWeave candidates[MAX_CANDIDATE_WEAVES]) const;

private:
    // Whether the hand (counts, with `cbWeaveCount` declared melds) has at least one
    // decomposition, without listing them; the same answer as AnalyseCard.
    bool CanDecompose(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount) const;
    // Whether the hand plus the tile wins (the same answer as AnalyseChiHuCard).
    bool IsWinningHand(const uint8_t cbCardIndex[MAX_INDEX], uint8_t cbWeaveCount, uint8_t cbCurrentCard) const;
};
