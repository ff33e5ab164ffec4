#pragma once
// CPasswordChecker: the hall's password checks, off the servers' network threads.
//
// check() queues a request and returns at once; one of a small pool of workers runs the
// store's slow hash and then calls the request's completion, which answers the client (the
// servers' IConnection::send hands the bytes to the network thread). The throttle's hold
// (LogonThrottle.h) delays the completion: it waits on a timer, no thread sleeps.
//
// The completion runs on a worker, never inside check(). A caller that may go away before its
// answer guards the completion itself (CallbackGuard.h). stop() (and the destructor) joins
// the workers; requests and held answers not yet run are dropped.
//
// Threads: check() from any thread; completions on the workers.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <queue>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/auth/LogonThrottle.h"
#include "apps/devhall/store/HallStore.h"

namespace devhall {

struct PasswordCheckSettings {
    int workers = 2;
    LogonThrottleSettings throttle;
};

struct PasswordCheck {
    enum class By { UserID, GameID, Account };
    By by = By::UserID;
    uint32_t id = 0;       // user id or game id
    std::string account;   // By::Account
    std::string digest;
    std::string address;   // the peer's address (the throttle's key; may be empty)
};

class CPasswordChecker {
public:
    using Clock = std::chrono::steady_clock;
    // The store's result and, when Ok, the user's record.
    using Done = std::function<void(StoreResult, const StoreUser&)>;

    CPasswordChecker(CHallStore& store, PasswordCheckSettings settings);
    ~CPasswordChecker();
    CPasswordChecker(const CPasswordChecker&) = delete;
    CPasswordChecker& operator=(const CPasswordChecker&) = delete;

    void check(PasswordCheck request, Done done);
    // The same check on the calling thread, for callers that already run off the network
    // thread (the logon server's workers); hold is how long the caller holds back its answer.
    StoreResult checkHere(const PasswordCheck& request, StoreUser& user, std::chrono::milliseconds& hold);
    // Any other store call that checks a password of `who` (bank moves, profile changes),
    // counted by the throttle like a logon (a wrong bank password is a failure too).
    StoreResult guardHere(const PasswordCheck& who, const std::function<StoreResult()>& call,
                          std::chrono::milliseconds& hold);
    void stop();

    // The throttle's key of a request's account.
    static std::string accountKey(const PasswordCheck& request);

private:
    struct Job {
        PasswordCheck request;
        Done done;
        Clock::time_point answerAt;
    };
    struct Held {
        Clock::time_point at;
        uint64_t order;
        std::function<void()> answer;
        bool operator>(const Held& other) const { return at != other.at ? at > other.at : order > other.order; }
    };

    void work();
    StoreResult run(const PasswordCheck& request, StoreUser& user);
    // With m_mutex held.
    Clock::time_point answerTime(const PasswordCheck& request);
    void record(const PasswordCheck& request, StoreResult result);

    CHallStore& m_store;
    PasswordCheckSettings m_settings;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    CLogonThrottle m_throttle;
    std::deque<Job> m_jobs;
    std::priority_queue<Held, std::vector<Held>, std::greater<Held>> m_held;
    uint64_t m_nHeldOrder = 0;
    bool m_bStopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace devhall
