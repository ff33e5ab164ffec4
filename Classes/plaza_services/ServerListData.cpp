/*
 * Takes game list records one at a time, files each in an ID-keyed map that owns its item, and
 * tells the sink about inserts and updates. The Insert methods share one path: find or create the
 * item, copy the record into it, look up a parent, and leave the filing to Settle. Parents have to
 * be inserted before their children, since an item set aside for want of a parent is not tried
 * again. Parent links are raw pointers, so links to a type, kind or node are cleared before it is
 * erased. Room changes move a version counter, and the display order is rebuilt at the next read.
 */
#include "plaza_services/ServerListData.h"

#include <utility>

#include "plaza_services/CellScoreOrder.h"

namespace {
std::unique_ptr<CServerListData> s_serverListData;

// The map keeps ownership, so the returned pointer is good only until that entry is erased; an
// unknown key gives nullptr.
template <typename Map>
auto* Find(const Map& map, uint16_t key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

// The item at position, then the position advanced; an end position starts over first.
template <typename Map>
auto* EmunFromEndWrapping(Map& map, typename Map::iterator& position) {
    // With keys 3 and 7 and a start at the end, the calls give 3, then 7, and leave the position
    // at the end. One more call would give 3 again, so the caller has to watch the position, not
    // wait for a null.
    if (position == map.end()) position = map.begin();
    // Still at the end after the restart means the map is empty. The cast gives this return the
    // same pointer type as the one below, which the deduced return type requires.
    if (position == map.end()) return static_cast<decltype(position->second.get())>(nullptr);
    auto* item = position->second.get();
    ++position;
    return item;
}

// The item at position, then the position advanced; none at the end.
template <typename Map>
auto* EmunUntilEnd(Map& map, typename Map::iterator& position) {
    // There is no restart here, so the null itself is the caller's stop signal.
    if (position == map.end()) return static_cast<decltype(position->second.get())>(nullptr);
    auto* item = position->second.get();
    ++position;
    return item;
}

// Erasing the entry also frees the item, because the map holds the owning pointer.
template <typename Map>
bool Erase(Map& map, uint16_t key) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    map.erase(it);
    return true;
}
}  // namespace

CServerListData* CServerListData::shared() {
    if (!s_serverListData) s_serverListData.reset(new CServerListData);
    return s_serverListData.get();
}

// Frees every item along with the list, so item pointers and iterators taken earlier become
// invalid. A later shared() starts again with an empty list.
void CServerListData::purge() { s_serverListData.reset(); }

CServerListData::CServerListData() = default;

CServerListData::~CServerListData() = default;

void CServerListData::OnEventListFinish() {
    if (m_pIServerListDataSink) m_pIServerListDataSink->OnGameItemFinish();
}

void CServerListData::OnEventKindFinish(uint16_t kindID) {
    if (m_pIServerListDataSink) m_pIServerListDataSink->OnGameKindFinish(kindID);
}

void CServerListData::SetServerOnLineFinish() {
    if (m_pIServerListDataSink) m_pIServerListDataSink->OnGameItemUpdateFinish();
}

// A count for an unknown ID is dropped, and the sink is not called. The next full record inserted
// for the same ID overwrites the count.
void CServerListData::SetKindOnLineCount(uint16_t kindID, uint32_t count) {
    if (CGameKindItem* item = SearchGameKind(kindID)) item->m_GameKind.dwOnLineCount = count;
}

// The online count plays no part in the display order, so the order version stays as it is.
void CServerListData::SetServerOnLineCount(uint16_t serverID, uint32_t count) {
    if (CGameServerItem* item = SearchGameServer(serverID)) item->m_GameServer.dwOnLineCount = count;
}

// A non-null created means the item is new and item points into it; a null one means item already
// sits in the map. The caller has copied the record by now, so the sink sees the new values.
template <typename Item, typename Map>
void CServerListData::Settle(Map& map, uint16_t key, std::unique_ptr<Item> created, Item* item,
                             bool wantsParent, CGameListItem* parent) {
    if (parent == item) parent = nullptr;  // an item naming itself as parent has none
    item->m_pParentListItem = parent;
    // Only a new item can be set aside. An existing one falls through to the update call with its
    // parent link empty.
    if (wantsParent && !parent && created) {
        m_GameListItemWait.push_back(std::move(created));
        return;
    }
    // Moving the owner does not move the object, so item stays valid. The map is filled before the
    // sink is called, so a listener can already find the item by its ID.
    if (created) {
        map[key] = std::move(created);
        if (m_pIServerListDataSink) m_pIServerListDataSink->OnGameItemInsert(item);
    } else if (m_pIServerListDataSink) {
        m_pIServerListDataSink->OnGameItemUpdate(item);
    }
}

bool CServerListData::InsertGameType(const tagGameType* record) {
    if (!record) return false;
    CGameTypeItem* item = SearchGameType(record->wTypeID);
    std::unique_ptr<CGameTypeItem> created;
    if (!item) {
        created.reset(new CGameTypeItem);
        item = created.get();
    }
    item->m_GameType = *record;
    // Join ID 0 marks a top-level type, which is filed without a parent; another value has to name
    // a type already in the list.
    const bool wantsParent = record->wJoinID != 0;
    CGameListItem* parent = wantsParent ? SearchGameType(record->wJoinID) : nullptr;
    Settle(m_GameTypeItemMap, record->wTypeID, std::move(created), item, wantsParent, parent);
    return true;
}

bool CServerListData::InsertGameKind(const tagGameKind* record) {
    if (!record) return false;
    CGameKindItem* item = SearchGameKind(record->wKindID);
    std::unique_ptr<CGameKindItem> created;
    if (!item) {
        created.reset(new CGameKindItem);
        item = created.get();
    }
    item->m_GameKind = *record;
    // A join ID takes precedence over the type ID: with wJoinID 5 and wTypeID 2 only kind 5 is
    // looked up. The cast gives both branches the common base pointer type.
    CGameListItem* parent = record->wJoinID != 0 ? static_cast<CGameListItem*>(SearchGameKind(record->wJoinID))
                                                 : SearchGameType(record->wTypeID);
    Settle(m_GameKindItemMap, record->wKindID, std::move(created), item, true, parent);
    return true;
}

bool CServerListData::InsertGameNode(const tagGameNode* record) {
    if (!record) return false;
    CGameNodeItem* item = SearchGameNode(record->wNodeID);
    std::unique_ptr<CGameNodeItem> created;
    if (!item) {
        created.reset(new CGameNodeItem);
        item = created.get();
    }
    item->m_GameNode = *record;
    // Same rule as for kinds: the joined node if one is named, otherwise the kind, and a new node
    // without either is set aside.
    CGameListItem* parent = record->wJoinID != 0 ? static_cast<CGameListItem*>(SearchGameNode(record->wJoinID))
                                                 : SearchGameKind(record->wKindID);
    Settle(m_GameNodeItemMap, record->wNodeID, std::move(created), item, true, parent);
    return true;
}

bool CServerListData::InsertGamePage(const tagGamePage* record) {
    if (!record) return false;
    CGamePageItem* item = SearchGamePage(record->wPageID);
    std::unique_ptr<CGamePageItem> created;
    if (!item) {
        created.reset(new CGamePageItem);
        item = created.get();
    }
    item->m_GamePage = *record;
    bool wantsParent = true;
    CGameListItem* parent = nullptr;
    // The node is tried first and the kind only when the node ID is 0. A node ID that is not found
    // does not fall back to the kind. With both 0 the page is filed without a parent.
    if (record->wNodeID != 0) {
        parent = SearchGameNode(record->wNodeID);
    } else if (record->wKindID != 0) {
        parent = SearchGameKind(record->wKindID);
    } else {
        wantsParent = false;
    }
    Settle(m_GamePageItemMap, record->wPageID, std::move(created), item, wantsParent, parent);
    return true;
}

bool CServerListData::InsertGameServer(const tagGameServer* record) {
    if (!record) return false;
    CGameServerItem* item = SearchGameServer(record->wServerID);
    std::unique_ptr<CGameServerItem> created;
    if (!item) {
        created.reset(new CGameServerItem);
        item = created.get();
        // The item gets the address of the list's counter, so that a change made through the item
        // can also mark the order as out of date.
        item->m_pOrderVersion = &m_dwServerOrderVersion;
        ++m_dwServerOrderVersion;
    } else if (item->m_GameServer.cbRoomClass != record->cbRoomClass ||
               item->m_GameServer.lCellScore != record->lCellScore) {
        // The old class and score are compared before the record is overwritten below. An update
        // that changes neither keeps the cached order.
        ++m_dwServerOrderVersion;
    }
    item->m_GameServer = *record;
    Settle(m_GameServerItemMap, record->wServerID, std::move(created), item, false, nullptr);
    return true;
}

// Servers are not visited because InsertGameServer always files them without a parent.
void CServerListData::ForgetParent(const CGameListItem* item) {
    auto forget = [item](CGameListItem* child) {
        if (child->m_pParentListItem == item) child->m_pParentListItem = nullptr;
    };
    for (auto& entry : m_GameTypeItemMap) forget(entry.second.get());
    for (auto& entry : m_GameKindItemMap) forget(entry.second.get());
    for (auto& entry : m_GameNodeItemMap) forget(entry.second.get());
    for (auto& entry : m_GamePageItemMap) forget(entry.second.get());
    for (auto& orphan : m_GameListItemWait) forget(orphan.get());
}

bool CServerListData::DeleteGameType(uint16_t typeID) {
    // The links have to be cleared while the item still exists; after the erase they would dangle.
    // The children stay in their maps.
    if (CGameTypeItem* item = SearchGameType(typeID)) ForgetParent(item);
    return Erase(m_GameTypeItemMap, typeID);
}

bool CServerListData::DeleteGameKind(uint16_t kindID) {
    if (CGameKindItem* item = SearchGameKind(kindID)) ForgetParent(item);
    return Erase(m_GameKindItemMap, kindID);
}

bool CServerListData::DeleteGameNode(uint16_t nodeID) {
    if (CGameNodeItem* item = SearchGameNode(nodeID)) ForgetParent(item);
    return Erase(m_GameNodeItemMap, nodeID);
}

// No Insert method looks up a page as a parent, so there are no links to clear.
bool CServerListData::DeleteGamePage(uint16_t pageID) { return Erase(m_GamePageItemMap, pageID); }

bool CServerListData::DeleteGameServer(uint16_t serverID) {
    if (!Erase(m_GameServerItemMap, serverID)) return false;
    // The cached display list holds raw pointers, including one to the room just freed; the new
    // version forces a rebuild before the list is read again.
    ++m_dwServerOrderVersion;
    return true;
}

void CServerListData::DeleteAllGameServer() {
    m_GameServerItemMap.clear();
    ++m_dwServerOrderVersion;
}

CGameTypeItem* CServerListData::SearchGameType(uint16_t typeID) const { return Find(m_GameTypeItemMap, typeID); }
CGameKindItem* CServerListData::SearchGameKind(uint16_t kindID) const { return Find(m_GameKindItemMap, kindID); }
CGameNodeItem* CServerListData::SearchGameNode(uint16_t nodeID) const { return Find(m_GameNodeItemMap, nodeID); }
CGamePageItem* CServerListData::SearchGamePage(uint16_t pageID) const { return Find(m_GamePageItemMap, pageID); }
CGameServerItem* CServerListData::SearchGameServer(uint16_t serverID) const {
    return Find(m_GameServerItemMap, serverID);
}

CGameTypeItem* CServerListData::EmunGameTypeItem(CGameTypeItemMap::iterator& position) {
    return EmunFromEndWrapping(m_GameTypeItemMap, position);
}

CGameKindItem* CServerListData::EmunGameKindItem(CGameKindItemMap::iterator& position) {
    return EmunFromEndWrapping(m_GameKindItemMap, position);
}

CGameNodeItem* CServerListData::EmunGameNodeItem(CGameNodeItemMap::iterator& position) {
    return EmunFromEndWrapping(m_GameNodeItemMap, position);
}

CGamePageItem* CServerListData::EmunGamePageItem(CGamePageItemMap::iterator& position) {
    return EmunUntilEnd(m_GamePageItemMap, position);
}

CGameServerItem* CServerListData::EmunGameServerItem(CGameServerItemMap::iterator& position) {
    return EmunUntilEnd(m_GameServerItemMap, position);
}

// Const because it only fills the mutable cache. The version starts at 1 and the built mark at 0,
// so the first call always builds.
void CServerListData::UpdateServerDisplayOrder() const {
    if (m_dwServerOrderBuilt == m_dwServerOrderVersion) return;
    m_ServerDisplayOrder.clear();
    m_ServerDisplayItems.clear();
    std::vector<CGameServerItem*> others;
    std::vector<int32_t> cellScores;
    for (const auto& entry : m_GameServerItemMap) {
        CGameServerItem* item = entry.second.get();
        // The map runs in ascending server ID, so trial rooms land in the result in ID order. The
        // other rooms and their scores go into two parallel vectors, where one position means the
        // same room.
        if (item->m_GameServer.cbRoomClass == ROOM_CLASS_TRIAL) {
            m_ServerDisplayItems.push_back(item);
        } else {
            others.push_back(item);
            const int32_t cellScore = item->m_GameServer.lCellScore;  // a packed field: copied, not bound
            cellScores.push_back(cellScore);
        }
    }
    // Each value is a position in others, not a server ID. For trial room 10, room 11 with score
    // 500 and room 12 with score 100, the positions are 1, 0 and the final order is 10, 12, 11.
    for (uint32_t position : CellScoreOrder(cellScores)) m_ServerDisplayItems.push_back(others[position]);
    for (const CGameServerItem* item : m_ServerDisplayItems) {
        const uint16_t serverID = item->m_GameServer.wServerID;
        m_ServerDisplayOrder.push_back(serverID);
    }
    m_dwServerOrderBuilt = m_dwServerOrderVersion;
}

// The reference is to the cache itself, so its contents change with the next rebuild.
const std::vector<uint16_t>& CServerListData::GetServerDisplayOrder() const {
    UpdateServerDisplayOrder();
    return m_ServerDisplayOrder;
}

// The index is a place in the display order, not a server ID; a place past the last room gives
// nullptr.
CGameServerItem* CServerListData::EmunGameServerItem(uint16_t index) {
    UpdateServerDisplayOrder();
    return index < m_ServerDisplayItems.size() ? m_ServerDisplayItems[index] : nullptr;
}
