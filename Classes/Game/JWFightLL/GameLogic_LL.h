#pragma once
// Rules of Fight the Landlord (three players, 54 cards): the card encoding, the
// order of cards, the classification of a play into a card type, the rule by which
// one play beats another, and the search that proposes a play from a hand that beats
// the play on the table (the hint, and the "cannot beat" indicator).
//
// The object also carries the table client's bookkeeping of the hand in progress
// (who has the play to beat, the landlord, the multiple, the bottom cards...), which
// the controller and the table view read and write directly.
//
// Card byte: high nibble the suit 0..3 (used only to break ties when sorting), low
// nibble the face 1..13 (1 ace, 11..13 jack, queen, king); 0x4E small joker, 0x4F big
// joker; 0 an empty slot. Counts are 8-bit; a hand never holds more than 20 cards.
//
// Card lists handed to CompareCard and used as the play to beat are expected in
// SortCardList order (by value), as the client always holds them.
//
// Thread use: main thread only. The rules are const and keep no state between calls;
// RandCardList draws from the process-wide 48-bit generator (lrand48).
#include <cstdint>
#include <deque>
#include <string>

// Grouping of a value-sorted card list by equal logic value; every field is zero
// before an analysis. Each array holds the cards of its groups one group after the
// other, in the order met (descending value).
struct tagAnalyseResult_LL {
    uint8_t cbFourCount;     // groups of four
    uint8_t cbThreeCount;    // groups of three
    uint8_t cbDoubleCount;   // groups of two
    uint8_t cbSignedCount;   // single cards
    uint8_t cbFourCardData[20];
    uint8_t cbThreeCardData[20];
    uint8_t cbDoubleCardData[20];
    uint8_t cbSignedCardData[20];
};
static_assert(sizeof(tagAnalyseResult_LL) == 84, "tagAnalyseResult_LL is 4 counts and 4 x 20 cards");

// Answer of the play search: the proposed cards, cleared at the start of every search.
struct tagOutCardResult_LL {
    uint8_t cbCardCount;
    uint8_t cbResultCard[20];
};
static_assert(sizeof(tagOutCardResult_LL) == 21, "tagOutCardResult_LL is a count and 20 cards");

class CGameLogic_LL {
public:
    static constexpr uint8_t MAX_COUNT = 20;    // most cards a hand (and any play) holds
    static constexpr uint8_t FULL_COUNT = 54;   // cards of the deck

    // Card types returned by GetCardType; the controller and the view key their prompts,
    // images, sounds and animations on these numbers.
    enum : uint8_t {
        CT_ERROR = 0,                 // invalid, also no cards
        CT_SINGLE = 1,
        CT_DOUBLE = 2,                // pair
        CT_THREE = 3,                 // triple
        CT_THREE_TAKE_ONE = 4,        // triple with one card
        CT_THREE_TAKE_TWO = 5,        // triple with a pair
        CT_SINGLE_LINE = 6,           // straight of five or more
        CT_DOUBLE_LINE = 7,           // three consecutive pairs
        CT_FOUR_TAKE_ONE = 8,         // four of a kind with any two cards
        CT_FOUR_TAKE_TWO = 9,         // four of a kind with two pairs
        CT_THREE_LINE = 10,           // plane: consecutive triples, bare or with wings
        CT_DOUBLE_LINE_LONG = 11,     // four or more consecutive pairs
        CT_BOMB_CARD = 12,            // four of a kind
        CT_MISSILE_CARD = 13,         // rocket: big joker then small joker
    };

    // Sort types of SortCardList.
    enum : uint8_t {
        ST_ORDER = 0,   // by logic value, descending
        ST_COUNT = 1,   // fours, then triples, then pairs, then singles
    };

    // The deck in dealing order: 0x01..0x0D, 0x11..0x1D, 0x21..0x2D, 0x31..0x3D, 0x4E, 0x4F.
    static const uint8_t m_cbCardData[FULL_COUNT];

    CGameLogic_LL();

    // 3..13 for faces 3..K, 14 ace, 15 two, 16 small joker, 17 big joker; a zero byte is 13.
    uint8_t GetCardLogicValue(uint8_t cbCardData) const;
    bool IsValidCard(uint8_t cbCardData) const;

    // Sorts in place by descending logic value, equal values by descending card byte;
    // ST_COUNT then regroups the list by group size.
    void SortCardList(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbSortType) const;

    // Groups a value-sorted list (at most its first 20 cards).
    void AnalysebCardData(const uint8_t cbCardData[], uint8_t cbCardCount,
                          tagAnalyseResult_LL& AnalyseResult) const;

    // Card type 0..13 of a play. Three or more cards are sorted into a copy first; two
    // cards are taken in the order given (a rocket is big joker first).
    uint8_t GetCardType(const uint8_t cbCardData[], uint8_t cbCardCount) const;

    // True when the next play beats the first. Nothing beats the rocket.
    bool CompareCard(const uint8_t cbFirstCard[], const uint8_t cbNextCard[],
                     uint8_t cbFirstCount, uint8_t cbNextCount) const;

    // Looks for a play of the hand that beats the turn (a free lead when the turn is no
    // valid play); true when one was found, written to OutCardResult. bFlag has no effect.
    // A found play is always one CompareCard accepts; not found means no play of the
    // hand beats the turn (the rocket is not proposed against a big joker). Against a
    // plane, a qualifying run of the hand's triples is proposed in the table's shape
    // (bare, one wing card or one pair per triple, the lowest wings first, sorted by
    // value); failing that, the triple search; failing that, any plane of the same
    // count that beats the table (fewest triples, then lowest); then bombs and the rocket.
    bool judgeSendCard(const uint8_t cbHandCardData[], uint8_t cbHandCardCount,
                       const uint8_t cbTurnCardData[], uint8_t cbTurnCardCount,
                       tagOutCardResult_LL& OutCardResult, bool bFlag = true) const;

    // Removes each of the given cards once and closes the gaps; false (and the list
    // unchanged) when a card is missing or the list holds more than 20 cards. A zero byte
    // is matched like any other byte: it is removed only where the list holds one, never
    // from a slot an earlier card of the same call was removed from, and zero bytes that
    // are not removed stay in the list.
    bool RemoveCard(const uint8_t cbRemoveCard[], uint8_t cbRemoveCount,
                    uint8_t cbCardData[], uint8_t cbCardCount) const;

    // Shuffles: draws cbBufferCount distinct cards from the first cbBufferCount cards of
    // a fresh deck (at most 54) with lrand48.
    void RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount) const;

    // Clears the hand state below, except the trial fields, which only scene messages set.
    void resetData();

    // ---- Hand state of the table client ----
    bool m_bLandlordPlayedOnce;     // set after the landlord's first play, cleared by any later one
    bool m_bDoubleAllowed;          // the local player may double
    bool m_bHintCycle;              // a hint has been found since the player last played or passed
    bool m_bLandlordHasPlayed;      // the landlord has played at least once
    bool m_bLeftCardsLive;          // the cards shown for view chair 1 are the play to beat
    bool m_bNoBiggerCard;           // the local player cannot beat the play on the table
    bool m_bRightCardsLive;         // the cards shown for view chair 2 are the play to beat
    bool m_bRocketJustPlayed;       // a rocket was played
    bool m_bNoFarmerPlayed;         // no farmer has played a card this hand
    bool m_bLocalTrustee;           // the local player is in trustee (auto-play) mode
    bool m_bTrial;                  // trial-play room (scene message; kept by resetData)
    int32_t m_nLandlordViewChair;
    int32_t m_nMultiple;
    int32_t m_nCurrentViewChair;    // whose turn the clock shows
    int32_t m_nTurnCardCount;       // cards of the last play made by another player
    int32_t m_nSecondsLeft;         // countdown of the current turn
    int32_t m_nHintCount;           // cards in m_cbHintCardData
    int32_t m_nPhase;               // 2 calling, 3 doubling, 4 playing; 1 and 5 also occur
    int32_t m_nBaseScore;           // the room's base score (scene message)
    int32_t m_nOwnScore;            // the local player's score
    int32_t m_nTrialValue;          // trial-room amount (scene message; kept by resetData)
    int32_t m_nCallScore;           // highest score called so far
    int32_t m_nScores[3];           // result of the hand per view chair
    uint8_t m_cbShownCardData[3][MAX_COUNT];   // cards each view chair has on the table
    uint8_t m_cbHintCardData[MAX_COUNT];       // the play the next hint must beat
    uint8_t m_cbBottomCardData[3];             // the landlord's three extra cards

    // Touch selection of the local hand and the role animations waiting to return to
    // idle, owned by the table view (not touched by resetData).
    int32_t m_nTouchBeganIndex;
    bool m_bDragMark[MAX_COUNT];
    std::deque<std::string> m_roleAnimationQueue;
};
