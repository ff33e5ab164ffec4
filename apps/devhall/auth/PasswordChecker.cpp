/*
 * Runs password checks against the store, either on worker threads through check() or on the
 * caller's thread through checkHere() and guardHere(). Both ways fix the answer time from the
 * throttle before the store is called and record the result afterwards, so a failure lengthens
 * only later holds, not its own. m_mutex guards the throttle, both queues and the stop flag, and
 * is released around store calls and completions.
 */
#include "apps/devhall/auth/PasswordChecker.h"

#include <algorithm>

namespace devhall {

CPasswordChecker::CPasswordChecker(CHallStore& store, PasswordCheckSettings settings)
    : m_store(store), m_settings(settings), m_throttle(settings.throttle) {
    for (int i = 0; i < std::max(1, m_settings.workers); ++i) m_workers.emplace_back([this] { work(); });
}

CPasswordChecker::~CPasswordChecker() { stop(); }

void CPasswordChecker::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which the workers need to see the flag and leave. Afterwards the
    // list is empty, so the destructor may follow an explicit stop(). Call it from outside the
    // workers, since a thread cannot join itself.
    for (auto& worker : m_workers) worker.join();
    m_workers.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.clear();
    m_held = {};
}

// The prefix keeps equal numbers of different kinds apart: user id 7 and game id 7 count under
// "user 7" and "game 7".
std::string CPasswordChecker::accountKey(const PasswordCheck& request) {
    switch (request.by) {
        case PasswordCheck::By::UserID: return "user " + std::to_string(request.id);
        case PasswordCheck::By::GameID: return "game " + std::to_string(request.id);
        case PasswordCheck::By::Account: return "account " + request.account;
    }
    return std::string();
}

void CPasswordChecker::check(PasswordCheck request, Done done) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStopping) return;
        // Fixed when the request is queued, so time spent in the queue and in the store counts
        // towards the hold.
        const Clock::time_point at = answerTime(request);
        m_jobs.push_back(Job{std::move(request), std::move(done), at});
    }
    m_wake.notify_one();
}

CPasswordChecker::Clock::time_point CPasswordChecker::answerTime(const PasswordCheck& request) {
    const Clock::time_point now = Clock::now();
    return now + m_throttle.holdFor(request.address, accountKey(request), now);
}

void CPasswordChecker::record(const PasswordCheck& request, StoreResult result) {
    if (result == StoreResult::Ok) {
        // Results other than these three leave the counts as they are, so a store failure is not
        // held against the client.
        m_throttle.succeeded(accountKey(request));
    } else if (result == StoreResult::BadCredentials || result == StoreResult::WrongBankPassword) {
        m_throttle.failed(request.address, accountKey(request), Clock::now());
    }
}

StoreResult CPasswordChecker::checkHere(const PasswordCheck& request, StoreUser& user, std::chrono::milliseconds& hold) {
    return guardHere(request, [&] { return run(request, user); }, hold);
}

StoreResult CPasswordChecker::guardHere(const PasswordCheck& who, const std::function<StoreResult()>& call,
                                        std::chrono::milliseconds& hold) {
    Clock::time_point at;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        at = answerTime(who);
    }
    const StoreResult result = call();
    std::lock_guard<std::mutex> lock(m_mutex);
    record(who, result);
    // Only the rest of the hold is returned: with a hold of 2000 ms and a store call of 300 ms,
    // the caller waits about 1700 ms more. A call that outlasts the hold gives 0.
    hold = std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now()));
    return result;
}

StoreResult CPasswordChecker::run(const PasswordCheck& request, StoreUser& user) {
    switch (request.by) {
        case PasswordCheck::By::UserID: {
            const StoreResult result = m_store.verifyLogon(request.id, request.digest);
            // The verification yields no user record, so it is fetched separately; if that fails,
            // Ok must not reach a caller that would then read an unfilled user.
            if (result == StoreResult::Ok && !m_store.findUser(request.id, user)) return StoreResult::Failed;
            return result;
        }
        case PasswordCheck::By::GameID: return m_store.logonByGameID(request.id, request.digest, user);
        case PasswordCheck::By::Account: return m_store.logonByAccount(request.account, request.digest, user);
    }
    return StoreResult::Failed;
}

void CPasswordChecker::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_bStopping) return;
        // Due answers go before new jobs, so a long job queue does not hold them back further.
        if (!m_held.empty() && m_held.top().at <= Clock::now()) {
            // top() is const, hence the cast. Only the answer is moved out; at and order stay
            // intact, so pop() can still compare entries.
            std::function<void()> answer = std::move(const_cast<Held&>(m_held.top()).answer);
            m_held.pop();
            lock.unlock();
            answer();
            lock.lock();
            continue;
        }
        if (!m_jobs.empty()) {
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            StoreUser user;
            const StoreResult result = run(job.request, user);
            lock.lock();
            record(job.request, result);
            if (job.answerAt <= Clock::now()) {
                lock.unlock();
                job.done(result, user);
                lock.lock();
            } else {
                m_held.push(Held{job.answerAt, m_nHeldOrder++,
                                 [done = std::move(job.done), result, user] { done(result, user); }});
                // Another worker may be asleep without a deadline or with a later one; waking it
                // lets it wait for this answer while the present worker takes the next job.
                m_wake.notify_one();
            }
            continue;
        }
        if (m_held.empty()) {
            m_wake.wait(lock);
        } else {
            m_wake.wait_until(lock, m_held.top().at);
        }
    }
}

}  // namespace devhall
