/*
 * Sorts, checks, removes and shuffles card bytes, and passes classification and comparison on to
 * the shared rules in logic_ll. The rule methods work on the caller's arrays and leave the
 * object's fields alone, so they can be called in any order. The fields hold the table's hand
 * state, which the constructor and resetData bring to zero.
 */
#include "Game/JWFightLL/GameLogic_LL.h"

#include "Game/JWFightLL/CardRules_LL.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace logic_ll;

// The order matters to RandCardList: a request for fewer than 54 cards draws from the front of
// this table, so the jokers at the end come in only with the last two.
const uint8_t CGameLogic_LL::m_cbCardData[CGameLogic_LL::FULL_COUNT] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
    0x4E, 0x4F,
};

// The trial fields, touch index and drag marks are set here because resetData leaves them as they
// are.
CGameLogic_LL::CGameLogic_LL()
    : m_bTrial(false), m_nTrialValue(0), m_nTouchBeganIndex(0) {
    std::memset(m_bDragMark, 0, sizeof(m_bDragMark));
    resetData();
}

uint8_t CGameLogic_LL::GetCardLogicValue(uint8_t cbCardData) const {
    return logicValue(cbCardData);
}

// The jokers are tested first, as their high nibble 0x40 would fail the suit check. An empty slot
// (0) is not valid, because its face is below 1.
bool CGameLogic_LL::IsValidCard(uint8_t cbCardData) const {
    if (cbCardData == 0x4E || cbCardData == 0x4F) return true;
    const uint8_t color = cbCardData & 0xF0;
    const uint8_t value = cbCardData & 0x0F;
    return color <= 0x30 && value >= 1 && value <= 13;
}

void CGameLogic_LL::SortCardList(uint8_t cbCardData[], uint8_t cbCardCount, uint8_t cbSortType) const {
    if (cbCardCount < 2) return;
    sortByValue(cbCardData, cbCardCount);
    if (cbSortType != ST_COUNT) return;

    // Regroup: every four, then every triple, every pair, every single, each part in
    // descending value. Runs longer than four (only possible with bytes that are no
    // cards of one deck) keep their cards at the end so that nothing is lost.
    uint8_t parts[5][255];
    // Each part can hold the whole list and the lengths add up to at most 255, so neither the
    // buffers nor these byte counters overflow.
    uint8_t lengths[5] = {0, 0, 0, 0, 0};
    // Equal values are adjacent after the sort, so one pass finds the groups. Values 9 8 8 7 7 7
    // give runs of 1, 2 and 3, which go to parts 3, 2 and 1 and come back as 7 7 7 8 8 9.
    for (unsigned i = 0; i < cbCardCount;) {
        const uint8_t value = logicValue(cbCardData[i]);
        unsigned j = i + 1;
        while (j < cbCardCount && logicValue(cbCardData[j]) == value) ++j;
        const unsigned run = j - i;
        const unsigned part = run <= 4 ? 4 - run : 4;   // 0 fours, 1 triples, 2 pairs, 3 singles
        std::memcpy(parts[part] + lengths[part], cbCardData + i, run);
        lengths[part] = static_cast<uint8_t>(lengths[part] + run);
        i = j;
    }
    unsigned pos = 0;
    for (unsigned part = 0; part < 5; ++part) {
        std::memcpy(cbCardData + pos, parts[part], lengths[part]);
        pos += lengths[part];
    }
}

void CGameLogic_LL::AnalysebCardData(const uint8_t cbCardData[], uint8_t cbCardCount,
                                     tagAnalyseResult_LL& AnalyseResult) const {
    analyse(cbCardData, cbCardCount, AnalyseResult);
}

uint8_t CGameLogic_LL::GetCardType(const uint8_t cbCardData[], uint8_t cbCardCount) const {
    return cardType(cbCardData, cbCardCount);
}

bool CGameLogic_LL::CompareCard(const uint8_t cbFirstCard[], const uint8_t cbNextCard[],
                                uint8_t cbFirstCount, uint8_t cbNextCount) const {
    return compareCards(cbFirstCard, cbNextCard, cbFirstCount, cbNextCount);
}

bool CGameLogic_LL::RemoveCard(const uint8_t cbRemoveCard[], uint8_t cbRemoveCount,
                               uint8_t cbCardData[], uint8_t cbCardCount) const {
    // This limit also keeps the index into the removed marks within bounds.
    if (cbCardCount > MAX_COUNT) return false;
    if (cbRemoveCount > cbCardCount) return false;

    // Mark rather than zero the removed slots, so that a zero byte in either list is
    // matched once like any other byte and never confused with a slot already removed.
    bool removed[MAX_COUNT] = {};
    unsigned deleted = 0;
    for (unsigned i = 0; i < cbRemoveCount; ++i) {
        for (unsigned j = 0; j < cbCardCount; ++j) {
            if (!removed[j] && cbCardData[j] == cbRemoveCard[i]) {
                removed[j] = true;
                ++deleted;
                // Stopping at the first match lets each requested card claim one slot; asking for
                // 0x03 twice when the list holds it once leaves deleted at 1, and the call fails.
                break;
            }
        }
    }
    // Nothing has been written to the list up to here, which is why a failed call leaves it
    // intact.
    if (deleted != cbRemoveCount) return false;

    // pos never passes j, so closing the gaps in place overwrites no card still to be read. Slots
    // past the new end keep their old bytes: removing 2 of 5 leaves slots 3 and 4 stale, and the
    // caller must lower its own count.
    unsigned pos = 0;
    for (unsigned j = 0; j < cbCardCount; ++j) {
        if (!removed[j]) cbCardData[pos++] = cbCardData[j];
    }
    return true;
}

void CGameLogic_LL::RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount) const {
    const unsigned count = std::min<unsigned>(cbBufferCount, FULL_COUNT);
    uint8_t deck[FULL_COUNT];
    std::memcpy(deck, m_cbCardData, sizeof(deck));
    for (unsigned i = 0; i < count; ++i) {
        // count - i is at least 1 inside the loop, so the remainder is defined and falls among the
        // cards not yet drawn.
        const unsigned position = static_cast<unsigned>(lrand48() % static_cast<long>(count - i));
        cbCardBuffer[i] = deck[position];
        // The last undrawn card fills the hole, so no card is dealt twice. With count 4 and
        // position 1 on the first draw, deck[3] moves to slot 1 and the next draw uses slots 0 to
        // 2.
        deck[position] = deck[count - 1 - i];
    }
}

void CGameLogic_LL::resetData() {
    m_bLandlordPlayedOnce = false;
    m_bDoubleAllowed = false;
    m_bHintCycle = false;
    m_bLandlordHasPlayed = false;
    m_bLeftCardsLive = false;
    m_bNoBiggerCard = false;
    m_bRightCardsLive = false;
    m_bRocketJustPlayed = false;
    m_bNoFarmerPlayed = false;
    m_bLocalTrustee = false;
    m_nLandlordViewChair = 0;
    m_nMultiple = 0;
    m_nCurrentViewChair = 0;
    m_nTurnCardCount = 0;
    m_nSecondsLeft = 0;
    // Cleared together with m_cbHintCardData below, so that the count and the cards agree.
    m_nHintCount = 0;
    m_nPhase = 0;
    m_nBaseScore = 0;
    m_nOwnScore = 0;
    m_nCallScore = 0;
    std::memset(m_nScores, 0, sizeof(m_nScores));
    std::memset(m_cbShownCardData, 0, sizeof(m_cbShownCardData));
    std::memset(m_cbHintCardData, 0, sizeof(m_cbHintCardData));
    std::memset(m_cbBottomCardData, 0, sizeof(m_cbBottomCardData));
}
