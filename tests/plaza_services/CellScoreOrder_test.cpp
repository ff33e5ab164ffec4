/*
 * Checks the order in which rooms are displayed by cell score against a plain exchange sort, which
 * serves as the reference. That sort is not stable: a smaller score moving forward can turn round
 * rooms of equal score, so an ordinary stable sort would give other results. CellScoreOrder is
 * compared with it on hand-written cases and on random lists full of ties. The last test drives a
 * CServerListData through random changes and, after each one, rebuilds the expected order from the
 * list's own items.
 */
#include "plaza_services/CellScoreOrder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "plaza_services/ServerListData.h"

namespace {

// The display order's exchange sort itself, over positions 0..n-1: the reference.
std::vector<uint32_t> ExchangeSorted(const std::vector<int32_t>& scores) {
    // Holds positions, not scores, so that the places of equal scores can be told apart in the
    // result.
    std::vector<uint32_t> at(scores.size());
    for (uint32_t i = 0; i < at.size(); ++i) at[i] = i;
    // The strict comparison never swaps equal scores directly; they change places only when a
    // smaller one is exchanged past them. For 5, 5, 3, 1 the positions go from 0 1 2 3 to 2 1 0 3,
    // then to 3 1 0 2, and in the second pass to 3 2 0 1, which leaves the two fives in their
    // first order again.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j)
            if (scores[at[j]] < scores[at[i]]) std::swap(at[i], at[j]);
    return at;
}

TEST(CellScoreOrderTest, EqualsTheExchangeSortOnATableOfCases) {
    const struct {
        const char* name;
        std::vector<int32_t> scores;
        std::vector<uint32_t> order;
    } cases[] = {
        {"none", {}, {}},
        {"one", {7}, {0}},
        {"ascending", {1, 2, 3}, {0, 1, 2}},
        {"descending", {3, 2, 1}, {2, 1, 0}},
        {"all equal keep their order", {5, 5, 5, 5}, {0, 1, 2, 3}},
        {"a tie trades places through a smaller one", {5, 5, 3}, {2, 1, 0}},
        {"a smaller one before the tie moves nothing", {3, 5, 5}, {0, 1, 2}},
        {"two smaller ones turn a pair twice", {5, 5, 3, 1}, {3, 2, 0, 1}},
        {"a run of three turned once", {5, 5, 5, 3}, {3, 1, 2, 0}},
        {"a smaller one after a single turns nothing, then the run grows", {5, 3, 5, 5}, {1, 0, 2, 3}},
        {"signed scores", {0, -1, 0, -1}, {1, 3, 2, 0}},
        {"a pair turned by the smaller one after it, then joined", {5, 5, 3, 5}, {2, 1, 0, 3}},
        {"larger scores between do not count", {5, 9, 5, 3}, {3, 2, 0, 1}},
    };
    // The reference is held to the written order too, so a failure tells whether the table or
    // CellScoreOrder is off.
    for (const auto& c : cases) {
        EXPECT_EQ(c.order, ExchangeSorted(c.scores)) << "reference, " << c.name;
        EXPECT_EQ(c.order, CellScoreOrder(c.scores)) << c.name;
    }
}

// Few distinct scores make long ties, where the two could part.
TEST(CellScoreOrderTest, EqualsTheExchangeSortOnRandomRoomsWithManyTies) {
    // The fixed seed gives the same rooms on each run, so a reported round can be reproduced.
    std::mt19937 rng(1717);
    for (int round = 0; round < 3000; ++round) {
        // Gives 0 to 39 rooms, so the empty list and the single room come up as well.
        const int n = static_cast<int>(rng() % 40);
        const int distinct = 1 + static_cast<int>(rng() % 6);
        std::vector<int32_t> scores(static_cast<size_t>(n));
        // The cast to a signed type comes before the subtraction, so the scores run from -2 to at
        // most 3 and do not wrap round below zero.
        for (int32_t& s : scores) s = static_cast<int32_t>(rng() % distinct) - 2;
        ASSERT_EQ(ExchangeSorted(scores), CellScoreOrder(scores)) << "round " << round;
    }
    // Long lists: long ties, many turns.
    for (int distinct : {2, 7, 300}) {
        // With 2500 rooms, 2 distinct scores give ties of about 1250 rooms, 7 give about 357 and
        // 300 give about 8.
        std::vector<int32_t> scores(2500);
        for (int32_t& s : scores) s = static_cast<int32_t>(rng() % distinct);
        ASSERT_EQ(ExchangeSorted(scores), CellScoreOrder(scores)) << distinct << " distinct scores";
    }
}

// Fields other than these three are zero, so a room differs from another only in what the order
// depends on.
tagGameServer Room(uint16_t id, int32_t cell, uint8_t roomClass = 0) {
    tagGameServer record{};
    record.wServerID = id;
    record.lCellScore = cell;
    record.cbRoomClass = roomClass;
    return record;
}

// The list's order after each change equals the order rebuilt from scratch by the reference.
TEST(CellScoreOrderTest, TheListOrderFollowsInsertsChangesAndRemovalsWithTies) {
    std::mt19937 rng(2026);
    CServerListData list;
    for (int step = 0; step < 2000; ++step) {
        // Only 24 ids for 2000 steps, so inserts often meet an id already listed, and removals and
        // searches often meet one that is not.
        const uint16_t id = static_cast<uint16_t>(1 + rng() % 24);
        switch (rng() % 6) {
            case 0:
            case 1: {
                const tagGameServer record = Room(id, static_cast<int32_t>(rng() % 4), rng() % 5 == 0 ? ROOM_CLASS_TRIAL : 0);
                list.InsertGameServer(&record);
                break;
            }
            case 2:
                list.DeleteGameServer(id);
                break;
            case 3:
                // The score is changed through the item, with no call on the list itself; the
                // list's order must follow all the same.
                if (CGameServerItem* item = list.SearchGameServer(id)) item->SetCellScore(static_cast<int32_t>(rng() % 4));
                break;
            case 4:
                // Moves a room between the trial rooms and the others, or leaves it in its group
                // when the class does not change sides.
                if (CGameServerItem* item = list.SearchGameServer(id)) item->SetRoomClass(rng() % 2 ? ROOM_CLASS_TRIAL : 3);
                break;
            default:
                list.SetServerOnLineCount(id, rng());  // not a change of the order
                break;
        }
        std::vector<uint16_t> expected;
        std::vector<uint16_t> otherIDs;
        std::vector<int32_t> otherScores;
        // Trial rooms come first, in the list's own iteration order and whatever their score; the
        // others are gathered in that same order, because the outcome of ties depends on the order
        // the sort starts from.
        for (auto it = list.GameServerBegin(); it != list.GameServerEnd(); ++it) {
            const tagGameServer& server = it->second->m_GameServer;
            if (server.cbRoomClass == ROOM_CLASS_TRIAL) {
                expected.push_back(server.wServerID);
            } else {
                otherIDs.push_back(server.wServerID);
                otherScores.push_back(server.lCellScore);
            }
        }
        // The reference returns positions within the non-trial rooms, which are turned back into
        // room ids here.
        for (uint32_t position : ExchangeSorted(otherScores)) expected.push_back(otherIDs[position]);
        ASSERT_EQ(expected, list.GetServerDisplayOrder()) << "step " << step;
        for (uint16_t i = 0; i < expected.size(); ++i) ASSERT_EQ(expected[i], list.EmunGameServerItem(i)->m_GameServer.wServerID);
        // The index one past the last room gives null, also for an empty list, where that index is
        // 0.
        ASSERT_EQ(nullptr, list.EmunGameServerItem(static_cast<uint16_t>(expected.size())));
    }
}

}  // namespace
