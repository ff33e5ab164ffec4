#pragma once
// CServerListData: the game list of the logon server: game types, kinds, nodes, pages and game
// servers (rooms), each an item holding its record and linked to its parent item.
//
// Insertion updates an existing item in place or adds a new one. A new type, kind, node or
// page whose parent is not in the list goes to the orphan list: kept (and freed with the list)
// but not searchable or enumerable. An existing item updated with a parent that cannot be
// found stays in its map, without a parent. Deleting an item clears the parent link of every
// item that pointed to it. Servers take no parent.
//
// Enumeration: EmunGameTypeItem / EmunGameKindItem / EmunGameNodeItem return the item at the
// iterator and advance it, and an iterator at the end is first moved to the beginning: start
// with the end position and loop until the iterator is back at the end (an empty map gives
// none and leaves the iterator at the end). EmunGamePageItem / EmunGameServerItem(iterator)
// return the item and advance, or none at the end: start at the beginning and loop until none.
// EmunGameServerItem(index) follows the display order: trial rooms (class 8) first in server ID
// order, then the others by cell score, ascending (ties as CellScoreOrder.h describes). The
// order is rebuilt only after a change of a room's ID, class or cell score (insertion,
// deletion, the item's setters); a lookup by index is then one vector read.
//
// A singleton: shared() creates it on first use, purge() deletes it at shutdown.
// Main loop thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "plaza_services/GameListItem.h"

// Listener of the list; every call has an empty default.
class IServerListDataSink {
public:
    virtual ~IServerListDataSink() = default;
    virtual void OnGameItemFinish() {}
    virtual void OnGameKindFinish(uint16_t /*kindID*/) {}
    virtual void OnGameItemUpdateFinish() {}
    virtual void OnGameItemInsert(CGameListItem* /*item*/) {}
    virtual void OnGameItemUpdate(CGameListItem* /*item*/) {}
};

using CGameTypeItemMap = std::map<uint16_t, std::unique_ptr<CGameTypeItem>>;
using CGameKindItemMap = std::map<uint16_t, std::unique_ptr<CGameKindItem>>;
using CGameNodeItemMap = std::map<uint16_t, std::unique_ptr<CGameNodeItem>>;
using CGamePageItemMap = std::map<uint16_t, std::unique_ptr<CGamePageItem>>;
using CGameServerItemMap = std::map<uint16_t, std::unique_ptr<CGameServerItem>>;

class CServerListData {
public:
    static CServerListData* shared();
    static void purge();

    CServerListData();
    ~CServerListData();
    CServerListData(const CServerListData&) = delete;
    CServerListData& operator=(const CServerListData&) = delete;

    void SetServerListDataSink(IServerListDataSink* sink) { m_pIServerListDataSink = sink; }

    // Reports to the list sink, when one is set.
    void OnEventListFinish();
    void OnEventKindFinish(uint16_t kindID);
    void SetServerOnLineFinish();

    // Online counts, stored when the item exists.
    void SetKindOnLineCount(uint16_t kindID, uint32_t count);
    void SetServerOnLineCount(uint16_t serverID, uint32_t count);

    // false only for a null record.
    bool InsertGameType(const tagGameType* record);
    bool InsertGameKind(const tagGameKind* record);
    bool InsertGameNode(const tagGameNode* record);
    bool InsertGamePage(const tagGamePage* record);
    bool InsertGameServer(const tagGameServer* record);

    // true when the item existed.
    bool DeleteGameType(uint16_t typeID);
    bool DeleteGameKind(uint16_t kindID);
    bool DeleteGameNode(uint16_t nodeID);
    bool DeleteGamePage(uint16_t pageID);
    bool DeleteGameServer(uint16_t serverID);
    void DeleteAllGameServer();

    CGameTypeItem* SearchGameType(uint16_t typeID) const;
    CGameKindItem* SearchGameKind(uint16_t kindID) const;
    CGameNodeItem* SearchGameNode(uint16_t nodeID) const;
    CGamePageItem* SearchGamePage(uint16_t pageID) const;
    CGameServerItem* SearchGameServer(uint16_t serverID) const;

    CGameTypeItem* EmunGameTypeItem(CGameTypeItemMap::iterator& position);
    CGameKindItem* EmunGameKindItem(CGameKindItemMap::iterator& position);
    CGameNodeItem* EmunGameNodeItem(CGameNodeItemMap::iterator& position);
    CGamePageItem* EmunGamePageItem(CGamePageItemMap::iterator& position);
    CGameServerItem* EmunGameServerItem(CGameServerItemMap::iterator& position);
    // The server at that position of the display order, or none.
    CGameServerItem* EmunGameServerItem(uint16_t index);
    // Server IDs in display order.
    const std::vector<uint16_t>& GetServerDisplayOrder() const;

    CGameTypeItemMap::iterator GameTypeBegin() { return m_GameTypeItemMap.begin(); }
    CGameTypeItemMap::iterator GameTypeEnd() { return m_GameTypeItemMap.end(); }
    CGameKindItemMap::iterator GameKindBegin() { return m_GameKindItemMap.begin(); }
    CGameKindItemMap::iterator GameKindEnd() { return m_GameKindItemMap.end(); }
    CGameNodeItemMap::iterator GameNodeBegin() { return m_GameNodeItemMap.begin(); }
    CGameNodeItemMap::iterator GameNodeEnd() { return m_GameNodeItemMap.end(); }
    CGamePageItemMap::iterator GamePageBegin() { return m_GamePageItemMap.begin(); }
    CGamePageItemMap::iterator GamePageEnd() { return m_GamePageItemMap.end(); }
    CGameServerItemMap::iterator GameServerBegin() { return m_GameServerItemMap.begin(); }
    CGameServerItemMap::iterator GameServerEnd() { return m_GameServerItemMap.end(); }

    size_t GetGameTypeCount() const { return m_GameTypeItemMap.size(); }
    size_t GetGameKindCount() const { return m_GameKindItemMap.size(); }
    size_t GetGameNodeCount() const { return m_GameNodeItemMap.size(); }
    size_t GetGamePageCount() const { return m_GamePageItemMap.size(); }
    // The number of servers (rooms) the room screens list.
    size_t GetGameServerCount() const { return m_GameServerItemMap.size(); }
    size_t GetOrphanCount() const { return m_GameListItemWait.size(); }

private:
    // Files a new or updated item under its key once its parent is settled; see the header.
    template <typename Item, typename Map>
    void Settle(Map& map, uint16_t key, std::unique_ptr<Item> created, Item* item,
                bool wantsParent, CGameListItem* parent);
    // Clears every parent link to item.
    void ForgetParent(const CGameListItem* item);

    CGameTypeItemMap m_GameTypeItemMap;
    CGameKindItemMap m_GameKindItemMap;
    CGameNodeItemMap m_GameNodeItemMap;
    CGamePageItemMap m_GamePageItemMap;
    CGameServerItemMap m_GameServerItemMap;
    std::vector<std::unique_ptr<CGameListItem>> m_GameListItemWait;  // orphans
    IServerListDataSink* m_pIServerListDataSink = nullptr;

    // Rebuilds the display order when its version moved.
    void UpdateServerDisplayOrder() const;

    // The display order: bumped by every change of a room's ID, class or cell score; the
    // cached order is current while it was built at the present version.
    uint64_t m_dwServerOrderVersion = 1;
    mutable uint64_t m_dwServerOrderBuilt = 0;
    mutable std::vector<uint16_t> m_ServerDisplayOrder;
    mutable std::vector<CGameServerItem*> m_ServerDisplayItems;
};
