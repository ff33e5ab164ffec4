/*
 * Runs one bank request per connection. The public methods store the amount, password or target
 * they need together with the operation, then connect; the link event picks the matching send
 * method, which builds the packet from those members and the global user record. Deposit and
 * withdrawal answers are routed by sub to four small handlers, which give the raw body to the sink
 * and then stop the connection.
 */
#include "plaza_services/GPInsureMission.h"

#include <cstring>
#include <string>

#include "net/PacketAide.h"
#include "net/TextConvert.h"
#include "plaza_services/GPFieldText.h"
#include "plaza_services/GlobalUserInfo.h"

namespace {

const tagGlobalUserData* userData() {
    CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
    return info ? info->GetGlobalUserData() : nullptr;
}

// The user id and the logon password digest of the user record.
void writeUserHead(PacketAide& writer) {
    // With no user record the head keeps its full layout, with id 0 and an empty digest, so the
    // fields after it do not move.
    const tagGlobalUserData* user = userData();
    writer.write4Byte(user ? user->dwUserID : 0);
    const std::string digest = user ? GPFieldText(user->szPassword, sizeof user->szPassword) : std::string();
    writer.writeString(digest.c_str(), LEN_GP_MD5);
}

// Takes null as an empty text. The rest of the field is filled with zeros, so nothing of a longer
// earlier text remains behind a shorter one.
void copyText(char* field, size_t size, const char* text) { GPCopyText(field, size, text ? text : ""); }

}  // namespace

CGPInsureMission::CGPInsureMission(const char* host, int port) : CSocketMission(host, port) {}

CGPInsureMission::~CGPInsureMission() {
    stopAsynStart();
    std::memset(m_szPassword, 0, sizeof m_szPassword);
}

void CGPInsureMission::save(long long amount) {
    // The members are set before start(), because the request is built from them only at link.
    m_lAmount = amount;
    m_cbOperation = INSURE_SAVE;
    start();
}

void CGPInsureMission::take(long long amount, const char* password) {
    m_lAmount = amount;
    copyText(m_szPassword, sizeof m_szPassword, password);
    m_cbOperation = INSURE_TAKE;
    start();
}

void CGPInsureMission::transfer(long long amount, const char* password, const char* target, unsigned char flag) {
    m_lAmount = amount;
    copyText(m_szPassword, sizeof m_szPassword, password);
    copyText(m_szTarget, sizeof m_szTarget, target);
    m_cbTransferFlag = flag;
    m_cbOperation = INSURE_TRANSFER;
    start();
}

void CGPInsureMission::query() {
    m_cbOperation = INSURE_QUERY;
    start();
}

void CGPInsureMission::onEventTCPSocketLink() {
    // Goes by the operation stored last; with INSURE_NONE nothing is sent.
    switch (m_cbOperation) {
    case INSURE_SAVE: sendSave(); break;
    case INSURE_TAKE: sendTake(); break;
    case INSURE_TRANSFER: sendTransfer(); break;
    case INSURE_QUERY: sendQuery(); break;
    default: break;
    }
}

void CGPInsureMission::sendSave() {
    uint8_t buffer[sizeof(CMD_GP_UserSaveScore)] = {};
    PacketAide writer(buffer, sizeof buffer);
    writeUserHead(writer);
    // The conversion works modulo 2^32: an amount of 4294967301 goes out as 5, so callers must
    // keep amounts within 32 bits.
    writer.write4Byte(static_cast<uint32_t>(static_cast<unsigned long long>(m_lAmount)));
    send(MDM_GP_INSURE, SUB_GP_USER_SAVE_SCORE, buffer, writer.offset());
}

void CGPInsureMission::sendTake() {
    char digest[LEN_GP_MD5];
    // The digest text takes 33 bytes with its terminator, so LEN_GP_MD5 must not be smaller than
    // that.
    GPDigestField(m_szPassword, sizeof m_szPassword, digest);
    uint8_t buffer[sizeof(CMD_GP_UserTakeScore)] = {};
    PacketAide writer(buffer, sizeof buffer);
    writeUserHead(writer);
    // The second digest of this packet: the head already holds the one for the logon password,
    // this one is for the bank password.
    writer.writeString(digest, LEN_GP_MD5);
    writer.write4Byte(static_cast<uint32_t>(static_cast<unsigned long long>(m_lAmount)));
    send(MDM_GP_INSURE, SUB_GP_USER_TAKE_SCORE, buffer, writer.offset());
}

void CGPInsureMission::sendTransfer() {
    uint8_t buffer[sizeof(CMD_GP_QueryTransferUser)] = {};
    PacketAide writer(buffer, sizeof buffer);
    writer.write1Byte(m_cbTransferFlag);
    const std::string target = GPFieldText(m_szTarget, sizeof m_szTarget);
    // The target goes out as UTF-16, counted in units, while the digests in the other requests are
    // written as 8-bit text.
    writer.writeUTF16(utf8_ucs2(target).data(), LEN_GP_NICKNAME);
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_TRANSFER_USER, buffer, writer.offset());
}

void CGPInsureMission::sendQuery() {
    uint8_t buffer[sizeof(CMD_GP_QueryInsureInfo)] = {};
    PacketAide writer(buffer, sizeof buffer);
    const tagGlobalUserData* user = userData();
    writer.write4Byte(user ? user->dwUserID : 0);
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INSURE_INFO, buffer, writer.offset());
}

bool CGPInsureMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    if (main != MDM_GP_INSURE || size < 0) return false;
    // The bodies are not parsed here, so a sink must check the size before it reads any field.
    switch (sub) {
    case SUB_GP_SAVE_SCORE_SUCCESS: return onSubSaveSucess(data, size);
    case SUB_GP_TAKE_SCORE_SUCCESS: return onSubCashSucess(data, size);
    case SUB_GP_SAVE_SCORE_FAILURE: return onSubSaveError(data, size);
    case SUB_GP_TAKE_SCORE_FAILURE: return onSubCashError(data, size);
    default: return false;
    }
}

bool CGPInsureMission::onSubSaveSucess(void* data, int size) {
    // The sink runs before stop(), while the body is still valid. A follow-up request belongs
    // after this callback has returned, since the stop() below would end one started inside it.
    // The other three handlers keep the same order.
    if (mIGPInsureMissionSink) mIGPInsureMissionSink->onInsureSaveSuccess(data, size);
    stop();
    return true;
}

bool CGPInsureMission::onSubCashSucess(void* data, int size) {
    if (mIGPInsureMissionSink) mIGPInsureMissionSink->onInsureCashSuccess(data, size);
    stop();
    return true;
}

bool CGPInsureMission::onSubSaveError(void* data, int size) {
    if (mIGPInsureMissionSink) mIGPInsureMissionSink->onInsureSaveError(data, size);
    stop();
    return true;
}

// A refusal ends the connection just as a success does, so another try needs a new call to take().
bool CGPInsureMission::onSubCashError(void* data, int size) {
    if (mIGPInsureMissionSink) mIGPInsureMissionSink->onInsureCashError(data, size);
    stop();
    return true;
}
