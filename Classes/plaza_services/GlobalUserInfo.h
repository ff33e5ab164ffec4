#pragma once
// CGlobalUserInfo: the logged-on user's record, one static instance from library load to
// unload. m_pGlobalUserInfo points to the first instance constructed.
//
// Main loop thread, except dwUserID, which the background score-refresh request reads after
// the logon has written it.
#include "plaza_services/UserRecords.h"

class CGlobalUserInfo {
public:
    CGlobalUserInfo();
    ~CGlobalUserInfo();
    CGlobalUserInfo(const CGlobalUserInfo&) = delete;
    CGlobalUserInfo& operator=(const CGlobalUserInfo&) = delete;

    static CGlobalUserInfo* GetInstance() { return m_pGlobalUserInfo; }

    // Zeroes every field from the user ID to the last profile text; the two scores stay.
    void ResetUserInfoData();
    tagGlobalUserData* GetGlobalUserData() { return &m_GlobalUserData; }

    static CGlobalUserInfo* m_pGlobalUserInfo;
    tagGlobalUserData m_GlobalUserData;
};
