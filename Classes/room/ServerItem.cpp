// The room connection: life, connection and logon, configuration, system, action, update,
// request-failure, table-status and match messages, the relay of game-frame messages to the
// kernel, the seat requests. The user messages are in ServerItemUserMessages.cpp.
#include "room/ServerItem.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "net/TextConvert.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "room/ClientKernel.h"

namespace {

// The session and its count belong together: create() and CSessionHold add a reference, destory()
// takes one back, and the object is deleted when the count reaches zero.
CServerItem* __gServerItem = nullptr;
int __gServerItemRefCount = 0;

// A NUL-terminated text within size bytes (the whole span when it has no terminator).
std::string BoundedText(const uint8_t* data, int size) {
    // Message texts may lack a terminator, so the search stops at size: five bytes "ab\0cd" give
    // "ab", while "abcde" gives all five. Null data or a size of zero or less gives an empty text.
    if (!data || size <= 0) return std::string();
    const void* end = std::memchr(data, 0, static_cast<size_t>(size));
    const size_t length = end ? static_cast<size_t>(static_cast<const uint8_t*>(end) - data) : static_cast<size_t>(size);
    return std::string(reinterpret_cast<const char*>(data), length);
}

// Copies text into a fixed field of n bytes, cut at a UTF-8 character boundary, zero-padded.
void CopyUtf8Field(char* field, size_t n, const std::string& text) {
    std::memset(field, 0, n);
    // A text shorter than the field is copied whole; a longer one is limited to n - 1 bytes, which
    // leaves at least one zero behind it from the memset.
    size_t length = text.size() < n ? text.size() : n - 1;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte, so that no
    // character is split. Two three-byte characters in a field of 6 start at length 5, step back
    // over bytes 5 and 4, and stop at 3: one whole character is kept.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(field, text.data(), length);
}

}  // namespace

// --- life ----------------------------------------------------------------------------------------

IServerItem* IServerItem::create() {
    // The first reference builds the session and later ones share it. While the constructor runs,
    // get() still answers none, because the pointer is assigned after it returns.
    if (__gServerItemRefCount == 0) __gServerItem = new CServerItem();
    ++__gServerItemRefCount;
    return __gServerItem;
}

IServerItem* IServerItem::get() { return __gServerItem; }

void IServerItem::destory() {
    // A surplus call is ignored, so the count cannot go below zero and the session cannot be
    // deleted twice.
    if (__gServerItemRefCount <= 0) return;
    if (--__gServerItemRefCount > 0) return;
    // Cleared first, so that nothing reached from the destructor finds a dying session.
    CServerItem* item = __gServerItem;
    __gServerItem = nullptr;
    delete item;
}

IServerItem* CServerItem::GetExistingSession() { return __gServerItem; }

// Takes a reference only on the live session. When the destructor runs, the global pointer is
// already cleared, so the hold inside IntermitConnect counts nothing and cannot start a second
// delete.
CServerItem::CSessionHold::CSessionHold(const CServerItem* item)
    : m_bHeld(item != nullptr && item == __gServerItem && __gServerItemRefCount > 0) {
    if (m_bHeld) ++__gServerItemRefCount;
}

CServerItem::CSessionHold::~CSessionHold() {
    // This may delete the session, so a method must not touch its members once its hold has gone
    // out of scope.
    if (m_bHeld) IServerItem::destory();
}

// Zeroes the plain records, so that anything read before the room is configured is zero, then
// makes the user manager and the socket engine and registers this object as the sink of both.
CServerItem::CServerItem() {
    std::memset(&m_GameKind, 0, sizeof m_GameKind);
    std::memset(&m_GameServer, 0, sizeof m_GameServer);
    std::memset(&m_UserAttribute, 0, sizeof m_UserAttribute);
    std::memset(&m_ServerAttribute, 0, sizeof m_ServerAttribute);
    std::memset(m_szMatchTitle, 0, sizeof m_szMatchTitle);
    std::memset(m_szMatchDescribe, 0, sizeof m_szMatchDescribe);
    std::memset(m_dwMatchValue, 0, sizeof m_dwMatchValue);
    m_pPlazaUserManager = new CPlazaUserManager();
    m_pPlazaUserManager->SetUserManagerSink(this);
    m_pSocketEngine = ISocketEngine::create();
    m_pSocketEngine->setSocketEngineSink(this);
}

CServerItem::~CServerItem() {
    // Closing comes first because it still works with the socket engine and the user manager. Each
    // of them is then detached from this object before it is released, so it has no sink left to
    // call in a half-destroyed session.
    IntermitConnect(true);
    m_pIServerItemSink = nullptr;
    m_pIStringMessageSink = nullptr;
    m_pSocketEngine->setSocketEngineSink(nullptr);
    ISocketEngine::destory(m_pSocketEngine);
    m_pSocketEngine = nullptr;
    m_pPlazaUserManager->SetUserManagerSink(nullptr);
    delete m_pPlazaUserManager;
    m_pPlazaUserManager = nullptr;
}

// The kernel is looked up at each use instead of being stored, since it can be destroyed during a
// callback; get() then answers none and no stale pointer remains here.
IClientKernel* CServerItem::Kernel() { return IClientKernel::get(); }

// --- sinks, connection ---------------------------------------------------------------------------

bool CServerItem::SetServerItemSink(IServerItemSink* sink) {
    m_pIServerItemSink = sink;
    return true;
}

bool CServerItem::SetStringMessageSink(IStringMessageSink* sink) {
    m_pIStringMessageSink = sink;
    return true;
}

int CServerItem::Prompt(const char* text, int style) {
    // Without a message sink the text is dropped and the answer is 0.
    return m_pIStringMessageSink ? m_pIStringMessageSink->OnPromptText(text, style) : 0;
}

void CServerItem::SetServerAttribute(CGameServerItem* room, unsigned short avServerPort, unsigned long avServerAddr) {
    if (!room) return;
    // The room record is copied before anything else, because the attributes below and the
    // parameter lookup by &m_GameServer read this copy, not the caller's record.
    m_GameServer = room->m_GameServer;
    m_ServerAttribute.wKindID = m_GameServer.wKindID;
    m_ServerAttribute.wServerID = m_GameServer.wServerID;
    m_ServerAttribute.wAVServerPort = avServerPort;
    m_ServerAttribute.dwAVServerAddr = static_cast<uint32_t>(avServerAddr);
    std::memcpy(m_ServerAttribute.szServerName, m_GameServer.szServerName, sizeof m_ServerAttribute.szServerName);
    // Ends the name even when the copied bytes fill the whole field.
    m_ServerAttribute.szServerName[sizeof m_ServerAttribute.szServerName - 1] = '\0';
    CParameterGlobal* parameters = CParameterGlobal::shared();
    m_pParameterGame = parameters->GetParameterGame(&m_GameKind);
    m_pParameterServer = parameters->GetParameterServer(&m_GameServer);
}

bool CServerItem::ConnectServer(CGameServerItem* room, unsigned short avServerPort, unsigned long avServerAddr) {
    // A connection starts only from idle or after the network went down. In any other state the
    // player is told and the current connection stays untouched.
    if (m_ServiceStatus != ServiceIdle && m_ServiceStatus != ServiceNetworkDown) {
        Prompt(kRoomNotClosedText, 1);
        return false;
    }
    if (!room) return false;
    SetServerAttribute(room, avServerPort, avServerAddr);
    // Server ID 0 marks a closed room. The attributes have already been replaced by those of the
    // refused room at this point, and the status goes back to idle.
    if (m_GameServer.wServerID == 0) {
        m_ServiceStatus = ServiceIdle;
        Prompt(kRoomClosedText, 1);
        return false;
    }
    // One byte longer than the address field, so an address that fills the field still ends in a
    // terminator.
    char host[LEN_SERVER_ADDR + 1];
    std::memcpy(host, m_GameServer.szServerAddr, LEN_SERVER_ADDR);
    host[LEN_SERVER_ADDR] = '\0';
    // A new conversation: its first record is the player's.
    m_bMeAssigned = false;
    m_dwMeUserID = 0;
    // On failure the status keeps its idle or network-down value, so the next attempt passes the
    // check at the top.
    if (!m_pSocketEngine->connect(host, m_GameServer.wServerPort)) {
        Prompt(kRoomConnectFailedText, 1);
        return false;
    }
    // The logon is not sent here; it goes out when the engine reports the link in
    // onEventTCPSocketLink.
    m_ServiceStatus = ServiceConnecting;
    return true;
}

bool CServerItem::IntermitConnect(bool force) {
    (void)force;
    // Nothing is open in these two states. Once the status below has become ServiceNetworkDown,
    // further calls end here and answer false.
    if (m_ServiceStatus == ServiceIdle || m_ServiceStatus == ServiceNetworkDown) return false;
    // Ending the kernel or the link can lead to callbacks that give back references to the
    // session; the hold keeps this object alive until the method returns.
    CSessionHold hold(this);
    if (m_ServiceStatus == ServiceServing) {
        // The kernel ends while the user records and the link still exist, because its Intermit
        // calls back into this object through OnGFGameClose. Before ServiceServing the kernel is
        // not touched.
        if (IClientKernel* kernel = Kernel()) kernel->Intermit(0);
    }
    // Set before the disconnect, so that a shut report caused by it is ignored by
    // onEventTCPSocketShut instead of being treated as a lost link.
    m_ServiceStatus = ServiceNetworkDown;
    m_pSocketEngine->disconnect();
    m_wReqTableID = INVALID_TABLE;
    m_wReqChairID = INVALID_CHAIR;
    m_wFindTableID = INVALID_TABLE;
    m_bGameReady = false;
    // The pointer leads into the user manager's records, so it is dropped before the manager
    // resets them and nothing reached from the reset uses it.
    m_pMeUserItem = nullptr;
    m_pPlazaUserManager->ResetUserItem(true);
    return true;
}

// --- users ---------------------------------------------------------------------------------------

IClientUserItem* CServerItem::GetTableUserItem(unsigned short index) { return m_pPlazaUserManager->EnumUserItem(index); }

IClientUserItem* CServerItem::SearchUserByUserID(unsigned long userID) {
    return m_pPlazaUserManager->SearchUserByUserID(userID);
}

IClientUserItem* CServerItem::SearchUserByGameID(unsigned long gameID) {
    return m_pPlazaUserManager->SearchUserByGameID(gameID);
}

IClientUserItem* CServerItem::SearchUserByNickName(const char* nickName) {
    return m_pPlazaUserManager->SearchUserByNickName(nickName);
}

// After the reset the player's user ID is looked up again and the record found is compared with
// the stored one; a mismatch drops the pointer. Reading the ID from a record that was put back is
// possible because records live as long as their manager.
void CServerItem::ResetUserItem() {
    m_pPlazaUserManager->ResetUserItem(false);
    // The player's record may have gone with the others when it is not the logged-on user's.
    if (m_pMeUserItem && m_pPlazaUserManager->SearchUserByUserID(m_pMeUserItem->GetUserID()) != m_pMeUserItem) {
        m_pMeUserItem = nullptr;
    }
}

unsigned short CServerItem::GetMeChairID() { return m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR; }

uint16_t CServerItem::MyTableID() { return m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE; }

bool CServerItem::AtMyTable(IClientUserItem* item) {
    // Two users without a table both carry INVALID_TABLE. The check below on this value keeps them
    // from counting as sitting together.
    const uint16_t myTable = MyTableID();
    return item && myTable != INVALID_TABLE && item->GetTableID() == myTable;
}

const char* CServerItem::GetMatchTitle(int index) const {
    // There are four titles; an index outside 0 to 3 gives an empty text, so a caller gets a
    // readable string for every index.
    return index >= 0 && index < 4 ? m_szMatchTitle[index] : "";
}

const char* CServerItem::GetMatchDescribe(int index) const {
    return index >= 0 && index < 4 ? m_szMatchDescribe[index] : "";
}

// --- sending -------------------------------------------------------------------------------------

bool CServerItem::SendSocketData(int main, int sub) { return SendSocketData(main, sub, nullptr, 0); }

bool CServerItem::SendSocketData(int main, int sub, const void* data, int size) {
    // The other send methods of the session end here, and the answer is the engine's own.
    return m_pSocketEngine->send(main, sub, data, size);
}

bool CServerItem::GFSendData(int main, int sub, const void* data, int size) {
    return SendSocketData(main, sub, data, size);
}

// Sent as soon as the link stands. Without global user data the user ID and password remain zero
// from the memset, and the packet is sent all the same.
bool CServerItem::SendLogonPacket() {
    CMD_GR_LogonUserID logon;
    std::memset(&logon, 0, sizeof logon);
    logon.dwPlazaVersion = GR_LOGON_PLAZA_VERSION;
    logon.dwFrameVersion = 0;
    if (CGlobalUserInfo* global = CGlobalUserInfo::GetInstance()) {
        const tagGlobalUserData* user = global->GetGlobalUserData();
        logon.dwUserID = user->dwUserID;
        std::memcpy(logon.szPassword, user->szPassword, sizeof logon.szPassword);
        // The password is copied at fixed width, so its last byte is forced to zero in case the
        // source fills the field.
        logon.szPassword[sizeof logon.szPassword - 1] = '\0';
    }
    logon.MachineDescribe.wDataSize = LEN_MACHINE_ID;
    logon.MachineDescribe.wDataDescribe = DTP_GR_MACHINE_ID;
    CGPMachineID::GetMachineDigest(logon.szMachineID);
    plat::log("SendSocketData(MDM_GR_LOGON begin");
    const bool sent = SendSocketData(MDM_GR_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof logon);
    plat::log("SendSocketData(MDM_GR_LOGON end");
    return sent;
}

bool CServerItem::SendUserRulePacket() {
    // Sized for the largest packet: the rule record, one descriptor and LEN_PASSWORD units of two
    // bytes. The cap on count below keeps the password within it.
    uint8_t buffer[sizeof(CMD_GR_UserRule) + sizeof(tagDataDescribe) + 2 * LEN_PASSWORD];
    PacketAide packet(buffer, static_cast<int>(sizeof buffer));
    const CParameterGlobal* parameters = CParameterGlobal::shared();
    const CParameterGame* game = m_pParameterGame;
    // The bits say which limits apply. The four values are written whether or not their bit is
    // set, with zeros when there are no game parameters, so the layout stays the same.
    uint8_t mask = 0;
    if (parameters->m_bRuleFlag) mask |= UR_RULE_FLAG;
    if (game && game->m_bLimitWinRate) mask |= UR_LIMIT_WIN_RATE;
    if (game && game->m_bLimitFleeRate) mask |= UR_LIMIT_FLEE_RATE;
    if (game && game->m_bLimitGameScore) mask |= UR_LIMIT_GAME_SCORE;
    packet.write1Byte(mask);
    packet.write2Byte(game ? game->m_wMinWinRate : 0);
    packet.write2Byte(game ? game->m_wMaxFleeRate : 0);
    // The maximum score goes before the minimum, and this order is part of the layout. Both are
    // sent as 32 bits in two's complement, so -1 goes out as 0xFFFFFFFF.
    packet.write4Byte(game ? static_cast<uint32_t>(game->m_lMaxGameScore) : 0);
    packet.write4Byte(game ? static_cast<uint32_t>(game->m_lMinGameScore) : 0);
    if (!(m_ServerAttribute.dwServerRule & SR_FORFEND_TABLE_PASSWORD) && m_pParameterServer &&
        m_pParameterServer->m_bTakePassword) {
        // The optional password block is added only if the room allows table passwords and the
        // player has set one. It is first copied into a local buffer, where a terminator is
        // certain before the conversion.
        char password[LEN_PASSWORD];
        std::memcpy(password, m_pParameterServer->m_szPassword, sizeof password);
        password[sizeof password - 1] = '\0';
        const std::vector<unsigned short> units = utf8_ucs2(password);
        int count = ucs2_len(units.data());
        if (count > static_cast<int>(LEN_PASSWORD)) count = static_cast<int>(LEN_PASSWORD);
        // The length counts 16-bit units, not bytes: 6 units make a block of 2 + 2 + 12 = 16
        // bytes.
        packet.write2Byte(static_cast<unsigned>(count));
        packet.write2Byte(DTP_GR_TABLE_PASSWORD);
        for (int i = 0; i < count; ++i) packet.write2Byte(units[static_cast<size_t>(i)]);
    }
    // offset() is the number of bytes written so far, so the unused tail of the buffer is not
    // sent.
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_RULE, buffer, packet.offset());
}

bool CServerItem::SendLookonPacket(unsigned short table, unsigned short chair) {
    CMD_GR_UserLookon lookon;
    lookon.wTableID = table;
    lookon.wChairID = chair;
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_LOOKON_REQ, &lookon, sizeof lookon);
}

bool CServerItem::SendSitDownPacket(unsigned short table, unsigned short chair, const char* password) {
    (void)password;  // the table password field carries one zero byte
    CMD_GR_UserSitDown sit;
    sit.wTableID = table;
    sit.wChairID = chair;
    sit.szPassword[0] = '\0';
    plat::log("SUB_GR_USER_SIT_REQ");
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_SIT_REQ, &sit, sizeof sit);
}

bool CServerItem::SendStandUpPacket(unsigned short table, unsigned short chair, unsigned char force) {
    (void)table, (void)chair, (void)force;  // not sent
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ);
}

// Picks one of three requests: a sit request without a seat for certain game kinds, the game
// option for a player who already has a table or is offline, or else the plain queue request. True
// means that a request was handed over; the result of the send is not looked at.
bool CServerItem::SendQueueReqPacket() {
    plat::log("CServerItem::SendQueueReqPacket");
    CServerListData* list = CServerListData::shared();
    if (list->GetGameServerCount() == 0) return false;
    // The game kind comes from the first room in the server list, not from m_GameServer, so an
    // empty list means no request at all.
    CGameServerItem* first = list->EmunGameServerItem(static_cast<uint16_t>(0));
    if (!first) return false;
    const uint16_t kind = first->m_GameServer.wKindID;
    // 1027 and 1230 are kinds without a client here that queue the same way.
    if (kind == KIND_BACCARAT || kind == KIND_BACOW || kind == 1027 || kind == 1230) {
        CMD_GR_UserSitDown sit;
        sit.wTableID = INVALID_TABLE;
        sit.wChairID = INVALID_CHAIR;
        sit.szPassword[0] = '\0';
        plat::log("CServerItem::SendQueueReqPacket SendSocketData SUB_GR_USER_SIT_REQ");
        SendSocketData(MDM_GR_USER, SUB_GR_USER_SIT_REQ, &sit, sizeof sit);
        return true;
    }
    // A player who holds a table or is marked offline does not queue for a new place but sends the
    // game option, with looking on disallowed.
    if (m_pMeUserItem && (m_pMeUserItem->GetUserStatus() == US_OFFLINE || m_pMeUserItem->GetTableID() != INVALID_TABLE)) {
        CMD_GF_GameOption option;
        option.cbAllowLookon = 0;
        plat::log("CServerItem::SendQueueReqPacket SendSocketData SUB_GF_INFO");
        SendSocketData(MDM_GF_FRAME, SUB_GF_GAME_OPTION, &option, sizeof option);
        return true;
    }
    SendSocketData(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ);
    return true;
}

// --- seats ---------------------------------------------------------------------------------------

tagTableRuleContext CServerItem::TableRuleContext() {
    // Gathers the state that the seat rules look at, built anew for each check. It holds pointers
    // into this session, so it is meant for the one call and not for keeping.
    tagTableRuleContext context;
    context.bServing = IsService();
    context.pTableFrame = &m_TableViewFrame;
    context.dwServerRule = m_ServerAttribute.dwServerRule;
    context.pMeUserItem = m_pMeUserItem;
    context.pParameterGame = m_pParameterGame;
    context.dwUserRight = m_UserAttribute.dwUserRight;
    context.wRequestTableID = m_wReqTableID;
    context.wRequestChairID = m_wReqChairID;
    return context;
}

bool CServerItem::PerformQuickSitDown() {
    // While this flag is set, OnSocketSubRequestFailure does not pass a refusal to
    // onGRRequestFailure. That handler or the next logon success clears it.
    m_bQuickSitDown = true;
    // Any seat: the server picks the table.
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ);
}

bool CServerItem::PerformAutoJoin() {
    // CreateKernel and OnGFGameClose can both reach code that releases the session, so it is held
    // until the answer is returned.
    CSessionHold hold(this);
    SendQueueReqPacket();
    if (!Kernel()) {
        // A missing sink counts like a refused creation: without a kernel nobody can play the
        // game, so it is closed with reason 1. A kernel that already exists is reused.
        if (!m_pIServerItemSink || !m_pIServerItemSink->CreateKernel()) {
            OnGFGameClose(1);
            return false;
        }
    }
    return true;
}

// Sets up 20 tables of six chairs with rule, type and server ID zero. OnSocketSubConfigServer
// configures the same frame with the figures of the server.
void CServerItem::SetTableFrame() { m_TableViewFrame.ConfigTableFrame(20, 6, 0, 0, 0); }

bool CServerItem::PerformSitDownAction(unsigned short table, unsigned short chair, bool checkLock) {
    // The rule check decides before any state changes. A refusal without a text is passed on
    // silently, with false as its only sign.
    const tagSeatDecision decision = EfficacySitDown(TableRuleContext(), table, chair, checkLock);
    if (!decision.bAllowed) {
        if (!decision.strPrompt.empty()) Prompt(decision.strPrompt.c_str(), 1);
        return false;
    }
    // Shows the move before the server has answered. The old seat must be vacated while the
    // request fields still name it: going from table 3 chair 1 to table 5 chair 0 clears 3/1,
    // fills 5/0 and only then stores 5/0 as the request.
    m_TableViewFrame.VacateUserSeat(m_wReqTableID, m_wReqChairID, m_pMeUserItem);
    m_TableViewFrame.TakeUserSeat(table, chair, m_pMeUserItem);
    m_wFindTableID = INVALID_TABLE;
    m_wReqTableID = table;
    m_wReqChairID = chair;
    SendQueueReqPacket();
    return true;
}

bool CServerItem::PerformStandUpAction(unsigned short table, unsigned short chair) {
    const tagSeatDecision decision = EfficacyStandUp(TableRuleContext(), table, chair);
    if (!decision.bAllowed) {
        if (!decision.strPrompt.empty()) Prompt(decision.strPrompt.c_str(), 1);
        return false;
    }
    // The pending request is forgotten, so the next seat check starts without one. Unlike the sit
    // path, the table view is not changed here.
    m_wReqTableID = INVALID_TABLE;
    m_wReqChairID = INVALID_CHAIR;
    m_wFindTableID = INVALID_TABLE;
    SendStandUpPacket(table, chair, 0);
    return true;
}

bool CServerItem::PerformLookonAction(unsigned short table, unsigned short chair) {
    const tagSeatDecision decision = EfficacyLookon(TableRuleContext(), table, chair);
    if (!decision.bAllowed) {
        if (!decision.strPrompt.empty()) Prompt(decision.strPrompt.c_str(), 1);
        return false;
    }
    // An onlooker takes no seat in the table view, so only the earlier requested seat is cleared;
    // the watched place is just remembered as the request.
    m_TableViewFrame.VacateUserSeat(m_wReqTableID, m_wReqChairID, m_pMeUserItem);
    m_wFindTableID = INVALID_TABLE;
    m_wReqTableID = table;
    m_wReqChairID = chair;
    SendLookonPacket(table, chair);
    return true;
}

bool CServerItem::PerformBuyProperty(unsigned char area, const char* nickName, unsigned short itemIndex,
                                     unsigned short itemCount) {
    (void)area, (void)nickName, (void)itemIndex, (void)itemCount;
    return false;
}

// The leading :: picks the free function; the bare name would find this method again.
bool CServerItem::SearchGameTable(tagSearchTable& search) { return ::SearchGameTable(TableRuleContext(), search); }

// --- the engine's reports ------------------------------------------------------------------------

void CServerItem::onEventTCPSocketLink() { SendLogonPacket(); }

void CServerItem::onEventTCPSocketShut() {
    if (m_ServiceStatus == ServiceNetworkDown) return;
    CSessionHold hold(this);
    // The link is torn down before the sink is told, so the sink meets a session that is already
    // closed and may connect again. The hold covers the case that it releases the session instead.
    IntermitConnect(true);
    if (m_pIServerItemSink) m_pIServerItemSink->OnGFServerClose(kRoomLinkLostText);
}

void CServerItem::onEventTCPSocketError(int errorCode) {
    // Only a reset connection raises an alert. Other error codes pass silently, and the connection
    // status is not changed here.
    if (errorCode == kSocketErrorConnectionReset && m_pIStringMessageSink) {
        m_pIStringMessageSink->OnAlertText(kRoomSocketResetText);
    }
}

bool CServerItem::onEventTCPSocketRead(int main, int sub, void* data, int size) {
    // Many handlers below can close the room or end the kernel, and the last reference may go with
    // that; the hold delays the delete until the dispatch is over.
    CSessionHold hold(this);
    const uint8_t* body = static_cast<const uint8_t*>(data);
    // A missing body counts as empty. The handlers check only the size before they read, so a null
    // pointer with a positive size must not get past this line.
    if (!body || size < 0) size = 0;
    switch (main) {
        case MDM_GR_LOGON:
            return OnSocketMainLogon(sub, body, size);
        case MDM_GR_USER:
            return OnSocketMainUser(sub, body, size);
        case MDM_GR_CONFIG:
            return OnSocketMainConfig(sub, body, size);
        case MDM_GR_STATUS:
            return OnSocketMainStatus(sub, body, size);
        case MDM_GR_INSURE:  // not acted on
        case MDM_GR_MANAGE:  // ignored
            return true;
        case MDM_GR_MATCH:
            return OnSocketMainMatch(sub, body, size);
        case MDM_GF_GAME:
        case MDM_GF_FRAME:
            return OnSocketMainGameFrame(main, sub, body, size);
        case MDM_CM_SYSTEM:
            if (sub == SUB_CM_SYSTEM_MESSAGE) return OnSocketSubSystemMessage(body, size);
            if (sub == SUB_CM_ACTION_MESSAGE) return OnSocketSubActionMessage(body, size);
            return true;
        default:
            // Unknown main codes are accepted and ignored, as unknown sub codes are in the
            // handlers; false is kept for messages that are refused.
            return true;
    }
}

// --- logon (main 1) ------------------------------------------------------------------------------

bool CServerItem::OnSocketMainLogon(int sub, const uint8_t* data, int size) {
    switch (sub) {
        case SUB_GR_LOGON_SUCCESS:
            return OnSocketSubLogonSuccess(data, size);
        case SUB_GR_LOGON_FAILURE:
            return OnSocketSubLogonFailure(data, size);
        case SUB_GR_LOGON_FINISH:
            return OnSocketSubLogonFinish(data, size);
        case SUB_GR_UPDATE_NOTIFY:
            return OnSocketSubUpdateNotify(data, size);
        default:
            return true;
    }
}

bool CServerItem::OnSocketSubLogonSuccess(const uint8_t* data, int size) {
    (void)data, (void)size;
    // Drops a quick-sit request left from an earlier conversation, so that its failure rule does
    // not apply to this one.
    m_bQuickSitDown = false;
    // Logged on is not yet serving: configuration and users can still follow, and only the logon
    // finish moves the status to ServiceServing, from which IntermitConnect also ends the kernel.
    m_ServiceStatus = ServiceLoggedOn;
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRLogonSuccess();
    return true;
}

bool CServerItem::OnSocketSubLogonFailure(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_LogonFailure))) return false;
    PacketAide packet(data, size);
    // The cast to 32 bits signed comes before the widening to long, so 0xFFFFFFFF reads as -1 even
    // where long has 64 bits.
    const long code = static_cast<int32_t>(packet.read4Byte());
    // The text is GBK and starts after the four-byte code. A body of exactly four bytes gives an
    // empty text.
    const std::string text = gbk_utf8(BoundedText(data + 4, size - 4));
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRLogonFailure(code, text.c_str());
    return true;
}

bool CServerItem::OnSocketSubLogonFinish(const uint8_t* data, int size) {
    (void)data, (void)size;
    m_ServiceStatus = ServiceServing;
    // The ID comes from the player's own record when it has been entered by now, otherwise it is
    // 0. Table and chair start as none.
    m_UserAttribute.dwUserID = m_pMeUserItem ? m_pMeUserItem->GetUserID() : 0;
    m_UserAttribute.wTableID = INVALID_TABLE;
    m_UserAttribute.wChairID = INVALID_CHAIR;
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRLogonFinish();
    return true;
}

bool CServerItem::OnSocketSubUpdateNotify(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_UpdateNotify))) return false;
    CMD_GR_UpdateNotify notify;
    // Copied into a local record rather than read through a cast, because the body need not be
    // aligned for it.
    std::memcpy(&notify, data, sizeof notify);
    // The first flag that is set decides, so a plaza update hides a game update, and both hide the
    // mere advice. Each branch closes the connection before it tells the sink; the first argument
    // is 1 for a required update and 0 for an advised one.
    if (notify.cbMustUpdatePlaza == 1) {
        IntermitConnect(true);
        if (m_pIServerItemSink) m_pIServerItemSink->OnGRUpdateNotify(1, kRoomPlazaUpdatedText);
    } else if (notify.cbMustUpdateClient == 1) {
        IntermitConnect(true);
        if (m_pIServerItemSink) m_pIServerItemSink->OnGRUpdateNotify(1, kRoomGameUpdatedText);
    } else if (notify.cbAdviceUpdateClient == 1) {
        char kindName[LEN_GAME_LIST_NAME + 1];
        std::memcpy(kindName, m_GameKind.szKindName, LEN_GAME_LIST_NAME);
        kindName[LEN_GAME_LIST_NAME] = '\0';
        char text[512];
        // snprintf cuts the message to 511 bytes and terminates it, however long the kind name is.
        std::snprintf(text, sizeof text, kRoomAdviseUpdateFormat, kindName);
        IntermitConnect(true);
        if (m_pIServerItemSink) m_pIServerItemSink->OnGRUpdateNotify(0, text);
    }
    return true;
}

// --- users and seats (main 2): dispatch and the seat answers -------------------------------------

bool CServerItem::OnSocketMainUser(int sub, const uint8_t* data, int size) {
    switch (sub) {
        case SUB_GR_USER_INVITE:
            return OnSocketSubUserInvite(data, size);
        case SUB_GR_USER_WAIT_DISTRIBUTE:
            return OnSocketSubWaitDistribute(data, size);
        case SUB_GR_USER_ENTER:
            return OnSocketSubUserEnter(data, size);
        case SUB_GR_USER_STATUS:
            return OnSocketSubUserStatus(data, size);
        case SUB_GR_USER_SCORE:
            return OnSocketSubUserScore(data, size);
        case SUB_GR_REQUEST_FAILURE:
            return OnSocketSubRequestFailure(data, size);
        case SUB_GR_PROPERTY_SUCCESS:
            return OnSocketSubPropertySuccess(data, size);
        case SUB_GR_PROPERTY_FAILURE:
            return OnSocketSubPropertyFailure(data, size);
        case SUB_GR_PROPERTY_EFFECT:
            return OnSocketSubPropertyEffect(data, size);
        default:  // property message, trumpet, queue complete and the rest
            return true;
    }
}

bool CServerItem::OnSocketSubWaitDistribute(const uint8_t* data, int size) {
    // Passed on as a game-frame message, so the wait notice reaches the kernel by the same way as
    // main 101 and under the same size and readiness checks.
    return OnSocketMainGameFrame(MDM_GF_FRAME, SUB_GF_WAIT_TIPS, data, size);
}

bool CServerItem::OnSocketSubRequestFailure(const uint8_t* data, int size) {
    if (size <= 0) return false;
    const std::string text = gbk_utf8(BoundedText(data, size));
    // The server has refused the seat, so the request no longer stands, whichever branch follows.
    m_wReqTableID = INVALID_TABLE;
    m_wReqChairID = INVALID_CHAIR;
    if (!m_bQuickSitDown) {
        if (m_pIServerItemSink) m_pIServerItemSink->onGRRequestFailure(text.c_str());
        return true;
    }
    // Cleared at once, so that the next refusal is treated as an ordinary one. A refused quick sit
    // closes the room only under SR_LEAVE_ROOM_ON_STAND; without that rule the refusal is not
    // reported.
    m_bQuickSitDown = false;
    if (m_ServerAttribute.dwServerRule & SR_LEAVE_ROOM_ON_STAND) {
        IntermitConnect(true);
        if (m_pIServerItemSink) m_pIServerItemSink->OnGFServerClose(text.c_str());
    }
    return true;
}

// --- configuration (main 3) ----------------------------------------------------------------------

bool CServerItem::OnSocketMainConfig(int sub, const uint8_t* data, int size) {
    switch (sub) {
        case SUB_GR_CONFIG_COLUMN:
            if (m_pIServerItemSink) m_pIServerItemSink->OnGRConfigColumn();
            return true;
        case SUB_GR_CONFIG_SERVER:
            return OnSocketSubConfigServer(data, size);
        case SUB_GR_CONFIG_PROPERTY:
            if (m_pIServerItemSink) m_pIServerItemSink->OnGRConfigProperty();
            return true;
        case SUB_GR_CONFIG_FINISH:
            if (m_pIServerItemSink) m_pIServerItemSink->OnGRConfigFinish();
            return true;
        case SUB_GR_CONFIG_USER_RIGHT:
            return OnSocketSubConfigUserRight(data, size);
        default:
            return true;
    }
}

bool CServerItem::OnSocketSubConfigServer(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_ConfigServer))) return false;
    CMD_GR_ConfigServer config;
    std::memcpy(&config, data, sizeof config);
    // The attributes are stored before the sink is called, so OnGRConfigServer can already read
    // the new type, rule and counts.
    m_ServerAttribute.wServerType = config.wServerType;
    m_ServerAttribute.dwServerRule = config.dwServerRule;
    m_ServerAttribute.wTableCount = config.wTableCount;
    m_ServerAttribute.wChairCount = config.wChairCount;
    if (!m_TableViewFrame.ConfigTableFrame(config.wTableCount, config.wChairCount, config.dwServerRule,
                                           config.wServerType, m_ServerAttribute.wServerID)) {
        // A table layout that the frame does not accept ends the connection, and the sink hears
        // nothing of a configuration.
        IntermitConnect(false);
        return false;
    }
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRConfigServer();
    return true;
}

bool CServerItem::OnSocketSubConfigUserRight(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_ConfigUserRight))) return false;
    PacketAide packet(data, size);
    // The new rights take effect with the next seat check, since TableRuleContext copies them each
    // time.
    m_UserAttribute.dwUserRight = packet.read4Byte();
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRConfigUserRight();
    return true;
}

// --- table status (main 4) -----------------------------------------------------------------------

bool CServerItem::OnSocketMainStatus(int sub, const uint8_t* data, int size) {
    if (sub == SUB_GR_TABLE_INFO) return OnSocketSubStatusTableInfo(data, size);
    if (sub == SUB_GR_TABLE_STATUS) return OnSocketSubStatusTableStatus(data, size);
    return true;
}

bool CServerItem::OnSocketSubStatusTableInfo(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_TableInfo))) return false;
    PacketAide packet(data, size);
    const unsigned count = packet.read2Byte();
    // Every pair the count announces must be there: a short list is refused whole.
    if (packet.remaining() < static_cast<int>(count * sizeof(tagTableStatus))) return false;
    for (unsigned table = 0; table < count; ++table) {
        // The body has no table numbers: the position in the list is the number. Each pair holds
        // the lock first and the play state second, while SetTableStatus takes them the other way
        // round.
        const bool locked = packet.read1Byte() == 1;
        const bool playing = packet.read1Byte() == 1;
        m_TableViewFrame.SetTableStatus(static_cast<uint16_t>(table), playing, locked);
    }
    return true;
}

bool CServerItem::OnSocketSubStatusTableStatus(const uint8_t* data, int size) {
    // The size must match exactly, which also ensures that the whole label field lies within the
    // body.
    if (size != static_cast<int>(sizeof(CMD_GR_TableStatus))) return false;
    const std::string label = BoundedText(data + offsetof(CMD_GR_TableStatus, szHandLabel), LEN_HAND_LABEL);
    // The label is GBK on the wire and is stored as UTF-8 in the shared parameters, so it outlasts
    // this session.
    CParameterGlobal::shared()->SetHandLabel(gbk_utf8(label));
    return true;
}

// --- match (main 7) ------------------------------------------------------------------------------

bool CServerItem::OnSocketMainMatch(int sub, const uint8_t* data, int size) {
    PacketAide packet(data, size);
    switch (sub) {
        case SUB_GR_MATCH_FEE: {
            if (size != static_cast<int>(sizeof(CMD_GR_MatchFee))) return false;
            CMD_GR_MatchFee fee;
            fee.lMatchFee = static_cast<int32_t>(packet.read4Byte());
            // A fee of zero needs no consent, so nothing is asked and nothing is sent back.
            if (fee.lMatchFee == 0) return true;
            char text[256];
            std::snprintf(text, sizeof text, kRoomMatchFeeFormat, static_cast<long>(fee.lMatchFee));
            // Consent is given by returning the same fee record to the server. Any other answer
            // sends nothing, and the message still counts as handled.
            if (Prompt(text, 12) == kPromptAccepted) {
                SendSocketData(MDM_GR_MATCH, SUB_GR_MATCH_FEE, &fee, sizeof fee);
            }
            return true;
        }
        case SUB_GR_MATCH_NUM: {
            if (size < static_cast<int>(sizeof(CMD_GR_MatchNum))) return false;
            // Two separate reads keep the wire order, because C++ does not fix the order in which
            // the arguments of one call are evaluated.
            const uint32_t waiting = packet.read4Byte();
            const uint32_t total = packet.read4Byte();
            m_TableViewFrame.SetMatchNum(waiting, total);
            return true;
        }
        case SUB_GR_MATCH_STATUS:
            if (size != static_cast<int>(sizeof(CMD_GR_MatchStatus))) return false;
            m_TableViewFrame.SetMatchStatus(data[0]);
            return true;
        case SUB_GR_MATCH_DESC: {
            // Longer than any body: what arrived is read at its place, the rest reads as zero.
            std::vector<uint8_t> record(sizeof(CMD_GR_MatchDesc), 0);
            if (size > 0) std::memcpy(record.data(), data, std::min(record.size(), static_cast<size_t>(size)));
            // From here the packet reads the zero-filled copy instead of the body, so the
            // fixed-width reads below stay in bounds even when the body is short or empty.
            packet = PacketAide(record.data(), static_cast<int>(record.size()));
            for (int i = 0; i < 4; ++i) {
                // Each read takes the full field width, so the next text begins at its own place
                // however short this one is. UTF-8 can need three bytes for one unit, which is why
                // CopyUtf8Field may have to cut the result.
                const std::vector<unsigned short> units = packet.readUTF16(static_cast<int>(LEN_MATCH_TEXT_UNITS));
                CopyUtf8Field(m_szMatchTitle[i], LEN_MATCH_TITLE, ucs2_utf8(units));
            }
            for (int i = 0; i < 4; ++i) {
                const std::vector<unsigned short> units = packet.readUTF16(static_cast<int>(LEN_MATCH_TEXT_UNITS));
                CopyUtf8Field(m_szMatchDescribe[i], LEN_MATCH_DESCRIBE, ucs2_utf8(units));
            }
            // The two values follow the eight texts and read as zero when the body ended before
            // them.
            m_dwMatchValue[0] = packet.read4Byte();
            m_dwMatchValue[1] = packet.read4Byte();
            return true;
        }
        default:
            return true;
    }
}

// --- game frame relay (main 100, 101) ------------------------------------------------------------

bool CServerItem::OnSocketMainGameFrame(int main, int sub, const uint8_t* data, int size) {
    // The size limit comes first, so an oversized body is refused even when no kernel would
    // receive it.
    if (size > kMaxGameFrameBody) return false;
    IClientKernel* kernel = Kernel();
    // Without a kernel, or before the game has reported itself ready, the message is dropped but
    // answered with true, so it does not count as refused.
    if (!kernel || !m_bGameReady) return true;
    // The kernel's interface takes a writable pointer. The cast only gives back what the engine
    // passed in, since onEventTCPSocketRead added the const.
    return kernel->OnGFEventSocket(main, sub, const_cast<uint8_t*>(data), size);
}

// --- system and action messages (main 1000) ------------------------------------------------------

bool CServerItem::OnSocketSubSystemMessage(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_CM_SystemMessage))) return false;
    PacketAide packet(data, size);
    const uint16_t type = static_cast<uint16_t>(packet.read2Byte());
    // The two bytes between the type and the text are passed over; the text is everything that
    // remains in the body.
    packet.skip(2);
    // Converted into a string of its own before any closing starts, so the text can still be shown
    // and reported afterwards.
    const std::string text = ucs2_utf8(packet.readTrailingUTF16());

    if ((type & SMT_CLOSE_ANY) != 0) {
        // The type is a set of bits, and several steps can apply to one message. The game ends
        // first, then the link, then the prompt appears, and the sink hears of the closed room
        // last.
        if (IClientKernel* kernel = Kernel()) kernel->Intermit(3);
    }
    if ((type & SMT_CLOSE_ROOM_OR_LINK) != 0) IntermitConnect(true);
    if ((type & SMT_PROMPT) != 0) Prompt(text.c_str(), 1);
    if ((type & SMT_CLOSE_ROOM_OR_LINK) != 0) {
        if (m_pIServerItemSink) m_pIServerItemSink->OnGFServerClose(text.c_str());
    } else if ((type & SMT_CLOSE_GAME) != 0 && (m_ServerAttribute.dwServerRule & SR_LEAVE_ROOM_ON_STAND) != 0) {
        // A message that closes only the game also closes the room when the rule says that leaving
        // the seat means leaving the room. Being the else branch, it cannot report the same
        // closing twice.
        IntermitConnect(true);
        if (m_pIServerItemSink) m_pIServerItemSink->OnGFServerClose(text.c_str());
    }
    return true;
}

// Reacts only to the bits that close the room or the link. Unlike a system message, it neither
// ends the game on its own nor calls OnGFServerClose.
bool CServerItem::OnSocketSubActionMessage(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_CM_ActionMessage))) return false;
    PacketAide packet(data, size);
    const uint16_t type = static_cast<uint16_t>(packet.read2Byte());
    // The text is not shown.
    if ((type & SMT_CLOSE_ROOM_OR_LINK) != 0) IntermitConnect(true);
    return true;
}
