/*
 * Runs one request at a time against the logon server over a short-lived connection and turns the
 * answers into stored data and sink calls. A request method saves its parameters, sets
 * m_cbMissionType and connects; onEventTCPSocketLink then uses that value to choose the packet to
 * send. Incoming packets are routed first by main command and then by sub command to a handler
 * that checks the size before it reads the body. Handlers write to the shared user record, server
 * list and global parameters. m_bConversationOpen separates a close the mission asked for from a
 * lost connection, so it has to be cleared before the mission closes a connection itself.
 */
#include "plaza_services/GPLoginMission.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "net/RecvPacketHelper.h"
#include "net/SocketEngine.h"
#include "net/TextConvert.h"
#include "plaza_services/DF.h"
#include "plaza_services/GPFieldText.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GameListCodec.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"

// "游戏大厅已升级，您必须下载更新！" and
// "游戏大厅已升级，您现在的版本还能继续使用，建议您立即下载更新！" in GBK.
const char CGPLoginMission::kMustUpdateText[] =
    "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xD2\xD1\xC9\xFD\xBC\xB6\xA3\xAC\xC4\xFA\xB1\xD8\xD0\xEB\xCF\xC2\xD4\xD8"
    "\xB8\xFC\xD0\xC2\xA3\xA1";
const char CGPLoginMission::kAdviseUpdateText[] =
    "\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xD2\xD1\xC9\xFD\xBC\xB6\xA3\xAC\xC4\xFA\xCF\xD6\xD4\xDA\xB5\xC4\xB0\xE6"
    "\xB1\xBE\xBB\xB9\xC4\xDC\xBC\xCC\xD0\xF8\xCA\xB9\xD3\xC3\xA3\xAC\xBD\xA8\xD2\xE9\xC4\xFA\xC1\xA2\xBC\xB4"
    "\xCF\xC2\xD4\xD8\xB8\xFC\xD0\xC2\xA3\xA1";

namespace {

// Bodies are built in zeroed stack buffers of one packet body.
constexpr int kBodyBuffer = CSocketEngine::kMaxSendBody;

// A timing point of the conversation in the log.
void timePoint(const char* text) { plat::log("%s", text); }

tagGlobalUserData* userData() {
    // Callers must handle a null result, which stands for a missing singleton or a missing record.
    CGlobalUserInfo* info = CGlobalUserInfo::GetInstance();
    return info ? info->GetGlobalUserData() : nullptr;
}

// Returns 0 when there is no user record, so a request built without one carries user id 0.
uint32_t currentUserID() {
    const tagGlobalUserData* data = userData();
    return data ? data->dwUserID : 0;
}

// The machine digest describe item (size 33, type 1000).
void writeMachineItem(PacketAide& writer) {
    char digest[LEN_GP_MD5];
    CGPMachineID::GetMachineDigest(digest);
    writer.write2Byte(LEN_GP_MD5);
    writer.write2Byte(DTP_GP_MACHINE_ID);
    writer.writeString(digest, LEN_GP_MD5);
}

// units is the width of the packet field in 16-bit units, not the length of the text, so the
// fields behind it keep their positions whatever the text is.
void writeUTF16Text(PacketAide& writer, const char* text, int units) {
    const std::vector<unsigned short> wide = utf8_ucs2(text);
    writer.writeUTF16(wide.data(), units);
}

template <typename T>
bool contains(const std::list<T>& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

CGPLoginMission::CGPLoginMission(const char* host, int port) : CSocketMission(host, port) {
    // These plain records have no initialisers in the class, so they are cleared here; otherwise a
    // field would hold indeterminate bytes until the first request is stored.
    std::memset(&m_LoginAccount, 0, sizeof m_LoginAccount);
    std::memset(&m_LoginGameID, 0, sizeof m_LoginGameID);
    std::memset(&m_RegisterAccounts, 0, sizeof m_RegisterAccounts);
    // Byte 101 is 2, bytes 102 to 104 zero.
    reinterpret_cast<uint8_t*>(&m_LoginAccount)[offsetof(CMD_GP_LogonByAccounts, dwReserved)] = 2;
}

CGPLoginMission::~CGPLoginMission() {
    // The connect thread of a score refresh uses this object's members.
    stopAsynStart();
    std::memset(&m_LoginAccount, 0, sizeof m_LoginAccount);
    std::memset(&m_LoginGameID, 0, sizeof m_LoginGameID);
    std::memset(&m_RegisterAccounts, 0, sizeof m_RegisterAccounts);
}

void CGPLoginMission::setMissionSink(IGPLoginMissionSink* sink) {
    // Error and shut reports hold the same mutex while they call the sink, so this blocks until a
    // running report returns. After that the old sink gets no further error report.
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    mIGPLoginMissionSink = sink;
}

// --- requests -------------------------------------------------------------------------------------

void CGPLoginMission::loginAccount(const CMD_GP_LogonByAccounts& request) {
    // The record is copied before start() because the packet is built later, in sendLoginAccount,
    // once the link is up. The caller's record need not outlive this call.
    m_LoginAccount = request;
    m_cbMissionType = MISSION_LOGIN_ACCOUNT;
    start();
}

void CGPLoginMission::loginGameID(const tagGPLoginGameID& request) {
    m_LoginGameID = request;
    m_cbMissionType = MISSION_LOGIN_GAMEID;
    start();
}

void CGPLoginMission::registerServer(const CMD_GP_RegisterAccounts& request) {
    m_RegisterAccounts = request;
    m_cbMissionType = MISSION_REGISTER;
    start();
}

void CGPLoginMission::updateOnlineInfo() {
    m_cbMissionType = MISSION_UPDATE_ONLINE;
    start();
}

void CGPLoginMission::updateServerInfo(unsigned short kindID) {
    const uint16_t kind = kindID;
    // A kind stays in m_kindList from the sending of its request until onSubServerFinish names it.
    // Asking for kind 5 again in that time returns here and opens no second connection.
    if (contains(m_kindWaitList, kind) || contains(m_kindList, kind)) return;
    m_kindWaitList.push_back(kind);
    m_cbMissionType = MISSION_UPDATE_SERVER;
    start();
}

void CGPLoginMission::GetServerList(unsigned short kindID) {
    timePoint("CGPLoginMission::GetServerList start");
    // Only the kind is kept here; the user id is read when sendGetServerList builds the packet.
    m_wListKindID = kindID;
    m_cbMissionType = MISSION_SERVER_LIST;
    start();
    timePoint("CGPLoginMission::GetServerList start");
}

void CGPLoginMission::userScoreRefresh() {
    // Has to be stored before asynStart(), since the connect thread may reach sendScoreRefresh at
    // once.
    m_dwRefreshUserID = currentUserID();
    m_cbMissionType = MISSION_SCORE_REFRESH;
    asynStart();
}

void CGPLoginMission::GetLoginReward() {
    m_cbMissionType = MISSION_LOGIN_REWARD;
    start();
}

// --- engine reports ------------------------------------------------------------------------------

void CGPLoginMission::onEventTCPSocketLink() {
    // Read once, so that the open flag, the log line and the switch all act on the same operation
    // even if the member changes meanwhile.
    const int operation = m_cbMissionType.load();
    // The logon reward has no answer that ends it: the server's close is its end.
    m_bConversationOpen = operation != MISSION_LOGIN_REWARD;
    plat::log("CGPLoginMission::onEventTCPSocketLink id = %d", operation);
    switch (operation) {
    case MISSION_LOGIN_ACCOUNT: sendLoginAccount(); break;
    case MISSION_LOGIN_GAMEID: sendLoginGameID(); break;
    case MISSION_REGISTER: sendRegisterPacket(); break;
    case MISSION_UPDATE_ONLINE: sendUpdateOnlineInfoPacket(); break;
    case MISSION_UPDATE_SERVER: sendUpdateServerInfo(); break;
    case MISSION_SERVER_LIST: sendGetServerList(); break;
    case MISSION_SCORE_REFRESH: sendScoreRefresh(); break;
    case MISSION_LOGIN_REWARD: sendLoginReward(); break;
    default: break;
    }
}

// The exchange reads and clears the flag in one step, so one link gives at most one
// closed-connection report. After finishConversation() or a reported error the flag is already
// false and nothing is sent to the sink.
void CGPLoginMission::onEventTCPSocketShut() {
    // A conversation the mission did not end itself (the server closed the connection or it
    // was lost) is a failure the sink must hear of: otherwise a logon would wait forever.
    if (!m_bConversationOpen.exchange(false)) return;
    plat::log("CGPLoginMission::onEventTCPSocketShut the server closed the connection");
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPError(kErrorConnectionClosed);
}

void CGPLoginMission::finishConversation() {
    // Cleared before stop(), so that a shut reported from within stop() already finds the
    // conversation ended. In the reverse order a normal end could reach the sink as
    // kErrorConnectionClosed.
    m_bConversationOpen = false;
    stop();
}

void CGPLoginMission::onEventTCPSocketError(int errorCode) {
    // The shut that may follow is part of this failure.
    m_bConversationOpen = false;
    // The lock is held during the callback. Because the mutex is recursive, a sink may call
    // setMissionSink from inside onGPError on the same thread without deadlocking.
    std::lock_guard<std::recursive_mutex> lock(m_sinkMutex);
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPError(errorCode);
}

bool CGPLoginMission::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    const uint8_t* body = static_cast<const uint8_t*>(data);
    // An empty body may come with a null pointer, which suits commands such as the logon finish
    // whose handlers read no data. A null pointer with a positive size is refused, so the handlers
    // can read up to size bytes without checking again.
    if (size < 0 || (size > 0 && body == nullptr)) return false;
    switch (main) {
    case MDM_GP_LOGON: return onSocketMainLogon(sub, body, size);
    case MDM_GP_SERVER_LIST: return onSocketMainServerList(sub, body, size);
    case MDM_GP_USER_SCORE: return onSocketMainUserService(sub, body, size);
    default: return false;
    }
}

// --- sending -------------------------------------------------------------------------------------

void CGPLoginMission::storeAccount(const char* accounts, const char* passwordDigest, bool asNickName) {
    // Without a user record nothing is stored, and the request is still sent. A null accounts
    // leaves the stored account name as it is, which the game id logon relies on because it knows
    // no account name.
    tagGlobalUserData* data = userData();
    if (!data) return;
    if (accounts) {
        GPCopyText(data->szAccounts, sizeof data->szAccounts, accounts);
        if (asNickName) GPCopyText(data->szNickName, sizeof data->szNickName, accounts);
    }
    // The user record receives the digest, not the typed password, in its password field.
    GPCopyText(data->szPassword, sizeof data->szPassword, passwordDigest);
}

void CGPLoginMission::sendLoginAccount() {
    // The field size is passed along so that a text filling its whole field, with no terminating
    // zero, is not read past its end.
    const std::string accounts = GPFieldText(m_LoginAccount.szAccounts, sizeof m_LoginAccount.szAccounts);
    char digest[LEN_GP_MD5];
    GPDigestField(m_LoginAccount.szPassword, sizeof m_LoginAccount.szPassword, digest);

    uint8_t buffer[kBodyBuffer] = {};
    // The order of the writes is the wire layout. Each write moves the offset on, so adding,
    // dropping or resizing a field shifts everything behind it.
    PacketAide writer(buffer, sizeof buffer);
    writer.write4Byte(GP_LOGON_TAG);
    writer.writeString(accounts.c_str(), LEN_GP_ACCOUNTS);
    writer.writeString(digest, LEN_GP_MD5);
    writer.skip(36);  // stays zero
    writer.writeString(GPFieldText(m_LoginAccount.szMachineName, sizeof m_LoginAccount.szMachineName).c_str(),
                       LEN_GP_MACHINE_NAME);
    writeMachineItem(writer);

    // Stored before the server has answered, so a refused logon leaves these values in the record
    // too. The account name also serves as the nickname here.
    storeAccount(accounts.c_str(), digest, true);
    // writer.offset() is the number of bytes written so far, so the unused rest of the buffer is
    // not sent.
    send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, buffer, writer.offset());
}

void CGPLoginMission::sendLoginGameID() {
    char digest[LEN_GP_MD5];
    GPDigestField(m_LoginGameID.szPassword, sizeof m_LoginGameID.szPassword, digest);

    uint8_t buffer[kBodyBuffer] = {};
    PacketAide writer(buffer, sizeof buffer);
    writer.write1Byte(DF::GetDeviceType());
    writer.write2Byte(DF::shared()->GetPlazzKindID());
    writer.write4Byte(DF::GetPlazaVersion());
    // This packet carries its texts as UTF-16, the digest included, whereas the account logon and
    // the registration write theirs with writeString.
    writeUTF16Text(writer, DF::GetMachineID(), LEN_GP_MACHINE_ID);
    writeUTF16Text(writer, DF::GetMobilePhone(), LEN_GP_MOBILE_PHONE);
    writer.write4Byte(m_LoginGameID.dwGameID);
    writeUTF16Text(writer, digest, LEN_GP_MD5);
    writer.write1Byte(m_LoginGameID.cbFlag);

    // Null leaves the account name alone and false leaves the nickname alone; only the password
    // digest is replaced.
    storeAccount(nullptr, digest, false);
    send(MDM_GP_LOGON, SUB_GP_LOGON_GAMEID, buffer, writer.offset());
}

void CGPLoginMission::sendRegisterPacket() {
    const CMD_GP_RegisterAccounts& request = m_RegisterAccounts;
    const std::string accounts = GPFieldText(request.szAccounts, sizeof request.szAccounts);
    char logonDigest[LEN_GP_MD5];
    char insureDigest[LEN_GP_MD5];
    // The logon and insure passwords are digested separately, and both digests go into the packet.
    // Only the logon digest is stored in the user record.
    GPDigestField(request.szLogonPass, sizeof request.szLogonPass, logonDigest);
    GPDigestField(request.szInsurePass, sizeof request.szInsurePass, insureDigest);

    uint8_t buffer[kBodyBuffer] = {};
    PacketAide writer(buffer, sizeof buffer);
    writer.write2Byte(request.wFaceID);
    writer.write1Byte(request.cbGender);
    writer.write4Byte(request.dwPlazaVersion);
    // The spreader name comes from the global parameters, not from the caller's request.
    writer.writeString(CParameterGlobal::shared()->GetSpreaderName(), LEN_GP_SPREADER);
    writer.writeString(accounts.c_str(), LEN_GP_ACCOUNTS);
    writer.writeString(logonDigest, LEN_GP_MD5);
    writer.writeString(insureDigest, LEN_GP_MD5);
    writer.writeString(GPFieldText(request.szReserved1, sizeof request.szReserved1).c_str(), sizeof request.szReserved1);
    writer.writeString(GPFieldText(request.szQQ, sizeof request.szQQ).c_str(), sizeof request.szQQ);
    writer.writeString(GPFieldText(request.szReserved2, sizeof request.szReserved2).c_str(), sizeof request.szReserved2);
    writeMachineItem(writer);

    // Unlike the account logon, registration leaves the stored nickname unchanged.
    storeAccount(accounts.c_str(), logonDigest, false);
    send(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, buffer, writer.offset());
}

void CGPLoginMission::sendUpdateOnlineInfoPacket() {
    // The request is the first packet of its connection, which has the smaller limit.
    constexpr int kMaxServers = (CSocketEngine::kMaxFirstSendBody - static_cast<int>(sizeof(CMD_GP_GetOnline))) / 2;
    std::vector<uint16_t> servers;
    CServerListData* list = CServerListData::shared();
    // The size limit is tested before each server is added, so the list stops at kMaxServers and
    // any servers after that in iteration order are left out of this request.
    for (auto it = list->GameServerBegin(); it != list->GameServerEnd() && static_cast<int>(servers.size()) < kMaxServers;
         ++it) {
        servers.push_back(it->second->m_GameServer.wServerID);
    }
    uint8_t buffer[kBodyBuffer] = {};
    PacketAide writer(buffer, sizeof buffer);
    // The count goes first and must match the ids that follow: three servers give 2 + 3 * 2 = 8
    // bytes. With an empty list the body is just the zero count.
    writer.write2Byte(static_cast<unsigned>(servers.size()));
    for (uint16_t id : servers) writer.write2Byte(id);
    send(MDM_GP_SERVER_LIST, SUB_GP_GET_ONLINE, buffer, writer.offset());
}

void CGPLoginMission::sendUpdateServerInfo() {
    // An earlier send empties the wait list, so a repeated start() can arrive here with nothing to
    // ask for. The conversation is then ended quietly, without an error to the sink.
    if (m_kindWaitList.empty()) {
        finishConversation();
        return;
    }
    uint8_t buffer[kBodyBuffer] = {};
    PacketAide writer(buffer, sizeof buffer);
    size_t moved = 0;
    // The body has no count field; its length tells how many kinds it holds, so three kinds make 6
    // bytes. Each kind enters m_kindList before the send, ready for onSubServerFinish to take it
    // out.
    for (uint16_t kind : m_kindWaitList) {
        if (moved == GP_MAX_UPDATE_KINDS) break;
        m_kindList.push_back(kind);
        writer.write2Byte(kind);
        ++moved;
    }
    m_kindWaitList.clear();
    timePoint("CGPLoginMission::sendUpdateServerInfo start");
    send(MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER, buffer, writer.offset());
    timePoint("CGPLoginMission::sendUpdateServerInfo end");
}

void CGPLoginMission::sendGetServerList() {
    timePoint("CGPLoginMission::sendGetServerList start");
    uint8_t buffer[sizeof(CMD_GP_GetServerList)] = {};
    PacketAide writer(buffer, sizeof buffer);
    writer.write2Byte(m_wListKindID);
    writer.write4Byte(currentUserID());
    send(MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER_LIST, buffer, writer.offset());
    timePoint("CGPLoginMission::sendGetServerList end");
}

void CGPLoginMission::sendScoreRefresh() {
    // Runs on the connect thread: the user id was taken on the main loop thread.
    uint8_t buffer[sizeof(CMD_GP_UserIDRequest)] = {};
    PacketAide writer(buffer, sizeof buffer);
    writer.write4Byte(m_dwRefreshUserID.load());
    send(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, buffer, writer.offset());
}

void CGPLoginMission::sendLoginReward() {
    uint8_t buffer[sizeof(CMD_GP_UserIDRequest)] = {};
    PacketAide writer(buffer, sizeof buffer);
    // Read at link time, unlike the score refresh, because this request connects with start() and
    // so stays on the main loop thread.
    writer.write4Byte(currentUserID());
    send(MDM_GP_USER_SCORE, SUB_GP_LOGON_REWARD, buffer, writer.offset());
}

// --- answers: logon (main 1) ---------------------------------------------------------------------

bool CGPLoginMission::onSocketMainLogon(int sub, const uint8_t* data, int size) {
    switch (sub) {
    case SUB_GP_LOGON_SUCCESS: return onSubLogonSuccess(data, size);
    case SUB_GP_LOGON_FAILURE: return onSubLogonFailure(data, size);
    case SUB_GP_LOGON_FINISH: return onSubLogonFinish();
    case SUB_GP_REGISTER_SUCCESS: return onSubRegisterSuccess();
    case SUB_GP_PLAZA_DILLBOARD: return onSubPlazaDillboard(data, size);
    case SUB_GP_UPDATE_NOTIFY: return onSubUpdateNotify(data, size);
    default: return false;
    }
}

bool CGPLoginMission::onSubLogonSuccess(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_LogonSuccess))) return false;
    // The fields are read one by one at fixed offsets: face 0, gender 2, user id 4, first value 8,
    // score 12, bank score 16 and second value 21, ending at 25. The two skipped bytes, at 3 and
    // 20, keep the later fields aligned with the wire.
    PacketAide reader(static_cast<const void*>(data), size);
    const uint16_t faceID = reader.read2Byte();
    const uint8_t gender = reader.read1Byte();
    reader.skip(1);
    const uint32_t userID = reader.read4Byte();
    const uint32_t firstValue = reader.read4Byte();
    // The cast restores the sign: the wire value 0xFFFFFFFF becomes -1, not 4294967295.
    const int32_t score = static_cast<int32_t>(reader.read4Byte());
    const int32_t bankScore = static_cast<int32_t>(reader.read4Byte());
    reader.skip(1);
    const uint32_t secondValue = reader.read4Byte();

    if (tagGlobalUserData* user = userData()) {
        user->wFaceID = faceID;
        user->cbGender = gender;
        user->dwUserID = userID;
        user->dwFirstLogonValue = firstValue;
        user->dwSecondLogonValue = secondValue;
        user->lUserScore = score;
        user->lUserInsure = bankScore;
    }
    // The describe data after the record carries nothing the client uses; read it through.
    CRecvPacketHelper helper(data, size, static_cast<int>(sizeof(CMD_GP_LogonSuccess)));
    tagDataDescribe item{};
    // An item with describe type 0 marks the end of the data.
    do {
        helper.GetData(item);
    } while (item.wDataDescribe != 0);

    // The connection stays open here; onSubLogonFinish ends the conversation later. A close by the
    // server between the two still reaches the sink as an error.
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPLoginSuccess();
    return true;
}

bool CGPLoginMission::onSubLogonFailure(const uint8_t* data, int size) {
    // A body of exactly the record size is valid and gives an empty text.
    if (size < static_cast<int>(sizeof(CMD_GP_LogonFailure))) return false;
    // The text ends at its zero or, without one, at the end of the body.
    const std::string text = GPFieldText(reinterpret_cast<const char*>(data) + sizeof(CMD_GP_LogonFailure),
                                         static_cast<size_t>(size) - sizeof(CMD_GP_LogonFailure));
    // The text was copied into a string beforehand, so the callback does not depend on the receive
    // buffer once the connection is closed.
    finishConversation();
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPLoginFailure(text.c_str());
    return true;
}

bool CGPLoginMission::onSubLogonFinish() {
    // The connection is closed before the sink is called, so a request the sink starts from
    // onGPLoginComplete is not cut off by this stop().
    finishConversation();
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPLoginComplete();
    return true;
}

bool CGPLoginMission::onSubRegisterSuccess() {
    finishConversation();
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGPRegisterSuccess();
    return true;
}

bool CGPLoginMission::onSubPlazaDillboard(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_PlazaDillboard))) return false;
    CMD_GP_PlazaDillboard dillboard;
    // Zeroed so that the text stays empty when no matching describe item follows.
    std::memset(&dillboard, 0, sizeof dillboard);
    PacketAide reader(static_cast<const void*>(data), size);
    // The text area inside the fixed record is passed over; the text is taken from a describe item
    // behind the record instead.
    reader.skip(LEN_DILLBOARD);
    dillboard.wValue = static_cast<uint16_t>(reader.read2Byte());
    dillboard.dwValue = reader.read4Byte();

    CRecvPacketHelper helper(data, size, static_cast<int>(sizeof(CMD_GP_PlazaDillboard)));
    tagDataDescribe item{};
    // Items of other types are ignored. If several carry DTP_GP_DILLBOARD, the last one with data
    // wins.
    for (;;) {
        const void* itemData = helper.GetData(item);
        if (item.wDataDescribe == 0) break;
        if (item.wDataDescribe == DTP_GP_DILLBOARD && itemData) {
            // Reading is limited by both the item's own size and the size of the target field: a
            // 10 byte item yields at most 10 bytes, and an oversized one is cut to LEN_DILLBOARD.
            const size_t taken = std::min<size_t>(item.wDataSize, LEN_DILLBOARD);
            GPCopyText(dillboard.szDillboard, LEN_DILLBOARD,
                       GPFieldText(static_cast<const char*>(itemData), taken));
        }
    }
    CParameterGlobal::shared()->AddPlazaDillboard(dillboard);
    return true;
}

bool CGPLoginMission::onSubUpdateNotify(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_UpdateNotify))) return false;
    const uint8_t mustUpdate = data[0];
    const uint8_t adviseUpdate = data[1];
    // Comes before the sink is asked, because an accepted advice opens a new connection with
    // start() further down, and a stop() after that would close it.
    finishConversation();
    // The connection is closed already, so the engine drops the rest of its pass and would not
    // report the refusal: the mission reports it itself.
    auto refuse = [this] {
        onEventTCPSocketError(CSocketEngine::kErrorCommand);
        return false;
    };
    // Only the value 1 counts as set, so a notice with bytes 0 and 0, or 2 and 0, is refused.
    if (mustUpdate != 1 && adviseUpdate != 1) return refuse();
    // A mandatory update takes precedence when both bytes are 1.
    if (mustUpdate == 1) {
        if (!mIGPLoginMissionSink) return refuse();
        // The sink's result is inverted here: true from onGPUpdateNotify means refuse and reports
        // kErrorCommand, while false accepts the notice. Even then no new connection is made for a
        // mandatory update.
        return mIGPLoginMissionSink->onGPUpdateNotify(1, kMustUpdateText) ? refuse() : true;
    }
    if (!mIGPLoginMissionSink || mIGPLoginMissionSink->onGPUpdateNotify(0, kAdviseUpdateText)) return refuse();
    // Carry on with the old client: the pending request goes out again on a new connection.
    start();
    return true;
}

// --- answers: game list and online counts (main 2) -----------------------------------------------

bool CGPLoginMission::onSocketMainServerList(int sub, const uint8_t* data, int size) {
    switch (sub) {
    case SUB_GP_LIST_TYPE: return onSubListType(data, size);
    case SUB_GP_LIST_KIND: return onSubListKind(data, size);
    case SUB_GP_LIST_SERVER: return onSubListServer(data, size);
    case SUB_GP_LIST_FINISH: return onSubListFinish();
    case SUB_GP_LIST_CONFIG: return onSubListConfig(data, size);
    case SUB_GP_SERVER_FINISH: return onSubServerFinish(data, size);
    case SUB_GP_KIND_ONLINE: return onSubKindOnline(data, size);
    case SUB_GP_SERVER_ONLINE: return onSubServerOnline(data, size);
    case SUB_GP_ONLINE_FINISH: return onSubOnlineFinish();
    default: return false;
    }
}

// Inserts every record of a body that holds whole records only.
template <typename Record>
static bool insertRecords(const uint8_t* data, int size, bool (*read)(PacketAide&, Record&),
                          bool (CServerListData::*insert)(const Record*)) {
    // The record's size on the wire, which need not equal sizeof(Record) because of padding; both
    // the check and the loop count must use it.
    constexpr int kRecord = static_cast<int>(Record::kWireSize);
    // Checked before anything is inserted, so a body with a partial record at its end adds
    // nothing. An empty body passes and inserts no records.
    if (size % kRecord != 0) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    CServerListData* list = CServerListData::shared();
    // This one local record is reused on each pass and is gone after the return, so an insert
    // function must not keep the pointer it is given.
    Record record;
    for (int i = 0; i < size / kRecord; ++i) {
        // A read that fails midway refuses the packet, but the records inserted before it stay in
        // the list.
        if (!read(reader, record)) return false;
        (list->*insert)(&record);
    }
    return true;
}

bool CGPLoginMission::onSubListType(const uint8_t* data, int size) {
    // Type, kind and server packets only add records and leave the conversation open, so the list
    // may be spread over several packets before a finish command ends it.
    return insertRecords<tagGameType>(data, size, &ReadGameType, &CServerListData::InsertGameType);
}

bool CGPLoginMission::onSubListKind(const uint8_t* data, int size) {
    return insertRecords<tagGameKind>(data, size, &ReadGameKind, &CServerListData::InsertGameKind);
}

bool CGPLoginMission::onSubListServer(const uint8_t* data, int size) {
    return insertRecords<tagGameServer>(data, size, &ReadGameServer, &CServerListData::InsertGameServer);
}

bool CGPLoginMission::onSubListFinish() {
    // The sink is told while the connection is still up; the logon finish does it the other way
    // round.
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onGetServerListFinish();
    finishConversation();
    return true;
}

bool CGPLoginMission::onSubListConfig(const uint8_t* data, int size) {
    // The size must match exactly here, while most other fixed records accept trailing bytes. Only
    // the second byte of the record is used.
    if (size != static_cast<int>(sizeof(CMD_GP_ListConfig))) return false;
    CParameterGlobal::shared()->SetRadixPoint(data[1]);
    return true;
}

bool CGPLoginMission::onSubServerFinish(const uint8_t* data, int size) {
    // The body is a bare list of 16-bit kinds, so 6 bytes name three kinds and an odd size cannot
    // be valid.
    if (size % 2 != 0) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    CServerListData* list = CServerListData::shared();
    for (int i = 0; i < size / 2; ++i) {
        const uint16_t kind = static_cast<uint16_t>(reader.read2Byte());
        // Removing a kind makes it requestable again through updateServerInfo. A kind that is not
        // in the list is simply passed over, though the server list still hears that it is
        // finished.
        m_kindList.remove(kind);
        list->OnEventKindFinish(kind);
    }
    finishConversation();
    return true;
}

bool CGPLoginMission::onSubKindOnline(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_OnlineCountHead))) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    const int count = static_cast<int>(reader.read2Byte());
    // Each entry takes 6 bytes, 2 for the kind and 4 for its count, behind the 2 byte head: three
    // entries need 20 bytes. Checking this before the loop means a short body changes no counts at
    // all. Trailing bytes are allowed.
    if (size < 2 + 6 * count) return false;
    CServerListData* list = CServerListData::shared();
    for (int i = 0; i < count; ++i) {
        const uint16_t kind = static_cast<uint16_t>(reader.read2Byte());
        list->SetKindOnLineCount(kind, reader.read4Byte());
    }
    return true;
}

bool CGPLoginMission::onSubServerOnline(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_OnlineCountHead))) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    const int count = static_cast<int>(reader.read2Byte());
    // Same layout as the kind counts, with a server id in place of the kind.
    if (size < 2 + 6 * count) return false;
    CServerListData* list = CServerListData::shared();
    for (int i = 0; i < count; ++i) {
        const uint16_t server = static_cast<uint16_t>(reader.read2Byte());
        list->SetServerOnLineCount(server, reader.read4Byte());
    }
    return true;
}

bool CGPLoginMission::onSubOnlineFinish() {
    // Marks the counts as complete only now, after the separate count packets, which leave the
    // conversation open.
    CServerListData::shared()->SetServerOnLineFinish();
    finishConversation();
    return true;
}

// --- answers: scores (main 4) --------------------------------------------------------------------

bool CGPLoginMission::onSocketMainUserService(int sub, const uint8_t* data, int size) {
    // Other sub commands are accepted and ignored. Returning false, as the other two routers do,
    // would make the engine report an error and disconnect.
    if (sub != SUB_GP_QUERY_SCORE_RESULT) return true;
    return onSubScoreResult(data, size);
}

bool CGPLoginMission::onSubScoreResult(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GP_ScoreResult))) return false;
    PacketAide reader(static_cast<const void*>(data), size);
    const int32_t score = static_cast<int32_t>(reader.read4Byte());
    const int32_t bankScore = static_cast<int32_t>(reader.read4Byte());
    // The scores are handed over without touching the user record; storing them is left to the
    // sink. Negative values keep their sign when widened to long long.
    if (mIGPLoginMissionSink) mIGPLoginMissionSink->onScoreRefresh(score, bankScore);
    finishConversation();
    return true;
}
