#pragma once
// CGPAnnouncementMission: the announcement conversation with the message server.
//
// The owner starts it once with asynStart(); from then on it is connected or reconnecting
// (every 5 s, without limit) for its whole life. At every link it sends the verify record
// (pfSendVerifyToMessageServer: main 1, sub 1, CMD_MS_Verify with the user id and password
// digest of the global user record). The server pushes announcements under sub 201 of
// main 20, 200 or 1; a body of exactly 513 bytes is a CMD_MSG_GONGGAO and goes to the sink
// by its kind (1 normal, 2 urgent; others dropped). Any other body size under sub 201 is
// accepted and dropped; subs 100, 101 and 200 are accepted and ignored; anything else is
// refused, which the engine reports as 0x1001 without closing the connection (the mission
// keeps its connection after a bad packet).
//
// The text handed to the sink is the record's GBK text with size 512, always followed by a
// zero (a copy one byte longer than the field, so a text filling all 512 bytes stays whole).
//
// Threads: the link handler (and the verify record it sends) runs on the mission's
// background connect thread. It sends a copy of the user's id and digest that the main loop
// thread takes from the global user record whenever a connect loop is started from it
// (asynStart of this class, and every shut report), so the connect thread never reads the
// global record itself. Announcements reach the sink on the main loop thread (socket queue).
// The destructor ends a running connect loop before anything else goes.
#include <cstdint>
#include <mutex>

#include "net/SocketMission.h"
#include "plaza_services/CMD_MessageServer.h"

class IGPAnnouncementMissionSink {
public:
    virtual ~IGPAnnouncementMissionSink() = default;
    virtual void onGPAnnouncementNormal(const char* text, int size) {
        (void)text;
        (void)size;
    }
    virtual void onGPAnnouncementUrgent(const char* text, int size) {
        (void)text;
        (void)size;
    }
};

class CGPAnnouncementMission : public CSocketReconnectMission {
public:
    // Engine id of the announcement connection (shown in the socket logs).
    static constexpr int kEngineID = 10000000;

    CGPAnnouncementMission(const char* host, int port);
    ~CGPAnnouncementMission() override;

    // Main loop thread.
    void setMissionSink(IGPAnnouncementMissionSink* sink) { mIGPAnnouncementMissionSink = sink; }

    // Takes the user's id and digest from the global user record, then starts the
    // background connect loop (CSocketMission::asynStart). Main loop thread.
    void asynStart();

    // The verify record sent at the next link (a copy; any thread).
    CMD_MS_Verify verifyRecord() const;
    // Copies the user's id and digest from the global user record. Main loop thread.
    void refreshVerifyRecord();

    void onEventTCPSocketLink() override;
    // Refreshes the verify record, then reconnects (CSocketReconnectMission).
    void onEventTCPSocketShut() override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

    void onNewAnnouncement(const CMD_MSG_GONGGAO* announcement);

private:
    IGPAnnouncementMissionSink* mIGPAnnouncementMissionSink = nullptr;
    mutable std::mutex m_verifyMutex;
    CMD_MS_Verify m_verify{};
};

// Sends the mission's verify record (main 1, sub 1); false when it could not be sent.
bool pfSendVerifyToMessageServer(CGPAnnouncementMission* mission);
