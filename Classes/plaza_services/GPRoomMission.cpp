/*
 * Asks for the room list as soon as the connection is linked and sorts each answer by main and sub
 * code to the sink, which gets the body without a check of its size. The return value tells the
 * caller whether the message was accepted.
 */
#include "plaza_services/GPRoomMission.h"

#include "engine/base/Log.h"
#include "plaza_services/CMD_MessageServer.h"

CGRoomMission::CGRoomMission(const char* host, int port) : CSocketMission(host, port) {}

// Sends nothing itself: the request goes out in onEventTCPSocketLink.
void CGRoomMission::SendServerList() { start(); }

void CGRoomMission::onEventTCPSocketLink() { send(MDM_MS_ROOM, SUB_MS_ROOM_LIST); }

bool CGRoomMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    switch (main) {
    case MDM_MS_ROOM:
        if (sub == SUB_MS_ROOM_LIST || sub == SUB_MS_MATCH_ROOM) {
            // Under this main code a missing sink refuses the message, while the two cases below
            // accept a room list without one.
            if (mIGPRoomMissionSink == nullptr) return false;
            if (sub == SUB_MS_ROOM_LIST) {
                mIGPRoomMissionSink->onGPRoomList(data, size);
            } else {
                mIGPRoomMissionSink->onMatchRoomInfo(data, size);
            }
            return true;
        }
        break;
    case MDM_MS_ROOM_ALT:
        if (sub == SUB_MS_MATCH_ROOM) return true;
        if (sub == SUB_MS_ROOM_LIST) {
            if (mIGPRoomMissionSink) mIGPRoomMissionSink->onGPRoomList(data, size);
            return true;
        }
        break;
    case MDM_MS_VERIFY:
        if (sub == SUB_MS_VERIFY_SUCCESS || sub == SUB_MS_ANNOUNCEMENT) return true;
        if (sub == SUB_MS_ROOM_LIST) {
            if (mIGPRoomMissionSink) mIGPRoomMissionSink->onGPRoomList(data, size);
            return true;
        }
        break;
    default:
        plat::log("CGRoomMission::onEventTCPSocketRead unknown main = %d sub = %d", main, sub);
        return false;
    }
    // Reached by the breaks above, for a known main with an unlisted sub.
    plat::log("CGRoomMission::onEventTCPSocketRead unknown main = %d sub = %d", main, sub);
    stop();
    return false;
}
