/*
 * Holds the static user record and publishes the first instance constructed through a pointer.
 */
#include "plaza_services/GlobalUserInfo.h"

#include <cstring>

CGlobalUserInfo* CGlobalUserInfo::m_pGlobalUserInfo = nullptr;

namespace {
// The instance the library holds from load to unload.
CGlobalUserInfo g_GlobalUserInfo;
}  // namespace

CGlobalUserInfo::CGlobalUserInfo() {
    std::memset(&m_GlobalUserData, 0, sizeof(m_GlobalUserData));
    if (!m_pGlobalUserInfo) m_pGlobalUserInfo = this;
}

CGlobalUserInfo::~CGlobalUserInfo() {
    if (m_pGlobalUserInfo == this) m_pGlobalUserInfo = nullptr;
}

void CGlobalUserInfo::ResetUserInfoData() {
    // Clearing stops at the offset of lUserScore, so the position of a field in the struct decides
    // whether it is reset.
    std::memset(&m_GlobalUserData, 0, offsetof(tagGlobalUserData, lUserScore));
}
