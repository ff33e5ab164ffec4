#include "plazz/HallPages.h"

#include <cstring>

#include "plaza_services/GlobalUserInfo.h"

std::string hallPageUrl(const std::string& host, int type) {
    const tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The record's texts are fixed arrays: read them only up to their size.
    const std::string account(user->szAccounts, strnlen(user->szAccounts, sizeof(user->szAccounts)));
    const std::string digest(user->szPassword, strnlen(user->szPassword, sizeof(user->szPassword)));
    return host + "/Base/LoginToPage?account=" + account + "&password=" + digest + "&type=" + std::to_string(type);
}
