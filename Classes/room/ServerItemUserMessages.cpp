// The room connection's users: the user messages of the room server (main 2), the events of
// the room's user manager, and what of them goes to the game-frame kernel of the player's
// table (its configuration on game ready, the table's users, the game's end).
#include <cstring>

#include "engine/base/Log.h"
#include "net/PacketAide.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"

namespace {

// Gives 0 when there is no global user object, so the ID comparisons in the withholding checks
// still work and simply find no match with a real user.
uint32_t LoggedOnUserID() {
    CGlobalUserInfo* global = CGlobalUserInfo::GetInstance();
    return global ? global->GetGlobalUserData()->dwUserID : 0;
}

// A function-level static, so the returned reference stays valid for the whole run and can be
// handed out without a copy per user.
const tagCustomFaceInfo& EmptyCustomFace() {
    static const tagCustomFaceInfo face = {};
    return face;
}

// Kinds whose rooms take the group ID from the master order word when word A or B is set.
bool KindUsesGroupWord(uint16_t kindID) {
    return kindID == KIND_FIGHT_LL || kindID == KIND_ZHAJINHUA || kindID == KIND_COWCOW || kindID == KIND_TWOMJ;
}

// Copies a describe item into a 32-byte text field; items longer than the field are passed over.
void TakeTextItem(char* field, size_t width, const void* data, uint16_t size) {
    // An oversized item leaves the field as it was, which in OnSocketSubUserEnter means the zeros
    // from the memset.
    if (size > width) return;
    std::memset(field, 0, width);
    if (data && size > 0) std::memcpy(field, data, size);
    // Ends the text even when the item fills the field: 32 bytes sent into a 32-byte field keep
    // their first 31.
    field[width - 1] = '\0';
}

bool ValidTable(uint16_t table) { return table != INVALID_TABLE; }

// Gathers the item's current totals into the score form the kernel takes; the caller must have a
// non-null item.
tagUserScore ScoreOf(IClientUserItem* item) {
    tagUserScore score;
    score.lScore = static_cast<int32_t>(item->GetUserScore());
    score.dwWinCount = item->GetUserWinCount();
    score.dwLostCount = item->GetUserLostCount();
    score.dwDrawCount = item->GetUserDrawCount();
    score.dwFleeCount = item->GetUserFleeCount();
    score.dwExperience = item->GetUserExperience();
    return score;
}

// A missing record counts as order 0, so the withholding checks treat a player without a record
// yet as having no master order.
uint32_t MasterOrderWord(IClientUserItem* item) { return item ? item->GetUserInfo()->dwMasterOrder : 0; }

}  // namespace

// --- messages ------------------------------------------------------------------------------------

bool CServerItem::OnSocketSubUserEnter(const uint8_t* data, int size) {
    // Only the fixed head is required; the text items after it are optional. The head is copied
    // out rather than cast, as the buffer need not be aligned for the struct.
    if (size < static_cast<int>(sizeof(tagUserInfoHead))) return false;
    tagUserInfoHead head;
    std::memcpy(&head, data, sizeof head);

    tagUserInfo info;
    std::memset(&info, 0, sizeof info);
    // Details are held back only when all four conditions hold: the room hides users, the record
    // is not the player's own, the entering user has no master order, and neither has the player.
    // One non-zero master order on either side is enough to show them.
    const bool withheld = (m_ServerAttribute.dwServerRule & SR_HIDE_USER_INFO) != 0 &&
                          head.dwUserID != LoggedOnUserID() && head.dwMasterOrder == 0 &&
                          MasterOrderWord(m_pMeUserItem) == 0;
    // These fields are filled even for a withheld user, because seating, status handling and the
    // master order checks depend on them. All others stay zero from the memset above.
    info.dwUserID = head.dwUserID;
    info.cbGender = head.cbGender;
    info.dwMemberOrder = head.dwMemberOrder;
    info.dwMasterOrder = head.dwMasterOrder;
    info.wTableID = head.wTableID;
    info.wChairID = head.wChairID;
    info.cbUserStatus = head.cbUserStatus;
    if (!withheld) {
        info.wFaceID = head.wFaceID;
        info.dwClientAddr = head.dwClientAddr;
        info.lScore = head.lScore;
        info.dwWinCount = head.dwWinCount;
        info.dwLostCount = head.dwLostCount;
        info.dwDrawCount = head.dwDrawCount;
        info.dwFleeCount = head.dwFleeCount;
        info.dwExperience = head.dwExperience;
        info.dwGameID = head.dwGameID;

        // The describe items start right behind the head. Each GetData call yields one item, and a
        // describe code of 0 ends the loop; unknown codes are skipped, so new item types do no
        // harm here.
        CRecvPacketHelper helper(data, size, static_cast<int>(sizeof head));
        for (;;) {
            tagDataDescribe item;
            const void* itemData = helper.GetData(item);
            if (item.wDataDescribe == 0) break;
            switch (item.wDataDescribe) {
                case DTP_GR_NICK_NAME:
                    TakeTextItem(info.szNickName, sizeof info.szNickName, itemData, item.wDataSize);
                    break;
                case DTP_GR_GROUP_NAME:
                    TakeTextItem(info.szGroupName, sizeof info.szGroupName, itemData, item.wDataSize);
                    break;
                case DTP_GR_UNDER_WRITE:
                    TakeTextItem(info.szUnderWrite, sizeof info.szUnderWrite, itemData, item.wDataSize);
                    break;
                default:
                    break;
            }
        }
    }
    // By default a user's group is the user's own ID, so two users do not share a group unless the
    // order word below gives them the same one.
    info.dwGroupID = head.dwUserID;
    if (KindUsesGroupWord(m_GameServer.wKindID) && (head.dwWordA != 0 || head.dwWordB != 0)) {
        // Taken from the head and not hidden by the withholding rule, so grouping works the same
        // for withheld users.
        info.dwGroupID = head.dwMasterOrder;
    }

    // A known user is not refreshed.
    if (m_pPlazaUserManager->SearchUserByUserID(info.dwUserID)) return true;
    m_pPlazaUserManager->ActiveUserItem(info, EmptyCustomFace());
    return true;
}

// Applies a status change to a known user. US_NULL means the user has left the room and removes
// the record; any other status goes to the user manager as an update. An unknown user ID is passed
// over and still counts as handled.
bool CServerItem::OnSocketSubUserStatus(const uint8_t* data, int size) {
    plat::log("CServerItem::OnSocketSubUserStatus begin");
    if (size < static_cast<int>(sizeof(CMD_GR_UserStatus))) return false;
    CMD_GR_UserStatus message;
    std::memcpy(&message, data, sizeof message);
    IClientUserItem* user = m_pPlazaUserManager->SearchUserByUserID(message.dwUserID);
    if (user) {
        if (message.UserStatus.cbUserStatus == US_NULL) {
            m_pPlazaUserManager->DeleteUserItem(user);
            // The count is read after the deletion, so the server list shows the number without
            // the user who left.
            CServerListData::shared()->SetServerOnLineCount(
                m_GameServer.wServerID, static_cast<uint32_t>(m_pPlazaUserManager->GetActiveUserCount()));
        } else {
            m_pPlazaUserManager->UpdateUserItemStatus(user, &message.UserStatus);
        }
    }
    plat::log("CServerItem::OnSocketSubUserStatus end");
    return true;
}

// Passes a new score on to the user manager unless the room hides it. The test repeats the one
// made on entry, but reads the master order from the stored record, since the score message is
// looked up by user ID alone.
bool CServerItem::OnSocketSubUserScore(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_UserScore))) return false;
    CMD_GR_UserScore message;
    std::memcpy(&message, data, sizeof message);
    IClientUserItem* user = m_pPlazaUserManager->SearchUserByUserID(message.dwUserID);
    if (!user) return true;
    const bool withheld = (m_ServerAttribute.dwServerRule & SR_HIDE_USER_INFO) != 0 &&
                          user->GetUserID() != LoggedOnUserID() && MasterOrderWord(user) == 0 &&
                          MasterOrderWord(m_pMeUserItem) == 0;
    // Skipping the update keeps the zero score given on entry; applying it would reveal a score
    // the entry had hidden.
    if (!withheld) m_pPlazaUserManager->UpdateUserItemScore(user, &message.UserScore);
    return true;
}

bool CServerItem::OnSocketSubUserInvite(const uint8_t* data, int size) {
    (void)data, (void)size;  // read, no effect
    return true;
}

bool CServerItem::OnSocketSubPropertySuccess(const uint8_t* data, int size) {
    (void)data, (void)size;  // read, no effect
    return true;
}

bool CServerItem::OnSocketSubPropertyFailure(const uint8_t* data, int size) {
    (void)data, (void)size;  // read, no effect
    return true;
}

// Writes the new member order straight into the user's record, with no call to the sink or the
// kernel from here. Unlike the status and score messages, a short packet is reported as handled.
bool CServerItem::OnSocketSubPropertyEffect(const uint8_t* data, int size) {
    if (size < static_cast<int>(sizeof(CMD_GR_S_PropertyEffect))) return true;
    CMD_GR_S_PropertyEffect effect;
    std::memcpy(&effect, data, sizeof effect);
    if (IClientUserItem* user = m_pPlazaUserManager->SearchUserByUserID(effect.dwUserID)) {
        user->GetUserInfo()->dwMemberOrder = effect.cbMemberOrder;
    }
    return true;
}

// --- the room's user manager ---------------------------------------------------------------------

void CServerItem::OnUserItemAcitve(IClientUserItem* item) {
    // The first user activated becomes the player. Once that ID is noted, only the same ID can
    // fill an empty m_pMeUserItem: if user 100 was first and the record was deleted, a later user
    // 200 is not mistaken for the player, while 100 is recognised again.
    if (!m_pMeUserItem && (!m_bMeAssigned || item->GetUserID() == m_dwMeUserID)) {
        m_pMeUserItem = item;
        m_bMeAssigned = true;
        m_dwMeUserID = item->GetUserID();
    }
    const uint8_t status = item->GetUserStatus();
    // Onlookers are left out, so a watcher does not take over the chair of the player being
    // watched.
    if (status == US_SIT || status == US_READY || status == US_PLAYING || status == US_OFFLINE) {
        m_TableViewFrame.TakeUserSeat(item->GetTableID(), item->GetChairID(), item);
    }
    if (CParameterGlobal::shared()->m_bNotifyUserInOut && IsService() && m_pIStringMessageSink) {
        m_pIStringMessageSink->OnUserEnterText(item->GetNickName());
    }
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserEnter(item);
}

// Reports a departing user to the kernel, the seats and the sinks while the record can still be
// read. The order matters: the checks and the farewell text use the item, and m_pMeUserItem is
// compared before it is cleared.
void CServerItem::OnUserItemDelete(IClientUserItem* item) {
    const uint16_t table = item->GetTableID();
    const uint16_t chair = item->GetChairID();
    if (ValidTable(table) && chair != INVALID_CHAIR && (item == m_pMeUserItem || AtMyTable(item))) {
        if (IClientKernel* kernel = Kernel()) {
            // The kernel gets a status with no table and US_NULL, built here because the item
            // itself still holds its old seat.
            tagUserStatus gone;
            gone.wTableID = INVALID_TABLE;
            gone.wChairID = INVALID_CHAIR;
            gone.cbUserStatus = US_NULL;
            kernel->OnGFUserStatus(item->GetUserID(), gone);
        }
    }
    // The record is recycled after this report: no seat and no "me" may keep it.
    m_TableViewFrame.VacateUserSeat(table, chair, item);
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserDelete(item);
    if (CParameterGlobal::shared()->m_bNotifyUserInOut && IsService() && m_pIStringMessageSink) {
        m_pIStringMessageSink->OnUserLeaveText(item->GetNickName());
    }
    // Cleared last, since the test above compares with it. m_dwMeUserID and m_bMeAssigned stay,
    // which lets OnUserItemAcitve recognise the same user later.
    if (item == m_pMeUserItem) m_pMeUserItem = nullptr;
}

// The room's sink hears of each new face, the kernel only of those at the player's table.
void CServerItem::OnUserFaceUpdate(IClientUserItem* item) {
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserUpdate(item);
    if (AtMyTable(item)) {
        if (IClientKernel* kernel = Kernel()) {
            kernel->OnGFUserCustomFace(item->GetUserID(), item->GetCustomID(), *item->GetCustomFaceInfo());
        }
    }
}

void CServerItem::OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) {
    if (item == m_pMeUserItem) {
        if (CGlobalUserInfo* global = CGlobalUserInfo::GetInstance()) {
            // Adds the difference instead of overwriting, so other changes to the global score
            // survive: going from 500 to 650 adds 150, and from 650 to 600 takes away 50.
            global->GetGlobalUserData()->lUserScore += item->GetUserScore() - previous.lScore;
        }
    }
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserUpdate(item);
    if (AtMyTable(item)) {
        // Sent after the sink has been told, with the totals read from the item rather than the
        // previous score.
        if (IClientKernel* kernel = Kernel()) kernel->OnGFUserScore(item->GetUserID(), ScoreOf(item));
    }
}

void CServerItem::OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) {
    (void)previous;
    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserUpdate(item);
    if (AtMyTable(item)) {
        if (IClientKernel* kernel = Kernel()) {
            // The companion setting is the only attribute filled in for the kernel here.
            tagUserAttrib attrib;
            attrib.cbCompanion = item->GetUserCompanion();
            kernel->OnGFUserAttrib(item->GetUserID(), attrib);
        }
    }
}

// Works out from the old and the new place whether the user left, arrived or only changed status,
// and tells the kernel accordingly. The item already holds the new values; last is the only source
// of the old ones. The three cases are tested in order and the first two return, so one update is
// handled as one case.
void CServerItem::OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& last) {
    CSessionHold hold(this);
    const uint32_t userID = item->GetUserID();
    tagUserStatus now;
    now.wTableID = item->GetTableID();
    now.wChairID = item->GetChairID();
    now.cbUserStatus = item->GetUserStatus();
    // A different chair at the same table is a move too: table 3 chair 0 to table 3 chair 1 takes
    // the branch for leaving.
    const bool moved = now.wTableID != last.wTableID || now.wChairID != last.wChairID;
    const bool isMe = item == m_pMeUserItem;
    const uint16_t myTable = MyTableID();

    if (m_pIServerItemSink) m_pIServerItemSink->OnGRUserUpdate(item);
    if (ValidTable(last.wTableID) && moved) m_TableViewFrame.VacateUserSeat(last.wTableID, last.wChairID, item);

    // An unwelcome player sitting down at the player's table is refused.
    if (now.cbUserStatus == US_SIT && ValidTable(now.wTableID) && moved && !isMe && now.wTableID == myTable &&
        CParameterGlobal::shared()->m_bLimitDetest && item->GetUserCompanion() == CP_DETEST) {
        // The request names the player as the one refusing and the newcomer as the one refused. It
        // only asks the server; the newcomer's status is still handled below as usual.
        CMD_GR_UserRepulseSit repulse;
        repulse.wTableID = now.wTableID;
        repulse.wChairID = now.wChairID;
        repulse.dwUserID = m_pMeUserItem ? m_pMeUserItem->GetUserID() : 0;
        repulse.dwRepulseUserID = userID;
        SendSocketData(MDM_GR_USER, SUB_GR_USER_REPULSE_SIT, &repulse, sizeof repulse);
    }

    // Left a table (or changed seats).
    if (ValidTable(last.wTableID) && moved) {
        // The player's own departure is tested separately, so the kernel hears of it whatever
        // table MyTableID gave after the change.
        if (isMe || last.wTableID == myTable) {
            if (IClientKernel* kernel = Kernel()) kernel->OnGFUserStatus(userID, now);
        }
        if (isMe) {
            // The seat change answers the pending request. Left in place, it would make the seat
            // rules refuse the same table or chair as already requested.
            m_wReqTableID = INVALID_TABLE;
            m_wReqChairID = INVALID_CHAIR;
            // In such rooms standing up also ends the connection, and the sink is told after it
            // has been cut.
            if (m_ServerAttribute.dwServerRule & SR_LEAVE_ROOM_ON_STAND) {
                IntermitConnect(true);
                if (m_pIServerItemSink) m_pIServerItemSink->OnGFServerClose("");
            }
        }
        // A direct move from table 3 to table 5 ends here as well, so the arrival branch is only
        // for users who had no table before.
        return;
    }

    // Arrived at a table.
    if (!ValidTable(last.wTableID) && ValidTable(now.wTableID)) {
        if (isMe) {
            m_wReqTableID = INVALID_TABLE;
            m_wReqChairID = INVALID_CHAIR;
            // A kernel that already exists is configured again for the new table; otherwise the
            // sink is asked to create one. Without a sink, or when creation fails, OnGFGameClose
            // gives the seat back.
            if (Kernel()) {
                m_pMeUserItem = item;
                OnGFGameReady();
            } else if (!m_pIServerItemSink || !m_pIServerItemSink->CreateKernel()) {
                OnGFGameClose(1);
                return;
            }
            // Looked up anew, since CreateKernel may have made the kernel only a moment ago. The
            // option goes out after the set-up above.
            if (IClientKernel* kernel = Kernel()) kernel->SendGameOption();
            return;
        }
        // Someone else arriving matters to the kernel only at the player's own table; arrivals
        // elsewhere end with the sink's update above.
        if (now.wTableID == myTable) {
            if (IClientKernel* kernel = Kernel()) kernel->OnGFUserEnter(item);
        }
        return;
    }

    // Same place, new status, at the player's table.
    if (now.wTableID == last.wTableID && ValidTable(now.wTableID) && now.wTableID == myTable) {
        // A missing kernel is made on demand here, as a status change at the table can come before
        // there is one. Failure closes the game just as on arrival.
        if (!Kernel() && (!m_pIServerItemSink || !m_pIServerItemSink->CreateKernel())) {
            OnGFGameClose(1);
            return;
        }
        if (IClientKernel* kernel = Kernel()) kernel->OnGFUserStatus(userID, now);
    }
}

// --- the kernel's side ---------------------------------------------------------------------------

void CServerItem::OnGFGameReady() {
    // Stored before OnGFConfigServer, which is given this structure. With no player both fields
    // become invalid and the user loop below is skipped.
    m_UserAttribute.wTableID = m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE;
    m_UserAttribute.wChairID = m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR;
    IClientKernel* kernel = Kernel();
    if (!kernel) return;
    kernel->OnGFConfigServer(m_UserAttribute, m_ServerAttribute);
    const uint16_t myTable = m_UserAttribute.wTableID;
    if (ValidTable(myTable) && m_UserAttribute.wChairID != INVALID_CHAIR) {
        // Players first, then onlookers, each in the room's order.
        for (int pass = 0; pass < 2; ++pass) {
            // With an onlooker A, a seated B and a playing C in that room order, the first pass
            // reports B and C, the second A.
            const bool lookon = pass == 1;
            for (unsigned short index = 0;; ++index) {
                IClientUserItem* user = m_pPlazaUserManager->EnumUserItem(index);
                // The end of the list is a null item, not a count, so the index has to run without
                // gaps.
                if (!user) break;
                if (user->GetTableID() != myTable) continue;
                if ((user->GetUserStatus() == US_LOOKON) != lookon) continue;
                kernel->OnGFUserEnter(user);
            }
        }
    }
    kernel->OnGFConfigFinish();
    m_bGameReady = true;
}

// Ends the game on the player's side: readiness and the stored seat are cleared, and the server is
// asked to let the player stand up. The player's record is not changed here and keeps its table
// until an update alters it.
void CServerItem::OnGFGameClose(int reason) {
    (void)reason;
    if (m_pMeUserItem) {
        m_bGameReady = false;
        m_UserAttribute.wTableID = INVALID_TABLE;
        m_UserAttribute.wChairID = INVALID_CHAIR;
        // The request is sent only when there is a table to leave and the connection is in
        // service.
        if (ValidTable(m_pMeUserItem->GetTableID()) && IsService()) {
            SendStandUpPacket(m_pMeUserItem->GetTableID(), m_pMeUserItem->GetChairID(), 0);
        }
    }
    m_TableViewFrame.SetTableStatus(false);
}
