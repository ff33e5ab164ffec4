#include "apps/devhall/message/MessageServer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace devhall {

namespace {

enum class Stage { Fresh, RoomList, Verified };

// Largest body one packet of the server carries.
constexpr int kMaxBody = 1023;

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

class CMessageServer::Handler : public IConnectionHandler {
public:
    explicit Handler(CMessageServer& server) : m_server(server) {}

    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        if (main == MDM_MS_ROOM && sub == SUB_MS_ROOM_LIST) {
            if (size != 0) return false;
            if (m_stage == Stage::Fresh) m_stage = Stage::RoomList;
            const MessageRooms rooms = m_server.currentRooms();
            return sendRecords(connection, MDM_MS_ROOM, SUB_MS_ROOM_LIST, rooms.online, true) &&
                   sendRecords(connection, MDM_MS_ROOM, SUB_MS_MATCH_ROOM, rooms.matches, false);
        }
        if (main == MDM_MS_VERIFY && sub == SUB_MS_VERIFY) {
            CMD_MS_Verify record;
            if (!isWellFormedVerify(body, size, record) || !m_server.verify(record)) {
                // The refusal goes out before the connection closes.
                connection.send(MDM_MS_VERIFY, SUB_MS_VERIFY_FAILURE);
                connection.close();
                return true;
            }
            if (!connection.send(MDM_MS_VERIFY, SUB_MS_VERIFY_SUCCESS)) return false;
            if (m_stage != Stage::Verified) {
                m_stage = Stage::Verified;
                m_server.addVerified(&connection);
            }
            return true;
        }
        return false;
    }

    void onClose(IConnection& connection) override {
        if (m_stage == Stage::Verified) m_server.removeVerified(&connection);
    }

private:
    CMessageServer& m_server;
    Stage m_stage = Stage::Fresh;
};

CMessageServer::CMessageServer() = default;

CMessageServer::~CMessageServer() { stop(); }

void CMessageServer::setRooms(MessageRooms rooms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rooms = std::move(rooms);
}

MessageRooms CMessageServer::currentRooms() {
    if (m_roomSource) return m_roomSource();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rooms;
}

bool CMessageServer::verify(const CMD_MS_Verify& record) {
    if (!m_verifier) return true;
    return m_verifier(record.dwUserID, std::string(record.szPassword));
}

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

void CMessageServer::addVerified(IConnection* connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_verified.insert(connection);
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
    CPacketServer::Options serverOptions;
    serverOptions.host = options.host;
    serverOptions.port = options.port;
    serverOptions.maxConnections = options.maxConnections;
    if (!m_server.start(serverOptions, [this] { return std::make_unique<Handler>(*this); })) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_error = m_server.error();
        return false;
    }
    if (options.announcementIntervalMs > 0 && !options.announcements.empty() && !m_timer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_timerMutex);
            m_bTimerStop = false;
        }
        m_timer = std::thread(&CMessageServer::timerLoop, this, options.announcementIntervalMs, options.announcements);
    }
    return true;
}

void CMessageServer::stop() {
    if (m_timer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_timerMutex);
            m_bTimerStop = true;
        }
        m_timerWake.notify_all();
        m_timer.join();
    }
    m_server.stop();
}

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
