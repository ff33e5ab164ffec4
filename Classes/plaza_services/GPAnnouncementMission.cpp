/*
 * Keeps a lasting link to the message server, identifies the user on it and turns pushed packets
 * into sink calls. The main loop thread copies the user's id and digest into m_verify, and the
 * link handler on the connect thread sends a copy of that record; the mutex guards this one shared
 * piece of state. Incoming packets are checked by command and size before onNewAnnouncement
 * chooses the sink method by kind.
 */
#include "plaza_services/GPAnnouncementMission.h"

#include <cstring>

#include "engine/base/Log.h"
#include "plaza_services/GlobalUserInfo.h"

CGPAnnouncementMission::CGPAnnouncementMission(const char* host, int port) : CSocketReconnectMission(host, port) {
    m_bDisconnectWhenPackageIsWrong = false;
    mSocketEngine->setID(kEngineID);
    refreshVerifyRecord();
}

CGPAnnouncementMission::~CGPAnnouncementMission() {
    // The link handler reads m_verify: no connect attempt may still run when it goes.
    setReconnect(false);
    // Comes after setReconnect(false), so that reconnecting is already off when the running
    // connect loop is ended.
    stopAsynStart();
}

void CGPAnnouncementMission::asynStart() {
    refreshVerifyRecord();
    CSocketReconnectMission::asynStart();
}

CMD_MS_Verify CGPAnnouncementMission::verifyRecord() const {
    std::lock_guard<std::mutex> lock(m_verifyMutex);
    return m_verify;
}

void CGPAnnouncementMission::refreshVerifyRecord() {
    // The record is built in a local first, so the lock is held only for the final assignment.
    // Without a global user info it keeps the tag, with user id 0 and an empty digest.
    CMD_MS_Verify verify{};
    verify.dwTag = MS_VERIFY_TAG;
    if (CGlobalUserInfo* info = CGlobalUserInfo::GetInstance()) {
        const tagGlobalUserData* user = info->GetGlobalUserData();
        verify.dwUserID = user->dwUserID;
        static_assert(sizeof(user->szPassword) >= LEN_MS_MD5 - 1, "digest field");
        // Copies a fixed count without looking for a terminator, which is why the assert checks
        // the source size and the last byte is set to zero by hand.
        std::memcpy(verify.szPassword, user->szPassword, LEN_MS_MD5 - 1);
        verify.szPassword[LEN_MS_MD5 - 1] = '\0';
    }
    std::lock_guard<std::mutex> lock(m_verifyMutex);
    m_verify = verify;
}

bool pfSendVerifyToMessageServer(CGPAnnouncementMission* mission) {
    if (mission == nullptr) return false;
    // verifyRecord() locks only while it copies, so the mutex is not held during the send.
    const CMD_MS_Verify verify = mission->verifyRecord();
    return mission->send(MDM_MS_VERIFY, SUB_MS_VERIFY, &verify, static_cast<int>(sizeof(verify)));
}

void CGPAnnouncementMission::onEventTCPSocketLink() { pfSendVerifyToMessageServer(this); }

void CGPAnnouncementMission::onEventTCPSocketShut() {
    // Must run before the base handler, which starts the reconnect whose link handler will read
    // this record. With reconnecting off there is no next link to prepare for.
    if (isReconnect()) refreshVerifyRecord();
    CSocketReconnectMission::onEventTCPSocketShut();
}

bool CGPAnnouncementMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    if (main != MDM_MS_ROOM && main != MDM_MS_ROOM_ALT && main != MDM_MS_VERIFY) {
        plat::log("CGPAnnouncementMission::onEventTCPSocketRead unknown main = %d sub = %d", main, sub);
        return false;
    }
    switch (sub) {
    case SUB_MS_VERIFY_SUCCESS:
    case SUB_MS_VERIFY_FAILURE:
    case SUB_MS_ROOM_LIST:
        return true;
    case SUB_MS_ANNOUNCEMENT:
        if (size == static_cast<int>(sizeof(CMD_MSG_GONGGAO)) && data != nullptr) {
            // The engine's command buffer need not be aligned for anything: copy it out.
            CMD_MSG_GONGGAO announcement;
            std::memcpy(&announcement, data, sizeof(announcement));
            onNewAnnouncement(&announcement);
        }
        return true;
    default:
        plat::log("CGPAnnouncementMission::onEventTCPSocketRead unknown main = %d sub = %d", main, sub);
        return false;
    }
}

void CGPAnnouncementMission::onNewAnnouncement(const CMD_MSG_GONGGAO* announcement) {
    if (announcement == nullptr || mIGPAnnouncementMissionSink == nullptr) return;
    // A text that fills the whole field has no terminator of its own.
    char text[LEN_MS_ANNOUNCEMENT + 1];
    std::memcpy(text, announcement->szText, LEN_MS_ANNOUNCEMENT);
    text[LEN_MS_ANNOUNCEMENT] = '\0';
    // This is the size of the field, not the length of the text: a three-letter announcement is
    // also reported with the full size, so a sink finds the end by the zero.
    const int size = static_cast<int>(LEN_MS_ANNOUNCEMENT);
    if (announcement->cbType == MS_ANNOUNCEMENT_NORMAL) {
        mIGPAnnouncementMissionSink->onGPAnnouncementNormal(text, size);
    } else if (announcement->cbType == MS_ANNOUNCEMENT_URGENT) {
        mIGPAnnouncementMissionSink->onGPAnnouncementUrgent(text, size);
    }
}
