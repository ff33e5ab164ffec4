/*
 * Checks a single table view and a frame that holds many of them: how empty chairs are counted,
 * which seat changes are accepted, and when a view asks its frame for an update. The first tests
 * drive a view directly, with or without a frame behind it. The later ones go through the frame,
 * whose methods reach a view by way of GetTableViewItem, so the answer of that virtual lookup
 * decides whether a call has an effect.
 */
#include "room/TableView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame that answers the views it made and counts the update requests of its views.
class CountingFrame : public CTableViewFrame {
public:
    // The base class lookup answers null, so this override is what lets the frame's own methods
    // reach a view by its table number.
    ITableView* GetTableViewItem(uint16_t table) override { return CreatedTableView(table); }
    // Returning false does no harm to the caller: a view with this frame still answers true for an
    // accepted seat change.
    bool UpdateTableView(uint16_t table) override {
        updates.push_back(table);
        return false;
    }
    std::vector<uint16_t> updates;
};

TEST(TableViewTest, NewViewIsEmpty) {
    CTableView view;
    // Starts at 0 so that INVALID_CHAIR afterwards must have been written by the call, which sets
    // the chair even when there is none to name.
    uint16_t first = 0;
    EXPECT_EQ(0, view.GetNullChairCount(first));
    EXPECT_EQ(INVALID_CHAIR, first);
    EXPECT_FALSE(view.GetPlayFlag());
    EXPECT_FALSE(view.GetLockerFlag());
    EXPECT_FALSE(view.GetFocusFrame());
    EXPECT_EQ(nullptr, view.GetClientUserItem(0));
    CClientUserItem user;
    EXPECT_FALSE(view.SetClientUserItem(0, &user));  // no chairs, no frame: refused, no crash
    view.SetTableStatus(true, true);                 // no frame to tell
    EXPECT_TRUE(view.GetPlayFlag());
}

TEST(TableViewTest, ChairsCountEmptySeatsAndRefuseChairsPastTheTable) {
    CountingFrame frame;
    CTableView view;
    view.InitTableView(4, 3, &frame);
    CClientUserItem a, b;

    uint16_t first = 0;
    EXPECT_EQ(3, view.GetNullChairCount(first));
    EXPECT_EQ(0, first);
    EXPECT_TRUE(view.SetClientUserItem(0, &a));
    EXPECT_TRUE(view.SetClientUserItem(2, &b));
    // Chairs 0 and 2 of 0 to 2 are taken, which leaves one empty chair, number 1.
    EXPECT_EQ(1, view.GetNullChairCount(first));
    EXPECT_EQ(1, first);
    // The same user is already in chair 0. The view does not look for duplicates, so one record
    // can fill two chairs.
    EXPECT_TRUE(view.SetClientUserItem(1, &a));
    EXPECT_EQ(0, view.GetNullChairCount(first));
    EXPECT_EQ(INVALID_CHAIR, first);
    EXPECT_EQ(&b, view.GetClientUserItem(2));

    EXPECT_FALSE(view.SetClientUserItem(3, &a));
    EXPECT_FALSE(view.SetClientUserItem(INVALID_CHAIR, &a));
    EXPECT_EQ(nullptr, view.GetClientUserItem(3));
    // Null empties a chair and counts as an accepted change, as seating does.
    EXPECT_TRUE(view.SetClientUserItem(2, nullptr));
    EXPECT_EQ(nullptr, view.GetClientUserItem(2));
    EXPECT_EQ((std::vector<uint16_t>{4, 4, 4, 4}), frame.updates);  // one per accepted change
}

TEST(TableViewTest, ChairCountIsCutToTheSeatSlots) {
    CTableView view;
    // The limits tried below show 300 slots: chair 299 is accepted, while 300 and 999 are refused
    // although 1000 chairs were asked for.
    view.InitTableView(0, 1000, nullptr);
    EXPECT_EQ(MAX_CHAIR, view.GetChairCount());
    CClientUserItem user;
    EXPECT_TRUE(view.SetClientUserItem(299, &user));
    EXPECT_FALSE(view.SetClientUserItem(300, &user));
    EXPECT_FALSE(view.SetClientUserItem(999, &user));
    EXPECT_EQ(nullptr, view.GetClientUserItem(999));
    uint16_t first = 0;
    EXPECT_EQ(299, view.GetNullChairCount(first));
}

TEST(TableViewTest, StatusAndFocusAskForAnUpdateOnlyWhenTheyChange) {
    CountingFrame frame;
    CTableView view;
    view.InitTableView(2, 4, &frame);
    view.SetTableStatus(false, false);  // unchanged
    view.SetTableStatus(true, false);
    view.SetTableStatus(true, false);   // unchanged
    view.SetTableStatus(true, true);
    view.SetFocusFrame(false);          // unchanged
    view.SetFocusFrame(true);
    view.SetFocusFrame(true);           // unchanged
    EXPECT_TRUE(view.GetPlayFlag());
    EXPECT_TRUE(view.GetLockerFlag());
    EXPECT_TRUE(view.GetFocusFrame());
    // Of the seven calls three change something: play on, locker on and focus on.
    EXPECT_EQ(3u, frame.updates.size());
}

TEST(TableFrameTest, ConfigurationMakesOneViewPerTableButTheLookupAnswersNone) {
    CTableViewFrame frame;
    EXPECT_EQ(0, frame.GetTableCount());
    EXPECT_FALSE(frame.VisibleTable(0));
    EXPECT_TRUE(frame.ConfigTableFrame(20, 6, 0x10, 3, 77));
    EXPECT_EQ(20, frame.GetTableCount());
    EXPECT_EQ(6, frame.GetChairCount());
    EXPECT_EQ(0x10u, frame.GetServerRule());
    EXPECT_EQ(3, frame.GetServerType());
    EXPECT_TRUE(frame.VisibleTable(19));
    EXPECT_FALSE(frame.VisibleTable(20));

    CClientUserItem user;
    EXPECT_EQ(nullptr, frame.GetTableViewItem(0));
    // True does not prove that the user was seated: no view was reached, and the next line finds
    // nobody.
    EXPECT_TRUE(frame.SetClientUserItem(0, 0, &user));
    EXPECT_EQ(nullptr, frame.GetClientUserItem(0, 0));
    frame.SetTableStatus(0, true, true);
    EXPECT_FALSE(frame.GetPlayFlag(0));
    EXPECT_FALSE(frame.GetLockerFlag(0));
    uint16_t first = 0;
    // A table without a view gives the same answer as a full one: no empty chairs and
    // INVALID_CHAIR.
    EXPECT_EQ(0, frame.GetNullChairCount(0, first));
    EXPECT_EQ(INVALID_CHAIR, first);
    EXPECT_FALSE(frame.FlashGameTable(0));
    EXPECT_FALSE(frame.FlashGameChair(0, 0));
    EXPECT_FALSE(frame.UpdateTableView(0));
    frame.SetFocusFrame(0, true);
    frame.SetTableStatus(true);
}

TEST(TableFrameTest, AnsweringFrameReachesItsViewsAndReconfiguresThem) {
    CountingFrame frame;
    frame.ConfigTableFrame(3, 2, 0, 0, 0);
    ASSERT_NE(nullptr, frame.GetTableViewItem(2));
    EXPECT_EQ(nullptr, frame.GetTableViewItem(3));

    CClientUserItem user;
    frame.SetClientUserItem(1, 1, &user);
    EXPECT_EQ(&user, frame.GetClientUserItem(1, 1));
    frame.SetTableStatus(2, true, false);
    EXPECT_TRUE(frame.GetPlayFlag(2));
    EXPECT_FALSE(frame.GetPlayFlag(1));
    uint16_t first = 0;
    EXPECT_EQ(1, frame.GetNullChairCount(1, first));
    EXPECT_EQ(0, first);
    EXPECT_EQ(0, frame.GetNullChairCount(9, first));  // no such table
    EXPECT_EQ(INVALID_CHAIR, first);

    frame.ConfigTableFrame(1, 4, 0, 0, 0);  // a new configuration starts over
    EXPECT_EQ(nullptr, frame.GetTableViewItem(1));
    // Table 0 has the four chairs of the new configuration, and they are empty.
    EXPECT_EQ(4, frame.GetNullChairCount(0, first));
}

TEST(TableFrameTest, LargestConfigurationAPeerCanSendIsTakenWithChairsCutToTheSlots) {
    CountingFrame frame;
    EXPECT_TRUE(frame.ConfigTableFrame(0xFFFF, 0xFFFF, 0, 0, 0));
    EXPECT_EQ(0xFFFF, frame.GetTableCount());
    // The frame keeps the chair count it was given, while its views cut it to MAX_CHAIR.
    EXPECT_EQ(0xFFFF, frame.GetChairCount());
    // With 0xFFFF tables the numbers run from 0 to 0xFFFE.
    ITableView* last = frame.GetTableViewItem(0xFFFE);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(nullptr, frame.GetTableViewItem(0xFFFF));
    CClientUserItem user;
    EXPECT_TRUE(last->SetClientUserItem(299, &user));
    EXPECT_FALSE(last->SetClientUserItem(300, &user));
    uint16_t first = 0;
    EXPECT_EQ(299, last->GetNullChairCount(first));
    EXPECT_EQ(MAX_CHAIR, frame.GetNullChairCount(0, first));
    EXPECT_EQ(0, first);
}

TEST(TableFrameTest, SeatBookkeepingTouchesOnlyRealPlaces) {
    CountingFrame frame;
    // One chair more than CHAIR_NO_PLACE puts that number inside the configured count, so the
    // refusal below comes from the seat bookkeeping and not from the table being too small.
    frame.ConfigTableFrame(2, CHAIR_NO_PLACE + 1, 0, 0, 0);
    CClientUserItem me, other;

    frame.TakeUserSeat(1, 3, &me);
    EXPECT_EQ(&me, frame.GetClientUserItem(1, 3));
    frame.TakeUserSeat(1, CHAIR_NO_PLACE, &me);   // a seat without a place
    frame.TakeUserSeat(INVALID_TABLE, 3, &me);
    frame.TakeUserSeat(1, INVALID_CHAIR, &me);
    EXPECT_EQ(nullptr, frame.GetClientUserItem(1, CHAIR_NO_PLACE));

    frame.TakeUserSeat(0, 0, &other);
    frame.VacateUserSeat(0, 0, &me);  // not mine: stays
    EXPECT_EQ(&other, frame.GetClientUserItem(0, 0));
    // A null user matches no occupant, so the seat stays taken.
    frame.VacateUserSeat(1, 3, nullptr);
    EXPECT_EQ(&me, frame.GetClientUserItem(1, 3));
    frame.VacateUserSeat(1, 3, &me);
    EXPECT_EQ(nullptr, frame.GetClientUserItem(1, 3));
}

TEST(TableFrameTest, MatchStatusAndNumbersAreKept) {
    CTableViewFrame frame;
    EXPECT_EQ(0, frame.GetMatchStatus());
    frame.SetMatchStatus(3);
    frame.SetMatchNum(12, 48);
    EXPECT_EQ(3, frame.GetMatchStatus());
    EXPECT_EQ(12u, frame.GetMatchWaitting());
    EXPECT_EQ(48u, frame.GetMatchTotal());
}

}  // namespace
