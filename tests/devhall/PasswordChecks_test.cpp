// The hall's password checks: the throttle's delays, equal hash work for unknown accounts,
// and the checker's pool holding answers back after failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "HallTestSupport.h"
#include "apps/devhall/auth/LogonThrottle.h"
#include "apps/devhall/auth/PasswordChecker.h"
#include "apps/devhall/store/HallStore.h"

using namespace devhall;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

namespace {

using Clock = CLogonThrottle::Clock;

bool eventually(const std::function<bool()>& done, milliseconds limit = 5000ms) {
    const Clock::time_point end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(LogonThrottle, DelaysDoubleToTheirCapsAndAreForgotten) {
    LogonThrottleSettings settings;
    settings.first = 500ms;
    settings.addressCap = 4000ms;
    settings.accountCap = 1000ms;
    settings.forget = std::chrono::minutes(5);
    CLogonThrottle throttle(settings);
    const Clock::time_point t0 = Clock::now();

    EXPECT_EQ(0ms, throttle.holdFor("10.0.0.1", "user 1001", t0));
    // The same address and account: the address's delay (the larger cap) rules.
    const milliseconds expected[] = {500ms, 1000ms, 2000ms, 4000ms, 4000ms, 4000ms};
    for (milliseconds hold : expected) {
        throttle.failed("10.0.0.1", "user 1001", t0);
        EXPECT_EQ(hold, throttle.holdFor("10.0.0.1", "user 1001", t0));
    }
    // The owner from another address waits no more than the account's cap ...
    EXPECT_EQ(1000ms, throttle.holdFor("10.0.0.2", "user 1001", t0));
    // ... and not at all for another account.
    EXPECT_EQ(0ms, throttle.holdFor("10.0.0.2", "user 1002", t0));

    // A success clears the account, not the address (an attacker's own account would reset it).
    throttle.succeeded("user 1001");
    EXPECT_EQ(0ms, throttle.holdFor("10.0.0.2", "user 1001", t0));
    EXPECT_EQ(4000ms, throttle.holdFor("10.0.0.1", "user 1002", t0));

    // Forgotten after a quiet while; counting starts over.
    const Clock::time_point later = t0 + settings.forget;
    EXPECT_EQ(0ms, throttle.holdFor("10.0.0.1", "user 1002", later));
    throttle.failed("10.0.0.1", "user 1002", later);
    EXPECT_EQ(500ms, throttle.holdFor("10.0.0.1", "user 1002", later));
}

TEST(LogonThrottle, KeysStayBoundedUnderAnAddressSweep) {
    CLogonThrottle throttle;
    const Clock::time_point t0 = Clock::now();
    for (size_t i = 0; i < CLogonThrottle::kMaxKeys + 10; ++i) {
        throttle.failed("10." + std::to_string(i), "account x", t0 + milliseconds(i));
    }
    // The oldest addresses were dropped to make room; the latest are counted.
    EXPECT_EQ(0ms, throttle.holdFor("10.0", "", t0));
    EXPECT_EQ(500ms, throttle.holdFor("10." + std::to_string(CLogonThrottle::kMaxKeys + 9), "",
                                      t0 + milliseconds(CLogonThrottle::kMaxKeys + 10)));
}

class PasswordChecksTest : public ::testing::Test {
protected:
    void SetUp() override {
        CHallStore::Options options;
        options.path = ":memory:";
        options.limits = PasswordHashLimits::Minimum;
        options.demoAccounts = {{"demo01", "123456", "123456", 1000, 0}};  // user 1001, game 11001
        std::string error;
        ASSERT_TRUE(m_store.open(options, error)) << error;
    }

    CHallStore m_store;
    const std::string m_right = halltest::digest("123456");
    const std::string m_wrong = halltest::digest("654321");
};

// Every refusal of a well-formed digest costs one hash, whether the account exists or not.
TEST_F(PasswordChecksTest, UnknownAccountsCostTheSameHashAsKnownOnes) {
    StoreUser user;
    struct Case {
        const char* what;
        std::function<StoreResult()> call;
        StoreResult result;
    };
    const Case cases[] = {
        {"known user, right", [&] { return m_store.verifyLogon(1001, m_right); }, StoreResult::Ok},
        {"known user, wrong", [&] { return m_store.verifyLogon(1001, m_wrong); }, StoreResult::BadCredentials},
        {"unknown user", [&] { return m_store.verifyLogon(4242, m_right); }, StoreResult::BadCredentials},
        {"bot (cannot log on)", [&] { return m_store.verifyLogon(1002, m_right); }, StoreResult::BadCredentials},
        {"known account, wrong", [&] { return m_store.logonByAccount("demo01", m_wrong, user); },
         StoreResult::BadCredentials},
        {"unknown account", [&] { return m_store.logonByAccount("nobody", m_right, user); },
         StoreResult::BadCredentials},
        {"known game id, wrong", [&] { return m_store.logonByGameID(11001, m_wrong, user); },
         StoreResult::BadCredentials},
        {"unknown game id", [&] { return m_store.logonByGameID(99999, m_right, user); }, StoreResult::BadCredentials},
        {"bank move of an unknown user", [&] { return m_store.takeScore(4242, m_right, m_right, 1, user); },
         StoreResult::BadCredentials},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = m_store.hashChecks();
        EXPECT_EQ(c.result, c.call());
        EXPECT_EQ(before + 1, m_store.hashChecks());
    }
}

// Collects the answers of the checker with the time each arrived.
struct Answers {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<StoreResult, Clock::time_point>> got;
    std::thread::id thread;

    CPasswordChecker::Done sink() {
        return [this](StoreResult result, const StoreUser&) {
            std::lock_guard<std::mutex> lock(mutex);
            got.push_back({result, Clock::now()});
            thread = std::this_thread::get_id();
            arrived.notify_all();
        };
    }
    bool waitCount(size_t count, milliseconds limit = 5000ms) {
        std::unique_lock<std::mutex> lock(mutex);
        return arrived.wait_for(lock, limit, [&] { return got.size() >= count; });
    }
};

PasswordCheck byUser(uint32_t userID, const std::string& digest, const std::string& address) {
    PasswordCheck check;
    check.by = PasswordCheck::By::UserID;
    check.id = userID;
    check.digest = digest;
    check.address = address;
    return check;
}

TEST_F(PasswordChecksTest, AnswersAfterFailuresAreHeldBackRightOrWrong) {
    PasswordCheckSettings settings;
    settings.throttle.first = 150ms;
    settings.throttle.addressCap = 300ms;
    settings.throttle.accountCap = 150ms;
    CPasswordChecker checker(m_store, settings);
    Answers answers;

    // First failure: answered at once, on a worker.
    checker.check(byUser(1001, m_wrong, "10.0.0.1"), answers.sink());
    ASSERT_TRUE(answers.waitCount(1));
    EXPECT_NE(std::this_thread::get_id(), answers.thread);
    EXPECT_EQ(StoreResult::BadCredentials, answers.got[0].first);

    // Second try from that address, this time right: held 150 ms all the same, so that an
    // early answer tells nothing.
    Clock::time_point sent = Clock::now();
    checker.check(byUser(1001, m_right, "10.0.0.1"), answers.sink());
    ASSERT_TRUE(answers.waitCount(2));
    EXPECT_EQ(StoreResult::Ok, answers.got[1].first);
    EXPECT_GE(answers.got[1].second - sent, 150ms);

    // Another account from the attacking address: the address's count still holds it.
    checker.check(byUser(4242, m_wrong, "10.0.0.1"), answers.sink());
    ASSERT_TRUE(answers.waitCount(3));
    checker.check(byUser(4242, m_wrong, "10.0.0.1"), answers.sink());
    sent = Clock::now();
    checker.check(byUser(1001, m_right, "10.0.0.2"), answers.sink());  // the owner, elsewhere
    ASSERT_TRUE(answers.waitCount(5));
    // The owner's answer (its account cleared by the success) was not held behind the
    // attacker's, which waits the address's longer delay.
    EXPECT_EQ(StoreResult::Ok, answers.got[3].first);
    EXPECT_LT(answers.got[3].second - sent, 150ms);
    EXPECT_EQ(StoreResult::BadCredentials, answers.got[4].first);
}

TEST_F(PasswordChecksTest, AStoppedCheckerDropsHeldAnswers) {
    PasswordCheckSettings settings;
    settings.throttle.first = 2000ms;
    auto checker = std::make_unique<CPasswordChecker>(m_store, settings);
    std::atomic<int> calls{0};
    checker->check(byUser(1001, m_wrong, "10.0.0.1"), [&](StoreResult, const StoreUser&) { ++calls; });
    ASSERT_TRUE(eventually([&] { return calls == 1; }));
    checker->check(byUser(1001, m_wrong, "10.0.0.1"), [&](StoreResult, const StoreUser&) { ++calls; });
    const Clock::time_point start = Clock::now();
    checker.reset();  // does not wait out the hold
    EXPECT_LT(Clock::now() - start, 1500ms);
    EXPECT_EQ(1, calls.load());
}

}  // namespace
