#pragma once
// CGRoomMission: the room-list conversation with the message server.
//
// SendServerList() asks for the online counts of the rooms (main 20, sub 200, no body) and
// the server answers with the counts (6-byte tagMsgOnlineRecord each) and the match rooms
// (46-byte tagMsgMatchRoomRecord each). The connection stays open after an answer, so the
// room list screen can ask again every few seconds on it; the next request after a close
// connects again. The bodies go to the sink unchanged; the screen reads the whole records
// (a short trailing piece is its to ignore).
//
// Answers accepted: main 20 sub 200 (counts) and 201 (match rooms), both only with a sink
// set; main 200 sub 200 (counts) and sub 201 (ignored); main 1 sub 200 (counts), subs 100
// and 201 (ignored). Any other sub under those mains stops the mission and is refused; any
// other main is refused. A refused answer closes the connection (engine error 0x1001).
//
// Threads: main loop thread only (it connects with start(), never in the background).
#include "net/SocketMission.h"

class IGPRoomMissionSink {
public:
    virtual ~IGPRoomMissionSink() = default;
    // Online counts: a sequence of tagMsgOnlineRecord.
    virtual void onGPRoomList(void* data, int size) {
        (void)data;
        (void)size;
    }
    // Match rooms: a sequence of tagMsgMatchRoomRecord.
    virtual void onMatchRoomInfo(void* data, int size) {
        (void)data;
        (void)size;
    }
};

class CGRoomMission : public CSocketMission {
public:
    CGRoomMission(const char* host, int port);

    void setMissionSink(IGPRoomMissionSink* sink) { mIGPRoomMissionSink = sink; }

    // Sends the request on the open connection, or connects and sends it on link.
    void SendServerList();

    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int errorCode) override { (void)errorCode; }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    IGPRoomMissionSink* mIGPRoomMissionSink = nullptr;
};
