// The game-frame kernel: life, the game-frame messages of the table, the table's users and the
// commands of the game client.
#include "room/ClientKernel.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "net/TextConvert.h"
#include "plaza_services/DF.h"
#include "plaza_services/GlobalUnits.h"
#include "room/ServerItem.h"

namespace {

// The one shared kernel. It is assigned only after the constructor has returned and cleared before
// the destructor starts, so the code running inside either finds null here.
CClientKernel* __gClientKernel = nullptr;
// Counts the references taken by create() together with the temporary ones of CKernelHold; the
// kernel is deleted when the last of either kind is given back.
int __gClentKernelRefCount = 0;

// A null user counts as not looking on, so callers may pass a missing record.
bool IsLookon(IClientUserItem* user) { return user && user->GetUserStatus() == US_LOOKON; }

// A fixed UTF-16 field of n units read as UTF-8 into a field of width bytes (cut at a
// character boundary). A field that does not fit reads as empty.
void ReadUtf16Field(PacketAide& packet, int units, char* field, size_t width) {
    const std::string text = ucs2_utf8(packet.readUTF16(units));
    std::memset(field, 0, width);
    // At most width - 1 bytes are taken, which leaves the last byte of the cleared field as the
    // terminator; width must therefore be at least 1.
    size_t length = text.size() < width ? text.size() : width - 1;
    // Steps back while the first byte to be dropped is a UTF-8 continuation byte. With width 8 and
    // three characters of 3 bytes each, length starts at 7, byte 7 is inside the third character,
    // byte 6 begins it, so 6 bytes and two whole characters are copied.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(field, text.data(), length);
}

// The first n bytes of a body, zero-filled where the body is shorter: a short record reads
// what it has, each field at its place, and zeros after.
std::vector<uint8_t> Padded(const uint8_t* data, int size, size_t n) {
    std::vector<uint8_t> record(n, 0);
    // A negative size is ruled out before the cast, where it would turn into a huge count. Bytes
    // beyond n are dropped.
    if (data && size > 0) std::memcpy(record.data(), data, static_cast<size_t>(size) < n ? static_cast<size_t>(size) : n);
    return record;
}

}  // namespace

// --- chair mapping -------------------------------------------------------------------------------

unsigned short SwitchViewChairID6(unsigned short me, unsigned short chair) {
    // An own chair outside 0 to 5 gives no viewpoint to turn the table to, so the chair comes back
    // unmapped.
    if (me > 5) return chair;
    unsigned view = chair;
    // A player in seats 3 to 5 sees the table turned by half, so the own seat falls on 0 to 2. For
    // me = 4, chair 4 becomes (4 + 3) % 6 = 1.
    if (me >= 3) view = (view + 3) % 6;
    // Views 3 and 5 change places while 4 stays, after the turn above. For me = 1, chair 3 is
    // shown at 5; for me = 4, chair 0 turns to 3 and is then shown at 5 as well.
    if (view == 3) return 5;
    if (view == 5) return 3;
    return static_cast<unsigned short>(view);
}

// Turns the table so that the own seat lands on view count / 2 for tables of 2 to 8 seats and on
// view 0 for other sizes. The remaining chairs follow in rising order and wrap around.
unsigned short SwitchViewChairIDCount(unsigned short me, unsigned short chair, unsigned short count) {
    // No seats: nothing to map to (and no division by zero).
    if (count == 0) return chair;
    const unsigned short half = (count >= 2 && count <= 8) ? static_cast<unsigned short>(count / 2) : 0;
    // count is added before me is taken off so that the sum stays non-negative for an own seat
    // within the table. With count 6 and me 4, chair 4 gives 4 + 6 - 4 + 3 = 9, view 3, and chair
    // 5 gives 10, view 4.
    const unsigned short sum = static_cast<unsigned short>(chair + count - me + half);
    return static_cast<unsigned short>(sum % count);
}

// --- life ----------------------------------------------------------------------------------------

IClientKernel* IClientKernel::create() {
    // Only the first call builds the kernel; later ones share it. Each create() needs its own
    // destory(), apart from the reference that Intermit gives back.
    if (__gClentKernelRefCount == 0) __gClientKernel = new CClientKernel();
    ++__gClentKernelRefCount;
    return __gClientKernel;
}

// Takes no reference and returns null when there is no kernel, so the result must be tested and
// not kept for later.
IClientKernel* IClientKernel::get() { return __gClientKernel; }

// Gives back one reference and deletes the kernel with the last. A call with no references left
// does nothing.
void IClientKernel::destory() {
    if (__gClentKernelRefCount <= 0) return;
    if (--__gClentKernelRefCount > 0) return;
    // Cleared first: what the destruction reaches (the game client leaving the room) must
    // not find a dying kernel.
    CClientKernel* kernel = __gClientKernel;
    __gClientKernel = nullptr;
    delete kernel;
}

// Keeps the kernel alive while one of its methods calls out to the game or the room, which may end
// the game meanwhile. With one reference, the hold makes it 2, an Intermit inside the callback
// brings it to 1, and the hold's end brings it to 0. A kernel that is not the installed one, such
// as one being destroyed, is not counted.
CClientKernel::CKernelHold::CKernelHold(const CClientKernel* kernel)
    : m_bHeld(kernel != nullptr && kernel == __gClientKernel && __gClentKernelRefCount > 0) {
    if (m_bHeld) ++__gClentKernelRefCount;
}

// This may delete the kernel, so a hold has to be declared ahead of the last use of any member in
// the method. Return values are worked out before it runs.
CClientKernel::CKernelHold::~CKernelHold() {
    if (m_bHeld) IClientKernel::destory();
}

CClientKernel::CClientKernel() {
    std::memset(&m_UserAttribute, 0, sizeof m_UserAttribute);
    std::memset(&m_GameAttribute, 0, sizeof m_GameAttribute);
    std::memset(&m_ServerAttribute, 0, sizeof m_ServerAttribute);
    m_pGameUserManager = new CGameUserManager();
    // Makes the kernel the receiver of the manager's reports, the OnUserItem and OnUserFaceUpdate
    // methods at the end.
    m_pGameUserManager->SetUserManagerSink(this);
    // Takes a reference on the room connection and the global units; the destructor gives both
    // back.
    IServerItem::create();
    gGlobalUnits.InitGlobalUnits();
}

CClientKernel::~CClientKernel() {
    // The game closes first, while the user manager and the own user still exist, so it can still
    // ask this object about them.
    if (m_pIClientKernelSink) m_pIClientKernelSink->CloseGameClient();
    m_pMeUserItem = nullptr;
    // Detached before the delete so that nothing the manager reports while going away reaches a
    // half-destroyed kernel.
    m_pGameUserManager->SetUserManagerSink(nullptr);
    delete m_pGameUserManager;
    m_pGameUserManager = nullptr;
    m_pIClientKernelSink = nullptr;
    m_pIStringMessageSink = nullptr;
    m_bConfigured = false;
    IServerItem::destory();
    gGlobalUnits.UnInitGlobalUnits();
}

// The sink is stored but not owned: the kernel does not delete it. Null detaches it, which is why
// the callbacks test the pointer first.
bool CClientKernel::SetClientKernelSink(IClientKernelSink* sink) {
    m_pIClientKernelSink = sink;
    return true;
}

bool CClientKernel::SetStringMessageSink(IStringMessageSink* sink) {
    m_pIStringMessageSink = sink;
    return true;
}

// Fills the game's attributes before telling the room that the game is ready, so whatever the room
// starts in that call finds them in place.
bool CClientKernel::Init() {
    plat::log("CClientKernel::Init");
    const DF* facts = DF::shared();
    m_GameAttribute.wKindID = facts->GetGameKindID();
    m_GameAttribute.wChairCount = static_cast<uint16_t>(facts->GetGamePlayer());
    m_GameAttribute.dwClientVersion = facts->GetGameVersion();
    facts->GetGameName(m_GameAttribute.szGameName);
    // Guarantees a terminator even when the name fills the whole field.
    m_GameAttribute.szGameName[sizeof m_GameAttribute.szGameName - 1] = '\0';
    CKernelHold hold(this);
    if (IServerItem* room = IServerItem::get()) room->OnGFGameReady();
    return true;
}

bool CClientKernel::Intermit(int reason) {
    // The creator's reference is given back once, however often the game asks.
    if (m_bIntermitted) return true;
    // Set before the room is told, so a nested call made from OnGFGameClose returns at once and
    // does not release the reference twice.
    m_bIntermitted = true;
    CKernelHold hold(this);
    if (IServerItem* room = IServerItem::get()) room->OnGFGameClose(reason);
    // The hold above keeps this object alive past the release; the actual deletion can come when
    // the hold ends. If the game calls Intermit while the kernel is being destroyed, the global
    // pointer is already null and nothing is released.
    if (this == __gClientKernel) IClientKernel::destory();
    return true;
}

// --- state ---------------------------------------------------------------------------------------

bool CClientKernel::IsLookonMode() const { return !m_pMeUserItem || m_pMeUserItem->GetUserStatus() == US_LOOKON; }

// INVALID_CHAIR stands for having no own user yet, and it is also what the view mapping below then
// receives as the own seat.
unsigned short CClientKernel::GetMeChairID() const {
    return m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR;
}

IClientUserItem* CClientKernel::GetTableUserItem(unsigned short slot) { return m_pGameUserManager->GetTableUserItem(slot); }

// The record belongs to the user manager and is recycled once the user leaves, so callers should
// look it up again instead of keeping the pointer.
IClientUserItem* CClientKernel::SearchUserByUserID(unsigned long userID) {
    return m_pGameUserManager->SearchUserByUserID(userID);
}

IClientUserItem* CClientKernel::SearchUserByGameID(unsigned long gameID) {
    return m_pGameUserManager->SearchUserByGameID(gameID);
}

IClientUserItem* CClientKernel::SearchUserByNickName(const char* nickName) {
    return m_pGameUserManager->SearchUserByNickName(nickName);
}

IClientUserItem* CClientKernel::EnumLookonUserItem(unsigned short index) {
    return m_pGameUserManager->EnumLookonUserItem(index);
}

unsigned short CClientKernel::SwitchViewChairID(unsigned short chair) { return SwitchViewChairID6(GetMeChairID(), chair); }

unsigned short CClientKernel::SwitchViewChairID(unsigned short chair, unsigned short count) {
    return SwitchViewChairIDCount(GetMeChairID(), chair, count);
}

// --- sending -------------------------------------------------------------------------------------

bool CClientKernel::SendSocketData(int main, int sub) { return SendSocketData(main, sub, nullptr, 0); }

// Without a room connection nothing is sent and the result is false.
bool CClientKernel::SendSocketData(int main, int sub, const void* data, int size) {
    IServerItem* room = IServerItem::get();
    return room ? room->GFSendData(main, sub, data, size) : false;
}

bool CClientKernel::SendGameOption() {
    CMD_GF_GameOption option;
    // The option goes out with 0 every time, whatever m_bAllowLookon holds.
    option.cbAllowLookon = 0;
    return SendSocketData(MDM_GF_FRAME, SUB_GF_GAME_OPTION, &option, sizeof option);
}

bool CClientKernel::SendUserReady(const void* data, int size) {
    (void)data, (void)size;  // not sent
    // The own user must be present, as there is nobody to make ready before that.
    if (!m_pMeUserItem) return false;
    return SendSocketData(MDM_GF_FRAME, SUB_GF_USER_READY);
}

bool CClientKernel::SendUserLookon(unsigned long userID, bool allow) {
    // Also refuses when there is no own user, since IsLookonMode counts that as looking on.
    if (IsLookonMode()) return false;
    CMD_GF_LookonConfig config;
    config.dwUserID = static_cast<uint32_t>(userID);
    config.cbAllowLookon = allow ? 1 : 0;
    return SendSocketData(MDM_GF_FRAME, SUB_GF_LOOKON_CONFIG, &config, sizeof config);
}

// Reports true even when the request could not be sent.
bool CClientKernel::SendQueueConAgain() {
    SendSocketData(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ);
    return true;
}

// --- from the room connection --------------------------------------------------------------------

void CClientKernel::OnGFConfigServer(const tagUserAttribute& userAttribute, const tagServerAttribute& serverAttribute) {
    // OnUserItemAcitve compares entering users with the dwUserID stored here, so this has to
    // arrive before the player's own record enters.
    m_UserAttribute = userAttribute;
    m_ServerAttribute = serverAttribute;
}

void CClientKernel::OnGFConfigFinish() {
    if (m_bConfigured) return;
    // Marked before the callback, so a repeated finish does not set the game up again. It is
    // marked without a sink too, so a sink installed later gets no SetupGameClient from here.
    m_bConfigured = true;
    if (m_pIClientKernelSink) {
        CKernelHold hold(this);
        m_pIClientKernelSink->SetupGameClient();
    }
}

void CClientKernel::OnGFUserEnter(IClientUserItem* user) {
    if (!user) return;
    CKernelHold hold(this);
    // The room's user is entered into the table's own manager, which keeps separate records for
    // this kernel.
    m_pGameUserManager->ActiveUserItem(*user->GetUserInfo(), *user->GetCustomFaceInfo(), user->GetUserCompanion(),
                                       user->GetUserNoteInfo());
}

// A score for a user who is not at this table is dropped without a report; attributes and custom
// faces below are treated the same way.
void CClientKernel::OnGFUserScore(unsigned long userID, const tagUserScore& score) {
    CKernelHold hold(this);
    if (IClientUserItem* user = m_pGameUserManager->SearchUserByUserID(userID)) {
        m_pGameUserManager->UpdateUserItemScore(user, &score);
    }
}

void CClientKernel::OnGFUserStatus(unsigned long userID, const tagUserStatus& status) {
    CKernelHold hold(this);
    IClientUserItem* user = m_pGameUserManager->SearchUserByUserID(userID);
    if (!user) return;
    // From US_SIT upwards the user still belongs to the table and only the status changes.
    // Anything lower means the user has left it.
    if (status.cbUserStatus >= US_SIT) {
        m_pGameUserManager->UpdateUserItemStatus(user, &status);
        return;
    }
    // The player's own departure resets the game instead of deleting the record like another
    // user's. The table state is cleared before ResetGameClient, so the game sees the cleared
    // values when it asks.
    if (user == m_pMeUserItem) {
        m_bAllowLookon = false;
        m_cbGameStatus = 0;
        std::memset(&m_UserAttribute, 0, sizeof m_UserAttribute);
        if (m_pIClientKernelSink) m_pIClientKernelSink->ResetGameClient();
        m_pGameUserManager->ResetUserItem(m_pMeUserItem);
        return;
    }
    m_pGameUserManager->DeleteUserItem(user);
}

void CClientKernel::OnGFUserAttrib(unsigned long userID, const tagUserAttrib& attrib) {
    CKernelHold hold(this);
    if (IClientUserItem* user = m_pGameUserManager->SearchUserByUserID(userID)) {
        m_pGameUserManager->UpdateUserItemAttrib(user, &attrib);
    }
}

void CClientKernel::OnGFUserCustomFace(unsigned long userID, unsigned long customID, const tagCustomFaceInfo& face) {
    CKernelHold hold(this);
    if (IClientUserItem* user = m_pGameUserManager->SearchUserByUserID(userID)) {
        m_pGameUserManager->UpdateUserCustomFace(user, customID, face);
    }
}

// --- messages ------------------------------------------------------------------------------------

bool CClientKernel::OnGFEventSocket(int main, int sub, void* data, int size) {
    CKernelHold hold(this);
    // Missing data or a negative size becomes an empty body, so the size checks further on are
    // enough to keep the handlers from reading through a null pointer.
    if (!data || size < 0) size = 0;
    if (main == MDM_GF_GAME) {
        if (!m_pIClientKernelSink) return false;
        return m_pIClientKernelSink->OnEventGameMessage(sub, data, size);
    }
    // These messages count as handled, with nothing done for them.
    if (main == MDM_GR_INSURE) return true;
    if (main != MDM_GF_FRAME) return false;
    return OnGFFrameMessage(sub, data, size);
}

// False means a body of the wrong size or a refusal by a handler; an unknown sub command is
// accepted and ignored.
bool CClientKernel::OnGFFrameMessage(int sub, void* data, int size) {
    plat::log("!!!===\tnei he sub is %d", sub);
    const uint8_t* body = static_cast<const uint8_t*>(data);
    switch (sub) {
        case SUB_GF_USER_READY:  // automatic ready
            // Answered only while the own status is US_SIT or lower; beyond that the request is
            // taken without a reply.
            if (m_pMeUserItem && m_pMeUserItem->GetUserStatus() <= US_SIT) {
                SendUserReady(nullptr, 0);
                if (m_pIClientKernelSink) m_pIClientKernelSink->OnGFMatchWaitTips(nullptr);
            }
            return true;
        case SUB_GF_WAIT_TIPS:
            if (m_pIClientKernelSink) m_pIClientKernelSink->OnGFWaitTips(true);
            return true;
        case SUB_GF_GAME_STATUS:
            // The size must match exactly here, while the lookon status below also accepts a
            // longer body.
            if (size != static_cast<int>(sizeof(CMD_GF_GameStatus))) return false;
            m_cbGameStatus = body[0];
            m_bAllowLookon = body[1] != 0;
            return true;
        case SUB_GF_GAME_SCENE:
            // Without an own user or a sink the scene is dropped yet counts as handled. Otherwise
            // it is passed on with the status kept from the last SUB_GF_GAME_STATUS, so that
            // message has to come first.
            if (!m_pMeUserItem || !m_pIClientKernelSink) return true;
            return m_pIClientKernelSink->OnEventSceneMessage(m_cbGameStatus, IsLookon(m_pMeUserItem), data, size);
        case SUB_GF_LOOKON_STATUS:
            if (size < static_cast<int>(sizeof(CMD_GF_LookonStatus))) return false;
            // A seated player ignores the permission, which concerns only those looking on.
            if (!IsLookonMode()) return true;
            m_bAllowLookon = body[0] != 0;
            if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventLookonMode(data, size);
            if (m_pIStringMessageSink) {
                m_pIStringMessageSink->OnLookonText(m_bAllowLookon ? kLookonAllowedText : kLookonForbiddenText);
            }
            return true;
        case SUB_GF_SYSTEM_MESSAGE:
            return OnGFSystemMessage(body, size);
        case SUB_GF_ACTION_MESSAGE:
            return OnGFActionMessage(body, size);
        case SUB_GF_MATCH_INFO:
            OnGFMatchInfoMessage(body, size);
            return true;
        case SUB_GF_MATCH_WAIT_TIP:
            OnGFMatchWaitTipMessage(body, size);
            return true;
        case SUB_GF_MATCH_RESULT:
            OnGFMatchResultMessage(body, size);
            return true;
        default:
            return true;
    }
}

bool CClientKernel::OnGFSystemMessage(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_CM_SystemMessage))) return false;
    PacketAide packet(data, size);
    // The type is a set of bits, so one message can ask for several things. With SMT_TABLE and
    // SMT_ALERT both set, the same text goes to the game and to the text sink.
    const uint16_t type = static_cast<uint16_t>(packet.read2Byte());
    packet.skip(2);
    const std::string text = ucs2_utf8(packet.readTrailingUTF16());
    if ((type & SMT_TABLE) && m_pIClientKernelSink) m_pIClientKernelSink->OnGFTableMessage(text.c_str());
    // Ending the game detaches the text sink; what follows goes to the sink installed now.
    IStringMessageSink* textSink = m_pIStringMessageSink;
    // This can give back the creator's reference; the hold in OnGFEventSocket keeps the kernel
    // alive until the message is done.
    if (type & SMT_CLOSE_GAME) Intermit(0);
    if ((type & SMT_ALERT) && textSink) textSink->OnAlertText(text.c_str());
    if ((type & SMT_PROMPT) && textSink) textSink->OnPromptText(text.c_str(), 1);
    return true;
}

bool CClientKernel::OnGFActionMessage(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_CM_ActionMessage))) return false;
    PacketAide packet(data, size);
    const uint16_t type = static_cast<uint16_t>(packet.read2Byte());
    // The text is not shown.
    if (type & SMT_CLOSE_GAME) Intermit(0);
    return true;
}

void CClientKernel::OnGFMatchInfoMessage(const uint8_t* data, int size) {
    // A short body is accepted, unlike in the system message: missing fields read as zeros. The
    // padded bytes stay in a local that outlives the packet reading them.
    const std::vector<uint8_t> record = Padded(data, size, sizeof(CMD_GF_MatchInfo));
    PacketAide packet(record.data(), static_cast<int>(record.size()));
    tagMatchInfo info;
    std::memset(&info, 0, sizeof info);
    // The reads follow the order of the fields in the record, four titles and then the game count,
    // so they cannot be rearranged.
    for (int i = 0; i < 4; ++i) {
        ReadUtf16Field(packet, static_cast<int>(LEN_MATCH_TEXT_UNITS), info.szTitle[i], sizeof info.szTitle[i]);
    }
    info.wGameCount = static_cast<uint16_t>(packet.read2Byte());
    // The structure lives on the stack, so the sink must copy whatever it needs after the call.
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnGFMatchInfo(&info);
}

void CClientKernel::OnGFMatchWaitTipMessage(const uint8_t* data, int size) {
    if (!m_pIClientKernelSink) return;
    // An empty body means there is no tip, which the sink is told by null. Even a single byte
    // counts as a tip and is padded with zeros.
    if (size == 0) {
        m_pIClientKernelSink->OnGFMatchWaitTips(nullptr);
        return;
    }
    const std::vector<uint8_t> record = Padded(data, size, sizeof(CMD_GF_MatchWaitTip));
    PacketAide packet(record.data(), static_cast<int>(record.size()));
    tagMatchWaitTip tip;
    std::memset(&tip, 0, sizeof tip);
    tip.lScore = static_cast<int64_t>(packet.read8Byte());
    tip.wRank = static_cast<uint16_t>(packet.read2Byte());
    tip.wCurTableRank = static_cast<uint16_t>(packet.read2Byte());
    tip.wUserCount = static_cast<uint16_t>(packet.read2Byte());
    tip.wPlayingTable = static_cast<uint16_t>(packet.read2Byte());
    ReadUtf16Field(packet, static_cast<int>(LEN_MATCH_NAME_UNITS), tip.szMatchName, sizeof tip.szMatchName);
    m_pIClientKernelSink->OnGFMatchWaitTips(&tip);
}

void CClientKernel::OnGFMatchResultMessage(const uint8_t* data, int size) {
    if (!m_pIClientKernelSink) return;
    const std::vector<uint8_t> record = Padded(data, size, sizeof(CMD_GF_MatchResult));
    PacketAide packet(record.data(), static_cast<int>(record.size()));
    tagMatchResult result;
    std::memset(&result, 0, sizeof result);
    ReadUtf16Field(packet, static_cast<int>(LEN_MATCH_RESULT_UNITS), result.szDescribe, sizeof result.szDescribe);
    result.dwGold = packet.read4Byte();
    result.dwMedal = packet.read4Byte();
    result.dwExperience = packet.read4Byte();
    // The waiting tip is withdrawn before the result is shown. The sink is tested again afterwards
    // because this call may have detached it.
    m_pIClientKernelSink->OnGFMatchWaitTips(nullptr);
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnGFMatchResult(&result);
}

// --- the table's user manager --------------------------------------------------------------------

void CClientKernel::OnUserItemAcitve(IClientUserItem* item) {
    // A new record of the player's user takes over from the old one once the manager has let
    // the old one go (it gave the old record's slot to the new one): a record back in the
    // manager's store is reused for whoever enters next.
    const bool sameAsOwn = m_pMeUserItem && m_pMeUserItem != item && item->GetUserID() == m_pMeUserItem->GetUserID() &&
                           !m_pGameUserManager->IsHeld(m_pMeUserItem);
    // The second condition still recognises the player after OnGFUserStatus has zeroed
    // m_UserAttribute, when the configured ID no longer matches.
    if (item->GetUserID() == m_UserAttribute.dwUserID || sameAsOwn) {
        // Set before the callbacks, so GetMeChairID and IsLookonMode already answer from the new
        // record inside them.
        m_pMeUserItem = item;
        if (m_pIClientKernelSink) m_pIClientKernelSink->OnGFWaitTips(false);
    }
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventUserEnter(item, IsLookon(item));
}

void CClientKernel::OnUserItemDelete(IClientUserItem* item) {
    // The record is recycled after this report.
    if (item == m_pMeUserItem) m_pMeUserItem = nullptr;
    // The item can still be read during this call. When the player's own record leaves, the
    // pointer is already null, so IsLookonMode answers true in the callback.
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventUserLeave(item, IsLookon(item));
}

void CClientKernel::OnUserFaceUpdate(IClientUserItem* item) {
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventCustomFace(item, IsLookon(item));
}

// The old values are not passed on; a game that wants the difference has to remember the last
// score itself. The status and attribute reports below work alike.
void CClientKernel::OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) {
    (void)previous;
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventUserScore(item, IsLookon(item));
}

void CClientKernel::OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& previous) {
    (void)previous;
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventUserStatus(item, IsLookon(item));
}

void CClientKernel::OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) {
    (void)previous;
    if (m_pIClientKernelSink) m_pIClientKernelSink->OnEventUserAttrib(item, IsLookon(item));
}
