#pragma once
// CLogonThrottle: how long the hall holds back the answer to a password check, from the
// failures seen lately for the peer's address and for the account.
//
// A growing delay, not a lockout: after n failures the next answer (right or wrong, so that
// an early answer tells nothing) waits first * 2^(n-1), capped. The address's cap is the
// larger one: guessing comes from few addresses, while a real player shares the account's
// count with whoever attacks it, so the account's cap stays small enough that an attacker
// can never keep the owner out for more than a couple of seconds per logon. A success clears
// the account's count only: clearing the address's would let an attacker reset it with an
// account of their own. A count not raised for `forget` is dropped.
//
// Threads: not synchronised; its owner locks.
#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace devhall {

struct LogonThrottleSettings {
    std::chrono::milliseconds first{500};
    std::chrono::milliseconds addressCap{8000};
    std::chrono::milliseconds accountCap{2000};
    std::chrono::milliseconds forget{std::chrono::minutes(10)};
};

class CLogonThrottle {
public:
    using Clock = std::chrono::steady_clock;
    // Most keys kept per kind; past it, entries older than `forget` are dropped, then the oldest.
    static constexpr size_t kMaxKeys = 50000;

    explicit CLogonThrottle(LogonThrottleSettings settings = {}) : m_settings(settings) {}

    // The hold for a check starting now.
    std::chrono::milliseconds holdFor(const std::string& address, const std::string& account, Clock::time_point now);
    void failed(const std::string& address, const std::string& account, Clock::time_point now);
    void succeeded(const std::string& account);

private:
    struct Count {
        int failures = 0;
        Clock::time_point last;
    };
    using Counts = std::unordered_map<std::string, Count>;

    std::chrono::milliseconds delay(Counts& counts, const std::string& key, std::chrono::milliseconds cap,
                                    Clock::time_point now);
    void raise(Counts& counts, const std::string& key, Clock::time_point now);

    LogonThrottleSettings m_settings;
    Counts m_addresses;
    Counts m_accounts;
};

}  // namespace devhall
