#pragma once
// CGPIndividualMission: reads and changes the logged-on user's profile on the logon server:
// the nickname, the signature, seven further profile texts and the gender.
//
// query() asks for the profile (main 3, sub 302); modify() sends a change (main 3, sub 303):
// the gender, the user id, the password digest and one describe item (UTF-16, no terminator)
// for each text of the change that is not empty, the nickname only when it is longer than
// five characters. Answers are written into the global user record before the sink hears of
// them: the profile answer (sub 301) fills the texts it carries; the success of a change
// (sub 900) writes the change; a failure (sub 901) writes nothing. Connection errors are not
// reported (the request then gets no answer).
//
// Main loop thread only.
#include <cstdint>

#include "net/SocketMission.h"
#include "plaza_services/CMD_LogonServer.h"

class IGPIndividualMissionSink {
public:
    virtual ~IGPIndividualMissionSink() = default;
    // The profile answer was stored; operation is the pending operation.
    virtual void onGPIndividualInfo(int operation) { (void)operation; }
    // text: the server's message in UTF-8.
    virtual void onGPIndividualSuccess(int operation, const char* text) {
        (void)operation;
        (void)text;
    }
    virtual void onGPIndividualFailure(int operation, const char* text) {
        (void)operation;
        (void)text;
    }
};

class CGPIndividualMission : public CSocketMission {
public:
    enum { OPERATION_NONE = 0, OPERATION_QUERY = 1, OPERATION_MODIFY = 2 };
    // A nickname is sent (and stored) only when it has more characters than this.
    static constexpr int kMinNickNameLength = 5;

    CGPIndividualMission(const char* host, int port);
    ~CGPIndividualMission() override;

    void setMissionSink(IGPIndividualMissionSink* sink) { mIGPIndividualMissionSink = sink; }

    void query();
    void modify(const tagModifyIndividual& change);

    int operation() const { return m_cbOperation; }

    // ISocketEngineSink
    void onEventTCPSocketLink() override;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int errorCode) override { (void)errorCode; }
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override;

private:
    void sendQuery();
    void sendModify();
    bool onSubUserIndividual(const uint8_t* data, int size);
    bool onSubOperateSuccess(const uint8_t* data, int size);
    bool onSubOperateFailure(const uint8_t* data, int size);
    // Writes the stored change into the user record (only the items that were sent).
    void applyChange();

    uint8_t m_cbOperation = OPERATION_NONE;
    tagModifyIndividual m_ModifyIndividual;
    IGPIndividualMissionSink* mIGPIndividualMissionSink = nullptr;
    // Describe types (bit per type) of the change that went out with the last request.
    uint16_t m_wSentItems = 0;
};
