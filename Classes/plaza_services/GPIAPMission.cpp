/*
 * Reports one purchase per connection and passes on the amounts that come back. onIAPSuccess picks
 * the value and connects, the link event sends it, and the answer goes through onSocketUserServer
 * to the sink before the connection is stopped.
 */
#include "plaza_services/GPIAPMission.h"

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "plaza_services/GlobalUserInfo.h"

const uint32_t CGPIAPMission::kPurchaseValues[kProductCount] = {50, 158, 268};

CGPIAPMission::CGPIAPMission(const char* host, int port) : CSocketMission(host, port) {}

CGPIAPMission::~CGPIAPMission() { stopAsynStart(); }

void CGPIAPMission::onIAPSuccess(unsigned index) {
    if (index >= kProductCount) {
        plat::log("CGPIAPMission::onIAPSuccess unknown product %u", index);
        return;
    }
    // Both fields are set before start(), because the link handler reads them once the connection
    // is up.
    m_dwPurchaseValue = kPurchaseValues[index];
    m_cbPending = 1;
    start();
}

void CGPIAPMission::onEventTCPSocketLink() {
    if (m_cbPending == 1) sendIAPSuccess();
}

void CGPIAPMission::sendIAPSuccess() {
    uint8_t buffer[sizeof(CMD_GP_IAPSuccess)] = {};
    PacketAide writer(buffer, sizeof buffer);
    CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
    writer.write4Byte(info ? info->GetGlobalUserData()->dwUserID : 0);
    writer.write4Byte(m_dwPurchaseValue);
    send(MDM_GP_USER_SCORE, SUB_GP_IAP_SUCCESS, buffer, writer.offset());
}

void CGPIAPMission::onEventTCPSocketError(int errorCode) {
    if (mIGPIAPMissionSink) mIGPIAPMissionSink->onGPIAPError(errorCode);
}

bool CGPIAPMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    const uint8_t* body = static_cast<const uint8_t*>(data);
    if (main != MDM_GP_USER_SCORE || size < 0 || (size > 0 && body == nullptr)) return false;
    return onSocketUserServer(sub, body, size);
}

bool CGPIAPMission::onSocketUserServer(int sub, const uint8_t* data, int size) {
    // Other subs count as handled and leave the connection open, still waiting for the result.
    if (sub != SUB_GP_QUERY_SCORE_RESULT) return true;
    // An empty body holds no amounts.
    constexpr int kRecord = static_cast<int>(sizeof(CMD_GP_ScoreResult));
    // A body of two whole records passes as well, but only the first one is read.
    if (size == 0 || size % kRecord != 0) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    // The cast to a signed 32-bit value comes before the widening to long long: 0xFFFFFFFF arrives
    // at the sink as -1, not as 4294967295.
    const int32_t score = static_cast<int32_t>(reader.read4Byte());
    const int32_t bankScore = static_cast<int32_t>(reader.read4Byte());
    if (mIGPIAPMissionSink) mIGPIAPMissionSink->onGPIAPScoreRefresh(score, bankScore);
    // Runs after the sink call, so the sink must not delete the mission from inside it.
    stop();
    return true;
}
