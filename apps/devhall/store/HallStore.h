#pragma once
// CHallStore: the development hall's accounts, bank and match scores in one SQLite file.
//
// open() creates the schema and, on the first start of an empty file, the demo accounts
// given to it (and a few bot accounts that cannot log on, so that match rankings are never
// empty). Passwords arrive as the client sends them, as the 32-digit MD5 text; the store
// keeps only a salted, slow hash of that digest (libsodium crypto_pwhash_str), for the logon
// password and the bank password alike, and never the digest itself.
//
// Every statement binds its parameters; bank moves and registrations run in one
// transaction each, so a refused or failed move changes nothing.
//
// Threads: every public call takes the store's lock; any thread may call. A call that
// checks or makes a password hash takes about as long as one hash with the chosen limits,
// and does that work without the lock, so other callers are not held up by it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace devhall {

// Cost of the password hashes. Interactive: libsodium's interactive limits, for the running
// hall. Minimum: the lowest limits libsodium accepts, for tests only (still salted).
enum class PasswordHashLimits { Interactive, Minimum };

enum class StoreResult {
    Ok,
    BadCredentials,     // unknown account or user, or a wrong logon password
    WrongBankPassword,
    DuplicateAccount,
    InvalidAmount,      // not greater than zero
    NotEnoughScore,     // more than the player carries
    NotEnoughInsure,    // more than the bank holds
    ScoreOverflow,      // the result would not fit the 32-bit amounts of the wire
    Failed,             // a database error (logged)
};

// Profile texts by their describe type (1..9), UTF-8, each shorter than its field width.
struct ProfileTexts {
    static constexpr int kCount = 9;
    std::string text[kCount + 1];  // index = describe type; [0] unused
    // Width in bytes (with the terminator) of the text of each type, as the client stores it.
    static int width(int type);
};

struct StoreUser {
    uint32_t userID = 0;
    uint32_t gameID = 0;
    std::string account;
    uint16_t faceID = 0;
    uint8_t gender = 0;
    int64_t score = 0;
    int64_t insure = 0;
    ProfileTexts profile;  // type 1 is the nickname
};

struct DemoAccount {
    std::string account;
    std::string password;      // as typed; only its digest's hash is stored
    std::string bankPassword;  // as typed
    int64_t score = 0;
    int64_t insure = 0;
};

struct NewAccount {
    std::string account;
    std::string logonDigest;
    std::string insureDigest;
    uint16_t faceID = 0;
    uint8_t gender = 0;
    std::string qq;
    std::string spreader;
};

struct RankEntry {
    int rank = 0;  // 1 = best
    uint32_t userID = 0;
    uint32_t gameID = 0;
    double amount = 0;
    int batchID = 0;
};

class CHallStore {
public:
    struct Options {
        std::string path;  // ":memory:" for a private in-memory store
        PasswordHashLimits limits = PasswordHashLimits::Interactive;
        std::vector<DemoAccount> demoAccounts;  // seeded on the first start only
        std::vector<uint16_t> matchRooms;       // rooms whose ranking gets bot entries at seeding
        int64_t newAccountScore = 100000;       // what a registered account starts with
    };

    CHallStore();
    ~CHallStore();
    CHallStore(const CHallStore&) = delete;
    CHallStore& operator=(const CHallStore&) = delete;

    // Opens (creating when needed) and seeds. False with a reason.
    bool open(const Options& options, std::string& error);
    void close();

    // A digest as the client sends it: 32 lower-case hexadecimal digits.
    static bool isDigest(const std::string& text);

    StoreResult registerAccount(const NewAccount& account, StoreUser* created);
    StoreResult logonByAccount(const std::string& account, const std::string& logonDigest, StoreUser& out);
    StoreResult logonByGameID(uint32_t gameID, const std::string& logonDigest, StoreUser& out);
    // Ok when the user exists and the digest is that of its logon password (for servers
    // that receive the user id and the digest, as the message and room servers do).
    StoreResult verifyLogon(uint32_t userID, const std::string& logonDigest);
    // The user's record without any check (for answers that carry only a user id).
    bool findUser(uint32_t userID, StoreUser& out);

    // Bank moves; after holds the amounts after the move, or as they are when refused after
    // the logon password was verified (untouched when it was not).
    StoreResult saveScore(uint32_t userID, const std::string& logonDigest, int64_t amount, StoreUser& after);
    StoreResult takeScore(uint32_t userID, const std::string& logonDigest, const std::string& insureDigest,
                          int64_t amount, StoreUser& after);
    // Adds delta (may be negative) to the carried score of a known user, for the room servers;
    // refused when the score would fall below zero or exceed the 32-bit range.
    StoreResult changeScore(uint32_t userID, int64_t delta, StoreUser& after);

    // Writes the gender and the texts whose `set` flag is true (index = describe type).
    StoreResult modifyProfile(uint32_t userID, const std::string& logonDigest, uint8_t gender,
                              const ProfileTexts& texts, const bool set[ProfileTexts::kCount + 1]);

    // The best `limit` entries of a room's ranking, best first.
    std::vector<RankEntry> matchRanking(uint16_t serverID, int limit);
    // The user's own entry in that ranking; false when the user has none.
    bool matchRank(uint16_t serverID, uint32_t userID, RankEntry& out);
    bool recordMatchScore(uint16_t serverID, uint32_t userID, double amount, int batchID);

    // The stored hashes of a user, for tests that check nothing readable is kept.
    bool storedHashes(uint32_t userID, std::string& logonHash, std::string& insureHash);
    // Password hash checks made since open (known and unknown accounts alike), for tests.
    uint64_t hashChecks() const { return m_hashChecks.load(); }

private:
    bool exec(const char* sql);
    bool upsertMatchScore(uint16_t serverID, uint32_t userID, double amount, int batchID);
    bool seed(const Options& options, std::string& error);
    bool hash(const std::string& digest, std::string& out);
    // A well-formed digest is always checked against a hash (the dummy record when the
    // account is unknown or cannot log on), so a refusal takes as long either way.
    bool verify(const std::string& hash, const std::string& digest);
    StoreResult refuseUnknown(const std::string& digest);
    // Without the lock held: loads under it, verifies (slow) after it.
    StoreResult checkLogon(uint32_t userID, const std::string& logonDigest, StoreUser* user);
    // Takes the lock.
    StoreResult loadCredentials(const char* where, int64_t key, StoreUser& user, std::string* logonHash,
                                std::string* insureHash);
    // With the lock held.
    bool loadUser(const char* where, int64_t key, StoreUser& out, std::string* logonHash, std::string* insureHash);
    // Takes the lock: moves a checked, positive amount between the carried score and the bank
    // in one transaction, re-reading both inside it; after holds the amounts as they stand.
    StoreResult moveToBank(uint32_t userID, int64_t amount, bool toBank, StoreUser& after);
    StoreResult insertAccount(const NewAccount& account, const std::string& logonHash, const std::string& insureHash,
                              int64_t score, int64_t insure, StoreUser* created);

    std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    PasswordHashLimits m_limits = PasswordHashLimits::Interactive;
    int64_t m_newAccountScore = 0;
    std::string m_dummyHash;
    std::atomic<uint64_t> m_hashChecks{0};
};

}  // namespace devhall
