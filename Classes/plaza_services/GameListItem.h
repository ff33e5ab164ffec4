#pragma once
// Items of the game list: each holds one record (all zero when new) and points to its parent
// item (not owned; none when the item has no parent). Owned by CServerListData.
// Main loop thread only.
#include <cstdint>
#include <cstring>

#include "plaza_services/GameListRecords.h"

enum enItemGenre {
    ItemGenre_Type = 0,
    ItemGenre_Kind = 1,
    ItemGenre_Node = 2,
    ItemGenre_Page = 3,
    ItemGenre_Server = 4,
    ItemGenre_Inside = 5,
};

class CGameListItem {
public:
    virtual ~CGameListItem() = default;
    virtual uint16_t GetSortID() const = 0;

    enItemGenre GetItemGenre() const { return m_ItemGenre; }
    CGameListItem* GetParentListItem() const { return m_pParentListItem; }

    enItemGenre m_ItemGenre;
    CGameListItem* m_pParentListItem = nullptr;

protected:
    explicit CGameListItem(enItemGenre genre) : m_ItemGenre(genre) {}
    CGameListItem(const CGameListItem&) = delete;
    CGameListItem& operator=(const CGameListItem&) = delete;
};

class CGameTypeItem : public CGameListItem {
public:
    CGameTypeItem() : CGameListItem(ItemGenre_Type) { std::memset(&m_GameType, 0, sizeof(m_GameType)); }
    uint16_t GetSortID() const override { return m_GameType.wSortID; }
    tagGameType m_GameType;
};

class CGameKindItem : public CGameListItem {
public:
    CGameKindItem() : CGameListItem(ItemGenre_Kind) { std::memset(&m_GameKind, 0, sizeof(m_GameKind)); }
    uint16_t GetSortID() const override { return m_GameKind.wSortID; }
    tagGameKind m_GameKind;
};

class CGameNodeItem : public CGameListItem {
public:
    CGameNodeItem() : CGameListItem(ItemGenre_Node) { std::memset(&m_GameNode, 0, sizeof(m_GameNode)); }
    uint16_t GetSortID() const override { return m_GameNode.wSortID; }
    tagGameNode m_GameNode;
};

class CGamePageItem : public CGameListItem {
public:
    CGamePageItem() : CGameListItem(ItemGenre_Page) { std::memset(&m_GamePage, 0, sizeof(m_GamePage)); }
    uint16_t GetSortID() const override { return m_GamePage.wSortID; }
    tagGamePage m_GamePage;
};

class CGameServerItem : public CGameListItem {
public:
    CGameServerItem() : CGameListItem(ItemGenre_Server) { std::memset(&m_GameServer, 0, sizeof(m_GameServer)); }
    uint16_t GetSortID() const override { return m_GameServer.wSortID; }

    // Change a field the list's display order sorts on; the order follows. Written straight
    // into m_GameServer these two are not seen by the order.
    void SetRoomClass(uint8_t roomClass) {
        if (m_GameServer.cbRoomClass != roomClass) OrderChanged();
        m_GameServer.cbRoomClass = roomClass;
    }
    void SetCellScore(int32_t cellScore) {
        if (m_GameServer.lCellScore != cellScore) OrderChanged();
        m_GameServer.lCellScore = cellScore;
    }

    tagGameServer m_GameServer;

private:
    friend class CServerListData;
    void OrderChanged() {
        if (m_pOrderVersion) ++*m_pOrderVersion;
    }
    // The version of the display order of the list that owns the item; none outside a list.
    uint64_t* m_pOrderVersion = nullptr;
};

class CGameInsideItem : public CGameListItem {
public:
    CGameInsideItem() : CGameListItem(ItemGenre_Inside) {}
    uint16_t GetSortID() const override { return 0; }
};
