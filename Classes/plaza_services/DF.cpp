/*
 * Holds the game's identity in one shared object filled by init, and returns device texts and MD5
 * digests as pointers into static buffers, which callers must not free.
 */
#include "plaza_services/DF.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "util/Md5.h"

namespace {
DF g_DF;
char g_szMachineID[DF::kMachineIDSize + 1];
char g_szMobilePhone[DF::kMobilePhoneSize + 1];
}  // namespace

DF* DF::shared() { return &g_DF; }

void DF::init(uint16_t kindID, uint32_t playerCount, uint32_t version, const char* name, uint16_t platformID) {
    m_wGameKindID = kindID;
    m_dwGamePlayer = playerCount;
    m_dwGameVersion = version;
    m_strGameName = name ? name : "";
    m_wPlatformID = platformID;
}

// Each call overwrites the same buffer, so copy one digest before requesting the next; null hashes
// like empty text.
const char* DF::MD5Encrypt(const char* text) {
    static char s_szDigest[33];
    const std::string digest = md5(text ? text : "");
    std::snprintf(s_szDigest, sizeof(s_szDigest), "%s", digest.c_str());
    return s_szDigest;
}

const char* DF::GetMachineID() { return g_szMachineID; }

const char* DF::GetMobilePhone() { return g_szMobilePhone; }

void DF::GetGameName(char* out) const {
    if (!out) return;
    // Reserves the terminator's byte: out needs kGameNameSize bytes at most, and longer names are
    // cut.
    const size_t length = std::min(m_strGameName.size(), kGameNameSize - 1);
    std::memcpy(out, m_strGameName.data(), length);
    out[length] = '\0';
}
