/*
 * Ties a CMessageServer to the hall: start gives it a room source, a password verifier and options
 * from the configuration, then publishes the listening port in the context, and stop sets that
 * port back to 0. Both callbacks capture the context by reference, so it has to outlive the
 * server. Configuration texts are UTF-8 and are converted to GBK on their way in.
 */
#include "apps/devhall/message/MessageHallServer.h"

#include "net/TextConvert.h"
#include "plaza_services/GameListRecords.h"

namespace devhall {

CMessageHallServer::CMessageHallServer(HallContext& context, int announcementIntervalMs)
    : m_context(context), m_nAnnouncementIntervalMs(announcementIntervalMs) {}

// Built anew on each call, so the counts are those of the moment. A match room appears in both
// lists: with its count in online and by its ID alone in matches.
MessageRooms CMessageHallServer::roomsOf(const HallContext& context) {
    MessageRooms rooms;
    for (const HallRoom& room : context.config.rooms) {
        tagMsgOnlineRecord online{};
        online.wServerID = room.record.wServerID;
        online.dwOnLineCount = context.online.get(room.record.wServerID);
        rooms.online.push_back(online);
        if (room.record.cbRoomClass == ROOM_CLASS_MATCH) {
            tagMsgMatchRoomRecord match{};
            match.wServerID = room.record.wServerID;
            rooms.matches.push_back(match);
        }
    }
    return rooms;
}

bool CMessageHallServer::checkUser(HallContext& context, uint32_t userID, const std::string& digest) {
    return context.store.verifyLogon(userID, digest) == StoreResult::Ok;
}

bool CMessageHallServer::start(std::string& error) {
    HallContext& context = m_context;
    m_server.setRoomSource([&context] { return roomsOf(context); });
    // The result arrives through the callback, not as a return value. Anything but Ok, a store
    // failure included, becomes a plain refusal.
    m_server.setAsyncVerifier([&context](uint32_t userID, const std::string& digest, const std::string& address,
                                         std::function<void(bool)> answer) {
        PasswordCheck check;
        check.by = PasswordCheck::By::UserID;
        check.id = userID;
        check.digest = digest;
        check.address = address;
        context.passwords().check(std::move(check), [answer = std::move(answer)](StoreResult result, const StoreUser&) {
            answer(result == StoreResult::Ok);
        });
    });
    CMessageServer::Options options;
    options.host = context.options.bindHost;
    options.port = context.options.messagePort;
    static_cast<ConnectionLimits&>(options) = context.options.connectionLimits();
    options.announcementIntervalMs = m_nAnnouncementIntervalMs;
    // With no text the list stays empty, and CMessageServer::start then starts no announcement
    // timer.
    if (!context.config.announcement.empty()) options.announcements.push_back(utf8_gbk(context.config.announcement));
    if (!context.config.urgentAnnouncement.empty()) {
        options.afterVerify.push_back({MS_ANNOUNCEMENT_URGENT, utf8_gbk(context.config.urgentAnnouncement)});
    }
    if (!m_server.start(options)) {
        error = m_server.error();
        return false;
    }
    // Set only after a successful start, so a failed one leaves the context's port untouched.
    context.messagePort = m_server.port();
    return true;
}

void CMessageHallServer::stop() {
    m_server.stop();
    m_context.messagePort = 0;
}

int CMessageHallServer::pushAnnouncement(uint8_t kind, const std::string& utf8Text) {
    return m_server.pushAnnouncement(kind, utf8_gbk(utf8Text));
}

}  // namespace devhall
