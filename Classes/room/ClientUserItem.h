#pragma once
// IClientUserItem: one user of a room as the room connection, the kernel and the games see
// it; CClientUserItem: its only implementation, held and recycled by the user managers
// (UserManager.h).
//
// A record lives as long as the manager that made it. After its manager deleted it or put
// it back in its store it may be reused for another user, so a holder keeps the pointer
// only while the user is reported present. Main loop thread only.
#include <cstdint>

#include "room/CMD_GameServer.h"

// Property package of a user; always zero in this client.
struct tagPropertyPackage {
    uint8_t cbPackage[4];
};
static_assert(sizeof(tagPropertyPackage) == 4, "property package");

class IClientUserItem {
public:
    virtual ~IClientUserItem() = default;

    // Rank for lists: 1000 for a friend, plus member order x 100, plus master order x 10000
    // (full 32-bit orders, no overflow).
    virtual int64_t GetImportOrder() const = 0;
    virtual tagUserInfo* GetUserInfo() = 0;
    virtual tagCustomFaceInfo* GetCustomFaceInfo() = 0;
    virtual tagPropertyPackage* GetPropertyPackage() = 0;
    virtual uint16_t GetFaceID() const = 0;
    virtual uint32_t GetCustomID() const = 0;
    virtual uint8_t GetGender() const = 0;
    virtual uint32_t GetUserID() const = 0;
    virtual uint32_t GetGameID() const = 0;
    virtual uint32_t GetGroupID() const = 0;
    virtual const char* GetNickName() const = 0;
    virtual const char* GetGroupName() const = 0;
    virtual const char* GetUnderWrite() const = 0;
    virtual uint32_t GetUserMedal() const = 0;
    virtual uint32_t GetUserExperience() const = 0;
    virtual uint32_t GetUserLoveLiness() const = 0;
    virtual uint8_t GetMemberOrder() const = 0;  // low byte of the member order
    virtual uint8_t GetMasterOrder() const = 0;  // low byte of the master order
    virtual uint16_t GetTableID() const = 0;
    virtual uint16_t GetChairID() const = 0;
    virtual uint8_t GetUserStatus() const = 0;
    virtual int64_t GetUserScore() const = 0;
    virtual int64_t GetUserGrade() const = 0;
    virtual int64_t GetUserInsure() const = 0;
    virtual uint32_t GetUserWinCount() const = 0;
    virtual uint32_t GetUserLostCount() const = 0;
    virtual uint32_t GetUserDrawCount() const = 0;
    virtual uint32_t GetUserFleeCount() const = 0;
    // win + lost + draw + flee, saturated at the largest 32-bit number.
    virtual uint32_t GetUserPlayCount() const = 0;
    // Percentages: count x 100 / play count; 0 when the user has not played.
    virtual float GetUserWinRate() const = 0;
    virtual float GetUserLostRate() const = 0;
    virtual float GetUserDrawRate() const = 0;
    virtual float GetUserFleeRate() const = 0;
    virtual uint8_t GetUserCompanion() const = 0;  // CP_*
    virtual void SetUserCompanion(uint8_t companion) = 0;
    virtual const char* GetUserNoteInfo() const = 0;
    // Keeps at most LEN_USER_NOTE_INFO - 1 bytes of the text; a null text changes nothing.
    virtual void SetUserNoteInfo(const char* note) = 0;
};

class CClientUserItem : public IClientUserItem {
public:
    // All zero except table and chair, which are INVALID_TABLE / INVALID_CHAIR.
    CClientUserItem();

    int64_t GetImportOrder() const override;
    tagUserInfo* GetUserInfo() override { return &m_UserInfo; }
    tagCustomFaceInfo* GetCustomFaceInfo() override { return &m_CustomFaceInfo; }
    tagPropertyPackage* GetPropertyPackage() override { return &m_PropertyPackage; }
    uint16_t GetFaceID() const override { return m_UserInfo.wFaceID; }
    uint32_t GetCustomID() const override { return m_UserInfo.dwCustomID; }
    uint8_t GetGender() const override { return m_UserInfo.cbGender; }
    uint32_t GetUserID() const override { return m_UserInfo.dwUserID; }
    uint32_t GetGameID() const override { return m_UserInfo.dwGameID; }
    uint32_t GetGroupID() const override { return m_UserInfo.dwGroupID; }
    const char* GetNickName() const override { return m_UserInfo.szNickName; }
    const char* GetGroupName() const override { return m_UserInfo.szGroupName; }
    const char* GetUnderWrite() const override { return m_UserInfo.szUnderWrite; }
    uint32_t GetUserMedal() const override { return m_UserInfo.dwUserMedal; }
    uint32_t GetUserExperience() const override { return m_UserInfo.dwExperience; }
    uint32_t GetUserLoveLiness() const override { return m_UserInfo.dwLoveLiness; }
    uint8_t GetMemberOrder() const override { return static_cast<uint8_t>(m_UserInfo.dwMemberOrder); }
    uint8_t GetMasterOrder() const override { return static_cast<uint8_t>(m_UserInfo.dwMasterOrder); }
    uint16_t GetTableID() const override { return m_UserInfo.wTableID; }
    uint16_t GetChairID() const override { return m_UserInfo.wChairID; }
    uint8_t GetUserStatus() const override { return m_UserInfo.cbUserStatus; }
    int64_t GetUserScore() const override { return m_UserInfo.lScore; }
    int64_t GetUserGrade() const override { return m_UserInfo.lGrade; }
    int64_t GetUserInsure() const override { return m_UserInfo.lInsure; }
    uint32_t GetUserWinCount() const override { return m_UserInfo.dwWinCount; }
    uint32_t GetUserLostCount() const override { return m_UserInfo.dwLostCount; }
    uint32_t GetUserDrawCount() const override { return m_UserInfo.dwDrawCount; }
    uint32_t GetUserFleeCount() const override { return m_UserInfo.dwFleeCount; }
    uint32_t GetUserPlayCount() const override;
    float GetUserWinRate() const override { return RateOf(m_UserInfo.dwWinCount); }
    float GetUserLostRate() const override { return RateOf(m_UserInfo.dwLostCount); }
    float GetUserDrawRate() const override { return RateOf(m_UserInfo.dwDrawCount); }
    float GetUserFleeRate() const override { return RateOf(m_UserInfo.dwFleeCount); }
    uint8_t GetUserCompanion() const override { return m_cbCompanion; }
    void SetUserCompanion(uint8_t companion) override { m_cbCompanion = companion; }
    const char* GetUserNoteInfo() const override { return m_szUserNote; }
    void SetUserNoteInfo(const char* note) override;

    // For the managers: takes the user's info and face (text fields are cut to their
    // width, so every name reads as a terminated text), clears companion and note.
    void AssignUser(const tagUserInfo& info, const tagCustomFaceInfo& face);
    // For the managers: a deleted record reads as zero (table and chair included).
    void ClearUser();

private:
    float RateOf(uint32_t count) const;

    tagUserInfo m_UserInfo;
    tagCustomFaceInfo m_CustomFaceInfo;
    tagPropertyPackage m_PropertyPackage;
    uint8_t m_cbCompanion;
    char m_szUserNote[LEN_USER_NOTE_INFO];
};
