#pragma once
// CGPInsureMission: the bank conversations with the logon server: deposit (save), withdrawal
// (take, with the bank password), and the bank query and transfer-target requests.
//
// Each operation stores its data and the pending operation and connects; the request goes
// out at link: save main 5 sub 100, take main 5 sub 101, transfer main 3 sub 407, query
// main 3 sub 404. The user id and the logon password digest come from the global user
// record; the bank password is kept as typed and digested at link time (only the digest goes
// on the wire). Amounts go out as their low 32 bits.
//
// Answers, only under main 5: 103 deposit done, 104 withdrawal done, 106 deposit refused,
// 107 withdrawal refused; each reaches the sink with the body unchanged (valid during the
// call), then the mission stops. Anything else is refused (the engine reports 0x1001 to the
// mission, which ignores it, and disconnects). Connection errors are not reported.
//
// Main loop thread only.
#include <cstdint>

#include "net/SocketMission.h"
#include "plaza_services/CMD_LogonServer.h"

class IGPInsureMissionSink {
public:
    virtual ~IGPInsureMissionSink() = default;
    virtual void onInsureSaveSuccess(void* data, int size) { (void)data, (void)size; }
    virtual void onInsureSaveError(void* data, int size) { (void)data, (void)size; }
    virtual void onInsureCashSuccess(void* data, int size) { (void)data, (void)size; }
    virtual void onInsureCashError(void* data, int size) { (void)data, (void)size; }
};

class CGPInsureMission : public CSocketMission {
public:
    enum { INSURE_NONE = 0, INSURE_SAVE = 1, INSURE_TAKE = 2, INSURE_TRANSFER = 3, INSURE_QUERY = 4 };

    CGPInsureMission(const char* host, int port);
    ~CGPInsureMission() override;

    void setMissionSink(IGPInsureMissionSink* sink) { mIGPInsureMissionSink = sink; }

    void save(long long amount);
    // password: the bank password as typed (at most 32 bytes are kept).
    void take(long long amount, const char* password);
    // The transfer request carries only the flag and the target.
    void transfer(long long amount, const char* password, const char* target, unsigned char flag);
    void query();

    int operation() const { return m_cbOperation; }

    // ISocketEngineSink
    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int errorCode) override { (void)errorCode; }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    void sendSave();
    void sendTake();
    void sendTransfer();
    void sendQuery();
    bool onSubSaveSucess(void* data, int size);
    bool onSubCashSucess(void* data, int size);
    bool onSubSaveError(void* data, int size);
    bool onSubCashError(void* data, int size);

    uint8_t m_cbOperation = INSURE_NONE;
    IGPInsureMissionSink* mIGPInsureMissionSink = nullptr;
    long long m_lAmount = 0;
    char m_szPassword[LEN_GP_PASSWORD] = {};
    uint8_t m_cbTransferFlag = 0;
    char m_szTarget[LEN_GP_NICKNAME] = {};
};
