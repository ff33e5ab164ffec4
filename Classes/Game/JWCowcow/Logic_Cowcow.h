#pragma once
// Niu Niu hand rules and the table state of the Niu Niu client.
//
// A hand of five cards has an ox when three of them add up to a multiple of ten; its
// point is then given by the other two. CGameLogic finds the ox and arranges the hand to
// show it (the two point cards first), gives the hand type and its payout multiplier,
// compares two hands and deals. The same object carries the table state the controller
// and the table view share; that state is used on the main thread only. The rules keep
// no state and may run on any thread, except the deals, which draw the C library's
// process-wide 48-bit generator: one thread at a time.
//
// Card byte: high nibble the suit index 0..3, low nibble the face value 1..13
// (1 ace, 11..13 jack, queen, king), 0 no card.
#include <cstdint>
#include <vector>

// Hand types: 0 no ox, 1..9 ox with that point, then these two.
enum : uint8_t {
    OX_VALUE0 = 0,        // no ox
    OX_DOUBLE_COW = 10,   // ox-ox: the two point cards add up to ten or twenty
    OX_FIVE_KING = 11,    // five face cards (jack, queen or king)
};

constexpr int COWCOW_MAX_COUNT = 5;
constexpr int COWCOW_FULL_COUNT = 52;
constexpr int COWCOW_GAME_PLAYER = 4;
constexpr int COWCOW_TIMES_COUNT = 6;

class CGameLogic {
public:
    CGameLogic();
    virtual ~CGameLogic() = default;

    // ---- rules ------------------------------------------------------------------------

    // Counting value: the face value, with ten, jack, queen and king counting 10.
    static uint8_t GetCardLogicValue(uint8_t cbCardData);

    // True when the counting values add up to a multiple of ten (each partial sum is logged).
    static bool IsIntValue(const uint8_t cbCardData[], uint8_t cbCardCount);

    // Descending face value (king highest, ace lowest), equal faces by descending card byte.
    static void SortCardList(uint8_t cbCardData[], uint8_t cbCardCount);

    // True when the first five cards hold an ox; they are then arranged in place: the two
    // point cards first, then the other three in their previous order. Any count but five
    // is reported through the assertion log; with fewer than five cards nothing is read
    // and the result is false, with more only the first five are used.
    static bool GetOxCard(uint8_t cbCardData[], uint8_t cbCardCount);

    // The type of a hand arranged by GetOxCard; 0 with fewer than five cards.
    static uint8_t GetOxNum(const uint8_t cbCardData[], uint8_t cbCardCount);

    // The type of the first five cards, arranging them as GetOxCard does when an ox is
    // found (five face cards are left as they are); 0 with fewer than five cards.
    static uint8_t GetCardType(uint8_t cbCardData[], uint8_t cbCardCount);

    // Payout multiplier of a type: types 0..6 share the first one, 7..11 have one each;
    // 0 for any other value.
    uint8_t GetTimes(uint8_t cbCardType) const;
    // Multiplier of exactly five arranged cards (by GetOxNum); 0 for another count.
    uint8_t GetTimes(const uint8_t cbCardData[], uint8_t cbCardCount) const;
    // Multiplier of exactly five cards by GetCardType (which arranges them); 0 otherwise.
    uint8_t GetAndroidTimes(uint8_t cbCardData[], uint8_t cbCardCount) const;

    // True when the first hand beats the next. An invalid first hand never wins; an invalid
    // next hand always loses to a valid first one. A hand's type is computed from its cards
    // (which are arranged) when its from-cards flag is set, else the given type is used.
    // Equal types are decided by the highest card: face, then suit.
    static bool CompareCard(uint8_t cbFirstData[], bool bFirstFromCards, uint8_t cbNextData[],
                            bool bNextFromCards, uint8_t cbCardCount, uint8_t cbFirstType,
                            uint8_t cbNextType, bool bFirstValid, bool bNextValid);

    // Deals `count` distinct cards from a fresh copy of the deck with the 48-bit generator
    // (not reseeded). More than 52 is refused: false, buffer untouched.
    static bool RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount);

    // Deals `count` distinct cards that are not in the excluded list. Refused (false, buffer
    // untouched) when the deck cannot give that many past the excluded cards.
    static bool RandCardUser(uint8_t cbCardBuffer[], uint8_t cbBufferCount,
                             const uint8_t cbExcludeCard[], uint8_t cbExcludeCount);

    // Payout multipliers of the rule set (types 0..6, 7, 8, 9, 10, 11).
    void SetTimes(const uint8_t cbTimes[COWCOW_TIMES_COUNT]);

    // Clears the table state below, except the multipliers.
    void resetData();

    // The deck: suit 0 values 1..13, then suits 1, 2 and 3.
    static const uint8_t m_cbCardListData[COWCOW_FULL_COUNT];

    // ---- table state shared by the controller and the table view ----------------------
    uint8_t m_cbTimes[COWCOW_TIMES_COUNT];  // payout multipliers; not cleared by resetData
    uint8_t m_cbGameStarted = 0;            // set by the game-start message
    uint8_t m_cbTryPlay = 0;                // try-play table (free scene)
    int32_t m_nGameStatus = 0;              // phase of the last time message, or 100..102
    int32_t m_lCellScore = 0;               // cell score (free scene)
    int32_t m_lRoomValue = 0;               // value of the room's game-server record
    int32_t m_lTryPlayScore = 0;            // try-play score
    int32_t m_nBankerViewChair = -1;        // banker view chair, -1 none
    int32_t m_nCountdown = 0;               // countdown seconds
    int32_t m_nDealtHands = 0;              // hands shown so far
    int32_t m_lPrepareBet = 0;              // the bet being prepared
    int32_t m_lMaxBet = 0;                  // largest permitted bet, 0 no limit
    int32_t m_lGameResult[COWCOW_GAME_PLAYER] = {0, 0, 0, 0};  // result by view chair
    std::vector<int32_t> m_vBankerCandidates;  // view chairs that called for the banker
};
