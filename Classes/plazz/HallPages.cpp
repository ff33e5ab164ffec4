/*
 * Builds the address of a hall page from the logged-on user's record. Account and digest are
 * copied out of its fixed arrays, escaped byte by byte and joined behind the host, which goes in
 * as given.
 */
#include "plazz/HallPages.h"

#include <cstdio>
#include <cstring>

#include "plaza_services/GlobalUserInfo.h"

std::string percentEncode(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Taken as unsigned first: a negative char would be sign-extended and print as more than
        // two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (alnum || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            // Holds '%', two digits and the terminator: a space (32) becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::string hallPageUrl(const std::string& host, int type) {
    const tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The record's texts are fixed arrays: read them only up to their size.
    const std::string account(user->szAccounts, strnlen(user->szAccounts, sizeof(user->szAccounts)));
    const std::string digest(user->szPassword, strnlen(user->szPassword, sizeof(user->szPassword)));
    return host + "/Base/LoginToPage?account=" + percentEncode(account) + "&password=" + percentEncode(digest) +
           "&type=" + std::to_string(type);
}
