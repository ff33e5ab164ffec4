/*
 * Checks the list of game types, kinds, nodes, pages and servers that is filled from received
 * records. An insert either updates the item with the same ID or makes a new one, links it to its
 * parent and reports it to the sink; an item whose parent is not there is set aside as an orphan.
 * Parents therefore have to be inserted before their children. Servers have a display order
 * besides their ID order, and it has to follow later changes of the rooms. Small builders make the
 * records, and a recording sink turns the callbacks into text that can be compared.
 */
#include "plaza_services/ServerListData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The sort ID is derived from the type ID, so type 1 shows up in the sink as 101. The braces zero
// the remaining fields, and a join ID of zero means that the type has no parent.
tagGameType Type(uint16_t typeID, uint16_t joinID = 0) {
    tagGameType record{};
    record.wTypeID = typeID;
    record.wJoinID = joinID;
    record.wSortID = static_cast<uint16_t>(typeID + 100);
    return record;
}

// The sort ID is one above the kind ID, which lets the sink's text tell the two apart: kind 2000
// is reported with 2001.
tagGameKind Kind(uint16_t kindID, uint16_t typeID, uint16_t joinID = 0) {
    tagGameKind record{};
    record.wKindID = kindID;
    record.wTypeID = typeID;
    record.wJoinID = joinID;
    record.wSortID = static_cast<uint16_t>(kindID + 1);
    return record;
}

// The sort ID stays zero, so the sink reports servers with 0. The room class of zero stands for a
// normal room in these tests.
tagGameServer Server(uint16_t serverID, int32_t cellScore, uint8_t roomClass = 0) {
    tagGameServer record{};
    record.wServerID = serverID;
    record.lCellScore = cellScore;
    record.cbRoomClass = roomClass;
    record.wKindID = 2000;
    return record;
}

// Writes down the callbacks in order, one text for each. Items are noted by genre and sort ID at
// the moment of the call, so a later change to the item does not alter the record.
struct RecordingSink : IServerListDataSink {
    std::vector<std::string> calls;
    void OnGameItemFinish() override { calls.push_back("finish"); }
    void OnGameKindFinish(uint16_t kindID) override { calls.push_back("kind " + std::to_string(kindID)); }
    void OnGameItemUpdateFinish() override { calls.push_back("online"); }
    void OnGameItemInsert(CGameListItem* item) override {
        calls.push_back("insert " + std::to_string(item->GetItemGenre()) + " " + std::to_string(item->GetSortID()));
    }
    void OnGameItemUpdate(CGameListItem* item) override {
        calls.push_back("update " + std::to_string(item->GetItemGenre()) + " " + std::to_string(item->GetSortID()));
    }
};

std::vector<uint16_t> DisplayOrder(CServerListData& list) {
    std::vector<uint16_t> ids;
    // The 16-bit index selects the enumeration by display position; the overload with an iterator
    // goes by server ID. The null after the last room ends the loop.
    for (uint16_t i = 0; CGameServerItem* item = list.EmunGameServerItem(i); ++i) ids.push_back(+item->m_GameServer.wServerID);
    return ids;
}

TEST(ServerListDataTest, DisplayOrderPutsTrialRoomsFirstThenSortsByCellScore) {
    struct Room {
        uint16_t id;
        int32_t cell;
        uint8_t roomClass;
    };
    // The second row shows that the sort is not stable. Rooms 1, 2 and 3 have the scores 5, 5 and
    // 3; room 3 changes places with room 1, which lands behind room 2, giving 3, 2, 1. Without a
    // smaller score nothing moves, and the order by ID remains.
    const struct {
        const char* name;
        std::vector<Room> rooms;
        std::vector<uint16_t> order;
    } cases[] = {
        {"trial first", {{1, 5, 0}, {2, 100, 8}, {3, 1, 0}}, {2, 3, 1}},
        {"equal scores change places only through a smaller one", {{1, 5, 0}, {2, 5, 0}, {3, 3, 0}}, {3, 2, 1}},
        {"equal scores alone keep server ID order", {{4, 5, 0}, {2, 5, 0}, {9, 5, 0}}, {2, 4, 9}},
        {"trial rooms stay in server ID order whatever their score", {{7, 1, 8}, {3, 50, 8}, {5, 2, 3}}, {3, 7, 5}},
        {"cell scores compare signed", {{1, 10, 0}, {2, -1, 0}, {3, 0, 0}}, {2, 3, 1}},
        {"match rooms sort with the normal ones", {{1, 9, 3}, {2, 4, 0}}, {2, 1}},
        {"no rooms", {}, {}},
    };
    for (const auto& c : cases) {
        CServerListData list;
        for (const Room& room : c.rooms) {
            const tagGameServer record = Server(room.id, room.cell, room.roomClass);
            ASSERT_TRUE(list.InsertGameServer(&record));
        }
        EXPECT_EQ(c.order, DisplayOrder(list)) << c.name;
        EXPECT_EQ(c.order, list.GetServerDisplayOrder()) << c.name;
        // The index just past the last room and the largest possible index both give null. For the
        // row without rooms the first of these is index 0.
        EXPECT_EQ(nullptr, list.EmunGameServerItem(static_cast<uint16_t>(list.GetGameServerCount()))) << c.name;
        EXPECT_EQ(nullptr, list.EmunGameServerItem(static_cast<uint16_t>(0xFFFF))) << c.name;
    }
}

TEST(ServerListDataTest, DisplayOrderFollowsEveryChangeOfTheServers) {
    CServerListData list;
    for (uint16_t id = 1; id <= 4; ++id) {
        // The scores are 10, 20, 30 and 40, so the first display order equals the ID order and
        // each later step moves a known room.
        const tagGameServer record = Server(id, 10 * id);
        list.InsertGameServer(&record);
    }
    EXPECT_EQ((std::vector<uint16_t>{1, 2, 3, 4}), DisplayOrder(list));
    const tagGameServer cheaper = Server(4, 1);
    list.InsertGameServer(&cheaper);  // updated in place with a smaller cell score
    EXPECT_EQ((std::vector<uint16_t>{4, 1, 2, 3}), DisplayOrder(list));
    list.SearchGameServer(2)->SetRoomClass(ROOM_CLASS_TRIAL);  // edited through the item
    EXPECT_EQ((std::vector<uint16_t>{2, 4, 1, 3}), DisplayOrder(list));
    // Room 3 now has the lowest score, but it comes second: trial room 2 stays in front whatever
    // the scores are.
    list.SearchGameServer(3)->SetCellScore(-1);
    EXPECT_EQ((std::vector<uint16_t>{2, 3, 4, 1}), DisplayOrder(list));
    // Deleting one room and adding another leaves the count at four. The order must still be
    // rebuilt, so the count alone cannot tell whether it is up to date.
    list.DeleteGameServer(3);
    const tagGameServer replacement = Server(5, 0);
    list.InsertGameServer(&replacement);
    EXPECT_EQ((std::vector<uint16_t>{2, 5, 4, 1}), DisplayOrder(list));
    list.SetServerOnLineCount(1, 99);  // online counts do not move rooms
    EXPECT_EQ((std::vector<uint16_t>{2, 5, 4, 1}), DisplayOrder(list));
}

TEST(ServerListDataTest, TypeKindAndNodeEnumerationStartsFromTheEndAndWrapsOnce) {
    CServerListData list;
    for (uint16_t id : {30, 10, 20}) {
        const tagGameType record = Type(id);
        list.InsertGameType(&record);
    }
    std::vector<uint16_t> seen;
    // The end position asks for the first item. Each call returns an item and moves on, and after
    // the last item the position is at the end again.
    CGameTypeItemMap::iterator position = list.GameTypeEnd();
    // The end has to be tested after the call, as the loop would otherwise not start. Waiting for
    // a null would not work either, since the enumeration starts over when the map has items.
    do {
        CGameTypeItem* item = list.EmunGameTypeItem(position);
        ASSERT_NE(nullptr, item);
        seen.push_back(+item->m_GameType.wTypeID);
    } while (position != list.GameTypeEnd());
    EXPECT_EQ((std::vector<uint16_t>{10, 20, 30}), seen);

    // Asked again at the end, the enumeration starts over.
    CGameTypeItem* again = list.EmunGameTypeItem(position);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(10, +again->m_GameType.wTypeID);

    // An empty map gives none and leaves the position at the end.
    CGameNodeItemMap::iterator nodes = list.GameNodeEnd();
    EXPECT_EQ(nullptr, list.EmunGameNodeItem(nodes));
    EXPECT_TRUE(nodes == list.GameNodeEnd());
    CGameKindItemMap::iterator kinds = list.GameKindEnd();
    EXPECT_EQ(nullptr, list.EmunGameKindItem(kinds));
}

TEST(ServerListDataTest, PageAndServerEnumerationStartsAtTheBeginningAndEndsWithNone) {
    CServerListData list;
    for (uint16_t id : {9, 3, 6}) {
        const tagGameServer record = Server(id, 1);
        list.InsertGameServer(&record);
    }
    std::vector<uint16_t> seen;
    // Servers and pages use the other convention: the caller starts at the beginning and stops at
    // null. Passing the end here gives null, where types would give the first item again.
    CGameServerItemMap::iterator position = list.GameServerBegin();
    while (CGameServerItem* item = list.EmunGameServerItem(position)) seen.push_back(+item->m_GameServer.wServerID);
    EXPECT_EQ((std::vector<uint16_t>{3, 6, 9}), seen);
    EXPECT_EQ(nullptr, list.EmunGameServerItem(position));  // no wrap-around

    tagGamePage page{};
    page.wPageID = 4;
    list.InsertGamePage(&page);  // no node and no kind: a page without a parent
    CGamePageItemMap::iterator pages = list.GamePageBegin();
    CGamePageItem* item = list.EmunGamePageItem(pages);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(4, +item->m_GamePage.wPageID);
    EXPECT_EQ(nullptr, list.EmunGamePageItem(pages));
}

TEST(ServerListDataTest, ItemsWithAMissingParentBecomeInvisibleOrphans) {
    CServerListData list;
    const tagGameKind lostKind = Kind(2000, 5);  // type 5 is not in the list
    // The insert reports success although the kind cannot be found afterwards. The return value
    // says that the record was taken and not that it was filed under a parent.
    EXPECT_TRUE(list.InsertGameKind(&lostKind));
    EXPECT_EQ(nullptr, list.SearchGameKind(2000));
    EXPECT_EQ(0u, list.GetGameKindCount());
    EXPECT_EQ(1u, list.GetOrphanCount());

    const tagGameType child = Type(2, 1);  // joined to a type not yet there
    EXPECT_TRUE(list.InsertGameType(&child));
    EXPECT_EQ(nullptr, list.SearchGameType(2));

    tagGameNode node{};
    node.wNodeID = 1;
    node.wKindID = 77;
    EXPECT_TRUE(list.InsertGameNode(&node));
    tagGamePage page{};
    page.wPageID = 1;
    page.wNodeID = 88;
    EXPECT_TRUE(list.InsertGamePage(&page));
    EXPECT_EQ(nullptr, list.SearchGameNode(1));
    EXPECT_EQ(nullptr, list.SearchGamePage(1));
    // One orphan each for the kind, the type, the node and the page.
    EXPECT_EQ(4u, list.GetOrphanCount());

    // The parent arriving later does not adopt the orphan; the kind sent again is filed.
    const tagGameType parent = Type(5);
    list.InsertGameType(&parent);
    EXPECT_EQ(nullptr, list.SearchGameKind(2000));
    list.InsertGameKind(&lostKind);
    CGameKindItem* kind = list.SearchGameKind(2000);
    ASSERT_NE(nullptr, kind);
    EXPECT_EQ(list.SearchGameType(5), kind->GetParentListItem());
    // The count stays at four because the second record made a new item. The first orphan is
    // neither reused nor removed.
    EXPECT_EQ(4u, list.GetOrphanCount());
}

TEST(ServerListDataTest, ParentsFollowTheJoinIDs) {
    CServerListData list;
    // Each record below comes after the one it refers to; in another order the children would be
    // counted as orphans.
    const tagGameType root = Type(1);
    const tagGameType sub = Type(2, 1);
    list.InsertGameType(&root);
    list.InsertGameType(&sub);
    const tagGameKind kind = Kind(2000, 2);
    const tagGameKind joined = Kind(2001, 99, 2000);  // a join ID wins over the type ID
    list.InsertGameKind(&kind);
    list.InsertGameKind(&joined);
    tagGameNode node{};
    node.wNodeID = 7;
    node.wKindID = 2001;
    list.InsertGameNode(&node);
    // This page names both a node and a kind, and the node wins. The page after it leaves the node
    // ID at zero, so its kind becomes the parent.
    tagGamePage byNode{};
    byNode.wPageID = 1;
    byNode.wNodeID = 7;
    byNode.wKindID = 2000;
    list.InsertGamePage(&byNode);
    tagGamePage byKind{};
    byKind.wPageID = 2;
    byKind.wKindID = 2000;
    list.InsertGamePage(&byKind);

    EXPECT_EQ(nullptr, list.SearchGameType(1)->GetParentListItem());
    EXPECT_EQ(list.SearchGameType(1), list.SearchGameType(2)->GetParentListItem());
    EXPECT_EQ(list.SearchGameType(2), list.SearchGameKind(2000)->GetParentListItem());
    EXPECT_EQ(list.SearchGameKind(2000), list.SearchGameKind(2001)->GetParentListItem());
    EXPECT_EQ(list.SearchGameKind(2001), list.SearchGameNode(7)->GetParentListItem());
    EXPECT_EQ(list.SearchGameNode(7), list.SearchGamePage(1)->GetParentListItem());
    EXPECT_EQ(list.SearchGameKind(2000), list.SearchGamePage(2)->GetParentListItem());
    EXPECT_EQ(ItemGenre_Page, list.SearchGamePage(2)->GetItemGenre());
    EXPECT_EQ(0u, list.GetOrphanCount());
}

TEST(ServerListDataTest, InsertingAgainUpdatesInPlace) {
    CServerListData list;
    RecordingSink sink;
    list.SetServerListDataSink(&sink);

    tagGameServer server = Server(4, 10);
    std::strcpy(server.szServerName, "first");
    list.InsertGameServer(&server);
    CGameServerItem* item = list.SearchGameServer(4);
    std::strcpy(server.szServerName, "second");
    server.wServerPort = 9000;
    list.InsertGameServer(&server);
    EXPECT_EQ(1u, list.GetGameServerCount());
    // The item keeps its address through the update, so pointers held by callers stay valid while
    // the content changes.
    EXPECT_EQ(item, list.SearchGameServer(4));
    EXPECT_STREQ("second", item->m_GameServer.szServerName);
    EXPECT_EQ(9000, +item->m_GameServer.wServerPort);

    const tagGameType type = Type(1);
    list.InsertGameType(&type);
    tagGameKind kind = Kind(2000, 1);
    list.InsertGameKind(&kind);
    CGameKindItem* kindItem = list.SearchGameKind(2000);
    kind.wSortID = 55;
    list.InsertGameKind(&kind);
    EXPECT_EQ(kindItem, list.SearchGameKind(2000));
    EXPECT_EQ(55, kindItem->GetSortID());

    // Updated with a type that is not there, the kind stays in its map, without a parent.
    kind.wTypeID = 42;
    list.InsertGameKind(&kind);
    EXPECT_EQ(kindItem, list.SearchGameKind(2000));
    EXPECT_EQ(nullptr, kindItem->GetParentListItem());
    EXPECT_EQ(0u, list.GetOrphanCount());

    // Genre 4 is a server, 0 a type and 1 a kind. The server and the type show their builders'
    // sort IDs 0 and 101, and the kind starts at 2001. Both later kind updates show 55, as the
    // second of them changes only the type ID. Losing the parent is thus still reported as an
    // update.
    EXPECT_EQ((std::vector<std::string>{"insert 4 0", "update 4 0", "insert 0 101", "insert 1 2001", "update 1 55",
                                        "update 1 55"}),
              sink.calls);
}

TEST(ServerListDataTest, NullRecordsAreRefused) {
    CServerListData list;
    EXPECT_FALSE(list.InsertGameType(nullptr));
    EXPECT_FALSE(list.InsertGameKind(nullptr));
    EXPECT_FALSE(list.InsertGameNode(nullptr));
    EXPECT_FALSE(list.InsertGamePage(nullptr));
    EXPECT_FALSE(list.InsertGameServer(nullptr));
    // A refused null leaves nothing behind, whereas a record with a missing parent would have been
    // kept as an orphan.
    EXPECT_EQ(0u, list.GetOrphanCount());
}

TEST(ServerListDataTest, DeletingServersKeepsTypesAndKinds) {
    CServerListData list;
    const tagGameType type = Type(1);
    const tagGameKind kind = Kind(2000, 1);
    list.InsertGameType(&type);
    list.InsertGameKind(&kind);
    for (uint16_t id = 1; id <= 3; ++id) {
        const tagGameServer server = Server(id, id);
        list.InsertGameServer(&server);
    }
    EXPECT_TRUE(list.DeleteGameServer(2));
    // The second delete finds nothing and says so, which also shows that the first one really
    // removed the entry.
    EXPECT_FALSE(list.DeleteGameServer(2));
    EXPECT_EQ((std::vector<uint16_t>{1, 3}), DisplayOrder(list));

    // Only the servers go, so the list of rooms can be filled again without sending types and
    // kinds once more.
    list.DeleteAllGameServer();
    EXPECT_EQ(0u, list.GetGameServerCount());
    EXPECT_EQ(nullptr, list.EmunGameServerItem(static_cast<uint16_t>(0)));
    EXPECT_NE(nullptr, list.SearchGameType(1));
    EXPECT_NE(nullptr, list.SearchGameKind(2000));
}

TEST(ServerListDataTest, DeletingAParentClearsTheLinksToIt) {
    CServerListData list;
    const tagGameType type = Type(1);
    const tagGameKind kind = Kind(2000, 1);
    list.InsertGameType(&type);
    list.InsertGameKind(&kind);
    EXPECT_TRUE(list.DeleteGameType(1));
    EXPECT_FALSE(list.DeleteGameType(1));
    ASSERT_NE(nullptr, list.SearchGameKind(2000));
    // The kind outlives its type. Its parent link is cleared, as it would otherwise point to a
    // deleted item.
    EXPECT_EQ(nullptr, list.SearchGameKind(2000)->GetParentListItem());
    EXPECT_TRUE(list.DeleteGameKind(2000));
    EXPECT_FALSE(list.DeleteGameNode(1));
    EXPECT_FALSE(list.DeleteGamePage(1));
}

TEST(ServerListDataTest, OnlineCountsReachExistingItemsOnly) {
    CServerListData list;
    const tagGameType type = Type(1);
    const tagGameKind kind = Kind(2000, 1);
    const tagGameServer server = Server(8, 1);
    list.InsertGameType(&type);
    list.InsertGameKind(&kind);
    list.InsertGameServer(&server);
    list.SetKindOnLineCount(2000, 321);
    list.SetServerOnLineCount(8, 0xFFFFFFFFu);
    // Counts for unknown IDs are ignored. They must not create an item, which the search for
    // server 9 below confirms.
    list.SetKindOnLineCount(9, 1);
    list.SetServerOnLineCount(9, 1);
    EXPECT_EQ(321u, +list.SearchGameKind(2000)->m_GameKind.dwOnLineCount);
    EXPECT_EQ(0xFFFFFFFFu, +list.SearchGameServer(8)->m_GameServer.dwOnLineCount);
    EXPECT_EQ(nullptr, list.SearchGameServer(9));
}

TEST(ServerListDataTest, FinishEventsReachTheSinkWhenOneIsSet) {
    CServerListData list;
    list.OnEventListFinish();  // no sink: nothing happens
    RecordingSink sink;
    list.SetServerListDataSink(&sink);
    list.OnEventListFinish();
    list.OnEventKindFinish(2003);
    list.SetServerOnLineFinish();
    EXPECT_EQ((std::vector<std::string>{"finish", "kind 2003", "online"}), sink.calls);
}

TEST(ServerListDataTest, TheSharedListLivesUntilPurged) {
    CServerListData* shared = CServerListData::shared();
    EXPECT_EQ(shared, CServerListData::shared());
    const tagGameServer server = Server(1, 1);
    shared->InsertGameServer(&server);
    CServerListData::purge();
    // The pointer from before the purge is no longer valid, so the list is fetched anew and starts
    // empty. The last purge keeps this list from reaching other tests.
    EXPECT_EQ(0u, CServerListData::shared()->GetGameServerCount());
    CServerListData::purge();
}

}  // namespace
