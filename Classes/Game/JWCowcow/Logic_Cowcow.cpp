#include "Game/JWCowcow/Logic_Cowcow.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

const uint8_t CGameLogic::m_cbCardListData[COWCOW_FULL_COUNT] = {
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D,
    0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D,
    0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
};

namespace {

constexpr uint8_t kMaskValue = 0x0F;

// Multipliers of a common rule set until the rule set gives its own: no ox up to ox 6
// once, ox 7 and ox 8 twice, ox 9 three times, ox-ox four times, five face cards five.
constexpr uint8_t kDefaultTimes[COWCOW_TIMES_COUNT] = {1, 2, 2, 3, 4, 5};

inline uint8_t faceValue(uint8_t card) { return card & kMaskValue; }

// Point of the two point cards: 10 and 20 both give ox-ox.
inline uint8_t pointOf(int sum) { return static_cast<uint8_t>(sum > 10 ? sum - 10 : sum); }

inline bool allFaceCards(const uint8_t cards[COWCOW_MAX_COUNT]) {
    for (int i = 0; i < COWCOW_MAX_COUNT; ++i) {
        if (faceValue(cards[i]) <= 10) return false;
    }
    return true;
}

// Finds the first pair (i, j) whose removal leaves a multiple of ten and arranges the five
// cards as i, j, then the others in order. False when there is no ox; otherwise the point
// goes to `point` (0 only when the pair are no-card bytes, which count nothing).
bool arrangeOx(uint8_t cards[COWCOW_MAX_COUNT], uint8_t& point) {
    uint8_t v[COWCOW_MAX_COUNT];
    int sum = 0;
    for (int i = 0; i < COWCOW_MAX_COUNT; ++i) {
        v[i] = CGameLogic::GetCardLogicValue(cards[i]);
        sum += v[i];
    }
    for (int i = 0; i < COWCOW_MAX_COUNT - 1; ++i) {
        for (int j = i + 1; j < COWCOW_MAX_COUNT; ++j) {
            if ((sum - v[i] - v[j]) % 10 != 0) continue;
            uint8_t arranged[COWCOW_MAX_COUNT] = {cards[i], cards[j]};
            int n = 2;
            for (int k = 0; k < COWCOW_MAX_COUNT; ++k) {
                if (k != i && k != j) arranged[n++] = cards[k];
            }
            std::memcpy(cards, arranged, sizeof(arranged));
            point = pointOf(v[i] + v[j]);
            return true;
        }
    }
    point = OX_VALUE0;
    return false;
}

// Sort key: descending face value, then descending card byte.
inline int sortKey(uint8_t card) { return (faceValue(card) << 8) | card; }

}  // namespace

CGameLogic::CGameLogic() {
    std::memcpy(m_cbTimes, kDefaultTimes, sizeof(m_cbTimes));
}

uint8_t CGameLogic::GetCardLogicValue(uint8_t cbCardData) {
    const uint8_t cbValue = faceValue(cbCardData);
    return cbValue > 10 ? 10 : cbValue;
}

bool CGameLogic::IsIntValue(const uint8_t cbCardData[], uint8_t cbCardCount) {
    int sum = 0;
    for (int i = 0; i < cbCardCount; ++i) {
        sum += GetCardLogicValue(cbCardData[i]);
        plat::log("CGameLogic::IsIntValue sum = %d", sum);
    }
    return sum % 10 == 0;
}

void CGameLogic::SortCardList(uint8_t cbCardData[], uint8_t cbCardCount) {
    // A total order on card bytes, so any correct sort gives the same list.
    for (int i = 1; i < cbCardCount; ++i) {
        const uint8_t cbCard = cbCardData[i];
        const int k = sortKey(cbCard);
        int j = i - 1;
        while (j >= 0 && sortKey(cbCardData[j]) < k) {
            cbCardData[j + 1] = cbCardData[j];
            --j;
        }
        cbCardData[j + 1] = cbCard;
    }
}

bool CGameLogic::GetOxCard(uint8_t cbCardData[], uint8_t cbCardCount) {
    plat::assertLog(cbCardCount == COWCOW_MAX_COUNT, "Logic_Cowcow", "GetOxCard", "Card Count error");
    if (cbCardCount < COWCOW_MAX_COUNT) return false;
    uint8_t point = OX_VALUE0;
    return arrangeOx(cbCardData, point);
}

uint8_t CGameLogic::GetOxNum(const uint8_t cbCardData[], uint8_t cbCardCount) {
    if (cbCardCount < COWCOW_MAX_COUNT) return OX_VALUE0;
    if (allFaceCards(cbCardData)) return OX_FIVE_KING;
    int rest = 0;
    for (int i = 2; i < COWCOW_MAX_COUNT; ++i) rest += GetCardLogicValue(cbCardData[i]);
    if (rest % 10 != 0) return OX_VALUE0;
    return pointOf(GetCardLogicValue(cbCardData[0]) + GetCardLogicValue(cbCardData[1]));
}

uint8_t CGameLogic::GetCardType(uint8_t cbCardData[], uint8_t cbCardCount) {
    if (cbCardCount < COWCOW_MAX_COUNT) return OX_VALUE0;
    if (allFaceCards(cbCardData)) return OX_FIVE_KING;
    uint8_t point = OX_VALUE0;
    arrangeOx(cbCardData, point);
    return point;
}

uint8_t CGameLogic::GetTimes(uint8_t cbCardType) const {
    if (cbCardType <= 6) return m_cbTimes[0];
    if (cbCardType <= OX_FIVE_KING) return m_cbTimes[cbCardType - 6];
    return 0;
}

uint8_t CGameLogic::GetTimes(const uint8_t cbCardData[], uint8_t cbCardCount) const {
    if (cbCardCount != COWCOW_MAX_COUNT) return 0;
    return GetTimes(GetOxNum(cbCardData, cbCardCount));
}

uint8_t CGameLogic::GetAndroidTimes(uint8_t cbCardData[], uint8_t cbCardCount) const {
    if (cbCardCount != COWCOW_MAX_COUNT) return 0;
    return GetTimes(GetCardType(cbCardData, cbCardCount));
}

bool CGameLogic::CompareCard(uint8_t cbFirstData[], bool bFirstFromCards, uint8_t cbNextData[],
                             bool bNextFromCards, uint8_t cbCardCount, uint8_t cbFirstType,
                             uint8_t cbNextType, bool bFirstValid, bool bNextValid) {
    if (!bFirstValid) return false;
    if (!bNextValid) return true;

    if (bFirstFromCards) cbFirstType = GetCardType(cbFirstData, cbCardCount);
    if (bNextFromCards) cbNextType = GetCardType(cbNextData, cbCardCount);
    if (cbFirstType != cbNextType) return cbFirstType > cbNextType;
    if (cbCardCount == 0) return false;

    // The highest card of each hand is the first one SortCardList would put down.
    const uint8_t cbFirstMax = *std::max_element(cbFirstData, cbFirstData + cbCardCount,
                                                 [](uint8_t a, uint8_t b) { return sortKey(a) < sortKey(b); });
    const uint8_t cbNextMax = *std::max_element(cbNextData, cbNextData + cbCardCount,
                                                [](uint8_t a, uint8_t b) { return sortKey(a) < sortKey(b); });
    if (faceValue(cbFirstMax) != faceValue(cbNextMax)) return faceValue(cbFirstMax) > faceValue(cbNextMax);
    return (cbFirstMax >> 4) > (cbNextMax >> 4);
}

bool CGameLogic::RandCardList(uint8_t cbCardBuffer[], uint8_t cbBufferCount) {
    if (cbBufferCount > COWCOW_FULL_COUNT) return false;
    uint8_t cbCardData[COWCOW_FULL_COUNT];
    std::memcpy(cbCardData, m_cbCardListData, sizeof(cbCardData));
    for (int i = 0; i < cbBufferCount; ++i) {
        const int live = COWCOW_FULL_COUNT - i;
        const int pos = static_cast<int>(lrand48() % live);
        cbCardBuffer[i] = cbCardData[pos];
        cbCardData[pos] = cbCardData[live - 1];
    }
    return true;
}

bool CGameLogic::RandCardUser(uint8_t cbCardBuffer[], uint8_t cbBufferCount,
                              const uint8_t cbExcludeCard[], uint8_t cbExcludeCount) {
    // Only accepted cards leave the live part of the deck, so the excluded deck cards stay
    // in it for good: what the deck can give is 52 less the distinct excluded deck cards.
    bool bExcluded[256] = {};
    for (int i = 0; i < cbExcludeCount; ++i) bExcluded[cbExcludeCard[i]] = true;
    int cbExcludedInDeck = 0;
    for (uint8_t card : m_cbCardListData) cbExcludedInDeck += bExcluded[card] ? 1 : 0;
    if (cbBufferCount > COWCOW_FULL_COUNT - cbExcludedInDeck) return false;

    uint8_t cbCardData[COWCOW_FULL_COUNT];
    std::memcpy(cbCardData, m_cbCardListData, sizeof(cbCardData));
    int cbDealt = 0;
    while (cbDealt < cbBufferCount) {
        const int live = COWCOW_FULL_COUNT - cbDealt;
        const int pos = static_cast<int>(lrand48() % live);
        if (bExcluded[cbCardData[pos]]) continue;
        cbCardBuffer[cbDealt] = cbCardData[pos];
        cbCardData[pos] = cbCardData[live - 1];
        ++cbDealt;
    }
    return true;
}

void CGameLogic::SetTimes(const uint8_t cbTimes[COWCOW_TIMES_COUNT]) {
    std::memcpy(m_cbTimes, cbTimes, sizeof(m_cbTimes));
}

void CGameLogic::resetData() {
    m_cbGameStarted = 0;
    m_cbTryPlay = 0;
    m_nGameStatus = 0;
    m_lCellScore = 0;
    m_lRoomValue = 0;
    m_lTryPlayScore = 0;
    m_nBankerViewChair = -1;
    m_nCountdown = 0;
    m_nDealtHands = 0;
    m_lPrepareBet = 0;
    m_lMaxBet = 0;
    std::fill(std::begin(m_lGameResult), std::end(m_lGameResult), 0);
    m_vBankerCandidates.clear();
}
