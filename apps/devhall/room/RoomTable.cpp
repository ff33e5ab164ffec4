/*
 * Runs the seating and the rounds of one table, between the room, which owns the user records, and
 * the game, which knows the rules. Chairs hold user ids, and each access looks the user up in the
 * room again. Readiness leads through tryStart into a round, and the ways a round ends all pass
 * through endRound, which resets statuses and timers. Delayed work carries ids and the epoch
 * instead of pointers, takes the room's lock when it runs, and checks that its target still
 * applies.
 */
#include "apps/devhall/room/RoomTable.h"

#include <algorithm>
#include <cstring>

#include "apps/devhall/room/Room.h"
#include "engine/base/Log.h"
#include "net/TextConvert.h"

namespace devhall {

namespace {

constexpr int kMaxGameBody = 1008;  // what the client's kernel accepts

// Playing, or offline in the chair: part of the running round.
bool inRound(const RoomUser& user) { return user.status == US_PLAYING || user.status == US_OFFLINE; }

}  // namespace

CRoomTable::CRoomTable(CRoom& room, uint16_t tableID)
    : m_room(room), m_wTableID(tableID), m_chairs(room.shape().chairCount, 0) {
    // Created in the body, when the chairs already have their size, because the game receives this
    // table as its frame.
    m_game = createTableGame(room.room().record.wKindID, *this);
}

CRoomTable::~CRoomTable() {
    for (const auto& timer : m_timers) m_room.scheduler().cancel(timer.second);
}

RoomUser* CRoomTable::userInChair(uint16_t chair) const {
    const uint32_t id = userAt(chair);
    return id ? m_room.findUser(id) : nullptr;
}

size_t CRoomTable::playerCount() const {
    size_t n = 0;
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        const RoomUser* user = userInChair(chair);
        if (user && !user->bot) ++n;
    }
    return n;
}

size_t CRoomTable::seatedCount() const {
    return static_cast<size_t>(std::count_if(m_chairs.begin(), m_chairs.end(), [](uint32_t id) { return id != 0; }));
}

uint16_t CRoomTable::freeChair() const {
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        if (m_chairs[chair] == 0) return chair;
    }
    return INVALID_CHAIR;
}

uint16_t CRoomTable::botChairToGive() const {
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        const RoomUser* user = userInChair(chair);
        if (user && user->bot && user->status != US_PLAYING) return chair;
    }
    return INVALID_CHAIR;
}

void CRoomTable::setStatus(RoomUser& user, uint8_t status) {
    user.status = status;
    m_room.broadcastStatus(user);
}

void CRoomTable::seat(RoomUser& user, uint16_t chair) {
    if (chair >= m_chairs.size() || m_chairs[chair] != 0) return;
    // Read before the chair is filled; afterwards the player would count too and the table would
    // never look empty.
    const bool bringBots = !user.bot && playerCount() == 0;
    m_chairs[chair] = user.userID;
    user.tableID = m_wTableID;
    user.chairID = chair;
    setStatus(user, US_SIT);
    if (user.bot) {
        scheduleBotReady(user);
        return;
    }
    if (!bringBots) return;
    // The recursive seat call returns in its bot branch, so it goes one level deep. With 4 chairs,
    // botCount 3 and the player in chair 2, the bots take chairs 0, 1 and 3.
    for (uint16_t n = 0; n < m_room.shape().botCount; ++n) {
        const uint16_t free = freeChair();
        if (free == INVALID_CHAIR) break;
        RoomUser& bot = m_room.enterBot();
        seat(bot, free);
    }
}

void CRoomTable::unseat(RoomUser& user, uint8_t newStatus) {
    if (user.tableID != m_wTableID || user.chairID >= m_chairs.size() || m_chairs[user.chairID] != user.userID) return;
    const uint16_t chair = user.chairID;
    // Must be worked out before setStatus overwrites the status that inRound reads. An offline
    // user counts as in the round too.
    const bool leavesRound = m_bPlaying && inRound(user);
    m_chairs[chair] = 0;
    user.tableID = INVALID_TABLE;
    user.chairID = INVALID_CHAIR;
    setStatus(user, newStatus);
    if (leavesRound && !user.bot) ++user.fleeCount;
    m_game->onUserLeave(chair, leavesRound);
    // The game may end the round inside onUserLeave, so the player count and m_bPlaying are read
    // afresh here.
    if (playerCount() == 0) {
        closeTable();
    } else if (!m_bPlaying) {
        tryStart();  // the one who left may have been the last not ready
    }
}

bool CRoomTable::holdForReturn(RoomUser& user) {
    if (!m_bPlaying || user.bot || user.status != US_PLAYING || user.tableID != m_wTableID) return false;
    // An offline user keeps the chair and still passes inRound, so concludeRound applies wins and
    // losses to the user as to those connected.
    setStatus(user, US_OFFLINE);
    return true;
}

void CRoomTable::releaseBot(uint16_t chair) {
    RoomUser* bot = userInChair(chair);
    if (!bot || !bot->bot) return;
    const uint32_t id = bot->userID;
    // The bot leaves the room directly (status 0 with its chair given up).
    m_chairs[chair] = 0;
    bot->tableID = INVALID_TABLE;
    bot->chairID = INVALID_CHAIR;
    m_game->onUserLeave(chair, false);
    m_room.leaveRoom(id);
}

void CRoomTable::closeTable() {
    if (m_bPlaying) {
        // Cleared before endRound, which may unseat the last offline player and so come back into
        // closeTable; the nested call then finds no round to end.
        m_bPlaying = false;
        endRound();
    }
    // Also changed when no round was running, so that bot messages sent between rounds go stale.
    // endRound may have bumped it already, which does no harm: the value is compared for equality,
    // not counted.
    ++m_nEpoch;
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        const RoomUser* user = userInChair(chair);
        if (user && user->bot) releaseBot(chair);
    }
}

void CRoomTable::closeForRoom(const std::string& text) {
    if (playerCount() == 0) return;
    if (m_bPlaying) {
        m_bPlaying = false;
        endRound();
        m_room.broadcastTableInfo();
    }
    sendTableMessage(text);
}

void CRoomTable::scheduleBotReady(const RoomUser& bot) {
    CRoom* room = &m_room;
    const uint16_t tableID = m_wTableID;
    const uint32_t botID = bot.userID;
    // The task holds ids because the table or the bot may be gone when it runs. The US_SIT check
    // makes a second task for the same bot harmless: once the bot is ready or playing, it does
    // nothing.
    m_room.scheduler().schedule(m_room.settings().botDelayMs, [room, tableID, botID] {
        std::lock_guard<std::mutex> lock(room->mutex());
        CRoomTable* table = room->table(tableID);
        RoomUser* user = room->findUser(botID);
        if (!table || !user || user->tableID != tableID || user->status != US_SIT) return;
        table->onUserReady(*user);
    });
}

void CRoomTable::onUserReady(RoomUser& user) {
    if (user.tableID != m_wTableID || user.status != US_SIT) return;
    if (!m_game->onUserReady(user.chairID)) return;
    setStatus(user, US_READY);
    tryStart();
}

// One seated user who is not ready holds back the start, bots included; empty chairs are skipped.
// With minPlayers 2 and ready users in chairs 0 and 2, the game starts with {0, 2}.
void CRoomTable::tryStart() {
    if (m_bPlaying || playerCount() == 0) return;
    std::vector<uint16_t> chairs;
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        const RoomUser* user = userInChair(chair);
        if (!user) continue;
        if (user->status != US_READY) return;
        chairs.push_back(chair);
    }
    if (chairs.size() < std::max<uint16_t>(1, m_room.shape().minPlayers)) return;
    // Set before the game hears of the start: concludeRound and dismissRound return at once
    // without it, so a game that ends the round within onGameStart would have no effect.
    m_bPlaying = true;
    for (uint16_t chair : chairs) setStatus(*userInChair(chair), US_PLAYING);
    m_room.broadcastTableInfo();
    m_game->onGameStart(chairs);
}

void CRoomTable::onGameOption(RoomUser& user) {
    if (user.tableID != m_wTableID) return;
    CMD_GF_GameStatus status{};
    status.cbGameStatus = m_cbGameStatus;
    status.cbAllowLookon = 0;
    m_room.sendTo(user, MDM_GF_FRAME, SUB_GF_GAME_STATUS, &status, sizeof status);
    m_game->sendGameScene(user.chairID);
}

bool CRoomTable::onGameMessage(RoomUser& user, int sub, const uint8_t* data, int size) {
    // A message from a user who is not at this table is dropped but answered with true; false
    // comes from the game alone.
    if (user.tableID != m_wTableID) return true;
    return m_game->onGameMessage(user.chairID, sub, data, size);
}

int32_t CRoomTable::getCellScore() const { return m_room.room().record.lCellScore; }

bool CRoomTable::isBotChair(uint16_t chair) const {
    const RoomUser* user = userInChair(chair);
    return user && user->bot;
}

int64_t CRoomTable::getChairScore(uint16_t chair) const {
    const RoomUser* user = userInChair(chair);
    return user ? user->score : 0;
}

bool CRoomTable::sendGameMessage(uint16_t chair, int sub, const void* data, int size) {
    RoomUser* user = userInChair(chair);
    // A null data pointer is accepted for an empty body only.
    if (!user || size < 0 || size > kMaxGameBody || (size > 0 && !data)) return false;
    if (!user->bot) return m_room.sendTo(*user, MDM_GF_GAME, sub, data, size);
    // A bot gets its message after the bot delay, while the round that sent it runs.
    CRoom* room = &m_room;
    const uint16_t tableID = m_wTableID;
    const uint32_t botID = user->userID;
    const uint64_t epoch = m_nEpoch;
    // The bytes are copied because the task runs after this call has returned, when the caller's
    // buffer may be gone.
    std::vector<uint8_t> body(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    m_room.scheduler().schedule(m_room.settings().botDelayMs, [room, tableID, chair, botID, epoch, sub,
                                                                body = std::move(body)] {
        std::lock_guard<std::mutex> lock(room->mutex());
        CRoomTable* table = room->table(tableID);
        // The epoch rejects messages of an ended round; the user id rejects a chair that has since
        // been emptied or given to someone else.
        if (!table || table->m_nEpoch != epoch || table->userAt(chair) != botID) return;
        table->m_game->onBotMessage(chair, sub, body.data(), static_cast<int>(body.size()));
    });
    return true;
}

void CRoomTable::sendGameMessageAll(int sub, const void* data, int size) {
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        if (m_chairs[chair] != 0) sendGameMessage(chair, sub, data, size);
    }
}

bool CRoomTable::sendFrameMessage(uint16_t chair, int sub, const void* data, int size) {
    RoomUser* user = userInChair(chair);
    if (!user || user->bot || size < 0 || size > kMaxGameBody) return false;
    return m_room.sendTo(*user, MDM_GF_FRAME, sub, data, size);
}

void CRoomTable::concludeRound(const std::vector<int64_t>& changes) {
    if (!m_bPlaying) return;
    // Scores are applied before endRound, since inRound depends on the playing and offline
    // statuses that endRound clears.
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        RoomUser* user = userInChair(chair);
        if (!user || !inRound(*user)) continue;
        // Chairs beyond the end of changes get 0: with {50, -20} and a third user in chair 2, that
        // user is counted as a draw.
        const int64_t change = chair < changes.size() ? changes[chair] : 0;
        if (change > 0) ++user->winCount;
        if (change < 0) ++user->lostCount;
        if (change == 0) ++user->drawCount;
        // A player's change outside a trial room goes through the store, and the score kept is the
        // one the store returns. If it refuses, the score stays as it was, though the win or loss
        // is already counted.
        if (change != 0 && !user->bot && !m_room.isTrial()) {
            StoreUser after;
            const StoreResult result = m_room.store().changeScore(user->userID, change, after);
            if (result == StoreResult::Ok) {
                user->score = after.score;
            } else {
                plat::log("CRoomTable: score change %lld of user %u refused (%d)", static_cast<long long>(change),
                          user->userID, static_cast<int>(result));
            }
        } else {
            // Bots and trial rooms change the score in memory only, never below zero: 30 with a
            // change of -50 becomes 0. A player's change of 0 passes here too and leaves a
            // non-negative score alone.
            user->score = std::max<int64_t>(0, user->score + change);
        }
        m_room.broadcastScore(*user);
    }
    m_bPlaying = false;
    endRound();
    m_room.broadcastTableInfo();
}

void CRoomTable::dismissRound(const std::string& text) {
    if (!m_bPlaying) return;
    // Cleared without touching scores or win counts, unlike concludeRound.
    m_bPlaying = false;
    endRound();
    m_room.broadcastTableInfo();
    if (!text.empty()) sendTableMessage(text);
}

void CRoomTable::endRound() {
    // Cancelling is not enough: a timer task the scheduler has already taken out may be waiting
    // for the room's lock. It then finds another epoch and does nothing.
    ++m_nEpoch;
    for (const auto& timer : m_timers) m_room.scheduler().cancel(timer.second);
    m_timers.clear();
    m_cbGameStatus = GAME_STATUS_FREE;
    // Collected as ids and handled after onRoundEnd, so the game still sees these users in their
    // chairs when it is told of the end. Removing them inside the loop would change the chairs
    // being walked.
    std::vector<uint32_t> gone;  // offline through the round's end: they leave now
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        RoomUser* user = userInChair(chair);
        if (user && user->status == US_PLAYING) setStatus(*user, US_SIT);
        if (user && user->status == US_OFFLINE) gone.push_back(user->userID);
    }
    m_game->onRoundEnd();
    for (uint32_t id : gone) {
        RoomUser* user = m_room.findUser(id);
        if (!user) continue;
        // m_bPlaying is already false here, so this does not count as fleeing. If it was the last
        // player, unseat closes the table and its bots go.
        unseat(*user, US_NULL);
        m_room.leaveRoom(id, false);
    }
    // Walks the chairs anew, since the departures above may have released the bots.
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        RoomUser* user = userInChair(chair);
        if (user && user->bot && user->status == US_SIT) scheduleBotReady(*user);
    }
}

void CRoomTable::sendTableMessage(const std::string& text) {
    // The text's units and one zero unit (utf8_ucs2 gives room for more than the text has).
    const std::vector<unsigned short> units = utf8_ucs2(text);
    // Counts the closing zero, and wLength carries this count in units, not bytes. For "Hi" it is
    // 3, and the body is the header plus 6 bytes.
    const size_t count = static_cast<size_t>(ucs2_len(units.data())) + 1;
    std::vector<uint8_t> body(sizeof(CMD_CM_SystemMessage) + count * 2, 0);
    CMD_CM_SystemMessage head{};
    head.wType = SMT_TABLE;
    head.wLength = static_cast<uint16_t>(count);
    std::memcpy(body.data(), &head, sizeof head);
    for (size_t i = 0; i < count; ++i) {
        // Low byte first: the unit 0x0048 is written as 48 00.
        body[sizeof head + 2 * i] = static_cast<uint8_t>(units[i] & 0xff);
        body[sizeof head + 2 * i + 1] = static_cast<uint8_t>(units[i] >> 8);
    }
    for (uint16_t chair = 0; chair < m_chairs.size(); ++chair) {
        RoomUser* user = userInChair(chair);
        if (user && !user->bot) {
            m_room.sendTo(*user, MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, body.data(), static_cast<int>(body.size()));
        }
    }
}

void CRoomTable::setTimer(int timerID, int delayMs) {
    // An id has one pending timer at a time; setting it again replaces the earlier one.
    killTimer(timerID);
    CRoom* room = &m_room;
    const uint16_t tableID = m_wTableID;
    const uint64_t epoch = m_nEpoch;
    const uint64_t task = m_room.scheduler().schedule(delayMs, [room, tableID, epoch, timerID] {
        std::lock_guard<std::mutex> lock(room->mutex());
        CRoomTable* table = room->table(tableID);
        if (!table || table->m_nEpoch != epoch) return;
        // Erased before onTimer, so that the game can set the same timer again from inside the
        // call without losing the new entry.
        table->m_timers.erase(timerID);
        table->m_game->onTimer(timerID);
    });
    // A task id of 0 means the scheduler is stopped and dropped the task, so there is nothing to
    // cancel later.
    if (task != 0) m_timers[timerID] = task;
}

void CRoomTable::killTimer(int timerID) {
    const auto it = m_timers.find(timerID);
    if (it == m_timers.end()) return;
    m_room.scheduler().cancel(it->second);
    m_timers.erase(it);
}

uint32_t CRoomTable::random(uint32_t bound) { return m_room.random(bound); }

int CRoomTable::getTurnTimeoutMs() const { return m_room.settings().turnTimeoutMs; }

bool CRoomTable::isTrialRoom() const { return m_room.isTrial(); }

}  // namespace devhall
