#pragma once
// The user managers of a room and their listener.
//
// CPlazaUserManager holds every user of the room (owned by the room connection);
// CGameUserManager holds the users of the player's table, seated ones in 300 seat slots
// (filled in order of arrival; a slot index is not a chair) and onlookers in a list (owned
// by the game-frame kernel). Each reports every change to its IUserManagerSink, handing over
// the previous values so that the listener can tell what changed.
//
// Records are recycled: a deleted or reset record goes to the manager's store and is
// reused by a later activation; records are destroyed only with their manager, which
// reports nothing then. A sink may call back into its manager from a report.
//
// Operations on a record the manager does not hold (null, another manager's, deleted)
// and null arguments are refused with false / none and change nothing.
// Main loop thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "room/ClientUserItem.h"

class IUserManagerSink {
public:
    virtual void OnUserItemAcitve(IClientUserItem* item) { (void)item; }
    virtual void OnUserItemDelete(IClientUserItem* item) { (void)item; }
    virtual void OnUserFaceUpdate(IClientUserItem* item) { (void)item; }
    virtual void OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) {
        (void)item, (void)previous;
    }
    virtual void OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& previous) {
        (void)item, (void)previous;
    }
    virtual void OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) {
        (void)item, (void)previous;
    }

protected:
    // Listeners are not deleted through this interface.
    ~IUserManagerSink() = default;
};

// Record creation, recycling and the updates both managers share.
class CUserItemStore {
public:
    CUserItemStore();
    ~CUserItemStore();
    CUserItemStore(const CUserItemStore&) = delete;
    CUserItemStore& operator=(const CUserItemStore&) = delete;

    // The top of the store, or a new record when it is empty.
    CClientUserItem* TakeRecord();
    void GiveBack(CClientUserItem* item);
    size_t GetStoredCount() const { return m_Stored.size(); }

    // The update operations, with their report to sink (which may be null).
    static void UpdateScore(CClientUserItem* item, const tagUserScore& score, IUserManagerSink* sink);
    static void UpdateStatus(CClientUserItem* item, const tagUserStatus& status, IUserManagerSink* sink);
    static void UpdateAttrib(CClientUserItem* item, const tagUserAttrib& attrib, IUserManagerSink* sink);
    static void UpdateFace(CClientUserItem* item, unsigned long customID,
                           const tagCustomFaceInfo& face, IUserManagerSink* sink);

private:
    std::vector<std::unique_ptr<CClientUserItem>> m_Records;  // every record ever made
    std::vector<CClientUserItem*> m_Stored;                    // idle records, a stack
};

class CPlazaUserManager {
public:
    CPlazaUserManager();
    virtual ~CPlazaUserManager();
    CPlazaUserManager(const CPlazaUserManager&) = delete;
    CPlazaUserManager& operator=(const CPlazaUserManager&) = delete;

    virtual bool SetUserManagerSink(IUserManagerSink* sink);
    // Every active record goes to the store; without all, the logged-on user's record
    // (CGlobalUserInfo) stays as the only active one. Nothing is reported.
    virtual void ResetUserItem(bool all);
    // Removes an active record (the others keep their order), reports it, then zeroes it
    // and stores it. False when the record is not active here.
    virtual bool DeleteUserItem(IClientUserItem* item);
    // Appends a record with info and face (companion and note cleared) and reports it.
    virtual IClientUserItem* ActiveUserItem(const tagUserInfo& info, const tagCustomFaceInfo& face);
    virtual bool UpdateUserItemScore(IClientUserItem* item, const tagUserScore* score);
    virtual bool UpdateUserItemStatus(IClientUserItem* item, const tagUserStatus* status);
    virtual bool UpdateUserItemAttrib(IClientUserItem* item, const tagUserAttrib* attrib);
    virtual bool UpdateUserCustomFace(IClientUserItem* item, unsigned long customID,
                                      const tagCustomFaceInfo& face);
    // The index-th active record in order of activation, or none.
    virtual IClientUserItem* EnumUserItem(unsigned short index) const;
    virtual IClientUserItem* SearchUserByUserID(unsigned long userID) const;
    virtual IClientUserItem* SearchUserByGameID(unsigned long gameID) const;
    // Exact byte-for-byte match of the nick name; none for a null text.
    virtual IClientUserItem* SearchUserByNickName(const char* nickName) const;
    virtual unsigned long GetActiveUserCount() const;

    size_t GetStoredCount() const { return m_Store.GetStoredCount(); }

private:
    CClientUserItem* FindActive(IClientUserItem* item) const;

    std::vector<CClientUserItem*> m_UserItemActive;
    CUserItemStore m_Store;
    IUserManagerSink* m_pIUserManagerSink = nullptr;
};

class CGameUserManager {
public:
    static constexpr unsigned short kSlotCount = MAX_CHAIR;

    CGameUserManager();
    virtual ~CGameUserManager();
    CGameUserManager(const CGameUserManager&) = delete;
    CGameUserManager& operator=(const CGameUserManager&) = delete;

    virtual bool SetUserManagerSink(IUserManagerSink* sink);
    // Empties into the store every slot whose record is not keep's user, and every
    // onlooker except keep. keep may be null. Nothing is reported.
    virtual void ResetUserItem(IClientUserItem* keep);
    // Removes the record wherever it is held (onlooker list, or every slot holding it or its
    // user ID), reports it, zeroes and stores it. False when it is held nowhere.
    virtual bool DeleteUserItem(IClientUserItem* item);
    // None (nothing reported) for a chair of 300 or more. An onlooker (status 4) is appended
    // to the onlooker list; anyone else takes the slot of a record with the same user ID,
    // else the first empty slot, else none (still reported as active). Earlier entries of the
    // same user elsewhere (onlooker entries; slots, for a new onlooker) are let go without
    // report, so that a user is held once. note: at most
    // LEN_USER_NOTE_INFO - 1 bytes are kept; null for none.
    virtual IClientUserItem* ActiveUserItem(const tagUserInfo& info, const tagCustomFaceInfo& face,
                                            unsigned char companion, const char* note);
    virtual bool UpdateUserItemScore(IClientUserItem* item, const tagUserScore* score);
    virtual bool UpdateUserItemStatus(IClientUserItem* item, const tagUserStatus* status);
    virtual bool UpdateUserItemAttrib(IClientUserItem* item, const tagUserAttrib* attrib);
    virtual bool UpdateUserCustomFace(IClientUserItem* item, unsigned long customID,
                                      const tagCustomFaceInfo& face);
    // Seat slot 0-299 (not a chair), none beyond.
    virtual IClientUserItem* GetTableUserItem(unsigned short slot) const;
    virtual IClientUserItem* EnumLookonUserItem(unsigned short index) const;
    // Slots first, then onlookers.
    virtual IClientUserItem* SearchUserByUserID(unsigned long userID) const;
    virtual IClientUserItem* SearchUserByGameID(unsigned long gameID) const;
    virtual IClientUserItem* SearchUserByNickName(const char* nickName) const;

    size_t GetStoredCount() const { return m_Store.GetStoredCount(); }
    // The record sits in a seat slot or the onlooker list.
    bool IsHeld(IClientUserItem* item) const { return FindHeld(item) != nullptr; }

private:
    // The record when this manager holds it in a slot or as an onlooker.
    CClientUserItem* FindHeld(IClientUserItem* item) const;
    template <typename Match>
    IClientUserItem* SearchUser(Match match) const;

    std::vector<CClientUserItem*> m_UserItemLookon;
    CUserItemStore m_Store;
    CClientUserItem* m_pTableUserItem[kSlotCount] = {};
    IUserManagerSink* m_pIUserManagerSink = nullptr;
};
