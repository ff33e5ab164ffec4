/*
 * Answers room list requests, verifies users and pushes announcements to the verified connections.
 * Each connection has a Handler, which shares a Slot with the worker threads: a verify record
 * passes from onCommand through a queue to verifyLoop and the verifier, and finishVerify answers
 * it and adds the connection to m_verified. Two more threads close connections that stay silent
 * and repeat the announcements. Where a slot's mutex and m_mutex are both held, the slot's is
 * taken first; new code must keep that order. The room source and the verifiers are read without a
 * lock, so they have to be set before start.
 */
#include "apps/devhall/message/MessageServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace devhall {

namespace {

// Largest body one packet of the server carries.
constexpr int kMaxBody = 1023;

// Sends whole records only, as raw memory. With records of 6 bytes, 1023 / 6 gives 170 per packet,
// so 200 records go out as 170 and then 30. A record may not be larger than kMaxBody, or perPacket
// would be 0 and the loop would not advance. For an empty list, evenEmpty decides between a packet
// without a body and no packet at all.
template <class Record>
bool sendRecords(IConnection& connection, int main, int sub, const std::vector<Record>& records, bool evenEmpty) {
    constexpr size_t perPacket = kMaxBody / sizeof(Record);
    if (records.empty()) return evenEmpty ? connection.send(main, sub, nullptr, 0) : true;
    for (size_t first = 0; first < records.size(); first += perPacket) {
        const size_t count = std::min(perPacket, records.size() - first);
        if (!connection.send(main, sub, &records[first], static_cast<int>(count * sizeof(Record)))) return false;
    }
    return true;
}

bool isLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

// What the verify thread knows of a connection. The connection pointer is valid while it is
// not null: the handler clears it, under the mutex, in onClose, before the connection goes.
struct CMessageServer::Slot {
    // Guards the fields below. Whoever calls on connection holds it for the whole call, which
    // makes onClose wait and keeps the connection alive meanwhile.
    std::mutex mutex;
    IConnection* connection = nullptr;
    std::string address;    // the peer's
    bool pending = false;   // a record waits for the verify thread
    bool verified = false;  // in the announcement set
    bool spoke = false;     // a command arrived (the silence watch leaves it alone)
};

// The slot is held by shared_ptr because a queued verify or watch entry can outlive the handler.
// Such an entry then finds a null connection and leaves it at that.
class CMessageServer::Handler : public IConnectionHandler {
public:
    explicit Handler(CMessageServer& server) : m_server(server), m_slot(std::make_shared<Slot>()) {}

    void onOpen(IConnection& connection) override {
        {
            std::lock_guard<std::mutex> lock(m_slot->mutex);
            m_slot->connection = &connection;
            m_slot->address = connection.peerAddress();
        }
        m_server.watchSilent(m_slot);
    }

    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        {
            // Set before the command is looked at, so even one that is refused counts as having
            // spoken.
            std::lock_guard<std::mutex> lock(m_slot->mutex);
            m_slot->spoke = true;
        }
        if (main == MDM_MS_ROOM && sub == SUB_MS_ROOM_LIST) {
            if (size != 0) return false;
            const MessageRooms rooms = m_server.currentRooms();
            return sendRecords(connection, MDM_MS_ROOM, SUB_MS_ROOM_LIST, rooms.online, true) &&
                   sendRecords(connection, MDM_MS_ROOM, SUB_MS_MATCH_ROOM, rooms.matches, false);
        }
        if (main == MDM_MS_VERIFY && sub == SUB_MS_VERIFY) {
            CMD_MS_Verify record;
            if (!isWellFormedVerify(body, size, record)) {
                // The refusal goes out before the connection closes.
                connection.send(MDM_MS_VERIFY, SUB_MS_VERIFY_FAILURE);
                connection.close();
                return true;
            }
            {
                // A second record sent while the first is undecided ends the connection. Once
                // finishVerify has cleared pending, a further record is taken again.
                std::lock_guard<std::mutex> lock(m_slot->mutex);
                if (m_slot->pending) return false;  // one record at a time
                m_slot->pending = true;
            }
            m_server.queueVerify(m_slot, record);
            return true;
        }
        return false;
    }

    // The slot is cleared before the set is updated. A verify that finishes in between sees the
    // null connection and cannot put it back into m_verified after its removal.
    void onClose(IConnection& connection) override {
        bool wasVerified = false;
        {
            std::lock_guard<std::mutex> lock(m_slot->mutex);
            wasVerified = m_slot->verified;
            m_slot->verified = false;
            m_slot->connection = nullptr;
        }
        if (wasVerified) m_server.removeVerified(&connection);
    }

private:
    CMessageServer& m_server;
    std::shared_ptr<Slot> m_slot;
};

CMessageServer::CMessageServer() = default;

// An asynchronous answer can still be outstanding when stop returns. It runs through the guard's
// token, so the guard is retired here before the members go.
CMessageServer::~CMessageServer() {
    stop();
    m_guard.retire();
}

void CMessageServer::setRooms(MessageRooms rooms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rooms = std::move(rooms);
}

// A room source takes precedence over the rooms given to setRooms. It is called without m_mutex,
// so a slow source does not hold up announcements.
MessageRooms CMessageServer::currentRooms() {
    if (m_roomSource) return m_roomSource();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rooms;
}

void CMessageServer::queueVerify(std::shared_ptr<Slot> slot, const CMD_MS_Verify& record) {
    {
        std::lock_guard<std::mutex> lock(m_verifyMutex);
        m_verifyQueue.push_back({std::move(slot), record});
    }
    m_verifyWake.notify_one();
}

// Takes one record at a time and releases the queue's lock during the check, so queueVerify and
// stop need not wait for it. With the asynchronous verifier the loop moves on at once, and answers
// may come in another order than the records. Records still queued at stop are dropped unanswered.
void CMessageServer::verifyLoop() {
    std::unique_lock<std::mutex> lock(m_verifyMutex);
    for (;;) {
        m_verifyWake.wait(lock, [this] { return m_bVerifyStop || !m_verifyQueue.empty(); });
        if (m_bVerifyStop) return;
        PendingVerify pending = std::move(m_verifyQueue.front());
        m_verifyQueue.pop_front();
        lock.unlock();
        if (m_asyncVerifier) {
            std::string address;
            {
                std::lock_guard<std::mutex> slotLock(pending.slot->mutex);
                address = pending.slot->address;
            }
            const uint32_t userID = pending.record.dwUserID;
            const std::string digest(pending.record.szPassword);
            // The lambda copies pending, and with it the shared slot, so the slot exists whenever
            // the answer comes.
            m_asyncVerifier(userID, digest, address, [this, token = m_guard.token(), pending](bool accepted) {
                CallbackGuard::run(token, [&] { finishVerify(pending, accepted); });
            });
        } else {
            bool accepted = true;
            if (m_verifier) accepted = m_verifier(pending.record.dwUserID, std::string(pending.record.szPassword));
            finishVerify(pending, accepted);
        }
        lock.lock();
    }
}

// Runs on the verify thread or on whichever thread the asynchronous verifier answers. The slot's
// mutex is held to the end, so onClose cannot take the connection away between the null check and
// the last send.
void CMessageServer::finishVerify(const PendingVerify& pending, bool accepted) {
    Slot& slot = *pending.slot;
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.pending = false;
    if (slot.connection == nullptr) return;  // closed while its record waited
    if (!accepted) {
        slot.connection->send(MDM_MS_VERIFY, SUB_MS_VERIFY_FAILURE);
        slot.connection->close();
        return;
    }
    // The success and the joining of the announcement set happen under the set's lock, as
    // one step for pushAnnouncement: a client that has read the success gets every
    // announcement pushed after it, and none arrives before the success.
    std::lock_guard<std::mutex> verifiedLock(m_mutex);
    slot.connection->markLoggedOn();
    slot.connection->send(MDM_MS_VERIFY, SUB_MS_VERIFY_SUCCESS);
    for (const CMD_MSG_GONGGAO& record : m_afterVerify) {
        slot.connection->send(MDM_MS_VERIFY, SUB_MS_ANNOUNCEMENT, &record, static_cast<int>(sizeof(record)));
    }
    // A connection that verifies a second time gets the success again but is already in the set.
    if (!slot.verified) {
        slot.verified = true;
        m_verified.insert(slot.connection);
    }
}

// Checks size, tag, a nonzero user ID, lower-case hex digits up to the last place of szPassword, a
// zero in that place and zeros in szReserved. The terminator matters later: verifyLoop builds a
// std::string from szPassword. The body is copied first because it need not be aligned for the
// record; out is overwritten even when the content is then refused.
bool CMessageServer::isWellFormedVerify(const uint8_t* body, int size, CMD_MS_Verify& out) {
    if (body == nullptr || size != static_cast<int>(sizeof(CMD_MS_Verify))) return false;
    std::memcpy(&out, body, sizeof(out));
    if (out.dwTag != MS_VERIFY_TAG || out.dwUserID == 0) return false;
    for (size_t i = 0; i + 1 < LEN_MS_MD5; ++i) {
        if (!isLowerHex(out.szPassword[i])) return false;
    }
    if (out.szPassword[LEN_MS_MD5 - 1] != '\0') return false;
    return std::all_of(std::begin(out.szReserved), std::end(out.szReserved), [](char c) { return c == '\0'; });
}

// The record starts zeroed and at most limit bytes are copied, so the text stays terminated. If
// the limit were 5, three two-byte characters would be cut after the second: length goes 2, 4, and
// 6 is too much. A lead byte without its second byte at the end is dropped.
CMD_MSG_GONGGAO CMessageServer::makeAnnouncement(uint8_t kind, const std::string& gbkText) {
    CMD_MSG_GONGGAO record{};
    record.cbType = kind;
    // Walk whole GBK characters (a byte of 0x81 or more leads a two-byte character) so that
    // a cut never leaves half of one.
    const size_t limit = LEN_MS_ANNOUNCEMENT - 1;
    size_t length = 0;
    while (length < gbkText.size()) {
        const unsigned char lead = static_cast<unsigned char>(gbkText[length]);
        if (lead == 0) break;
        const size_t width = lead >= 0x81 ? 2 : 1;
        if (length + width > limit || length + width > gbkText.size()) break;
        length += width;
    }
    std::memcpy(record.szText, gbkText.data(), length);
    return record;
}

// Returns how many connections took the packet; an unknown kind reaches nobody and gives 0.
int CMessageServer::pushAnnouncement(uint8_t kind, const std::string& gbkText) {
    if (kind != MS_ANNOUNCEMENT_NORMAL && kind != MS_ANNOUNCEMENT_URGENT) return 0;
    const CMD_MSG_GONGGAO record = makeAnnouncement(kind, gbkText);
    int sent = 0;
    // Held while sending: a connection leaves the set (in its onClose) before it goes away.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (IConnection* connection : m_verified) {
        if (connection->send(MDM_MS_VERIFY, SUB_MS_ANNOUNCEMENT, &record, static_cast<int>(sizeof(record)))) ++sent;
    }
    return sent;
}

void CMessageServer::removeVerified(IConnection* connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_verified.erase(connection);
}

int CMessageServer::verifiedCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_verified.size());
}

std::string CMessageServer::error() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

bool CMessageServer::start(const Options& options) {
    {
        // Built before the network thread starts, so the first verified connection already gets
        // the full list. Entries of an unknown kind are left out.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_afterVerify.clear();
        for (const auto& [kind, text] : options.afterVerify) {
            if (kind == MS_ANNOUNCEMENT_NORMAL || kind == MS_ANNOUNCEMENT_URGENT) {
                m_afterVerify.push_back(makeAnnouncement(kind, text));
            }
        }
    }
    // The verify thread and the silence watch first: the network thread hands them work from
    // its first connection on.
    if (!m_verifyThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_verifyMutex);
            m_bVerifyStop = false;
            m_verifyQueue.clear();
        }
        m_verifyThread = std::thread(&CMessageServer::verifyLoop, this);
    }
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        m_bWatchStop = false;
        m_watchQueue.clear();
        // Zero or a negative option turns the watch off: watchSilent then queues nothing and no
        // watch thread is started.
        m_silentTimeout = std::chrono::milliseconds(options.silentTimeoutMs > 0 ? options.silentTimeoutMs : 0);
    }
    if (options.silentTimeoutMs > 0 && !m_watchThread.joinable()) {
        m_watchThread = std::thread(&CMessageServer::watchLoop, this);
    }
    CPacketServer::Options serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    static_cast<ConnectionLimits&>(serverOptions) = options;
    if (!m_server.start(serverOptions, [this] { return std::make_unique<Handler>(*this); })) {
        {
            // Kept before stop runs, so that error() can tell the caller why the start failed.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = m_server.error();
        }
        stop();
        return false;
    }
    // The timer comes last, once the server listens. Without texts it must not run, since
    // timerLoop indexes the list and divides by its size.
    if (options.announcementIntervalMs > 0 && !options.announcements.empty() && !m_timer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_timerMutex);
            m_bTimerStop = false;
        }
        m_timer = std::thread(&CMessageServer::timerLoop, this, options.announcementIntervalMs, options.announcements);
    }
    return true;
}

// Each thread is joined only if it runs, so stop also serves a start that failed halfway and may
// be called again by the destructor.
void CMessageServer::stop() {
    if (m_timer.joinable()) {
        {
            // The flag changes under the mutex; otherwise it could be set between the timer's
            // check and its sleep, and the wake-up would be lost.
            std::lock_guard<std::mutex> lock(m_timerMutex);
            m_bTimerStop = true;
        }
        m_timerWake.notify_all();
        m_timer.join();
    }
    // The packet server first: every connection is closed (its slot forgotten) before the
    // verify thread, which may be inside a slow check, is asked to end.
    m_server.stop();
    if (m_watchThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_watchMutex);
            m_bWatchStop = true;
            m_watchQueue.clear();
        }
        m_watchWake.notify_all();
        m_watchThread.join();
    }
    if (m_verifyThread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_verifyMutex);
            m_bVerifyStop = true;
            m_verifyQueue.clear();
        }
        m_verifyWake.notify_all();
        m_verifyThread.join();
    }
}

void CMessageServer::watchSilent(std::shared_ptr<Slot> slot) {
    {
        std::lock_guard<std::mutex> lock(m_watchMutex);
        if (m_silentTimeout.count() == 0 || m_bWatchStop) return;
        m_watchQueue.emplace_back(std::chrono::steady_clock::now() + m_silentTimeout, std::move(slot));
    }
    m_watchWake.notify_one();
}

// Entries of connections that spoke or closed are not removed early; they come up at their
// deadline and are passed over. With a timeout of 5000 ms, connections opened at 0 and 2000 fall
// due at 5000 and 7000. After each wait the loop starts over, because stop may have emptied the
// queue.
void CMessageServer::watchLoop() {
    std::unique_lock<std::mutex> lock(m_watchMutex);
    while (!m_bWatchStop) {
        if (m_watchQueue.empty()) {
            m_watchWake.wait(lock);
            continue;
        }
        // One timeout for all: the queue is in the order of the deadlines.
        const auto due = m_watchQueue.front().first;
        if (std::chrono::steady_clock::now() < due) {
            m_watchWake.wait_until(lock, due);
            continue;
        }
        const std::shared_ptr<Slot> slot = std::move(m_watchQueue.front().second);
        m_watchQueue.pop_front();
        // Released before the slot's mutex is taken, so a busy slot does not block onOpen of other
        // connections in watchSilent.
        lock.unlock();
        {
            std::lock_guard<std::mutex> slotLock(slot->mutex);
            // From this thread close() only queues the close on the network thread.
            if (slot->connection && !slot->spoke) slot->connection->close();
        }
        lock.lock();
    }
}

// The first text goes out after one full interval, then the texts take turns: with two of them
// next runs 0, 1, 0. wait_for returns true only when stop has set the flag, which ends the loop
// without waiting out the interval. The lock is released while sending so that stop can set the
// flag meanwhile.
void CMessageServer::timerLoop(int intervalMs, std::vector<std::string> texts) {
    size_t next = 0;
    std::unique_lock<std::mutex> lock(m_timerMutex);
    while (!m_timerWake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_bTimerStop; })) {
        lock.unlock();
        pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, texts[next]);
        next = (next + 1) % texts.size();
        lock.lock();
    }
}

}  // namespace devhall
