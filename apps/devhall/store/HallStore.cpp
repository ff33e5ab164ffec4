/*
 * Keeps accounts, their score and bank amounts and the match rankings in one SQLite database.
 * open() must succeed first; without an open database the calls that need it return Failed, false
 * or an empty list. Passwords come in as digests and are stored as libsodium hashes. A logon check
 * reads the record under m_mutex, then releases it for the slow hash check; a score move locks
 * again and re-reads the amounts inside a Transaction. m_mutex cannot be locked twice by one
 * thread, so exec(), seed(), insertAccount(), loadUser() and upsertMatchScore() do not lock and
 * rely on the caller holding it.
 */
#include "apps/devhall/store/HallStore.h"

#include <sodium.h>
#include <sqlite3.h>

#include <cstring>
#include <limits>

#include "engine/base/Log.h"
#include "util/MD5Encrypt.h"

namespace devhall {

namespace {

// The id given when the accounts table is still empty; later ids follow the highest one stored. It
// also keeps 0 free, which logonByAccount() uses for "not found".
constexpr int64_t kFirstUserID = 1001;
// The first user, 1001, therefore gets game id 11001.
constexpr int64_t kGameIDOffset = 10000;  // game id = user id + offset
// The upper bound of both amounts, 2147483647. The schema's CHECK clauses repeat the number, so
// the two must change together.
constexpr int64_t kWireMax = std::numeric_limits<int32_t>::max();
// A hash that no digest verifies: accounts of bots cannot log on.
constexpr const char* kNoLogon = "!";

// Columns of the profile texts by describe type (index 0 unused).
const char* const kProfileColumns[ProfileTexts::kCount + 1] = {
    nullptr, "nickname", "user_note", "signature", "qq", "email", "seat_phone", "mobile_phone", "compellation",
    "dwelling"};

// IF NOT EXISTS lets open() run this against an existing file, but a table that is already there
// keeps its old columns: editing this text does not change it. COLLATE NOCASE makes names that
// differ only in ASCII letter case one account, both for UNIQUE and for the lookups by name, so
// "BOT01" finds "bot01".
const char* const kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS accounts (
    user_id      INTEGER PRIMARY KEY,
    game_id      INTEGER NOT NULL UNIQUE,
    account      TEXT NOT NULL UNIQUE COLLATE NOCASE,
    logon_hash   TEXT NOT NULL,
    insure_hash  TEXT NOT NULL,
    face_id      INTEGER NOT NULL DEFAULT 0,
    gender       INTEGER NOT NULL DEFAULT 0,
    score        INTEGER NOT NULL DEFAULT 0 CHECK (score >= 0 AND score <= 2147483647),
    insure       INTEGER NOT NULL DEFAULT 0 CHECK (insure >= 0 AND insure <= 2147483647),
    nickname     TEXT NOT NULL DEFAULT '',
    user_note    TEXT NOT NULL DEFAULT '',
    signature    TEXT NOT NULL DEFAULT '',
    qq           TEXT NOT NULL DEFAULT '',
    email        TEXT NOT NULL DEFAULT '',
    seat_phone   TEXT NOT NULL DEFAULT '',
    mobile_phone TEXT NOT NULL DEFAULT '',
    compellation TEXT NOT NULL DEFAULT '',
    dwelling     TEXT NOT NULL DEFAULT '',
    spreader     TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS match_scores (
    server_id INTEGER NOT NULL,
    user_id   INTEGER NOT NULL REFERENCES accounts(user_id),
    amount    REAL NOT NULL,
    batch_id  INTEGER NOT NULL,
    PRIMARY KEY (server_id, user_id)
);
)SQL";

// One prepared statement; finalized on destruction.
class Statement {
public:
    // A failed prepare leaves m_stmt null. The bind calls then do nothing and step() returns
    // SQLITE_ERROR, so callers can chain the calls and test just the final result. Statements stay
    // local to a method because sqlite3_close() refuses to close a connection that still has
    // unfinalized ones.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) {
            plat::log("CHallStore: cannot prepare a statement: %s", sqlite3_errmsg(db));
            m_stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int index, int64_t value) {
        if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, double value) {
        if (m_stmt) sqlite3_bind_double(m_stmt, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may be a temporary that
        // is gone before step() runs.
        if (m_stmt) sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code (logged).
    int step() {
        if (!m_stmt) return SQLITE_ERROR;
        const int rc = sqlite3_step(m_stmt);
        // A constraint breach is left out of the log because it can be an ordinary outcome:
        // insertAccount() reports it as DuplicateAccount.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE && rc != SQLITE_CONSTRAINT) {
            plat::log("CHallStore: statement failed: %s", sqlite3_errmsg(m_db));
        }
        return rc;
    }
    bool done() { return step() == SQLITE_DONE; }
    // The column readers are meant for use after step() has returned SQLITE_ROW. A NULL column
    // reads as 0 here, which insertAccount() relies on for MAX() over an empty table.
    int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const { return sqlite3_column_double(m_stmt, column); }
    std::string text(int column) const {
        // The text is fetched before its length, since sqlite3_column_bytes() reports the size of
        // the form the value was last converted to. NULL becomes an empty string.
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column))
                    : std::string();
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// BEGIN IMMEDIATE on construction; rolls back unless committed.
class Transaction {
public:
    // BEGIN IMMEDIATE takes the write lock at once, so amounts read inside the transaction cannot
    // be changed by another connection before the update. SQLite does not nest BEGIN: a second
    // Transaction on the same connection would not open. Declare it before the statements that
    // work inside it; locals are destroyed in reverse order, so those are finalized before a
    // rollback runs.
    explicit Transaction(sqlite3* db) : m_db(db) {
        m_bOpen = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Transaction() {
        if (m_bOpen) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool open() const { return m_bOpen; }
    bool commit() {
        if (!m_bOpen) return false;
        // Cleared before the COMMIT so that the destructor does not roll back a second time. A
        // COMMIT that fails, for instance on a busy database, can leave the transaction open in
        // SQLite, hence the explicit ROLLBACK below.
        m_bOpen = false;
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }

private:
    sqlite3* m_db;
    bool m_bOpen;
};

// Used by seed(), which starts from plain passwords; the logon, registration and bank methods
// receive the digest text from their caller.
std::string digestOf(const std::string& text) {
    char out[CMD5Encrypt::kDigestTextSize];
    CMD5Encrypt::EncryptData(text.c_str(), out);
    return out;
}

// loadUser() reads these by position: 0 to 6 are the ids, account, face, gender and amounts, 7 to
// 15 the profile texts in describe-type order, 16 and 17 the two hashes. Inserting or moving a
// name here means renumbering there.
const char* const kUserColumns =
    "user_id, game_id, account, face_id, gender, score, insure, nickname, user_note, signature, qq, email, "
    "seat_phone, mobile_phone, compellation, dwelling, logon_hash, insure_hash";

}  // namespace

// The widths stand in the same describe-type order as kProfileColumns: width(2) is 256, for
// user_note. Index 0 and types outside the table, such as 10, give 0.
int ProfileTexts::width(int type) {
    static const int kWidths[kCount + 1] = {0, 32, 256, 32, 16, 33, 33, 12, 16, 128};
    return type >= 1 && type <= kCount ? kWidths[type] : 0;
}

CHallStore::CHallStore() = default;

CHallStore::~CHallStore() { close(); }

// Accepts exactly 32 lower-case hexadecimal characters. Case matters because the password hash is
// made over the text itself, so the same digest in capitals would not match its stored record.
bool CHallStore::isDigest(const std::string& text) {
    if (text.size() != 32) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool CHallStore::open(const Options& options, std::string& error) {
    // Held until open() returns, so no other call sees a store whose schema or seed data is half
    // made.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db) {
        error = "the store is already open";
        return false;
    }
    // sodium_init() returns 1 when the library was already started, so only a negative result is a
    // failure.
    if (sodium_init() < 0) {
        error = "libsodium cannot start";
        return false;
    }
    // Set before the dummy record is made below, because hash() reads m_limits; otherwise the
    // dummy check could cost a different amount of work from a check against an account created
    // later.
    m_limits = options.limits;
    m_newAccountScore = options.newAccountScore;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(options.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open the database \"" + options.path + "\": " + (db ? sqlite3_errmsg(db) : "out of memory");
        // sqlite3_open_v2() can hand back a handle even when it fails, which is needed for the
        // error text above and must still be closed. Closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    {
        // The dummy record: a salted hash of a random digest nobody knows, at the same limits.
        unsigned char secret[16];
        char text[2 * sizeof secret + 1];
        randombytes_buf(secret, sizeof secret);
        if (!hash(sodium_bin2hex(text, sizeof text, secret, sizeof secret), m_dummyHash)) {
            error = "cannot make the password hash";
            sqlite3_close(db);
            return false;
        }
    }
    // exec() and seed() work through m_db, so it is set before them. Each failure below closes the
    // handle and puts m_db back to null, which leaves the store as unopened and lets open() be
    // tried again.
    m_db = db;
    // A statement that meets another connection's lock waits up to two seconds before it gives up
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 2000);
    // SQLite keeps this setting per connection, not in the file, so it has to be repeated at each
    // open. Without it the reference from match_scores to accounts might not be enforced.
    if (!exec("PRAGMA foreign_keys = ON") || !exec(kSchema)) {
        error = "cannot create the schema in \"" + options.path + "\": " + sqlite3_errmsg(m_db);
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    if (!seed(options, error)) {
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    return true;
}

// Takes the lock, so a method still using the connection finishes first. Closing twice does
// nothing, and later calls find m_db null.
void CHallStore::close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

bool CHallStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    plat::log("CHallStore: %s", message ? message : "error");
    // The message is allocated by SQLite and has to go back through its own free function, which
    // accepts null.
    sqlite3_free(message);
    return false;
}

// Fills a new database once: demo accounts, then bots, then a ranking for each match room. The
// 'seeded' row in meta decides whether there is anything to do, so changed demo options have no
// effect on a store that already carries it. Runs under open()'s lock and outside any Transaction,
// since insertAccount() opens its own.
bool CHallStore::seed(const Options& options, std::string& error) {
    {
        Statement seeded(m_db, "SELECT value FROM meta WHERE key = 'seeded'");
        if (!seeded.ok()) {
            error = "cannot read the store's state";
            return false;
        }
        if (seeded.step() == SQLITE_ROW) return true;
    }
    for (const DemoAccount& demo : options.demoAccounts) {
        NewAccount account;
        account.account = demo.account;
        account.logonDigest = digestOf(demo.password);
        account.insureDigest = digestOf(demo.bankPassword);
        account.gender = 1;
        std::string logonHash, insureHash;
        if (!hash(account.logonDigest, logonHash) || !hash(account.insureDigest, insureHash)) {
            error = "cannot hash the password of the demo account \"" + demo.account + "\"";
            return false;
        }
        const StoreResult result = insertAccount(account, logonHash, insureHash, demo.score, demo.insure, nullptr);
        if (result != StoreResult::Ok) {
            error = "cannot seed the demo account \"" + demo.account + "\"";
            return false;
        }
    }
    // Bots: accounts that cannot log on, ranked in every match room above the demo accounts.
    std::vector<uint32_t> demos;
    {
        // Read before the bots are inserted, so that they are not in the list and do not get a
        // second, lower score below.
        Statement select(m_db, "SELECT user_id FROM accounts ORDER BY user_id");
        while (select.step() == SQLITE_ROW) demos.push_back(static_cast<uint32_t>(select.integer(0)));
    }
    std::vector<uint32_t> bots;
    for (int i = 1; i <= 12; ++i) {
        NewAccount bot;
        // Pads to two digits: bot01 to bot09, then bot10 to bot12.
        bot.account = (i < 10 ? "bot0" : "bot") + std::to_string(i);
        StoreUser created;
        // The kNoLogon marker goes in unhashed for both passwords; verify() recognises it. The
        // created record is asked for because the ranking below needs the assigned user id.
        if (insertAccount(bot, kNoLogon, kNoLogon, 100000, 0, &created) != StoreResult::Ok) {
            error = "cannot seed the bot accounts";
            return false;
        }
        bots.push_back(created.userID);
    }
    for (const uint16_t room : options.matchRooms) {
        for (size_t i = 0; i < bots.size(); ++i) {
            // Bots fall in steps of 97.5 from 1500 to 427.5 for the twelfth, all above the demo
            // accounts, which start at 50. The last term shifts a whole room by 0 to 0.75 without
            // changing its order: room 5 has 5 % 4 = 1, so its first bot gets 1500.25.
            const double amount = 1500.0 - 97.5 * static_cast<double>(i) + 0.25 * static_cast<double>(room % 4);
            if (!upsertMatchScore(room, bots[i], amount, 1)) {
                error = "cannot seed the match ranking";
                return false;
            }
        }
        for (size_t i = 0; i < demos.size(); ++i) {
            if (!upsertMatchScore(room, demos[i], 50.0 - 10.0 * static_cast<double>(i), 1)) {
                error = "cannot seed the match ranking";
                return false;
            }
        }
    }
    // Written last, so the store counts as seeded only when all the inserts above went through.
    Statement mark(m_db, "INSERT INTO meta (key, value) VALUES ('seeded', '1')");
    if (!mark.done()) {
        error = "cannot mark the store as seeded";
        return false;
    }
    return true;
}

// Makes the text stored for a password. libsodium draws a new salt and writes it with the limits
// into the result, so equal digests give different records and verify() needs nothing but the
// record. It is slow and uses much memory on purpose; registerAccount() therefore calls it without
// holding the lock.
bool CHallStore::hash(const std::string& digest, std::string& out) {
    char buffer[crypto_pwhash_STRBYTES];
    const bool minimum = m_limits == PasswordHashLimits::Minimum;
    const unsigned long long ops = minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const size_t mem = minimum ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(buffer, digest.data(), digest.size(), ops, mem) != 0) {
        plat::log("CHallStore: the password hash failed (out of memory)");
        return false;
    }
    out = buffer;
    return true;
}

bool CHallStore::verify(const std::string& hash, const std::string& digest) {
    if (!isDigest(digest)) return false;  // refused alike for every account: tells nothing
    // An unknown user or one that cannot log on is checked against the dummy record, so that
    // its refusal costs the same work as a wrong password of a real account.
    const bool real = !hash.empty() && hash != kNoLogon;
    // Counts the checks that really hash, including those against the dummy record; a malformed
    // digest has already returned above and is not counted.
    m_hashChecks.fetch_add(1);
    const std::string& record = real ? hash : m_dummyHash;
    // Computed before `real` is looked at. Folding this call into the return statement after `real
    // &&` would skip the hash for unknown users and lose the equal cost. A match with the dummy
    // record still ends as a refusal.
    const bool match = crypto_pwhash_str_verify(record.c_str(), digest.data(), digest.size()) == 0;
    return real && match;
}

// The empty hash selects the dummy record in verify(), whose result is dropped because the answer
// is fixed. The caller gets the same code as for a wrong password.
StoreResult CHallStore::refuseUnknown(const std::string& digest) {
    verify(std::string(), digest);
    return StoreResult::BadCredentials;
}

// Adds one account in its own transaction and fills `created` when it is not null. The name check,
// the choice of id and the insert share that transaction, so another connection cannot take the
// name or the id in between. An early return rolls back through the destructor.
StoreResult CHallStore::insertAccount(const NewAccount& account, const std::string& logonHash,
                                      const std::string& insureHash, int64_t score, int64_t insure,
                                      StoreUser* created) {
    Transaction transaction(m_db);
    if (!transaction.open()) return StoreResult::Failed;
    {
        Statement exists(m_db, "SELECT 1 FROM accounts WHERE account = ?1");
        exists.bind(1, account.account);
        const int rc = exists.step();
        if (rc == SQLITE_ROW) return StoreResult::DuplicateAccount;
        if (rc != SQLITE_DONE) return StoreResult::Failed;
    }
    int64_t userID = kFirstUserID;
    {
        Statement last(m_db, "SELECT MAX(user_id) FROM accounts");
        if (last.step() != SQLITE_ROW) return StoreResult::Failed;
        // On an empty table MAX() is NULL and reads as 0, so max(0 + 1, 1001) gives 1001. With
        // 1014 as the highest id the next is 1015, and its game id is 11015.
        userID = std::max<int64_t>(last.integer(0) + 1, kFirstUserID);
    }
    // Parameter ?3 is used twice: the account name is also the first nickname. That is why twelve
    // columns need just eleven bindings.
    Statement insert(m_db,
                     "INSERT INTO accounts (user_id, game_id, account, logon_hash, insure_hash, face_id, gender, "
                     "score, insure, nickname, qq, spreader) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?3, ?10, ?11)");
    insert.bind(1, userID)
        .bind(2, userID + kGameIDOffset)
        .bind(3, account.account)
        .bind(4, logonHash)
        .bind(5, insureHash)
        .bind(6, static_cast<int64_t>(account.faceID))
        .bind(7, static_cast<int64_t>(account.gender))
        .bind(8, score)
        .bind(9, insure)
        .bind(10, account.qq)
        .bind(11, account.spreader);
    const int rc = insert.step();
    if (rc == SQLITE_CONSTRAINT) return StoreResult::DuplicateAccount;
    if (rc != SQLITE_DONE || !transaction.commit()) return StoreResult::Failed;
    if (created) {
        // Read back from the table, so the caller also gets the assigned ids and the column
        // defaults.
        loadUser("user_id", userID, *created, nullptr, nullptr);
    }
    return StoreResult::Ok;
}

// Loads one account by an integer column, user_id or game_id. Without a matching row it returns
// false and leaves `out` and the hashes as they were. Either hash pointer may be null when the
// caller has no use for it.
bool CHallStore::loadUser(const char* where, int64_t key, StoreUser& out, std::string* logonHash,
                          std::string* insureHash) {
    // `where` is one of our own column names, never outside input.
    const std::string sql = std::string("SELECT ") + kUserColumns + " FROM accounts WHERE " + where + " = ?1";
    Statement select(m_db, sql.c_str());
    select.bind(1, key);
    if (select.step() != SQLITE_ROW) return false;
    out.userID = static_cast<uint32_t>(select.integer(0));
    out.gameID = static_cast<uint32_t>(select.integer(1));
    out.account = select.text(2);
    out.faceID = static_cast<uint16_t>(select.integer(3));
    out.gender = static_cast<uint8_t>(select.integer(4));
    out.score = select.integer(5);
    out.insure = select.integer(6);
    // Columns 7..15 in the order of kProfileColumns' describe types 1, 2, 3, 4, 5, 6, 7, 8, 9.
    for (int type = 1; type <= ProfileTexts::kCount; ++type) out.profile.text[type] = select.text(6 + type);
    if (logonHash) *logonHash = select.text(16);
    if (insureHash) *insureHash = select.text(17);
    return true;
}

// Holds the lock just for the read, so that callers can run verify() on the copies without
// blocking other calls. BadCredentials here means that no row was read; callers pass that case to
// refuseUnknown() so that it costs a hash check too.
StoreResult CHallStore::loadCredentials(const char* where, int64_t key, StoreUser& user, std::string* logonHash,
                                        std::string* insureHash) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) return StoreResult::Failed;
    return loadUser(where, key, user, logonHash, insureHash) ? StoreResult::Ok : StoreResult::BadCredentials;
}

StoreResult CHallStore::checkLogon(uint32_t userID, const std::string& logonDigest, StoreUser* user) {
    StoreUser found;
    std::string logonHash;
    const StoreResult loaded = loadCredentials("user_id", userID, found, &logonHash, nullptr);
    if (loaded == StoreResult::BadCredentials) return refuseUnknown(logonDigest);
    if (loaded != StoreResult::Ok) return loaded;
    if (!verify(logonHash, logonDigest)) return StoreResult::BadCredentials;
    // Filled after the password has matched, so a refused caller learns nothing about the account.
    if (user) *user = found;
    return StoreResult::Ok;
}

StoreResult CHallStore::registerAccount(const NewAccount& account, StoreUser* created) {
    if (!isDigest(account.logonDigest) || !isDigest(account.insureDigest)) return StoreResult::BadCredentials;
    {
        // Refuse a taken name before paying for two hashes; the insert checks again.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_db) return StoreResult::Failed;
        Statement exists(m_db, "SELECT 1 FROM accounts WHERE account = ?1");
        exists.bind(1, account.account);
        if (exists.step() == SQLITE_ROW) return StoreResult::DuplicateAccount;
    }
    std::string logonHash, insureHash;
    if (!hash(account.logonDigest, logonHash) || !hash(account.insureDigest, insureHash)) return StoreResult::Failed;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Tested again because close() may have run while the hashes were being made without the lock.
    if (!m_db) return StoreResult::Failed;
    return insertAccount(account, logonHash, insureHash, m_newAccountScore, 0, created);
}

// Works in two steps, name to user id and then id to record, because loadUser() takes an integer
// key. `out` is written only on success.
StoreResult CHallStore::logonByAccount(const std::string& account, const std::string& logonDigest, StoreUser& out) {
    int64_t userID = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_db) return StoreResult::Failed;
        Statement select(m_db, "SELECT user_id FROM accounts WHERE account = ?1");
        select.bind(1, account);
        if (select.step() == SQLITE_ROW) userID = select.integer(0);
    }
    if (userID == 0) return refuseUnknown(logonDigest);
    std::string logonHash;
    StoreUser found;
    const StoreResult loaded = loadCredentials("user_id", userID, found, &logonHash, nullptr);
    // The lock was released between the two reads, so the account may be gone by now; that is
    // answered like an unknown name.
    if (loaded == StoreResult::BadCredentials) return refuseUnknown(logonDigest);
    if (loaded != StoreResult::Ok) return loaded;
    if (!verify(logonHash, logonDigest)) return StoreResult::BadCredentials;
    out = found;
    return StoreResult::Ok;
}

StoreResult CHallStore::logonByGameID(uint32_t gameID, const std::string& logonDigest, StoreUser& out) {
    std::string logonHash;
    StoreUser found;
    const StoreResult loaded = loadCredentials("game_id", gameID, found, &logonHash, nullptr);
    if (loaded == StoreResult::BadCredentials) return refuseUnknown(logonDigest);
    if (loaded != StoreResult::Ok) return loaded;
    if (!verify(logonHash, logonDigest)) return StoreResult::BadCredentials;
    out = found;
    return StoreResult::Ok;
}

StoreResult CHallStore::verifyLogon(uint32_t userID, const std::string& logonDigest) {
    return checkLogon(userID, logonDigest, nullptr);
}

bool CHallStore::findUser(uint32_t userID, StoreUser& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db && loadUser("user_id", userID, out, nullptr, nullptr);
}

StoreResult CHallStore::saveScore(uint32_t userID, const std::string& logonDigest, int64_t amount, StoreUser& after) {
    // The password is checked without the lock (it is slow); the move re-reads the amounts
    // inside its transaction.
    const StoreResult check = checkLogon(userID, logonDigest, &after);
    if (check != StoreResult::Ok) return check;
    if (amount <= 0) return StoreResult::InvalidAmount;
    return moveToBank(userID, amount, true, after);
}

// Taking from the bank needs both passwords, while saveScore() asks for the logon password alone.
// Both hashes come from a single read, and the order of the checks decides the answer: with two
// wrong passwords the caller gets BadCredentials, not WrongBankPassword.
StoreResult CHallStore::takeScore(uint32_t userID, const std::string& logonDigest, const std::string& insureDigest,
                                  int64_t amount, StoreUser& after) {
    std::string logonHash, insureHash;
    StoreUser found;
    const StoreResult loaded = loadCredentials("user_id", userID, found, &logonHash, &insureHash);
    if (loaded == StoreResult::BadCredentials) return refuseUnknown(logonDigest);
    if (loaded != StoreResult::Ok) return loaded;
    if (!verify(logonHash, logonDigest)) return StoreResult::BadCredentials;
    after = found;  // the amounts go only to a caller who knows the logon password
    if (!verify(insureHash, insureDigest)) return StoreResult::WrongBankPassword;
    if (amount <= 0) return StoreResult::InvalidAmount;
    return moveToBank(userID, amount, false, after);
}

// Moves `amount` between score and bank in either direction and takes the lock itself, so callers
// must not hold it. The amount must be positive, which saveScore() and takeScore() check first: a
// negative one would pass the test against `from`.
StoreResult CHallStore::moveToBank(uint32_t userID, int64_t amount, bool toBank, StoreUser& after) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) return StoreResult::Failed;
    Transaction transaction(m_db);
    if (!transaction.open()) return StoreResult::Failed;
    StoreUser now;
    if (!loadUser("user_id", userID, now, nullptr, nullptr)) return StoreResult::Failed;
    // The amounts may have changed since the password check, so the refusals below report these
    // fresh ones.
    after = now;
    const int64_t from = toBank ? now.score : now.insure;
    const int64_t to = toBank ? now.insure : now.score;
    if (amount > from) return toBank ? StoreResult::NotEnoughScore : StoreResult::NotEnoughInsure;
    // Comes after the test against `from`, so both terms are at most 2147483647 and the 64-bit sum
    // cannot overflow. With 2147483000 already there, moving 700 gives 2147483700 and is refused.
    if (to + amount > kWireMax) return StoreResult::ScoreOverflow;
    Statement update(m_db, toBank ? "UPDATE accounts SET score = score - ?2, insure = insure + ?2 WHERE user_id = ?1"
                                  : "UPDATE accounts SET score = score + ?2, insure = insure - ?2 WHERE user_id = ?1");
    update.bind(1, static_cast<int64_t>(userID)).bind(2, amount);
    if (!update.done() || !transaction.commit()) return StoreResult::Failed;
    loadUser("user_id", userID, after, nullptr, nullptr);
    return StoreResult::Ok;
}

// Adds a signed amount to the score without asking for a password. The bounds are tested on the
// value read inside the transaction: with a score of 300, a delta of -500 would give -200, so it
// returns NotEnoughScore and writes nothing. On such a refusal `after` holds the unchanged
// account.
StoreResult CHallStore::changeScore(uint32_t userID, int64_t delta, StoreUser& after) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) return StoreResult::Failed;
    Transaction transaction(m_db);
    if (!transaction.open()) return StoreResult::Failed;
    if (!loadUser("user_id", userID, after, nullptr, nullptr)) return StoreResult::BadCredentials;
    if (after.score + delta < 0) return StoreResult::NotEnoughScore;
    if (after.score + delta > kWireMax) return StoreResult::ScoreOverflow;
    Statement update(m_db, "UPDATE accounts SET score = score + ?2 WHERE user_id = ?1");
    update.bind(1, static_cast<int64_t>(userID)).bind(2, delta);
    if (!update.done() || !transaction.commit()) return StoreResult::Failed;
    loadUser("user_id", userID, after, nullptr, nullptr);
    return StoreResult::Ok;
}

// Always writes the gender, but of the texts just those whose set[type] is true; the other columns
// keep their values. set[0] is not looked at, as describe types start at 1.
StoreResult CHallStore::modifyProfile(uint32_t userID, const std::string& logonDigest, uint8_t gender,
                                      const ProfileTexts& texts, const bool set[ProfileTexts::kCount + 1]) {
    const StoreResult check = checkLogon(userID, logonDigest, nullptr);
    if (check != StoreResult::Ok) return check;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) return StoreResult::Failed;
    // The column list is built from our own names; every value is bound.
    std::string sql = "UPDATE accounts SET gender = ?2";
    for (int type = 1; type <= ProfileTexts::kCount; ++type) {
        // ?1 and ?2 are the user id and gender, so type t uses ?(t + 2). With types 1 and 3 set,
        // this adds ", nickname = ?3, signature = ?5"; the gap at ?4 does no harm. The binding
        // loop below must keep the same condition and offset.
        if (set[type]) sql += std::string(", ") + kProfileColumns[type] + " = ?" + std::to_string(type + 2);
    }
    sql += " WHERE user_id = ?1";
    Transaction transaction(m_db);
    if (!transaction.open()) return StoreResult::Failed;
    Statement update(m_db, sql.c_str());
    update.bind(1, static_cast<int64_t>(userID)).bind(2, static_cast<int64_t>(gender));
    for (int type = 1; type <= ProfileTexts::kCount; ++type) {
        if (set[type]) update.bind(type + 2, texts.text[type]);
    }
    if (!update.done() || !transaction.commit()) return StoreResult::Failed;
    return StoreResult::Ok;
}

std::vector<RankEntry> CHallStore::matchRanking(uint16_t serverID, int limit) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RankEntry> entries;
    if (!m_db) return entries;
    Statement select(m_db,
                     "SELECT m.user_id, a.game_id, m.amount, m.batch_id FROM match_scores m "
                     "JOIN accounts a ON a.user_id = m.user_id WHERE m.server_id = ?1 "
                     "ORDER BY m.amount DESC, m.user_id ASC LIMIT ?2");
    select.bind(1, static_cast<int64_t>(serverID)).bind(2, static_cast<int64_t>(limit));
    while (select.step() == SQLITE_ROW) {
        RankEntry entry;
        // The rank is the position in the sorted result, so equal amounts still get different
        // ranks, the lower user id first.
        entry.rank = static_cast<int>(entries.size()) + 1;
        entry.userID = static_cast<uint32_t>(select.integer(0));
        entry.gameID = static_cast<uint32_t>(select.integer(1));
        entry.amount = select.real(2);
        entry.batchID = static_cast<int>(select.integer(3));
        entries.push_back(entry);
    }
    return entries;
}

// Finds one player's rank without reading the whole list, by counting the rows ahead of it and
// adding 1. The tie rule in the subquery must stay the same as matchRanking()'s ORDER BY, or the
// two would disagree. For amounts 50, 40 and 40 held by users 1001, 1002 and 1003, user 1003 has
// two rows ahead and ranks third.
bool CHallStore::matchRank(uint16_t serverID, uint32_t userID, RankEntry& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db) return false;
    Statement select(m_db,
                     "SELECT m.amount, m.batch_id, a.game_id, "
                     "(SELECT COUNT(*) FROM match_scores o WHERE o.server_id = m.server_id AND "
                     "(o.amount > m.amount OR (o.amount = m.amount AND o.user_id < m.user_id))) "
                     "FROM match_scores m JOIN accounts a ON a.user_id = m.user_id "
                     "WHERE m.server_id = ?1 AND m.user_id = ?2");
    select.bind(1, static_cast<int64_t>(serverID)).bind(2, static_cast<int64_t>(userID));
    if (select.step() != SQLITE_ROW) return false;
    out.userID = userID;
    out.amount = select.real(0);
    out.batchID = static_cast<int>(select.integer(1));
    out.gameID = static_cast<uint32_t>(select.integer(2));
    out.rank = static_cast<int>(select.integer(3)) + 1;
    return true;
}

bool CHallStore::recordMatchScore(uint16_t serverID, uint32_t userID, double amount, int batchID) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db && upsertMatchScore(serverID, userID, amount, batchID);
}

// Keeps one row per room and user. A second score replaces the amount and batch instead of adding
// to them: 50 followed by 20 leaves 20. With foreign keys on, a user id that is not in accounts
// makes it return false.
bool CHallStore::upsertMatchScore(uint16_t serverID, uint32_t userID, double amount, int batchID) {
    Statement upsert(m_db,
                     "INSERT INTO match_scores (server_id, user_id, amount, batch_id) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT (server_id, user_id) DO UPDATE SET amount = excluded.amount, "
                     "batch_id = excluded.batch_id");
    upsert.bind(1, static_cast<int64_t>(serverID))
        .bind(2, static_cast<int64_t>(userID))
        .bind(3, amount)
        .bind(4, static_cast<int64_t>(batchID));
    return upsert.done();
}

// Gives the two stored records as they are, without a password check; for a bot both are the
// kNoLogon marker.
bool CHallStore::storedHashes(uint32_t userID, std::string& logonHash, std::string& insureHash) {
    std::lock_guard<std::mutex> lock(m_mutex);
    StoreUser user;
    return m_db && loadUser("user_id", userID, user, &logonHash, &insureHash);
}

}  // namespace devhall
