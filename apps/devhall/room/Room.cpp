/*
 * Runs one game room: it checks logons, keeps the records of players and bots, seats them at
 * tables and tells the connected players of every change sent through broadcast. A connection
 * starts as a session with user id 0; onLogon hands its password to the workers, finishLogon turns
 * the answer into a room user or a refusal, and after that onCommand passes its commands to
 * onUserCommand and on to the tables. Network, timer and worker threads meet at one mutex that is
 * not recursive, so the helpers that expect it held must not call the public methods that take it.
 * Broadcasts are built from the user record, so a record has to be changed before it is announced.
 */
#include "apps/devhall/room/Room.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "apps/devhall/room/RoomTable.h"
#include "apps/devhall/room/RoomTexts.h"
#include "engine/base/Log.h"
#include "net/TextConvert.h"

namespace devhall {

namespace {

// Bot user ids have the top bit set (store accounts never do), then the room's server id and
// a serial of 15 bits.
constexpr uint32_t kBotUserBit = 0x80000000u;
// The server id is shifted up by 15 bits in enterBot, so the serial has to stay within the low 15
// or it would alter the id part; serial 32768, for example, is masked to 0.
constexpr uint32_t kBotSerialMask = 0x7FFFu;
constexpr uint32_t kLoopbackAddress = 0x0100007F;  // 127.0.0.1 as the bytes arrive
const char* const kBotNames[] = {"Ash", "Birch", "Cedar", "Elm", "Fir", "Hazel", "Larch", "Maple", "Oak", "Pine",
                                 "Rowan", "Willow"};

// Saturates instead of wrapping, since scores are 64-bit here and 32-bit on the wire:
// 3,000,000,000 goes out as 2,147,483,647, not as a negative number.
int32_t wire32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                     std::numeric_limits<int32_t>::max()));
}

// A GBK text cut to at most max bytes without splitting a two-byte character.
std::string cutGBK(const std::string& text, size_t max) {
    size_t end = 0;
    while (end < text.size()) {
        // A byte from 0x81 up starts a two-byte character. With max 31, fifteen such characters
        // fill 30 bytes and a sixteenth would need 32, so the cut falls at 30. A lone lead byte at
        // the end of the text is dropped as well.
        const size_t step = static_cast<uint8_t>(text[end]) >= 0x81 ? 2 : 1;
        if (end + step > max || end + step > text.size()) break;
        end += step;
    }
    return text.substr(0, end);
}

// The text's UTF-16 units and one zero unit, little-endian; returns the units written.
// (utf8_ucs2 gives room for more units than the text has: only those up to the zero go out.)
uint16_t appendUTF16(std::vector<uint8_t>& out, const std::string& utf8) {
    const std::vector<unsigned short> units = utf8_ucs2(utf8);
    const size_t count = static_cast<size_t>(ucs2_len(units.data())) + 1;
    for (size_t i = 0; i < count; ++i) {
        // Written byte by byte, so the order does not depend on the host: the unit 0x4E2D goes out
        // as 2D 4E.
        out.push_back(static_cast<uint8_t>(units[i] & 0xff));
        out.push_back(static_cast<uint8_t>(units[i] >> 8));
    }
    return static_cast<uint16_t>(count);
}

// Copies the record's memory as it stands, so T must be a plain struct whose layout is already the
// wire layout; padding or a pointer member would go out too.
template <class T>
void append(std::vector<uint8_t>& out, const T& record) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    out.insert(out.end(), bytes, bytes + sizeof record);
}

// Puts a decimal point radixPoint digits from the right; outside 1 to 9 digits the amount stays a
// plain integer. 1205 with two digits gives scale 100 and remainder 5, which is padded to "05" and
// yields "12.05".
std::string formatAmount(int64_t amount, int radixPoint) {
    if (radixPoint <= 0 || radixPoint > 9) return std::to_string(amount);
    int64_t scale = 1;
    for (int i = 0; i < radixPoint; ++i) scale *= 10;
    std::string fraction = std::to_string(amount % scale);
    fraction.insert(0, static_cast<size_t>(radixPoint) - std::min<size_t>(fraction.size(), radixPoint), '0');
    return std::to_string(amount / scale) + "." + fraction;
}

}  // namespace

// Tables are created in id order, so a table's id is also its index in m_tables; table() relies on
// this. A seed other than 0 makes the room's random choices repeatable.
CRoom::CRoom(HallContext& context, const HallRoom& room, CRoomScheduler& scheduler, const RoomSettings& settings)
    : m_context(context),
      m_room(room),
      m_shape(tableShapeOf(room.record.wKindID)),
      m_scheduler(scheduler),
      m_settings(settings),
      m_random(settings.seed ? settings.seed : std::random_device{}()) {
    for (uint16_t id = 0; id < m_shape.tableCount; ++id) m_tables.push_back(std::make_unique<CRoomTable>(*this, id));
}

// Password answers and visit steps hold tokens of this guard, so it is retired before the members
// they would touch are destroyed.
CRoom::~CRoom() { m_guard.retire(); }

bool CRoom::isTrial() const { return m_room.record.cbRoomClass == ROOM_CLASS_TRIAL; }

// Gives a number from 0 to bound - 1. Bound 0 is answered first, because bound - 1 would wrap to
// the largest 32-bit value.
uint32_t CRoom::random(uint32_t bound) {
    if (bound == 0) return 0;
    return std::uniform_int_distribution<uint32_t>(0, bound - 1)(m_random);
}

// The pointer survives growth of m_users, since the vector holds unique_ptrs and the records
// themselves do not move; it dies when leaveRoom drops the user.
RoomUser* CRoom::findUser(uint32_t userID) {
    for (const auto& user : m_users) {
        if (user->userID == userID) return user.get();
    }
    return nullptr;
}

// Null for an id beyond the tables. Callers use this with a user's tableID to tell whether the
// user sits anywhere, so INVALID_TABLE must stay above every real id.
CRoomTable* CRoom::table(uint16_t tableID) {
    return tableID < m_tables.size() ? m_tables[tableID].get() : nullptr;
}

// Takes the lock itself; code that already holds it must read m_users directly, as reportOnline
// does.
size_t CRoom::userCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_users.size();
}

size_t CRoom::checkingCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_sessions.begin(), m_sessions.end(),
                                             [](const auto& entry) { return entry.second.checking; }));
}

// Counts records that are not bots, so a player held offline until the end of a round is still
// included.
size_t CRoom::playerCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_users.begin(), m_users.end(), [](const auto& u) { return !u->bot; }));
}

// Reports bots and visitors along with players. It has to follow every change of m_users, as in
// enterBot, leaveRoom and finishLogon.
void CRoom::reportOnline() { m_context.online.set(m_room.record.wServerID, static_cast<uint32_t>(m_users.size())); }

// --- sending ------------------------------------------------------------------------------------

bool CRoom::sendTo(const RoomUser& user, int main, int sub, const void* data, int size) {
    // False for a bot or an offline player, whose connection is null.
    return user.connection && user.connection->send(main, sub, data, size);
}

// Reaches users in m_users only, so a connection that is still logging on hears nothing until
// finishLogon has added its record.
void CRoom::broadcast(int main, int sub, const void* data, int size) {
    for (const auto& user : m_users) {
        if (user->connection) user->connection->send(main, sub, data, size);
    }
}

// Sends the seat and status now in the record: set the fields first, then call this.
void CRoom::broadcastStatus(const RoomUser& user) {
    CMD_GR_UserStatus status{};
    status.dwUserID = user.userID;
    status.UserStatus.wTableID = user.tableID;
    status.UserStatus.wChairID = user.chairID;
    status.UserStatus.cbUserStatus = user.status;
    broadcast(MDM_GR_USER, SUB_GR_USER_STATUS, &status, sizeof status);
}

void CRoom::broadcastScore(const RoomUser& user) {
    CMD_GR_UserScore score{};
    score.dwUserID = user.userID;
    score.UserScore.lScore = wire32(user.score);
    score.UserScore.dwWinCount = user.winCount;
    score.UserScore.dwLostCount = user.lostCount;
    score.UserScore.dwDrawCount = user.drawCount;
    score.UserScore.dwFleeCount = user.fleeCount;
    score.UserScore.dwExperience = 0;
    broadcast(MDM_GR_USER, SUB_GR_USER_SCORE, &score, sizeof score);
}

// A count, then one status per table in id order; the entries carry no id, so the position alone
// tells which table is meant.
std::vector<uint8_t> CRoom::tableInfoBody() const {
    std::vector<uint8_t> body;
    CMD_GR_TableInfo head{};
    head.wTableCount = static_cast<uint16_t>(m_tables.size());
    append(body, head);
    for (const auto& table : m_tables) {
        tagTableStatus status{};
        status.cbTableLock = 0;
        status.cbPlayStatus = table->isPlaying() ? 1 : 0;
        append(body, status);
    }
    return body;
}

void CRoom::broadcastTableInfo() {
    const std::vector<uint8_t> body = tableInfoBody();
    broadcast(MDM_GR_STATUS, SUB_GR_TABLE_INFO, body.data(), static_cast<int>(body.size()));
}

// Builds a fixed head followed by one described item, the nick name. The same bytes serve the
// player's own record, the list of others and the announcement to the room.
std::vector<uint8_t> CRoom::userEnterBody(const RoomUser& user) const {
    tagUserInfoHead head{};
    head.wFaceID = user.faceID;
    head.dwUserID = user.userID;
    head.cbGender = user.gender;
    head.wTableID = user.tableID;
    head.wChairID = user.chairID;
    head.cbUserStatus = user.status;
    // Every user is shown with the loopback address, so no player's real address reaches the
    // others.
    head.dwClientAddr = kLoopbackAddress;
    head.lScore = wire32(user.score);
    head.dwWinCount = user.winCount;
    head.dwLostCount = user.lostCount;
    head.dwDrawCount = user.drawCount;
    head.dwFleeCount = user.fleeCount;
    head.dwGameID = user.gameID;
    std::vector<uint8_t> body;
    append(body, head);
    // The nick name with its terminator, at most the client's 32-byte field.
    const std::string nick = cutGBK(user.nickName, LEN_NICKNAME - 1);
    tagDataDescribe item{};
    // The size counts the terminating zero: "Ash 12" has 6 bytes and is described as 7.
    item.wDataSize = static_cast<uint16_t>(nick.size() + 1);
    item.wDataDescribe = DTP_GR_NICK_NAME;
    append(body, item);
    body.insert(body.end(), nick.begin(), nick.end());
    body.push_back(0);
    return body;
}

// --- users ------------------------------------------------------------------------------------------

RoomUser& CRoom::enterBot() {
    auto bot = std::make_unique<RoomUser>();
    uint32_t serial = 0;
    do {  // a serial that wrapped round skips the bots still in the room
        serial = ++m_nBotSerial;
        // Server id 5 and serial 1 give 0x80000000 | 0x28000 | 1 = 0x80028001. The loop ends once
        // no user in the room has the id.
        bot->userID = kBotUserBit | (static_cast<uint32_t>(m_room.record.wServerID) << 15) | (serial & kBotSerialMask);
    } while (findUser(bot->userID));
    bot->gameID = bot->userID;
    char name[LEN_NICKNAME];
    // The name is picked by the serial modulo the list length, so serial 1 becomes "Birch 1"; the
    // number shown is the unmasked serial.
    std::snprintf(name, sizeof name, "%s %u", kBotNames[serial % (sizeof kBotNames / sizeof kBotNames[0])],
                  static_cast<unsigned>(serial));
    bot->nickName = name;
    bot->faceID = static_cast<uint16_t>(serial % 8);
    bot->gender = static_cast<uint8_t>(serial % 2);
    const int32_t cellScore = m_room.record.lCellScore;  // by value: the record is packed
    const int64_t cell = std::max<int32_t>(1, cellScore);
    // Starts from the entry minimum or 1000 cells, whichever is larger, plus 0 to 999 cells. With
    // cell 10 and minimum 50000 the score lies between 50000 and 59990.
    bot->score = std::max<int64_t>(m_room.record.dwMinEnterScore, cell * 1000) + cell * random(1000);
    bot->bot = true;
    // Taken before the move: the unique_ptr changes owner, but the record keeps its address.
    RoomUser& entered = *bot;
    m_users.push_back(std::move(bot));
    const std::vector<uint8_t> body = userEnterBody(entered);
    broadcast(MDM_GR_USER, SUB_GR_USER_ENTER, body.data(), static_cast<int>(body.size()));
    reportOnline();
    return entered;
}

void CRoom::leaveRoom(uint32_t userID, bool announce) {
    const auto it = std::find_if(m_users.begin(), m_users.end(), [userID](const auto& u) { return u->userID == userID; });
    if (it == m_users.end()) return;
    std::unique_ptr<RoomUser> user = std::move(*it);
    // The record leaves m_users before the broadcast, so the leaver is not told of its own
    // departure; the local unique_ptr keeps it alive until the end of the method. Other references
    // to the user are invalid afterwards.
    m_users.erase(it);
    if (announce) {
        user->tableID = INVALID_TABLE;
        user->chairID = INVALID_CHAIR;
        user->status = US_NULL;
        broadcastStatus(*user);
    }
    reportOnline();
}

// --- connections ------------------------------------------------------------------------------------

void CRoom::onOpen(IConnection& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[connection.id()] = Session{&connection, 0};
    const int id = connection.id();
    // The timer looks the session up by id again, because the connection may have gone by then. A
    // logon whose password is still being checked has user id 0 too, so it is closed as well.
    m_scheduler.schedule(m_settings.logonTimeoutMs, [this, id] {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto it = m_sessions.find(id);
        if (it == m_sessions.end() || it->second.userID != 0) return;
        plat::log("CRoom: connection %d did not log on in time, closed", id);
        it->second.connection->close();  // from this thread close() only queues
    });
}

void CRoom::onClose(IConnection& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(connection.id());
    if (it == m_sessions.end()) return;
    const uint32_t userID = it->second.userID;
    // Erased first, so a password answer that arrives later finds no session and finishLogon
    // returns without touching the connection.
    m_sessions.erase(it);
    RoomUser* user = userID ? findUser(userID) : nullptr;
    if (!user) return;
    // Cleared before the table is told, so that broadcasts made from here on skip the closing
    // connection.
    user->connection = nullptr;
    if (CRoomTable* seatTable = table(user->tableID)) {
        // A player dropped in the middle of a round keeps the chair until its end, so that
        // logging on again brings the player back into it.
        if (seatTable->holdForReturn(*user)) return;
        seatTable->unseat(*user, US_NULL);
        // Not announced a second time: unseat was given US_NULL, the status that leaveRoom would
        // otherwise send.
        leaveRoom(userID, false);
    } else {
        leaveRoom(userID, true);
    }
}

bool CRoom::onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(connection.id());
    if (it == m_sessions.end()) return false;
    Session& session = it->second;
    if (session.userID == 0) {
        // Nothing but one logon, and nothing while it is checked.
        if (main != MDM_GR_LOGON || sub != SUB_GR_LOGON_USERID || session.checking) return false;
        return onLogon(session, body, size);
    }
    // A session whose user is no longer in the room gets a refusal, which closes the connection.
    RoomUser* user = findUser(session.userID);
    return user && onUserCommand(*user, main, sub, body, size);
}

bool CRoom::sendLogonFailure(IConnection& connection, int code, const std::string& text) {
    const std::string gbk = utf8_gbk(text);
    std::vector<uint8_t> body;
    CMD_GR_LogonFailure head{};
    head.lErrorCode = code;
    append(body, head);
    body.insert(body.end(), gbk.begin(), gbk.end());
    body.push_back(0);
    return connection.send(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, body.data(), static_cast<int>(body.size()));
}

bool CRoom::onLogon(Session& session, const uint8_t* body, int size) {
    // The exact size is required before the copy, so the memcpy cannot read past the body.
    if (size != static_cast<int>(sizeof(CMD_GR_LogonUserID))) return false;
    CMD_GR_LogonUserID logon{};
    std::memcpy(&logon, body, sizeof logon);
    // The digest must end inside its field; without a zero there, no end would exist for the
    // string built below.
    const void* end = std::memchr(logon.szPassword, '\0', sizeof logon.szPassword);
    if (!end) return false;
    PasswordCheck check;
    check.by = PasswordCheck::By::UserID;
    check.id = logon.dwUserID;
    check.digest.assign(static_cast<const char*>(logon.szPassword), static_cast<const char*>(end));
    check.address = session.connection->peerAddress();
    // Set under the lock that finishLogon also takes, so the answer clears it only after this
    // method is done. Until then onCommand refuses anything further from the connection.
    session.checking = true;
    // The slow hash runs on the hall's password workers; the answer comes back there.
    const int id = session.connection->id();
    m_context.passwords().check(std::move(check), [this, token = m_guard.token(), id](StoreResult result,
                                                                                      const StoreUser& stored) {
        CallbackGuard::run(token, [&] { finishLogon(id, result, stored); });
    });
    // True means only that the logon was accepted for checking; success or refusal is sent by
    // finishLogon.
    return true;
}

void CRoom::finishLogon(int connectionID, StoreResult result, const StoreUser& stored) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_sessions.find(connectionID);
    if (it == m_sessions.end()) return;  // gone while its password was checked
    Session& session = it->second;
    session.checking = false;
    // Valid while the session is in m_sessions: onClose takes this lock to remove it.
    IConnection& connection = *session.connection;
    // Every refusal ends the connection once its text is written (close() from this thread
    // only queues).
    const auto refuse = [&](int code, const std::string& text) {
        sendLogonFailure(connection, code, text);
        connection.close();
    };
    // Tested here and not when the logon arrives, because the room may close while the password is
    // being checked.
    if (m_bClosing) return refuse(1, roomtext::kRoomClosing);
    if (result != StoreResult::Ok) return refuse(2, roomtext::kBadCredentials);
    if (RoomUser* held = findUser(stored.userID)) {
        // Only a player left offline without a connection may take the old record back; a second
        // logon of a connected player is refused and the first one stays.
        if (held->bot || held->connection || held->status != US_OFFLINE) return refuse(3, roomtext::kAlreadyInRoom);
        return resumeUser(session, *held);
    }
    // The minimum does not apply to trial rooms, nor to a player who resumes a seat, which was
    // handled above.
    if (!isTrial() && stored.score < static_cast<int64_t>(m_room.record.dwMinEnterScore)) {
        char text[160];
        std::snprintf(text, sizeof text, roomtext::kNotEnoughScore,
                      formatAmount(m_room.record.dwMinEnterScore, m_context.config.radixPoint).c_str());
        return refuse(4, text);
    }

    auto user = std::make_unique<RoomUser>();
    user->userID = stored.userID;
    user->gameID = stored.gameID;
    // An empty profile name falls back to the account name. The record keeps GBK, which
    // userEnterBody writes out unchanged.
    user->nickName = utf8_gbk(stored.profile.text[1].empty() ? stored.account : stored.profile.text[1]);
    user->faceID = stored.faceID;
    user->gender = stored.gender;
    user->score = stored.score;
    user->connection = &connection;
    // From here on onCommand treats the connection as logged on, and the logon timer leaves it
    // alone.
    session.userID = user->userID;
    RoomUser& me = *user;

    sendLogonHead(connection, me);
    // The others hear of the player, who then joins the room's users.
    const std::vector<uint8_t> mine = userEnterBody(me);
    // Sent before the record joins m_users: the new player already got it from sendLogonHead and
    // would otherwise receive it twice.
    broadcast(MDM_GR_USER, SUB_GR_USER_ENTER, mine.data(), static_cast<int>(mine.size()));
    m_users.push_back(std::move(user));
    reportOnline();
    sendLogonTail(connection);
    plat::log("CRoom: user %u logged on to room %u", me.userID, static_cast<unsigned>(m_room.record.wServerID));
}

void CRoom::sendLogonHead(IConnection& connection, const RoomUser& me) {
    connection.markLoggedOn();
    connection.send(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS);
    connection.send(MDM_GR_CONFIG, SUB_GR_CONFIG_COLUMN);
    CMD_GR_ConfigServer config{};
    config.wTableCount = m_shape.tableCount;
    config.wChairCount = m_shape.chairCount;
    config.wServerType = 0;
    // Tells the client whether it may join a running table, from the same flag that the seating
    // code tests.
    config.dwServerRule = SR_FORFEND_TABLE_PASSWORD | (m_shape.dynamicJoin ? SR_ALLOW_DYNAMIC_JOIN : 0);
    connection.send(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, &config, sizeof config);
    connection.send(MDM_GR_CONFIG, SUB_GR_CONFIG_PROPERTY);
    CMD_GR_ConfigUserRight right{};
    connection.send(MDM_GR_CONFIG, SUB_GR_CONFIG_USER_RIGHT, &right, sizeof right);
    connection.send(MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH);

    // The player's own record first, then everyone else in the room.
    const std::vector<uint8_t> mine = userEnterBody(me);
    connection.send(MDM_GR_USER, SUB_GR_USER_ENTER, mine.data(), static_cast<int>(mine.size()));
    for (const auto& other : m_users) {
        // Matters for a resumed player, whose held record is already in m_users; a fresh logon is
        // not in the list yet.
        if (other.get() == &me) continue;
        const std::vector<uint8_t> record = userEnterBody(*other);
        connection.send(MDM_GR_USER, SUB_GR_USER_ENTER, record.data(), static_cast<int>(record.size()));
    }
}

void CRoom::sendLogonTail(IConnection& connection) {
    const std::vector<uint8_t> tables = tableInfoBody();
    connection.send(MDM_GR_STATUS, SUB_GR_TABLE_INFO, tables.data(), static_cast<int>(tables.size()));
    // Finish goes last, after the users and table states that the client needs to show the room.
    connection.send(MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
}

void CRoom::resumeUser(Session& session, RoomUser& held) {
    CRoomTable* seatTable = table(held.tableID);
    if (!seatTable) return;  // an offline user always holds a chair
    IConnection& connection = *session.connection;
    held.connection = &connection;
    session.userID = held.userID;
    // Set before sendLogonHead, which builds the player's own record from this field.
    held.status = US_PLAYING;  // the own record tells the client it is back in the round
    sendLogonHead(connection, held);
    // Comes after the head, since the resumed player is in m_users and connected again and so
    // receives this status too, by then with its own record at hand.
    broadcastStatus(held);
    sendLogonTail(connection);
    plat::log("CRoom: user %u is back at table %u", held.userID, static_cast<unsigned>(held.tableID));
}

void CRoom::sendRequestFailure(const RoomUser& user, const char* text) {
    const std::string gbk = utf8_gbk(text);
    std::vector<uint8_t> body(gbk.begin(), gbk.end());
    body.push_back(0);
    sendTo(user, MDM_GR_USER, SUB_GR_REQUEST_FAILURE, body.data(), static_cast<int>(body.size()));
}

// Callers have already made sure that an occupied chair is held by a bot that can go; the bot is
// released first so that the chair is empty when the player is seated.
void CRoom::seatAt(RoomUser& user, uint16_t tableID, uint16_t chairID) {
    CRoomTable* target = table(tableID);
    if (!target) return;
    if (target->userAt(chairID) != 0) target->releaseBot(chairID);
    target->seat(user, chairID);
}

void CRoom::seatAnywhere(RoomUser& user) {
    // A table where players sit comes first (a free chair, or one a bot gives up); then an
    // empty table, which brings its bots.
    for (const auto& candidate : m_tables) {
        // Skips tables without players, and running ones unless the game allows joining during a
        // round.
        if (candidate->playerCount() == 0 || (candidate->isPlaying() && !m_shape.dynamicJoin)) continue;
        uint16_t chair = candidate->freeChair();
        if (chair == INVALID_CHAIR) chair = candidate->botChairToGive();
        if (chair == INVALID_CHAIR) continue;
        seatAt(user, candidate->getTableID(), chair);
        return;
    }
    for (const auto& candidate : m_tables) {
        // Only a table with nobody on it qualifies, bots included, so chair 0 is known to be free.
        if (candidate->seatedCount() != 0) continue;
        seatAt(user, candidate->getTableID(), 0);
        return;
    }
    sendRequestFailure(user, roomtext::kNoFreeTable);
}

// False means a malformed or unknown command and costs the player the connection. A valid request
// that cannot be met returns true, either with a failure text or silently.
bool CRoom::onUserCommand(RoomUser& user, int main, int sub, const uint8_t* body, int size) {
    CRoomTable* myTable = table(user.tableID);
    switch (main) {
        case MDM_GR_LOGON:
            return false;  // logged on already
        case MDM_GR_USER:
            switch (sub) {
                case SUB_GR_USER_QUEUE_REQ:
                    if (!myTable && !m_bClosing) seatAnywhere(user);
                    return true;
                case SUB_GR_USER_SIT_REQ: {
                    if (size != static_cast<int>(sizeof(CMD_GR_UserSitDown))) return false;
                    CMD_GR_UserSitDown sit{};
                    std::memcpy(&sit, body, sizeof sit);
                    if (myTable || m_bClosing) return true;  // seated already: the game option follows
                    // One invalid half is enough to leave the choice of seat to the room.
                    if (sit.wTableID == INVALID_TABLE || sit.wChairID == INVALID_CHAIR) {
                        seatAnywhere(user);
                        return true;
                    }
                    CRoomTable* target = table(sit.wTableID);
                    // Chairs count from 0: with chairCount 4, chair 3 is the last one accepted.
                    // The ids come from the client, so they are checked before userAt is asked.
                    if (!target || sit.wChairID >= m_shape.chairCount) {
                        sendRequestFailure(user, roomtext::kSeatTaken);
                        return true;
                    }
                    const uint32_t holder = target->userAt(sit.wChairID);
                    const RoomUser* held = holder ? findUser(holder) : nullptr;
                    const bool open = !target->isPlaying() || m_shape.dynamicJoin;
                    // An empty chair has holder 0 and thus no held record. A chair with a bot
                    // counts as free unless that bot is playing; one with a player does not.
                    if (!open || (held && (!held->bot || held->status == US_PLAYING))) {
                        sendRequestFailure(user, roomtext::kSeatTaken);
                        return true;
                    }
                    seatAt(user, sit.wTableID, sit.wChairID);
                    return true;
                }
                case SUB_GR_USER_LOOKON_REQ:
                    if (size != static_cast<int>(sizeof(CMD_GR_UserLookon))) return false;
                    sendRequestFailure(user, roomtext::kNoLookon);
                    return true;
                case SUB_GR_USER_STANDUP_REQ:
                case SUB_GR_USER_LEAVE_REQ:
                    // The player gives up the chair but stays in the room as a free user; without
                    // a table the request does nothing.
                    if (myTable) myTable->unseat(user, US_FREE);
                    return true;
                case SUB_GR_USER_REPULSE_SIT:
                    // Accepted when the size fits, without any effect on the room.
                    return size == static_cast<int>(sizeof(CMD_GR_UserRepulseSit));
                case SUB_GR_USER_RULE:
                    return size >= static_cast<int>(sizeof(CMD_GR_UserRule));
                default:
                    return false;
            }
        case MDM_GR_MATCH:
            return sub == SUB_GR_MATCH_FEE && size == static_cast<int>(sizeof(CMD_GR_MatchFee));
        case MDM_GF_FRAME:
            switch (sub) {
                case SUB_GF_GAME_OPTION:
                    if (size != static_cast<int>(sizeof(CMD_GF_GameOption))) return false;
                    if (myTable) myTable->onGameOption(user);
                    return true;
                case SUB_GF_USER_READY:
                    if (myTable) myTable->onUserReady(user);
                    return true;
                case SUB_GF_LOOKON_CONFIG:
                    return size == static_cast<int>(sizeof(CMD_GF_LookonConfig));
                default:
                    return false;
            }
        case MDM_GF_GAME:
            // A message after the player left the table is late, not malformed.
            return myTable ? myTable->onGameMessage(user, sub, body, size) : true;
        default:
            return false;
    }
}

// --- closing ----------------------------------------------------------------------------------------

void CRoom::closeRoom() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set under the same lock as the rest, so a logon answered afterwards is refused, and seat
    // requests are ignored until reopen.
    m_bClosing = true;
    for (const auto& t : m_tables) t->closeForRoom(roomtext::kTableClosed);
    // Room for the head is reserved first and the text appended behind it; the head is copied in
    // last, because wLength is known only once the text is written.
    std::vector<uint8_t> body(sizeof(CMD_CM_SystemMessage));
    CMD_CM_SystemMessage head{};
    head.wType = SMT_CLOSE_ROOM | SMT_PROMPT;
    head.wLength = appendUTF16(body, roomtext::kRoomClosed);
    std::memcpy(body.data(), &head, sizeof head);
    // The loop depends on close() only queueing: onClose takes this lock and erases from
    // m_sessions, which must not happen during the walk.
    for (const auto& entry : m_sessions) {
        const Session& session = entry.second;
        // A connection that has not logged on may not have keyed its cipher: it gets nothing.
        if (session.userID != 0) {
            session.connection->send(MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE, body.data(), static_cast<int>(body.size()));
        }
        session.connection->close();  // from this (not the network) thread close() only queues
    }
}

void CRoom::reopen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Visitors do not come back by this alone; startVisitors has to be called again.
    m_bClosing = false;
}

// --- visitors ---------------------------------------------------------------------------------------

void CRoom::startVisitors() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_settings.visitorIntervalMs <= 0 || m_settings.maxVisitors <= 0) return;
    // A pending step is cancelled first, otherwise two chains of visits would run side by side.
    if (m_nVisitTask) m_scheduler.cancel(m_nVisitTask);
    scheduleVisit();
}

size_t CRoom::visitorCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visitors.size();
}

void CRoom::scheduleVisit() {
    // The guard is entered before the lock, because the mutex belongs to the room and may be used
    // only while the room exists.
    m_nVisitTask = m_scheduler.schedule(m_settings.visitorIntervalMs, [this, token = m_guard.token()] {
        CallbackGuard::run(token, [this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            visitStep();
        });
    });
}

void CRoom::visitStep() {
    // This task has fired, so its id is forgotten and startVisitors will not try to cancel it.
    m_nVisitTask = 0;
    if (m_bClosing) return;  // a reopened room starts them again
    const size_t max = static_cast<size_t>(m_settings.maxVisitors);
    // An empty list always gains a visitor and a full one always loses one; in between it is an
    // even chance. With maxVisitors 6, that means 1 to 5 visitors.
    const bool comes = m_visitors.empty() || (m_visitors.size() < max && random(2) == 0);
    if (comes) {
        m_visitors.push_back(enterBot().userID);
    } else {
        const size_t which = random(static_cast<uint32_t>(m_visitors.size()));
        const uint32_t userID = m_visitors[which];
        m_visitors.erase(m_visitors.begin() + static_cast<std::ptrdiff_t>(which));
        const RoomUser* visitor = findUser(userID);
        // leaveRoom requires a user without a chair, so a visitor found at a table is only struck
        // from the list.
        if (visitor && visitor->tableID == INVALID_TABLE) leaveRoom(userID);
    }
    // The next step is scheduled only when this one is done, so at most one is pending.
    scheduleVisit();
}

}  // namespace devhall
