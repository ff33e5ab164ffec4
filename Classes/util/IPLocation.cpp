// The place names of pfGetLocation (declared in IPSearch.h).
#include <cstring>
#include <string>

#include "net/TextConvert.h"
#include "util/DeploymentSettings.h"
#include "util/IPSearch.h"

namespace {

// Kept in GBK like every literal of the client.
const char* const kFallbackProvinces[] = {
    "\xba\xd3\xb1\xb1",          // 0 河北
    "\xc9\xbd\xce\xf7",          // 1 山西
    "\xc1\xc9\xc4\xfe",          // 2 辽宁
    "\xbc\xaa\xc1\xd6",          // 3 吉林
    "\xba\xda\xc1\xfa\xbd\xad",  // 4 黑龙江
    "\xbd\xad\xcb\xd5",          // 5 江苏
    "\xd5\xe3\xbd\xad",          // 6 浙江
    "\xb0\xb2\xbb\xd5",          // 7 安徽
    "\xb8\xa3\xbd\xa8",          // 8 福建
    "\xbd\xad\xce\xf7",          // 9 江西
    "\xc9\xbd\xb6\xab",          // 10 山东
    "\xba\xd3\xc4\xcf",          // 11 河南
    "\xba\xfe\xb1\xb1",          // 12 湖北
    "\xba\xfe\xc4\xcf",          // 13 湖南
    "\xb9\xe3\xb6\xab",          // 14 广东
    "\xba\xa3\xc4\xcf",          // 15 海南
    "\xcb\xc4\xb4\xa8",          // 16 四川
    "\xb9\xf3\xd6\xdd",          // 17 贵州
    "\xd4\xc6\xc4\xcf",          // 18 云南
    "\xc9\xc2\xce\xf7",          // 19 陕西
    "\xb8\xca\xcb\xe0",          // 20 甘肃
    "\xc7\xe0\xba\xa3",          // 21 青海
};
constexpr unsigned kProvinceCount = sizeof kFallbackProvinces / sizeof kFallbackProvinces[0];
static_assert(kProvinceCount == 22, "22 fallback provinces");

// The seat labels hold a 19-byte place name: longer GBK texts are cut before the character
// that would not fit whole (a lead byte 0x81..0xFE starts a two-byte character).
std::string cutToPlaceName(const char* text) {
    constexpr size_t kMaxBytes = 19;
    const size_t length = std::strlen(text);
    size_t kept = 0;
    while (kept < length) {
        const auto lead = static_cast<unsigned char>(text[kept]);
        const size_t step = lead >= 0x81 && lead <= 0xFE && kept + 1 < length ? 2 : 1;
        if (kept + step > kMaxBytes) break;
        kept += step;
    }
    return std::string(text, kept);
}

}  // namespace

const char* pfFallbackProvince(unsigned int ip) { return kFallbackProvinces[ip % kProvinceCount]; }

std::string pfGetLocation(unsigned int ip) {
    IPSearch search;
    search.GetLocation(ip);
    const char* chosen = search.area()[0] != '\0' ? search.area() : search.country();
    const std::string marker = utf8_gbk(DeploymentSettings::shared()->ipUnknownArea());
    const bool unusable = chosen[0] == '\0' || marker == chosen || static_cast<unsigned char>(chosen[0]) == 0xFF;
    return gbk_utf8(cutToPlaceName(unusable ? pfFallbackProvince(ip) : chosen));
}
