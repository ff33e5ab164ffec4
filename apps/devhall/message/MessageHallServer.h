#pragma once
// CMessageHallServer: the message server as one server of the hall's process.
//
// It listens on the hall's bind host and message port, answers the rooms of the
// configuration with the online counts the room servers report (match rooms: room class 3),
// checks verify records against the store (the user must exist and the digest must match
// the stored logon password), and pushes the configuration's announcement text as a normal
// announcement every announcementIntervalMs (0: never). The configuration's urgent
// announcement, when it has one, goes to each connection right after its verify success.
// pushAnnouncement is open to the process for announcements on demand.
//
// Threads: start and stop on the process's main thread; see CMessageServer for the rest.
#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/hall/IHallServer.h"
#include "apps/devhall/message/MessageServer.h"

namespace devhall {

class CMessageHallServer : public IHallServer {
public:
    static constexpr int kDefaultAnnouncementIntervalMs = 60000;

    explicit CMessageHallServer(HallContext& context, int announcementIntervalMs = kDefaultAnnouncementIntervalMs);

    std::string name() const override { return "message"; }
    bool start(std::string& error) override;
    void stop() override;
    int port() const override { return m_server.port(); }

    // Text in UTF-8; sent as GBK.
    int pushAnnouncement(uint8_t kind, const std::string& utf8Text);
    CMessageServer& server() { return m_server; }

    // The rooms of the configuration with their current online counts.
    static MessageRooms roomsOf(const HallContext& context);
    // True when the user exists and digest is the digest of its logon password.
    static bool checkUser(HallContext& context, uint32_t userID, const std::string& digest);

private:
    HallContext& m_context;
    int m_nAnnouncementIntervalMs;
    CMessageServer m_server;
};

}  // namespace devhall
