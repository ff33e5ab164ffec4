/*
 * Finds the texts of an address by a binary search over fixed-size index entries and then decodes
 * the record found. load() must come first, since it stores the bytes and the two index offsets
 * the search works from. The search hands on a record offset, with 0 for not found, and the
 * decoder fills the one result buffer of the object, so a returned reference changes with the next
 * lookup. File access goes through readNumber() and readString(), whose bounds checks let callers
 * pass offsets straight from the file.
 */
#include "util/IPSearch.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "engine/services/FileUtils.h"

namespace {
constexpr uint8_t kRedirectPlace = 1;    // the place data lies elsewhere
constexpr uint8_t kRedirectCountry = 2;  // the country text lies elsewhere
}  // namespace

bool IPSearch::init(const std::string& path) { return load(plat::FileUtils::getInstance()->getFileData(path)); }

bool IPSearch::load(std::vector<uint8_t> bytes) {
    m_data = std::move(bytes);
    m_firstIndex = m_lastIndex = 0;
    clearResult();
    uint32_t first = 0, last = 0;
    // Fewer than eight bytes hold no header. Both index offsets are still 0 then, so a later
    // lookup ends at once with empty texts.
    if (!readNumber(0, 4, &first) || !readNumber(4, 4, &last)) {
        m_data.clear();
        return false;
    }
    m_firstIndex = first;
    m_lastIndex = last;
    return true;
}

const IPSearch::Result& IPSearch::GetLocation(unsigned long ip) {
    char text[16];
    // Going through text reverses the byte order: 0x04030201 is searched as 0x01020304, with the
    // first octet weighing most.
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(ip & 0xFF), static_cast<int>((ip >> 8) & 0xFF),
                  static_cast<int>((ip >> 16) & 0xFF), static_cast<int>((ip >> 24) & 0xFF));
    if (!init(kDatabaseName)) return m_result;
    return lookup(IpToLong(text));
}

const IPSearch::Result& IPSearch::lookup(uint32_t number) {
    clearResult();
    const uint32_t offset = getOffsetOfIp(number);
    if (offset != 0) getIPLocation(offset);
    return m_result;
}

uint32_t IPSearch::IpToLong(const char* text) {
    if (!text) return 0;
    uint32_t number = 0;
    const char* p = text;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && *p++ != '.') return 0;
        if (*p < '0' || *p > '9') return 0;
        unsigned value = 0;
        for (int digits = 0; *p >= '0' && *p <= '9'; ++digits, ++p) {
            // A fourth digit is refused, so value stays at most 999 and cannot overflow.
            if (digits == 3) return 0;
            value = value * 10 + static_cast<unsigned>(*p - '0');
        }
        if (value > 255) return 0;
        number = (number << 8) | value;
    }
    return *p == '\0' ? number : 0;
}

uint32_t IPSearch::getOffsetOfIp(uint32_t number) const {
    // Also keeps the unsigned subtraction below from wrapping.
    if (m_lastIndex <= m_firstIndex) return 0;
    // Entries 0 to n - 1 only: the entry at the last index offset is never examined.
    const uint32_t n = (m_lastIndex - m_firstIndex) / kIndexEntrySize;
    // Entry hi, when below n, starts above number; entry lo, once moved from 0, starts at or below
    // it. The loop ends when they are neighbours.
    uint32_t lo = 0, hi = n;
    uint32_t start = 0, record = 0;
    while (lo + 1 < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (!getIpFromIndex(mid, &start, &record)) return 0;
        if (number < start) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    uint32_t end = 0;
    if (!getIpFromIndex(lo, &start, &record) || !getIpFromRecord(record, &end)) return 0;
    // The start test matters when lo never left 0, the end test when number falls in a gap between
    // two ranges.
    return number >= start && number <= end ? record : 0;
}

bool IPSearch::getIPLocation(uint32_t offset) {
    clearResult();
    char* country = m_result.data();
    char* area = m_result.data() + kTextSize;
    const uint64_t place = uint64_t{offset} + 4;
    uint32_t form = 0, target = 0;
    bool ok = readNumber(place, 1, &form);
    if (ok && form == kRedirectPlace) {
        ok = readNumber(place + 1, 3, &target);
        uint32_t innerForm = 0, countryAt = 0;
        ok = ok && readNumber(target, 1, &innerForm);
        if (ok && innerForm == kRedirectCountry) {
            // The area data follows the form byte and the three offset bytes, hence target + 4.
            ok = readNumber(uint64_t{target} + 1, 3, &countryAt) && readString(countryAt, country) &&
                 uint64_t{target} + 4 <= UINT32_MAX && readArea(target + 4, area);
        } else if (ok) {
            uint32_t length = 0;
            // length is the uncut length: with target 100 and a 4-byte country, the zero is at 104
            // and the area at 105.
            ok = readString(target, country, &length) && readArea(target + length + 1, area);
        }
    } else if (ok && form == kRedirectCountry) {
        uint32_t countryAt = 0;
        ok = readNumber(place + 1, 3, &countryAt) && readString(countryAt, country) && place + 4 <= UINT32_MAX &&
             readArea(static_cast<uint32_t>(place + 4), area);
    } else if (ok) {
        uint32_t length = 0;
        ok = place <= UINT32_MAX && readString(static_cast<uint32_t>(place), country, &length) &&
             readArea(static_cast<uint32_t>(place) + length + 1, area);
    }
    // The country may already be filled when the area fails, so both are emptied together.
    if (!ok) clearResult();
    return ok;
}

bool IPSearch::readArea(uint32_t offset, char* out) const {
    uint32_t form = 0, target = 0;
    if (!readNumber(offset, 1, &form)) return false;
    if (form == kRedirectPlace || form == kRedirectCountry)
        return readNumber(uint64_t{offset} + 1, 3, &target) && readString(target, out);
    return readString(offset, out);
}

bool IPSearch::readString(uint32_t offset, char* out, uint32_t* length) const {
    out[0] = '\0';
    if (offset >= m_data.size()) return false;
    const uint8_t* begin = m_data.data() + offset;
    const void* zero = std::memchr(begin, 0, m_data.size() - offset);
    if (!zero) return false;
    // The whole length stays below the file size (a u32 offset lies inside it).
    const size_t whole = static_cast<size_t>(static_cast<const uint8_t*>(zero) - begin);
    // A 300-byte text keeps 255 bytes but still reports 300, so the caller finds what follows it.
    const size_t kept = std::min<size_t>(whole, kTextSize - 1);
    std::memcpy(out, begin, kept);
    out[kept] = '\0';
    if (length) *length = static_cast<uint32_t>(whole);
    return true;
}

bool IPSearch::getIpFromIndex(uint32_t index, uint32_t* start, uint32_t* recordOffset) const {
    const uint64_t at = uint64_t{m_firstIndex} + uint64_t{index} * kIndexEntrySize;
    return readNumber(at, 4, start) && readNumber(at + 4, 3, recordOffset);
}

bool IPSearch::getIpFromRecord(uint32_t offset, uint32_t* end) const { return readNumber(offset, 4, end); }

uint32_t IPSearch::getInt32(const uint8_t* bytes, int n) {
    uint32_t number = 0;
    // Starts at the highest byte: 01 02 03 gives 0x030201.
    for (int i = n - 1; i >= 0; --i) number = (number << 8) | bytes[i];
    return number;
}

bool IPSearch::readNumber(uint64_t offset, int n, uint32_t* out) const {
    // The offset is compared first because the unsigned subtraction would wrap past the end. With
    // 10 bytes, offset 8 and n 4, only 2 remain and the read fails.
    if (n < 1 || n > 4 || offset > m_data.size() || m_data.size() - offset < static_cast<uint64_t>(n)) return false;
    *out = getInt32(m_data.data() + offset, n);
    return true;
}
