#pragma once
// CGPIAPMission: reports a completed in-app purchase to the logon server (main 4, sub 410:
// the user id and the purchase value) and hands the refreshed amounts of the answer (main 4,
// sub 111) to its sink. The purchase values are a built-in table indexed by product.
//
// Main loop thread only.
#include <cstdint>

#include "net/SocketMission.h"
#include "plaza_services/CMD_LogonServer.h"

class IGPIAPMissionSink {
public:
    virtual ~IGPIAPMissionSink() = default;
    // The refreshed score and bank score.
    virtual void onGPIAPScoreRefresh(long long score, long long bankScore) {
        (void)score;
        (void)bankScore;
    }
    // A socket or engine error.
    virtual void onGPIAPError(int code) { (void)code; }
};

class CGPIAPMission : public CSocketMission {
public:
    static constexpr unsigned kProductCount = 3;
    // Purchase values by product index.
    static const uint32_t kPurchaseValues[kProductCount];

    CGPIAPMission(const char* host, int port);
    ~CGPIAPMission() override;

    void setMissionSink(IGPIAPMissionSink* sink) { mIGPIAPMissionSink = sink; }

    // Reports the purchase of product `index` (0 to 2); another index is logged and ignored.
    void onIAPSuccess(unsigned index);

    uint32_t purchaseValue() const { return m_dwPurchaseValue; }

    // ISocketEngineSink
    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    void sendIAPSuccess();
    bool onSocketUserServer(int sub, const uint8_t* data, int size);

    uint8_t m_cbPending = 0;
    uint32_t m_dwPurchaseValue = 0;
    IGPIAPMissionSink* mIGPIAPMissionSink = nullptr;
};
