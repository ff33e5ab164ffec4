#pragma once
// Texas Hold'em hand rules: the deck, shuffling, the type of a five-card hand, the
// comparison of two hands, the best five of seven cards and the winners of a table of
// nine chairs. The hand-type numbers are those of the game-end message and of the
// hand-type animations of the table.
//
// Card byte: high nibble the suit index 0..3, low nibble the face value 1..13
// (1 ace, 11..13 jack, queen, king), 0 no card. Suits never rank a hand.
//
// The class holds only its constant deck and constant tables, so every method but the
// shuffle may be called from any thread at once. The shuffle seeds and draws the C
// library's process-wide 48-bit generator: one thread at a time.
#include <cstdint>

// Hand types.
enum : uint8_t {
    CT_INVALID_DZ = 0,         // not exactly five cards
    CT_SINGLE_DZ = 1,          // high card
    CT_ONE_LONG_DZ = 2,        // one pair
    CT_TWO_LONG_DZ = 3,        // two pairs
    CT_THREE_TIAO_DZ = 4,      // three of a kind
    CT_SHUN_ZI_DZ = 5,         // straight
    CT_TONG_HUA_DZ = 6,        // flush
    CT_HU_LU_DZ = 7,           // full house
    CT_TIE_ZHI_DZ = 8,         // four of a kind
    CT_TONG_HUA_SHUN_DZ = 9,   // straight flush (ace-to-five included)
    CT_KING_TONG_HUA_SHUN_DZ = 10,  // royal flush (ace-high straight flush)
};

// Results of CompareCard.
enum : uint8_t {
    DZ_COMPARE_EQUAL = 0,
    DZ_COMPARE_NEXT = 1,   // the next hand is higher
    DZ_COMPARE_FIRST = 2,  // the first hand is higher
};

constexpr int DZ_FULL_COUNT = 52;
constexpr int DZ_MAX_COUNT = 5;    // cards of a hand
constexpr int DZ_HOLE_COUNT = 2;   // cards FiveFromSeven reads from the hole
constexpr int DZ_BOARD_COUNT = 5;  // cards FiveFromSeven reads from the board
constexpr int DZ_GAME_PLAYER = 9;  // chairs of a table

// A sorted card list grouped by equal logic value; each group list is in descending order.
struct tagAnalyseResult_DZ {
    uint8_t cbFourCount;
    uint8_t cbThreeCount;
    uint8_t cbDoubleCount;
    uint8_t cbSignedCount;
    uint8_t cbFourLogicVolue[1];
    uint8_t cbThreeLogicVolue[1];
    uint8_t cbDoubleLogicVolue[2];
    uint8_t cbSignedLogicVolue[5];
    uint8_t cbFourCardData[4];
    uint8_t cbThreeCardData[3];
    uint8_t cbDoubleCardData[4];
    uint8_t cbSignedCardData[5];
};

// The winners found by SelectMaxUser.
struct UserWinList {
    uint8_t cbSameCount;
    uint16_t wWinerList[DZ_GAME_PLAYER];
};

class Logic_DZ {
public:
    Logic_DZ() = default;
    virtual ~Logic_DZ() = default;

    // Deals `count` distinct cards from a fresh copy of the deck, after seeding the 48-bit
    // generator with the current time in seconds. A request for more than 52 cards is
    // refused (false) and the buffer left untouched.
    bool RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount) const;

    // Face value, except that an ace counts 14.
    static uint8_t GetCardLogicValue(uint8_t cbCardData);

    // Sorts by descending logic value; equal logic values by descending card byte.
    static void SortCardList(uint8_t cbCardData[], uint8_t cbCardCount);

    // Groups a sorted list into runs of equal logic value. A run longer than four, or a
    // group beyond the room its size has in the result, is not recorded.
    static void AnalysebCardData(const uint8_t cbCardData[], uint8_t cbCardCount,
                                 tagAnalyseResult_DZ& AnalyseResult);

    // Type 0..10 of a hand sorted by SortCardList; 0 unless there are exactly five cards.
    static uint8_t GetCardType(const uint8_t cbCardData[], uint8_t cbCardCount);

    // DZ_COMPARE_FIRST when the first sorted hand is higher, DZ_COMPARE_NEXT when the next
    // one is, DZ_COMPARE_EQUAL on a tie.
    static uint8_t CompareCard(const uint8_t cbFirstData[], const uint8_t cbNextData[],
                               uint8_t cbCardCount);

    // The type of the best five of two hole and five board cards; those five are written,
    // sorted, to cbLastCardData. Exactly two hole and five board cards are read; with fewer
    // cards given (or room for fewer than five in the output) nothing is read or written
    // and the result is 0. Of equal best hands the first one met is kept.
    static uint8_t FiveFromSeven(const uint8_t cbHandCardData[], uint8_t cbHandCardCount,
                                 const uint8_t cbCenterCardData[], uint8_t cbCenterCardCount,
                                 uint8_t cbLastCardData[], uint8_t cbLastCardCount);

    // Fills the winners of nine chairs of sorted five-card hands (first byte 0 = empty
    // chair); tied winners are ordered by ascending add-score amount when one is given.
    // False when no chair holds cards.
    static bool SelectMaxUser(const uint8_t bCardData[DZ_GAME_PLAYER][DZ_MAX_COUNT],
                              UserWinList& EndResult, const int32_t lAddScore[] = nullptr);

    // The deck: suit 0 values 1..13, then suits 1, 2 and 3.
    static const uint8_t m_cbCardData[DZ_FULL_COUNT];

private:
    // The type of five cards by the rules as written, for hands the fast path does not take
    // (repeated cards, bytes outside the deck, an unsorted hand).
    static uint8_t GetCardTypeByRules(const uint8_t cbCardData[]);
    // The best five chosen by visiting the 21 selections of the sorted seven in order.
    static uint8_t FiveFromSevenBySelection(const uint8_t cbSevenData[7], uint8_t cbBest[5]);
};
