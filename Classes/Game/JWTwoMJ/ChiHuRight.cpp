/*
 * Holds a hand's pattern flags in two 28-bit words and routes each operand to one of them by its
 * top nibble. The operators test the value with IsValidRight, and `=` and `&=` also try its
 * complement; WordOf then picks the word and MASK_RIGHT_FLAGS strips the nibble. The mask table is
 * shared by all objects, so SetMaxRightMask changes how later values are routed for every one of
 * them.
 */
#include "Game/JWTwoMJ/ChiHuRight.h"

std::atomic<uint32_t> CChiHuRight::m_dwRightMask[CChiHuRight::RIGHT_WORD_COUNT] = {{0u}, {0x10000000u}};

CChiHuRight::CChiHuRight() : m_dwRight{0, 0} {}

bool CChiHuRight::IsValidRight(uint32_t dwRight) {
    const uint32_t nibble = dwRight & MASK_RIGHT_WORD;
    for (const auto& mask : m_dwRightMask) {
        if ((mask.load(std::memory_order_relaxed) & MASK_RIGHT_WORD) == nibble) return true;
    }
    return false;
}

void CChiHuRight::SetMaxRightMask(uint32_t dwMaxRight) {
    m_dwRightMask[1].store(dwMaxRight, std::memory_order_relaxed);
}

uint8_t CChiHuRight::WordOf(uint32_t dwRight) {
    // The lower bound below keeps nibble 0 on the first word even if SetMaxRightMask stores a mask
    // whose own nibble is 0.
    const uint32_t second = m_dwRightMask[1].load(std::memory_order_relaxed) & MASK_RIGHT_WORD;
    return (dwRight >= 0x10000000u && (dwRight & MASK_RIGHT_WORD) == second) ? 1 : 0;
}

CChiHuRight& CChiHuRight::operator=(uint32_t dwRight) {
    uint32_t dwOther = 0;
    uint8_t word = 0;
    if (IsValidRight(dwRight)) {
        word = WordOf(dwRight);
    } else if (IsValidRight(~dwRight)) {
        // "everything but these flags": the named word loses them, the other keeps all.
        word = WordOf(~dwRight);
        dwOther = MASK_RIGHT_FLAGS;
    } else {
        return *this;
    }
    m_dwRight[word] = dwRight & MASK_RIGHT_FLAGS;
    m_dwRight[1 - word] = dwOther;
    return *this;
}

CChiHuRight& CChiHuRight::operator&=(uint32_t dwRight) {
    if (!IsValidRight(dwRight) && IsValidRight(~dwRight)) {
        // With the default masks, `&= ~CHR_DA_SI_XI` passes 0xEFFFFFEF: nibble 0xE is not valid,
        // the complement 0x10000010 names word 1, and 0x0FFFFFEF clears that one flag.
        m_dwRight[WordOf(~dwRight)] &= dwRight & MASK_RIGHT_FLAGS;
        return *this;
    }
    const uint8_t word = WordOf(dwRight);
    m_dwRight[word] &= dwRight & MASK_RIGHT_FLAGS;
    m_dwRight[1 - word] = 0;
    return *this;
}

CChiHuRight& CChiHuRight::operator|=(uint32_t dwRight) {
    if (!IsValidRight(dwRight)) return *this;
    m_dwRight[WordOf(dwRight)] |= dwRight & MASK_RIGHT_FLAGS;
    return *this;
}

bool CChiHuRight::operator==(uint32_t dwRight) const {
    CChiHuRight other;
    other = dwRight;
    return *this == other;
}

bool CChiHuRight::operator==(const CChiHuRight& other) const {
    return m_dwRight[0] == other.m_dwRight[0] && m_dwRight[1] == other.m_dwRight[1];
}

bool CChiHuRight::IsEmpty() const { return m_dwRight[0] == 0 && m_dwRight[1] == 0; }

void CChiHuRight::SetEmpty() { m_dwRight[0] = m_dwRight[1] = 0; }

uint8_t CChiHuRight::GetRightData(uint32_t* buffer, uint8_t cbMaxCount) const {
    if (buffer == nullptr || cbMaxCount < RIGHT_WORD_COUNT) return 0;
    buffer[0] = m_dwRight[0];
    buffer[1] = m_dwRight[1];
    return RIGHT_WORD_COUNT;
}

bool CChiHuRight::SetRightData(const uint32_t* buffer, uint8_t cbRightCount) {
    if (cbRightCount > RIGHT_WORD_COUNT) return false;
    if (cbRightCount > 0 && buffer == nullptr) return false;
    // Both checks come before the clear, so a refused call changes nothing. A count of 1 leaves
    // the second word 0.
    SetEmpty();
    for (uint8_t i = 0; i < cbRightCount; ++i) m_dwRight[i] = buffer[i];
    return true;
}
