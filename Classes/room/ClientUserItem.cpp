/*
 * Holds one room user's data and works out rank, play count and percentages from the stored
 * counters on each call, so they follow every change to the record.
 */
#include "room/ClientUserItem.h"

#include <cstring>
#include <limits>

namespace {

// strncpy writes no terminator when the text fills the width, so the last byte is set by hand.
void CopyText(char* out, size_t width, const char* text) {
    std::strncpy(out, text, width - 1);
    out[width - 1] = '\0';
}

// Widens to 64 bits first, because four 32-bit counters can add up past the 32-bit range.
uint64_t PlayCountOf(const tagUserInfo& info) {
    return uint64_t{info.dwWinCount} + info.dwLostCount + info.dwDrawCount + info.dwFleeCount;
}

}  // namespace

CClientUserItem::CClientUserItem() {
    std::memset(&m_UserInfo, 0, sizeof(m_UserInfo));
    std::memset(&m_CustomFaceInfo, 0, sizeof(m_CustomFaceInfo));
    std::memset(&m_PropertyPackage, 0, sizeof(m_PropertyPackage));
    std::memset(m_szUserNote, 0, sizeof(m_szUserNote));
    m_cbCompanion = CP_NORMAL;
    m_UserInfo.wTableID = INVALID_TABLE;
    m_UserInfo.wChairID = INVALID_CHAIR;
}

// A friend with member order 2 and master order 1 ranks 1000 + 200 + 10000 = 11200.
int64_t CClientUserItem::GetImportOrder() const {
    int64_t order = 0;
    if (m_cbCompanion == CP_FRIEND) order += 1000;
    order += int64_t{m_UserInfo.dwMemberOrder} * 100;
    order += int64_t{m_UserInfo.dwMasterOrder} * 10000;
    return order;
}

uint32_t CClientUserItem::GetUserPlayCount() const {
    const uint64_t count = PlayCountOf(m_UserInfo);
    const uint64_t most = std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(count < most ? count : most);
}

float CClientUserItem::RateOf(uint32_t count) const {
    const uint64_t played = PlayCountOf(m_UserInfo);
    // Avoids a division by zero; 3 wins in 12 games give 25.0.
    if (played == 0) return 0.0f;
    return static_cast<float>(static_cast<double>(count) * 100.0 / static_cast<double>(played));
}

void CClientUserItem::SetUserNoteInfo(const char* note) {
    if (!note) return;
    CopyText(m_szUserNote, sizeof(m_szUserNote), note);
}

void CClientUserItem::AssignUser(const tagUserInfo& info, const tagCustomFaceInfo& face) {
    m_UserInfo = info;
    m_UserInfo.szNickName[sizeof(m_UserInfo.szNickName) - 1] = '\0';
    m_UserInfo.szGroupName[sizeof(m_UserInfo.szGroupName) - 1] = '\0';
    m_UserInfo.szUnderWrite[sizeof(m_UserInfo.szUnderWrite) - 1] = '\0';
    m_CustomFaceInfo = face;
    m_cbCompanion = CP_NORMAL;
    std::memset(m_szUserNote, 0, sizeof(m_szUserNote));
}

// Face and note keep their old content until AssignUser replaces the one and clears the other.
void CClientUserItem::ClearUser() {
    std::memset(&m_UserInfo, 0, sizeof(m_UserInfo));
    m_cbCompanion = CP_NORMAL;
}
