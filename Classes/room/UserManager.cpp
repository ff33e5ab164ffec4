/*
 * Moves user records between a stack of idle ones and the containers of two managers, and reports
 * changes to a listener. Activation takes a record from the store, fills it, places it in a
 * container and then reports it. An update finds the record by its address, copies the old values,
 * overwrites them and reports both states. Deletion takes the record out of its container first,
 * reports it while its data is still readable, then clears it and returns it to the store. The
 * containers hold plain pointers; the store owns the records.
 */
#include "room/UserManager.h"

#include <algorithm>
#include <cstring>

#include "plaza_services/GlobalUserInfo.h"

// --- store and updates ---------------------------------------------------------------------------

CUserItemStore::CUserItemStore() = default;
// Frees each record through m_Records, whether idle, active or let go by a manager, so pointers
// kept elsewhere end their life here.
CUserItemStore::~CUserItemStore() = default;

// A reused record comes back with whatever it held when it was given back, and the resets do not
// clear it, so the caller has to assign a user to it before showing it to anyone. The last record
// given back is the first one reused.
CClientUserItem* CUserItemStore::TakeRecord() {
    if (!m_Stored.empty()) {
        CClientUserItem* item = m_Stored.back();
        m_Stored.pop_back();
        return item;
    }
    // The vector may move its unique_ptrs when it grows, but the records themselves stay where
    // they are, so the pointers handed out remain valid.
    m_Records.push_back(std::make_unique<CClientUserItem>());
    return m_Records.back().get();
}

// The record must already be out of the active containers and must be given back once: a record
// stacked twice would later be handed out for two different users.
void CUserItemStore::GiveBack(CClientUserItem* item) { m_Stored.push_back(item); }

void CUserItemStore::UpdateScore(CClientUserItem* item, const tagUserScore& score,
                                 IUserManagerSink* sink) {
    tagUserInfo* info = item->GetUserInfo();
    tagUserScore previous;
    previous.lScore = static_cast<int32_t>(info->lScore);
    previous.dwWinCount = info->dwWinCount;
    previous.dwLostCount = info->dwLostCount;
    previous.dwDrawCount = info->dwDrawCount;
    previous.dwFleeCount = info->dwFleeCount;
    previous.dwExperience = info->dwExperience;

    info->lScore = score.lScore;
    info->dwWinCount = score.dwWinCount;
    info->dwLostCount = score.dwLostCount;
    info->dwDrawCount = score.dwDrawCount;
    info->dwFleeCount = score.dwFleeCount;
    info->dwExperience = score.dwExperience;
    // The report comes after the writes, so the sink reads the new values from item and the old
    // ones from previous. With a win count going from 4 to 5, previous holds 4 and item answers 5.
    if (sink) sink->OnUserItemUpdate(item, previous);
}

// Changes the table, chair and status fields and nothing else. No container is touched, so the
// record keeps its place in its manager whatever the new status is.
void CUserItemStore::UpdateStatus(CClientUserItem* item, const tagUserStatus& status,
                                  IUserManagerSink* sink) {
    tagUserInfo* info = item->GetUserInfo();
    tagUserStatus previous;
    previous.wTableID = info->wTableID;
    previous.wChairID = info->wChairID;
    previous.cbUserStatus = info->cbUserStatus;

    info->wTableID = status.wTableID;
    info->wChairID = status.wChairID;
    info->cbUserStatus = status.cbUserStatus;
    if (sink) sink->OnUserItemUpdate(item, previous);
}

void CUserItemStore::UpdateAttrib(CClientUserItem* item, const tagUserAttrib& attrib,
                                  IUserManagerSink* sink) {
    tagUserAttrib previous;
    // The companion value is reached through the item's own accessors, not through tagUserInfo as
    // the score and status are.
    previous.cbCompanion = item->GetUserCompanion();
    item->SetUserCompanion(attrib.cbCompanion);
    if (sink) sink->OnUserItemUpdate(item, previous);
}

// Unlike the other updates, the report carries no previous values; a listener that needs the old
// face must have kept it. The custom ID is stored in 32 bits, even where unsigned long is wider.
void CUserItemStore::UpdateFace(CClientUserItem* item, unsigned long customID,
                                const tagCustomFaceInfo& face, IUserManagerSink* sink) {
    item->GetUserInfo()->dwCustomID = static_cast<uint32_t>(customID);
    *item->GetCustomFaceInfo() = face;
    if (sink) sink->OnUserFaceUpdate(item);
}

namespace {

// Both texts must be non-null because strcmp reads them; the two nick name searches refuse a null
// text before they get here.
bool SameNickName(const IClientUserItem* item, const char* nickName) {
    return std::strcmp(item->GetNickName(), nickName) == 0;
}

}  // namespace

// --- plaza manager -------------------------------------------------------------------------------

CPlazaUserManager::CPlazaUserManager() = default;
CPlazaUserManager::~CPlazaUserManager() = default;

// The sink is not owned and must outlive its use here. Null turns the reports off, while the
// operations go on working.
bool CPlazaUserManager::SetUserManagerSink(IUserManagerSink* sink) {
    m_pIUserManagerSink = sink;
    return true;
}

// Compares addresses without reading through item, so a pointer to a record that has gone back to
// the store is simply not found. The match is returned as the manager's own record type, which
// saves the callers a cast.
CClientUserItem* CPlazaUserManager::FindActive(IClientUserItem* item) const {
    if (!item) return nullptr;
    for (CClientUserItem* active : m_UserItemActive) {
        if (active == item) return active;
    }
    return nullptr;
}

void CPlazaUserManager::ResetUserItem(bool all) {
    uint32_t keepUserID = 0;
    bool keepOwn = false;
    if (!all) {
        // Without a global user object there is no user to keep, and the reset then empties the
        // list as if all were set.
        if (CGlobalUserInfo* global = CGlobalUserInfo::GetInstance()) {
            keepUserID = global->GetGlobalUserData()->dwUserID;
            keepOwn = true;
        }
    }
    CClientUserItem* kept = nullptr;
    for (CClientUserItem* item : m_UserItemActive) {
        // The first match is kept and any later one is stored. With own ID 7 and active IDs 7, 9,
        // 7, the first 7 stays and the other two records go to the store.
        if (keepOwn && !kept && item->GetUserID() == keepUserID) {
            kept = item;
            continue;
        }
        m_Store.GiveBack(item);
    }
    m_UserItemActive.clear();
    if (kept) m_UserItemActive.push_back(kept);
}

bool CPlazaUserManager::DeleteUserItem(IClientUserItem* item) {
    CClientUserItem* record = FindActive(item);
    if (!record) return false;
    // FindActive has just found the record, so std::find cannot return end here. Erasing before
    // the report means that a search made by the sink no longer finds the user.
    m_UserItemActive.erase(std::find(m_UserItemActive.begin(), m_UserItemActive.end(), record));
    // The record goes to the store only after the report, so that an activation from inside
    // the report cannot take it while it is still being deleted.
    if (m_pIUserManagerSink) m_pIUserManagerSink->OnUserItemDelete(record);
    // Clearing has to wait until the report is over, since the sink may still read the user's ID,
    // name or seat from the record.
    record->ClearUser();
    m_Store.GiveBack(record);
    return true;
}

IClientUserItem* CPlazaUserManager::ActiveUserItem(const tagUserInfo& info,
                                                   const tagCustomFaceInfo& face) {
    CClientUserItem* record = m_Store.TakeRecord();
    record->AssignUser(info, face);
    // The record is in the list before the report, so the sink can already find it by search or
    // update it.
    m_UserItemActive.push_back(record);
    if (m_pIUserManagerSink) m_pIUserManagerSink->OnUserItemAcitve(record);
    return record;
}

bool CPlazaUserManager::UpdateUserItemScore(IClientUserItem* item, const tagUserScore* score) {
    CClientUserItem* record = FindActive(item);
    if (!record || !score) return false;
    CUserItemStore::UpdateScore(record, *score, m_pIUserManagerSink);
    return true;
}

bool CPlazaUserManager::UpdateUserItemStatus(IClientUserItem* item, const tagUserStatus* status) {
    CClientUserItem* record = FindActive(item);
    if (!record || !status) return false;
    CUserItemStore::UpdateStatus(record, *status, m_pIUserManagerSink);
    return true;
}

bool CPlazaUserManager::UpdateUserItemAttrib(IClientUserItem* item, const tagUserAttrib* attrib) {
    CClientUserItem* record = FindActive(item);
    if (!record || !attrib) return false;
    CUserItemStore::UpdateAttrib(record, *attrib, m_pIUserManagerSink);
    return true;
}

bool CPlazaUserManager::UpdateUserCustomFace(IClientUserItem* item, unsigned long customID,
                                             const tagCustomFaceInfo& face) {
    CClientUserItem* record = FindActive(item);
    if (!record) return false;
    CUserItemStore::UpdateFace(record, customID, face, m_pIUserManagerSink);
    return true;
}

// A null answer marks the end of the list. Indexes shift down after a deletion: once index 0 is
// deleted, the record that was at 1 is at 0, so a loop that deletes as it goes must not advance
// past it.
IClientUserItem* CPlazaUserManager::EnumUserItem(unsigned short index) const {
    return index < m_UserItemActive.size() ? m_UserItemActive[index] : nullptr;
}

// Scans in order of activation, so the earliest record with the ID is the one found.
IClientUserItem* CPlazaUserManager::SearchUserByUserID(unsigned long userID) const {
    for (CClientUserItem* item : m_UserItemActive) {
        if (item->GetUserID() == userID) return item;
    }
    return nullptr;
}

IClientUserItem* CPlazaUserManager::SearchUserByGameID(unsigned long gameID) const {
    for (CClientUserItem* item : m_UserItemActive) {
        if (item->GetGameID() == gameID) return item;
    }
    return nullptr;
}

IClientUserItem* CPlazaUserManager::SearchUserByNickName(const char* nickName) const {
    if (!nickName) return nullptr;
    for (CClientUserItem* item : m_UserItemActive) {
        if (SameNickName(item, nickName)) return item;
    }
    return nullptr;
}

unsigned long CPlazaUserManager::GetActiveUserCount() const { return m_UserItemActive.size(); }

// --- game manager --------------------------------------------------------------------------------

CGameUserManager::CGameUserManager() = default;
CGameUserManager::~CGameUserManager() = default;

bool CGameUserManager::SetUserManagerSink(IUserManagerSink* sink) {
    m_pIUserManagerSink = sink;
    return true;
}

// Both containers are searched by address, because a record's current status does not tell which
// of them holds it.
CClientUserItem* CGameUserManager::FindHeld(IClientUserItem* item) const {
    if (!item) return nullptr;
    for (CClientUserItem* seated : m_pTableUserItem) {
        if (seated == item) return seated;
    }
    for (CClientUserItem* lookon : m_UserItemLookon) {
        if (lookon == item) return lookon;
    }
    return nullptr;
}

void CGameUserManager::ResetUserItem(IClientUserItem* keep) {
    for (CClientUserItem*& seated : m_pTableUserItem) {
        if (!seated) continue;
        // The ID comparison lets keep be a record of another manager: the seated record of the
        // same user then stays. Onlookers below are compared by address alone.
        if (keep && (seated == keep || seated->GetUserID() == keep->GetUserID())) continue;
        m_Store.GiveBack(seated);
        // The slot is emptied in place and the others do not move, so gaps can remain between
        // seated users until later arrivals fill them.
        seated = nullptr;
    }
    // The kept record may be an onlooker: it stays, or its holder would see it recycled.
    std::vector<CClientUserItem*> kept;
    for (CClientUserItem* lookon : m_UserItemLookon) {
        if (keep && lookon == keep) {
            kept.push_back(lookon);
            continue;
        }
        m_Store.GiveBack(lookon);
    }
    m_UserItemLookon.swap(kept);
}

bool CGameUserManager::DeleteUserItem(IClientUserItem* item) {
    if (!item) return false;
    // Wherever it is held: a status update may have turned a seated user into an onlooker
    // (or back) without moving the record. Only records of this manager are removed.
    std::vector<CClientUserItem*> removed;
    auto lookon = std::find(m_UserItemLookon.begin(), m_UserItemLookon.end(), item);
    if (lookon != m_UserItemLookon.end()) {
        removed.push_back(*lookon);
        m_UserItemLookon.erase(lookon);
    }
    // Read here, before any record is cleared, because the slot comparison needs it. It is also
    // read before item is known to be held, so item must point to a live object, which the update
    // operations do not require.
    const uint32_t userID = item->GetUserID();
    for (CClientUserItem*& seated : m_pTableUserItem) {
        if (!seated || (seated != item && seated->GetUserID() != userID)) continue;
        // A record found in both containers must be listed once, or it would be reported twice and
        // stacked twice in the store.
        if (std::find(removed.begin(), removed.end(), seated) == removed.end()) {
            removed.push_back(seated);
        }
        seated = nullptr;
    }
    if (removed.empty()) return false;
    // The reports start only after all slots and the onlooker list have been updated, so a sink
    // that activates or deletes users from inside a report cannot disturb the loops above.
    for (CClientUserItem* record : removed) {
        if (m_pIUserManagerSink) m_pIUserManagerSink->OnUserItemDelete(record);
        record->ClearUser();
        m_Store.GiveBack(record);
    }
    return true;
}

IClientUserItem* CGameUserManager::ActiveUserItem(const tagUserInfo& info,
                                                  const tagCustomFaceInfo& face,
                                                  unsigned char companion, const char* note) {
    // The chair is checked for range but does not choose the slot. Checking before TakeRecord
    // means that a refused entry uses up no record.
    if (info.wChairID >= kSlotCount) return nullptr;
    CClientUserItem* record = m_Store.TakeRecord();
    record->AssignUser(info, face);
    // Companion and note are set after AssignUser, which prepares the record for a new user and
    // would otherwise have the last word on them.
    record->SetUserCompanion(companion);
    record->SetUserNoteInfo(note);

    // An earlier entry of the same user of the other kind (or an earlier onlooker entry) is
    // let go, so that the user is held once: a player who stood up keeps his record through
    // the reset, and his next entry may be an onlooker's (or the other way round). Like a
    // replaced slot record, the old one is neither reported nor reused.
    if (info.cbUserStatus == US_LOOKON) {
        // Done for a new onlooker only; a user entering as seated finds his old slot further down
        // and takes it over.
        for (CClientUserItem*& seated : m_pTableUserItem) {
            if (seated && seated->GetUserID() == info.dwUserID) seated = nullptr;
        }
    }
    // Runs for both kinds of entry, and must come before the new record is appended, since that
    // record carries the same user ID and would be removed as well.
    m_UserItemLookon.erase(std::remove_if(m_UserItemLookon.begin(), m_UserItemLookon.end(),
                                          [&info](const CClientUserItem* lookon) {
                                              return lookon->GetUserID() == info.dwUserID;
                                          }),
                           m_UserItemLookon.end());

    if (info.cbUserStatus == US_LOOKON) {
        m_UserItemLookon.push_back(record);
    } else {
        // The slot of an earlier entry of the same user first, so that a user entering again
        // takes it over instead of showing twice; else the first empty slot.
        CClientUserItem** target = nullptr;
        // With ID 5 in slot 0, slot 1 empty and ID 9 in slot 2, an entering user 9 takes slot 2
        // again, while user 12 matches nothing and gets slot 1. The whole array is searched for
        // the ID before any gap is used.
        for (CClientUserItem*& seated : m_pTableUserItem) {
            if (seated && seated->GetUserID() == info.dwUserID) {
                target = &seated;
                break;
            }
        }
        if (!target) {
            for (CClientUserItem*& seated : m_pTableUserItem) {
                if (!seated) {
                    target = &seated;
                    break;
                }
            }
        }
        if (target) *target = record;
    }
    if (m_pIUserManagerSink) m_pIUserManagerSink->OnUserItemAcitve(record);
    return record;
}

bool CGameUserManager::UpdateUserItemScore(IClientUserItem* item, const tagUserScore* score) {
    CClientUserItem* record = FindHeld(item);
    if (!record || !score) return false;
    CUserItemStore::UpdateScore(record, *score, m_pIUserManagerSink);
    return true;
}

// A seated record given the onlooker status stays in its slot, and an onlooker given another
// status stays in the list, until it is deleted, reset or replaced by a new activation.
bool CGameUserManager::UpdateUserItemStatus(IClientUserItem* item, const tagUserStatus* status) {
    CClientUserItem* record = FindHeld(item);
    if (!record || !status) return false;
    CUserItemStore::UpdateStatus(record, *status, m_pIUserManagerSink);
    return true;
}

bool CGameUserManager::UpdateUserItemAttrib(IClientUserItem* item, const tagUserAttrib* attrib) {
    CClientUserItem* record = FindHeld(item);
    if (!record || !attrib) return false;
    CUserItemStore::UpdateAttrib(record, *attrib, m_pIUserManagerSink);
    return true;
}

bool CGameUserManager::UpdateUserCustomFace(IClientUserItem* item, unsigned long customID,
                                            const tagCustomFaceInfo& face) {
    CClientUserItem* record = FindHeld(item);
    if (!record) return false;
    CUserItemStore::UpdateFace(record, customID, face, m_pIUserManagerSink);
    return true;
}

// Null can also mean a gap between two seated users, so a caller listing them has to go through
// all kSlotCount slots and not stop at the first null.
IClientUserItem* CGameUserManager::GetTableUserItem(unsigned short slot) const {
    return slot < kSlotCount ? m_pTableUserItem[slot] : nullptr;
}

// The list has no gaps, so here the first null does mean the end.
IClientUserItem* CGameUserManager::EnumLookonUserItem(unsigned short index) const {
    return index < m_UserItemLookon.size() ? m_UserItemLookon[index] : nullptr;
}

// Slots can be empty and are tested before match, which reads through its argument; the onlooker
// list holds no null entries. If a user were in both containers, the seated record would be the
// one returned.
template <typename Match>
IClientUserItem* CGameUserManager::SearchUser(Match match) const {
    for (CClientUserItem* seated : m_pTableUserItem) {
        if (seated && match(seated)) return seated;
    }
    for (CClientUserItem* lookon : m_UserItemLookon) {
        if (match(lookon)) return lookon;
    }
    return nullptr;
}

IClientUserItem* CGameUserManager::SearchUserByUserID(unsigned long userID) const {
    return SearchUser([userID](const CClientUserItem* item) { return item->GetUserID() == userID; });
}

IClientUserItem* CGameUserManager::SearchUserByGameID(unsigned long gameID) const {
    return SearchUser([gameID](const CClientUserItem* item) { return item->GetGameID() == gameID; });
}

IClientUserItem* CGameUserManager::SearchUserByNickName(const char* nickName) const {
    // Refused before the search, because the comparison would otherwise pass the null text to
    // strcmp.
    if (!nickName) return nullptr;
    return SearchUser([nickName](const CClientUserItem* item) { return SameNickName(item, nickName); });
}
