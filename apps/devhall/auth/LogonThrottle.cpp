/*
 * Turns recent failures into a hold time, counted separately per address and per account. failed()
 * raises both counts, holdFor() takes the longer of the two holds, and succeeded() forgets the
 * account alone. Stale entries go when their key is looked up or a full map needs room, so no
 * timer is needed.
 */
#include "apps/devhall/auth/LogonThrottle.h"

#include <algorithm>

namespace devhall {

std::chrono::milliseconds CLogonThrottle::delay(Counts& counts, const std::string& key, std::chrono::milliseconds cap,
                                                Clock::time_point now) {
    if (key.empty()) return std::chrono::milliseconds(0);
    const auto it = counts.find(key);
    if (it == counts.end()) return std::chrono::milliseconds(0);
    if (now - it->second.last >= m_settings.forget) {
        counts.erase(it);
        return std::chrono::milliseconds(0);
    }
    // Doubling stops at the cap, so even 1000 failures cannot overflow. With the defaults, 3
    // failures give 500, 1000, 2000 ms; from 5 on an address stays at 8000 ms.
    std::chrono::milliseconds hold = m_settings.first;
    for (int i = 1; i < it->second.failures && hold < cap; ++i) hold *= 2;
    return std::min(hold, cap);
}

std::chrono::milliseconds CLogonThrottle::holdFor(const std::string& address, const std::string& account,
                                                  Clock::time_point now) {
    return std::max(delay(m_addresses, address, m_settings.addressCap, now),
                    delay(m_accounts, account, m_settings.accountCap, now));
}

void CLogonThrottle::raise(Counts& counts, const std::string& key, Clock::time_point now) {
    if (key.empty()) return;
    // Known keys skip this scan of the whole map, since raising them does not grow it.
    if (counts.size() >= kMaxKeys && counts.find(key) == counts.end()) {
        for (auto it = counts.begin(); it != counts.end();) {
            it = now - it->second.last >= m_settings.forget ? counts.erase(it) : std::next(it);
        }
        if (counts.size() >= kMaxKeys) {
            counts.erase(std::min_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                return a.second.last < b.second.last;
            }));
        }
    }
    Count& count = counts[key];
    // A stale count starts again, so this failure becomes its first.
    if (now - count.last >= m_settings.forget) count.failures = 0;
    count.failures = std::min(count.failures + 1, 1000);
    count.last = now;
}

void CLogonThrottle::failed(const std::string& address, const std::string& account, Clock::time_point now) {
    raise(m_addresses, address, now);
    raise(m_accounts, account, now);
}

void CLogonThrottle::succeeded(const std::string& account) { m_accounts.erase(account); }

}  // namespace devhall
