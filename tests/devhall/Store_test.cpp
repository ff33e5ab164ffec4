// The hall's store: schema and seeding, password hashes, bank moves and their refusals,
// registration, profile, rankings.
#include "apps/devhall/store/HallStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "HallTestSupport.h"
#include "engine/base/Log.h"

using namespace devhall;
using halltest::digest;

namespace {

// The default path is SQLite's in-memory database, so nothing is left on disk; a test that needs a
// real file passes its own path.
CHallStore::Options demoOptions(const std::string& path = ":memory:") {
    CHallStore::Options options;
    options.path = path;
    options.limits = PasswordHashLimits::Minimum;
    // The fields are account, logon password, bank password, carried score and banked score. Both
    // accounts share the logon password, which the salt check depends on, and their order gives
    // them the user ids 1001 and 1002.
    options.demoAccounts = {{"demo01", "123456", "bank01", 500000, 200000}, {"demo02", "123456", "bank02", 1000, 0}};
    options.matchRooms = {25};
    options.newAccountScore = 777;
    return options;
}

class StoreTest : public ::testing::Test {
protected:
    // Runs before each test on a new fixture, so changes made by one test are not seen by another.
    // A failed open stops the test before its body runs.
    void SetUp() override {
        plat::setLogEcho(false);
        std::string error;
        ASSERT_TRUE(m_store.open(demoOptions(), error)) << error;
    }
    // Reads the row again from the store, so tests can compare what was kept with what a call
    // returned. An unknown id fails the test but still returns a default user.
    StoreUser user(uint32_t id) {
        StoreUser out;
        EXPECT_TRUE(m_store.findUser(id, out));
        return out;
    }
    CHallStore m_store;
};

TEST_F(StoreTest, SeedsDemoAccountsThatLogOnAndBotsThatCannot) {
    StoreUser demo;
    ASSERT_EQ(m_store.logonByAccount("demo01", digest("123456"), demo), StoreResult::Ok);
    EXPECT_EQ(demo.userID, 1001u);
    // Game ids are the user id plus 10000, here 1001 + 10000.
    EXPECT_EQ(demo.gameID, 11001u);
    EXPECT_EQ(demo.score, 500000);
    EXPECT_EQ(demo.insure, 200000);
    EXPECT_EQ(demo.profile.text[1], "demo01");  // the nickname starts as the account
    // Account names compare without case, as a player types them.
    EXPECT_EQ(m_store.logonByAccount("DEMO01", digest("123456"), demo), StoreResult::Ok);
    EXPECT_EQ(m_store.logonByGameID(11002, digest("123456"), demo), StoreResult::Ok);
    EXPECT_EQ(demo.userID, 1002u);

    StoreUser bot;
    // A bot's account exists, yet it gets the same refusal as a wrong password.
    EXPECT_EQ(m_store.logonByAccount("bot01", digest(""), bot), StoreResult::BadCredentials);
    EXPECT_EQ(m_store.logonByAccount("bot01", "!", bot), StoreResult::BadCredentials);
}

TEST_F(StoreTest, RefusesWrongPasswordsUnknownAccountsAndNonDigests) {
    StoreUser out;
    EXPECT_EQ(m_store.logonByAccount("demo01", digest("1234567"), out), StoreResult::BadCredentials);
    // An unknown account and a wrong password give the same result, so a caller cannot learn from
    // it which names exist.
    EXPECT_EQ(m_store.logonByAccount("nobody", digest("123456"), out), StoreResult::BadCredentials);
    // The store expects the digest; the right password in plain form is refused.
    EXPECT_EQ(m_store.logonByAccount("demo01", "123456", out), StoreResult::BadCredentials);
    std::string upper = digest("123456");
    // Unlike the account name, the digest is compared with its case.
    for (char& c : upper) c = static_cast<char>(toupper(c));
    EXPECT_EQ(m_store.logonByAccount("demo01", upper, out), StoreResult::BadCredentials);
    EXPECT_EQ(m_store.logonByGameID(11001, digest("nope"), out), StoreResult::BadCredentials);
    EXPECT_EQ(m_store.logonByGameID(99999, digest("123456"), out), StoreResult::BadCredentials);
    EXPECT_EQ(m_store.verifyLogon(1001, digest("123456")), StoreResult::Ok);
    // The digest of the bank password does not open the logon check.
    EXPECT_EQ(m_store.verifyLogon(1001, digest("bank01")), StoreResult::BadCredentials);
}

TEST_F(StoreTest, KeepsOnlySaltedSlowHashesOfTheDigests) {
    std::string logon1, insure1, logon2, insure2;
    // 1001 and 1002 have the same logon password, so without a salt the two logon hashes would be
    // equal.
    ASSERT_TRUE(m_store.storedHashes(1001, logon1, insure1));
    ASSERT_TRUE(m_store.storedHashes(1002, logon2, insure2));
    for (const std::string& hash : {logon1, insure1, logon2, insure2}) {
        // With a start position of 0, rfind can match at the very beginning only, which makes this
        // a prefix test.
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
        for (const char* secret : {"123456", "bank01", "bank02"}) {
            // Neither the digest nor the plain password may show up anywhere in the stored text.
            EXPECT_EQ(hash.find(digest(secret)), std::string::npos);
            EXPECT_EQ(hash.find(secret), std::string::npos);
        }
    }
    // The same password twice gives two different hashes: salted.
    EXPECT_NE(logon1, logon2);
}

TEST_F(StoreTest, BankMovesAndTheirRefusals) {
    // The bank digest is used when take is true; a deposit asks for the logon digest alone.
    struct Case {
        const char* name;
        bool take;
        std::string logon;
        std::string bank;
        int64_t amount;
        StoreResult expected;
    };
    const std::string good = digest("123456");
    // The amounts for the two shortage cases lie one beyond what demo01 holds: 500001 against
    // 500000 carried, and 200001 against 200000 banked.
    const std::vector<Case> cases = {
        {"zero", false, good, "", 0, StoreResult::InvalidAmount},
        {"negative", false, good, "", -5, StoreResult::InvalidAmount},
        {"more than carried", false, good, "", 500001, StoreResult::NotEnoughScore},
        {"wrong logon password", false, digest("x"), "", 10, StoreResult::BadCredentials},
        {"take: wrong bank password", true, good, digest("123456"), 10, StoreResult::WrongBankPassword},
        {"take: wrong logon password", true, digest("x"), digest("bank01"), 10, StoreResult::BadCredentials},
        {"take: more than banked", true, good, digest("bank01"), 200001, StoreResult::NotEnoughInsure},
        {"take: negative", true, good, digest("bank01"), -1, StoreResult::InvalidAmount},
    };
    for (const Case& c : cases) {
        StoreUser after;
        const StoreResult result = c.take ? m_store.takeScore(1001, c.logon, c.bank, c.amount, after)
                                          : m_store.saveScore(1001, c.logon, c.amount, after);
        EXPECT_EQ(result, c.expected) << c.name;
        // Read back after each refusal: both amounts must be unchanged, which also keeps the cases
        // independent of their order.
        const StoreUser now = user(1001);
        EXPECT_EQ(now.score, 500000) << c.name;
        EXPECT_EQ(now.insure, 200000) << c.name;
    }

    StoreUser after;
    ASSERT_EQ(m_store.saveScore(1001, good, 500000, after), StoreResult::Ok);  // everything carried
    EXPECT_EQ(after.score, 0);
    // 200000 already banked plus the 500000 deposited. The full balance may be moved, leaving
    // exactly 0.
    EXPECT_EQ(after.insure, 700000);
    ASSERT_EQ(m_store.takeScore(1001, good, digest("bank01"), 700000, after), StoreResult::Ok);
    EXPECT_EQ(after.score, 700000);
    EXPECT_EQ(after.insure, 0);
    EXPECT_EQ(user(1001).score, 700000);
}

TEST_F(StoreTest, BankRefusesTotalsBeyondTheWireRange) {
    StoreUser after;
    // 500000 + 2147483147 is 2147483647, the largest signed 32-bit value, which is still allowed.
    ASSERT_EQ(m_store.changeScore(1001, 2147483647 - 500000, after), StoreResult::Ok);
    EXPECT_EQ(after.score, 2147483647);
    EXPECT_EQ(m_store.changeScore(1001, 1, after), StoreResult::ScoreOverflow);
    // The bank holds 200000, so the amount is covered; it is the carried total that would pass the
    // limit.
    EXPECT_EQ(m_store.takeScore(1001, digest("123456"), digest("bank01"), 1, after), StoreResult::ScoreOverflow);
    // 1000 - 1001 would be -1, so the change is refused and the row keeps its 1000.
    EXPECT_EQ(m_store.changeScore(1002, -1001, after), StoreResult::NotEnoughScore);
    EXPECT_EQ(user(1002).score, 1000);
}

TEST_F(StoreTest, ConcurrentDepositsNeverOverdraw) {
    // 4 threads x 20 deposits of 10000 against 500000 carried: exactly 50 succeed.
    std::atomic<int> done{0}, refused{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                StoreUser after;
                const StoreResult r = m_store.saveScore(1001, digest("123456"), 10000, after);
                // Other results add to neither counter, so an unexpected error shows up as totals
                // that fall short of 80.
                if (r == StoreResult::Ok) ++done;
                if (r == StoreResult::NotEnoughScore) ++refused;
                EXPECT_GE(after.score, 0);
            }
        });
    }
    // The threads use the counters by reference, so they must be finished before the counts are
    // read.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(done.load(), 50);
    // 80 attempts less the 50 that 500000 can cover.
    EXPECT_EQ(refused.load(), 30);
    const StoreUser now = user(1001);
    EXPECT_EQ(now.score, 0);
    EXPECT_EQ(now.insure, 700000);
}

TEST_F(StoreTest, RegistersNewAccountsOnceWithTheirStartingScore) {
    NewAccount account;
    account.account = "newbie1";
    account.logonDigest = digest("secret1");
    account.insureDigest = digest("secret1");
    account.gender = 1;
    StoreUser created;
    ASSERT_EQ(m_store.registerAccount(account, &created), StoreResult::Ok);
    EXPECT_GT(created.userID, 1001u);
    EXPECT_EQ(created.gameID, created.userID + 10000);
    EXPECT_EQ(created.score, 777);
    EXPECT_EQ(created.insure, 0);
    StoreUser out;
    EXPECT_EQ(m_store.logonByAccount("newbie1", digest("secret1"), out), StoreResult::Ok);

    account.account = "NEWBIE1";
    // The duplicate check ignores case as the logon does. The output pointer may be null when the
    // caller does not need the new user.
    EXPECT_EQ(m_store.registerAccount(account, nullptr), StoreResult::DuplicateAccount);
    account.account = "demo01";
    EXPECT_EQ(m_store.registerAccount(account, nullptr), StoreResult::DuplicateAccount);
    // A fresh name, so the refusal below comes from the logon password not being a digest.
    account.account = "other1";
    account.logonDigest = "secret1";
    EXPECT_EQ(m_store.registerAccount(account, nullptr), StoreResult::BadCredentials);
}

TEST_F(StoreTest, ProfileChangesBindEveryText) {
    ProfileTexts texts;
    // Flags the texts to change by the same index as the text array; the extra slot makes kCount
    // itself a valid index.
    bool set[ProfileTexts::kCount + 1] = {};
    // Quotes that would end a literal if the text were pasted into the SQL statement; it must come
    // back unchanged.
    texts.text[1] = "x'); DROP TABLE accounts; --";
    texts.text[3] = "it's \"mine\"";
    set[1] = set[3] = true;
    // A wrong password must stop the whole change, so the nickname is checked to be the old one.
    EXPECT_EQ(m_store.modifyProfile(1001, digest("wrong"), 2, texts, set), StoreResult::BadCredentials);
    EXPECT_EQ(user(1001).profile.text[1], "demo01");

    ASSERT_EQ(m_store.modifyProfile(1001, digest("123456"), 2, texts, set), StoreResult::Ok);
    const StoreUser now = user(1001);
    EXPECT_EQ(now.gender, 2);
    EXPECT_EQ(now.profile.text[1], texts.text[1]);
    EXPECT_EQ(now.profile.text[3], texts.text[3]);
    EXPECT_EQ(now.profile.text[2], "");
    EXPECT_EQ(user(1002).profile.text[1], "demo02");  // the other rows are untouched
}

TEST_F(StoreTest, MatchRankingBestFirstWithTheUsersOwnRank) {
    const std::vector<RankEntry> top = m_store.matchRanking(25, 10);
    ASSERT_EQ(top.size(), 10u);
    for (size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].rank, static_cast<int>(i) + 1);
        if (i > 0) {
            // Neighbours may have equal amounts, but their ranks still count up by one.
            EXPECT_GE(top[i - 1].amount, top[i].amount);
        }
    }
    RankEntry own;
    ASSERT_TRUE(m_store.matchRank(25, 1001, own));
    EXPECT_EQ(own.rank, 13);  // below the twelve bots
    EXPECT_EQ(own.gameID, 11001u);
    // Room 26 is not among the match rooms in the options, so there is no rank to find.
    EXPECT_FALSE(m_store.matchRank(26, 1001, own));

    ASSERT_TRUE(m_store.recordMatchScore(25, 1001, 99999.5, 2));
    ASSERT_TRUE(m_store.matchRank(25, 1001, own));
    // The new score moves the user from 13 to 1 at once, in both the single rank and the list.
    EXPECT_EQ(own.rank, 1);
    EXPECT_EQ(m_store.matchRanking(25, 10).front().userID, 1001u);
}

TEST(StoreFile, CreatesTheFileOnceAndSeedsOnlyTheFirstTime) {
    plat::setLogEcho(false);
    char path[] = "/tmp/hall-store-XXXXXX";
    // mkstemp picks an unused name but also creates the file, so it is removed again to make the
    // store create it.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::remove(path);
    {
        // The inner scope closes this store before the second one opens the same path.
        CHallStore store;
        std::string error;
        ASSERT_TRUE(store.open(demoOptions(path), error)) << error;
        StoreUser after;
        // Moves 1000 to the bank as a trace: a reopened store must show 499000, while a second
        // seeding would bring back 500000.
        ASSERT_EQ(store.saveScore(1001, digest("123456"), 1000, after), StoreResult::Ok);
    }
    {
        CHallStore store;
        std::string error;
        ASSERT_TRUE(store.open(demoOptions(path), error)) << error;
        StoreUser demo;
        ASSERT_TRUE(store.findUser(1001, demo));
        EXPECT_EQ(demo.score, 499000);  // kept, not seeded again
        StoreUser none;
        // Two demo accounts and twelve bots take the ids 1001 to 1014, so 1015 would be the first
        // id of a second set.
        EXPECT_FALSE(store.findUser(1001 + 2 + 12, none));  // no second set of accounts
    }
    std::remove(path);

    CHallStore bad;
    std::string error;
    EXPECT_FALSE(bad.open(demoOptions("/nonexistent-dir/hall.db"), error));
    // The error text must name the path that could not be opened.
    EXPECT_NE(error.find("/nonexistent-dir/hall.db"), std::string::npos) << error;
}

}  // namespace
