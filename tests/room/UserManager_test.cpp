/*
 * Checks two user managers that hand out user records, fill them from the given data, report
 * changes to a sink and keep deleted records for reuse. The plaza manager holds its users in one
 * list; the game manager puts seated users into slots and onlookers into a separate list. A sink
 * that records its callbacks lets the tests compare what was reported with what the manager holds
 * afterwards. The order within a delete matters throughout: the report comes first, then the
 * record is zeroed and stored for the next activation.
 */
#include "room/UserManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "plaza_services/GlobalUserInfo.h"

namespace {

// Zeroing the struct first gives the fields not set here a known value and leaves the last byte of
// the nickname as its terminator, since the copy stops one byte short. The game ID is the user ID
// plus 1000, so user 2 has game ID 1002 and a search by the wrong kind of ID finds nothing among
// the small numbers used here.
tagUserInfo MakeInfo(uint32_t userID, const char* nick = "", uint8_t status = US_FREE,
                     uint16_t table = INVALID_TABLE, uint16_t chair = INVALID_CHAIR) {
    tagUserInfo info;
    std::memset(&info, 0, sizeof(info));
    info.dwUserID = userID;
    info.dwGameID = userID + 1000;
    std::strncpy(info.szNickName, nick, sizeof(info.szNickName) - 1);
    info.cbUserStatus = status;
    info.wTableID = table;
    info.wChairID = chair;
    return info;
}

// The status in the record decides where the game manager puts a user: US_SIT leads to a slot,
// US_LOOKON to the onlooker list.
tagUserInfo Seated(uint32_t userID, uint16_t chair) { return MakeInfo(userID, "", US_SIT, 1, chair); }
tagUserInfo Lookon(uint32_t userID, uint16_t chair) { return MakeInfo(userID, "", US_LOOKON, 1, chair); }

// One shared, zeroed face, built on the first call. Tests that need other contents change a copy.
const tagCustomFaceInfo& NoFace() {
    static const tagCustomFaceInfo face = [] {
        tagCustomFaceInfo f;
        std::memset(&f, 0, sizeof(f));
        return f;
    }();
    return face;
}

// Records every report with what the record showed at that moment.
struct Event {
    std::string kind;
    IClientUserItem* item;
    // Copied during the callback, because the record is zeroed after a delete report and would
    // then answer 0 through the item pointer.
    uint32_t userIDAtReport;
    // Of the three previous-value fields, the one that belongs to the event's kind is filled; the
    // others keep the zeros of a fresh event.
    tagUserScore score;
    tagUserStatus status;
    tagUserAttrib attrib;
};

class RecordingSink : public IUserManagerSink {
public:
    void OnUserItemAcitve(IClientUserItem* item) override { Add("active", item); }
    void OnUserItemDelete(IClientUserItem* item) override {
        Add("delete", item);
        // Runs after the event is stored and while the manager is still inside its delete, so a
        // test can call back into the manager at that point.
        if (onDelete) onDelete(item);
    }
    void OnUserFaceUpdate(IClientUserItem* item) override { Add("face", item); }
    // The type of the previous value selects the overload, and thereby the kind that is recorded.
    void OnUserItemUpdate(IClientUserItem* item, const tagUserScore& previous) override {
        Add("score", item).score = previous;
    }
    void OnUserItemUpdate(IClientUserItem* item, const tagUserStatus& previous) override {
        Add("status", item).status = previous;
    }
    void OnUserItemUpdate(IClientUserItem* item, const tagUserAttrib& previous) override {
        Add("attrib", item).attrib = previous;
    }

    std::vector<Event> events;
    std::function<void(IClientUserItem*)> onDelete;

private:
    // Returns the stored event so that the caller can add the previous value. The reference must
    // be used at once, since the next push_back may move the events.
    Event& Add(const char* kind, IClientUserItem* item) {
        Event event{};
        event.kind = kind;
        event.item = item;
        event.userIDAtReport = item->GetUserID();
        events.push_back(event);
        return events.back();
    }
};

// --- plaza manager -------------------------------------------------------------------------------

class PlazaUserManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.SetUserManagerSink(&sink);
        // The global user data is shared by the whole test process, and the reset test overwrites
        // the ID. Saving it here and restoring it in TearDown, which also runs after a failed
        // assertion, keeps one test from influencing the next.
        savedUserID = CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID;
    }
    void TearDown() override { CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = savedUserID; }

    // Walks the indexes from 0 until the manager answers null, so the result shows both who is
    // held and in which order.
    std::vector<uint32_t> ActiveIDs() const {
        std::vector<uint32_t> ids;
        for (unsigned short i = 0; IClientUserItem* item = manager.EnumUserItem(i); ++i) {
            ids.push_back(item->GetUserID());
        }
        return ids;
    }

    CPlazaUserManager manager;
    RecordingSink sink;
    uint32_t savedUserID = 0;
};

TEST_F(PlazaUserManagerTest, ActivationAppendsCopiesAndReports) {
    tagUserInfo info = MakeInfo(7, "seven");
    // Needs more than 32 bits, so reading it back shows that activation keeps the wide score.
    info.lScore = 123456789012;
    tagCustomFaceInfo face = NoFace();
    face.dwDataSize = 5;
    IClientUserItem* seven = manager.ActiveUserItem(info, face);
    IClientUserItem* eight = manager.ActiveUserItem(MakeInfo(8, "eight"), NoFace());

    ASSERT_NE(nullptr, seven);
    EXPECT_EQ(123456789012, seven->GetUserScore());
    EXPECT_STREQ("seven", seven->GetNickName());
    // The unary plus hands the gtest macro, which takes its arguments by reference, a computed
    // value instead of the struct field itself.
    EXPECT_EQ(5u, +seven->GetCustomFaceInfo()->dwDataSize);
    EXPECT_EQ((std::vector<uint32_t>{7, 8}), ActiveIDs());
    EXPECT_EQ(2u, manager.GetActiveUserCount());
    EXPECT_EQ(nullptr, manager.EnumUserItem(2));
    ASSERT_EQ(2u, sink.events.size());
    EXPECT_EQ("active", sink.events[0].kind);
    EXPECT_EQ(seven, sink.events[0].item);
    EXPECT_EQ(7u, sink.events[0].userIDAtReport);  // filled before the report
    EXPECT_EQ(eight, sink.events[1].item);
}

TEST_F(PlazaUserManagerTest, SearchesFindTheFirstMatchByUserIDGameIDOrExactNickName) {
    IClientUserItem* a = manager.ActiveUserItem(MakeInfo(1, "Alice"), NoFace());
    IClientUserItem* b = manager.ActiveUserItem(MakeInfo(2, "Bob"), NoFace());
    IClientUserItem* b2 = manager.ActiveUserItem(MakeInfo(3, "Bob"), NoFace());
    (void)b2;

    EXPECT_EQ(a, manager.SearchUserByUserID(1));
    EXPECT_EQ(b, manager.SearchUserByUserID(2));
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(4));
    EXPECT_EQ(b, manager.SearchUserByGameID(1002));
    // User ID 2 exists, but his game ID is 1002, so the two searches do not mix their keys.
    EXPECT_EQ(nullptr, manager.SearchUserByGameID(2));
    EXPECT_EQ(b, manager.SearchUserByNickName("Bob"));  // first of two
    // The three misses cover a difference in case, a trailing blank and a mere prefix.
    EXPECT_EQ(nullptr, manager.SearchUserByNickName("bob"));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName("Bob "));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName("Bo"));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName(nullptr));
}

TEST_F(PlazaUserManagerTest, DeleteReportsFullRecordThenZeroesAndRecyclesIt) {
    manager.ActiveUserItem(MakeInfo(1, "one"), NoFace());
    IClientUserItem* two = manager.ActiveUserItem(MakeInfo(2, "two"), NoFace());
    manager.ActiveUserItem(MakeInfo(3, "three"), NoFace());
    // Moves the companion away from its default, so that CP_NORMAL after the delete shows it was
    // really reset.
    two->SetUserCompanion(CP_FRIEND);
    sink.events.clear();

    EXPECT_TRUE(manager.DeleteUserItem(two));
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_EQ("delete", sink.events[0].kind);
    EXPECT_EQ(2u, sink.events[0].userIDAtReport);
    EXPECT_EQ((std::vector<uint32_t>{1, 3}), ActiveIDs());
    // The pointer can still be read after the delete because the manager stores the record for
    // reuse instead of freeing it. A caller that keeps such a pointer sees zeros first, and later
    // the data of whoever gets the record next.
    EXPECT_EQ(0u, two->GetUserID());
    EXPECT_STREQ("", two->GetNickName());
    EXPECT_EQ(CP_NORMAL, two->GetUserCompanion());
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(2));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName("two"));
    EXPECT_EQ(nullptr, manager.SearchUserByGameID(1002));
    EXPECT_EQ(1u, manager.GetStoredCount());

    // The stored record is the next one handed out, with the new user's data.
    IClientUserItem* four = manager.ActiveUserItem(MakeInfo(4, "four"), NoFace());
    EXPECT_EQ(two, four);
    EXPECT_EQ(4u, four->GetUserID());
    EXPECT_EQ(0u, manager.GetStoredCount());
}

TEST_F(PlazaUserManagerTest, DeleteOfUnheldRecordIsRefusedWithoutChange) {
    IClientUserItem* one = manager.ActiveUserItem(MakeInfo(1, "one"), NoFace());
    // A record made outside the manager, which it must tell apart from its own by looking for the
    // pointer among those it holds.
    CClientUserItem stranger;
    sink.events.clear();

    EXPECT_FALSE(manager.DeleteUserItem(nullptr));
    EXPECT_FALSE(manager.DeleteUserItem(&stranger));
    EXPECT_TRUE(manager.DeleteUserItem(one));
    EXPECT_FALSE(manager.DeleteUserItem(one));  // already gone
    EXPECT_EQ(1u, sink.events.size());
    // The refused second delete must not store the record again; stored twice, it could be handed
    // to two users.
    EXPECT_EQ(1u, manager.GetStoredCount());
}

TEST_F(PlazaUserManagerTest, ActivationFromInsideADeleteReportGetsAnotherRecord) {
    IClientUserItem* one = manager.ActiveUserItem(MakeInfo(1, "one"), NoFace());
    IClientUserItem* replacement = nullptr;
    // The report arrives before the deleted record has been zeroed and stored. If the activation
    // inside it were given that same record, the rest of the delete would wipe the data of user 9,
    // so a different record has to come back.
    sink.onDelete = [&](IClientUserItem*) {
        replacement = manager.ActiveUserItem(MakeInfo(9, "nine"), NoFace());
    };
    EXPECT_TRUE(manager.DeleteUserItem(one));
    ASSERT_NE(nullptr, replacement);
    EXPECT_NE(one, replacement);
    EXPECT_EQ(9u, replacement->GetUserID());
    EXPECT_STREQ("nine", replacement->GetNickName());
    EXPECT_EQ((std::vector<uint32_t>{9}), ActiveIDs());
}

TEST_F(PlazaUserManagerTest, UpdatesWriteNewValuesAndReportThePreviousOnes) {
    // The score and the counts all differ, so a swapped field in the reported previous values
    // would show.
    tagUserInfo info = MakeInfo(5, "five", US_SIT, 3, 1);
    info.lScore = 100;
    info.dwWinCount = 1;
    info.dwLostCount = 2;
    info.dwDrawCount = 3;
    info.dwFleeCount = 4;
    info.dwExperience = 5;
    IClientUserItem* item = manager.ActiveUserItem(info, NoFace());
    sink.events.clear();

    // The values stand in the order score, wins, losses, draws, flees, experience, which is why
    // the getters below expect 10 wins, 40 flees and 50 experience.
    const tagUserScore score{-7, 10, 20, 30, 40, 50};
    EXPECT_TRUE(manager.UpdateUserItemScore(item, &score));
    EXPECT_EQ(-7, item->GetUserScore());  // sign-extended
    EXPECT_EQ(10u, item->GetUserWinCount());
    EXPECT_EQ(40u, item->GetUserFleeCount());
    EXPECT_EQ(50u, item->GetUserExperience());

    const tagUserStatus status{INVALID_TABLE, INVALID_CHAIR, US_FREE};
    EXPECT_TRUE(manager.UpdateUserItemStatus(item, &status));
    // A status update replaces the table along with the status: the user leaves table 3 for none.
    EXPECT_EQ(INVALID_TABLE, item->GetTableID());
    EXPECT_EQ(US_FREE, item->GetUserStatus());

    const tagUserAttrib attrib{CP_DETEST};
    EXPECT_TRUE(manager.UpdateUserItemAttrib(item, &attrib));
    EXPECT_EQ(CP_DETEST, item->GetUserCompanion());

    tagCustomFaceInfo face = NoFace();
    face.dwCustomFace[0] = 0xABCDEF;
    EXPECT_TRUE(manager.UpdateUserCustomFace(item, 77, face));
    EXPECT_EQ(77u, item->GetCustomID());
    EXPECT_EQ(0xABCDEFu, +item->GetCustomFaceInfo()->dwCustomFace[0]);

    // One event per update, in the order of the four calls above.
    ASSERT_EQ(4u, sink.events.size());
    EXPECT_EQ("score", sink.events[0].kind);
    const tagUserScore& was = sink.events[0].score;
    EXPECT_EQ(100, +was.lScore);
    EXPECT_EQ(1u, +was.dwWinCount);
    EXPECT_EQ(2u, +was.dwLostCount);
    EXPECT_EQ(3u, +was.dwDrawCount);
    EXPECT_EQ(4u, +was.dwFleeCount);
    EXPECT_EQ(5u, +was.dwExperience);
    EXPECT_EQ("status", sink.events[1].kind);
    EXPECT_EQ(3, +sink.events[1].status.wTableID);
    EXPECT_EQ(1, +sink.events[1].status.wChairID);
    EXPECT_EQ(US_SIT, +sink.events[1].status.cbUserStatus);
    EXPECT_EQ("attrib", sink.events[2].kind);
    EXPECT_EQ(CP_NORMAL, +sink.events[2].attrib.cbCompanion);
    EXPECT_EQ("face", sink.events[3].kind);
}

TEST_F(PlazaUserManagerTest, PreviousScoreIsTheLow32BitsOfTheStoredScore) {
    tagUserInfo info = MakeInfo(5);
    // Equals 2 to the power of 32, plus 5. The previous score is reported in a 32-bit field, so
    // the high part is lost and 5 remains.
    info.lScore = 0x100000005ll;
    IClientUserItem* item = manager.ActiveUserItem(info, NoFace());
    const tagUserScore score{-1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(manager.UpdateUserItemScore(item, &score));
    EXPECT_EQ(5, +sink.events.back().score.lScore);
    // The new score replaces the whole stored value; nothing of the old high part is left over.
    EXPECT_EQ(-1, item->GetUserScore());
}

TEST_F(PlazaUserManagerTest, UpdatesOfUnheldRecordsOrWithoutDataAreRefusedWithoutChange) {
    IClientUserItem* item = manager.ActiveUserItem(MakeInfo(5, "five", US_SIT, 2, 2), NoFace());
    IClientUserItem* gone = manager.ActiveUserItem(MakeInfo(6, "six"), NoFace());
    // Deleting this record puts it in store, which gives the loop below a record that the manager
    // owns but does not hold as a user.
    ASSERT_TRUE(manager.DeleteUserItem(gone));
    CClientUserItem stranger;
    sink.events.clear();
    const tagUserScore score{1, 1, 1, 1, 1, 1};
    const tagUserStatus status{0, 0, US_PLAYING};
    const tagUserAttrib attrib{CP_FRIEND};

    // Three kinds of target are refused alike: null, a deleted record and a record from outside.
    // The casts give the list a single element type, without which the loop could not deduce one.
    for (IClientUserItem* target : {static_cast<IClientUserItem*>(nullptr), gone,
                                    static_cast<IClientUserItem*>(&stranger)}) {
        EXPECT_FALSE(manager.UpdateUserItemScore(target, &score));
        EXPECT_FALSE(manager.UpdateUserItemStatus(target, &status));
        EXPECT_FALSE(manager.UpdateUserItemAttrib(target, &attrib));
        EXPECT_FALSE(manager.UpdateUserCustomFace(target, 1, NoFace()));
    }
    EXPECT_FALSE(manager.UpdateUserItemScore(item, nullptr));
    EXPECT_FALSE(manager.UpdateUserItemStatus(item, nullptr));
    EXPECT_FALSE(manager.UpdateUserItemAttrib(item, nullptr));

    EXPECT_TRUE(sink.events.empty());
    // Neither the stored record nor the outside one was written to before the refusal.
    EXPECT_EQ(0u, gone->GetUserID());
    EXPECT_EQ(0, stranger.GetUserScore());
    EXPECT_EQ(2, item->GetTableID());
    EXPECT_EQ(US_SIT, item->GetUserStatus());
}

TEST_F(PlazaUserManagerTest, ResetKeepsOnlyTheLoggedOnUserUnlessAll) {
    // The reset takes no user to keep as a parameter; with false it finds him through the ID in
    // the global user data.
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = 3;
    manager.ActiveUserItem(MakeInfo(1), NoFace());
    manager.ActiveUserItem(MakeInfo(2), NoFace());
    IClientUserItem* own = manager.ActiveUserItem(MakeInfo(3), NoFace());
    manager.ActiveUserItem(MakeInfo(4), NoFace());
    sink.events.clear();

    manager.ResetUserItem(false);
    EXPECT_EQ((std::vector<uint32_t>{3}), ActiveIDs());
    // The kept user has the same record as before, but has moved from index 2 to index 0 because
    // the users ahead of him are gone.
    EXPECT_EQ(own, manager.EnumUserItem(0));
    EXPECT_EQ(3u, manager.GetStoredCount());

    manager.ResetUserItem(true);
    EXPECT_TRUE(ActiveIDs().empty());
    // The three records stored by the first reset plus the kept user's own.
    EXPECT_EQ(4u, manager.GetStoredCount());
    EXPECT_TRUE(sink.events.empty());  // resets report nothing
}

TEST_F(PlazaUserManagerTest, WorksWithoutSink) {
    // A manager of its own, since the fixture has already given its manager a sink.
    CPlazaUserManager quiet;
    IClientUserItem* item = quiet.ActiveUserItem(MakeInfo(1), NoFace());
    const tagUserScore score{2, 0, 0, 0, 0, 0};
    EXPECT_TRUE(quiet.UpdateUserItemScore(item, &score));
    EXPECT_TRUE(quiet.DeleteUserItem(item));
}

// --- game manager --------------------------------------------------------------------------------

class GameUserManagerTest : public ::testing::Test {
protected:
    void SetUp() override { manager.SetUserManagerSink(&sink); }

    std::vector<uint32_t> LookonIDs() const {
        std::vector<uint32_t> ids;
        for (unsigned short i = 0; IClientUserItem* item = manager.EnumLookonUserItem(i); ++i) {
            ids.push_back(item->GetUserID());
        }
        return ids;
    }
    // Goes through the full range of slots instead of stopping at the first null, because a delete
    // can leave a gap before slots that are still taken.
    size_t SeatedCount() const {
        size_t count = 0;
        for (unsigned short slot = 0; slot < CGameUserManager::kSlotCount; ++slot) {
            if (manager.GetTableUserItem(slot)) ++count;
        }
        return count;
    }

    CGameUserManager manager;
    RecordingSink sink;
};

TEST_F(GameUserManagerTest, ChairsFrom300OnAreRefusedSilently) {
    // Puts one record in store before the refusals. If a refused activation took a record before
    // checking the chair, the stored count at the end would drop to 0.
    ASSERT_TRUE(manager.DeleteUserItem(manager.ActiveUserItem(Seated(9, 0), NoFace(), CP_NORMAL, nullptr)));
    sink.events.clear();
    // The first two chairs past the last valid one, and the marker for no chair. Chair 299 is
    // accepted at the end of the test.
    const uint16_t refused[] = {300, 301, INVALID_CHAIR};
    for (uint16_t chair : refused) {
        EXPECT_EQ(nullptr, manager.ActiveUserItem(Seated(1, chair), NoFace(), CP_NORMAL, nullptr));
        EXPECT_EQ(nullptr, manager.ActiveUserItem(Lookon(2, chair), NoFace(), CP_NORMAL, nullptr));
    }
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(0u, SeatedCount());
    EXPECT_TRUE(LookonIDs().empty());
    EXPECT_EQ(1u, manager.GetStoredCount());  // the stored record was not taken
    EXPECT_NE(nullptr, manager.ActiveUserItem(Seated(1, 299), NoFace(), CP_NORMAL, nullptr));
}

TEST_F(GameUserManagerTest, SeatedUsersFillSlotsInArrivalOrderAndOnlookersTheList) {
    // Chair 5 comes first and chair 0 last, so the slots checked below can follow arrival and not
    // the chair number.
    IClientUserItem* a = manager.ActiveUserItem(Seated(10, 5), NoFace(), CP_FRIEND, "note");
    IClientUserItem* watcher = manager.ActiveUserItem(Lookon(11, 5), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* b = manager.ActiveUserItem(Seated(12, 0), NoFace(), CP_NORMAL, nullptr);

    EXPECT_EQ(a, manager.GetTableUserItem(0));  // slot, not chair
    EXPECT_EQ(b, manager.GetTableUserItem(1));
    EXPECT_EQ(nullptr, manager.GetTableUserItem(2));
    // Slot numbers past the end answer null, just as an empty slot does.
    EXPECT_EQ(nullptr, manager.GetTableUserItem(300));
    EXPECT_EQ(nullptr, manager.GetTableUserItem(0xFFFF));
    EXPECT_EQ((std::vector<uint32_t>{11}), LookonIDs());
    EXPECT_EQ(watcher, manager.EnumLookonUserItem(0));
    EXPECT_EQ(CP_FRIEND, a->GetUserCompanion());
    EXPECT_STREQ("note", a->GetUserNoteInfo());
    ASSERT_EQ(3u, sink.events.size());
    EXPECT_EQ("active", sink.events[1].kind);
    EXPECT_EQ(watcher, sink.events[1].item);
}

TEST_F(GameUserManagerTest, NoteIsCutToThirtyOneBytes) {
    // Longer than the note field holds: of 40 characters, 31 are kept and the result is still
    // terminated.
    const std::string note(40, 'x');
    IClientUserItem* a = manager.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, note.c_str());
    EXPECT_EQ(std::string(31, 'x'), a->GetUserNoteInfo());
}

TEST_F(GameUserManagerTest, UserEnteringTwiceTakesOverTheSlotOfTheFirstEntry) {
    manager.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* first = manager.ActiveUserItem(Seated(2, 1), NoFace(), CP_NORMAL, nullptr);
    // Leaves a free slot ahead of user 2. A search for the first free slot alone would pick slot 0
    // and leave him in two places, so the manager has to look for his earlier entry first.
    ASSERT_TRUE(manager.DeleteUserItem(manager.GetTableUserItem(0)));  // slot 0 now empty
    (void)first;

    tagUserInfo again = Seated(2, 3);
    again.lScore = 99;
    IClientUserItem* second = manager.ActiveUserItem(again, NoFace(), CP_NORMAL, nullptr);
    EXPECT_EQ(nullptr, manager.GetTableUserItem(0));
    EXPECT_EQ(second, manager.GetTableUserItem(1));
    EXPECT_EQ(1u, SeatedCount());
    // The score tells the records apart: 99 belongs to the second entry, the first one had 0.
    EXPECT_EQ(99, manager.SearchUserByUserID(2)->GetUserScore());
}

// A user entering again as a player or as an onlooker, after an entry of the other kind (or the
// same kind) that was kept: only the new record is held, wherever the earlier one was.
TEST_F(GameUserManagerTest, UserEnteringAgainIsHeldOnceWhateverHisEarlierEntry) {
    // Covers the four combinations of a first and a second entry, as player or onlooker.
    struct Case {
        const char* name;
        bool firstLookon, secondLookon;
    } cases[] = {{"seated then onlooker", false, true},
                 {"onlooker then seated", true, false},
                 {"onlooker twice", true, true},
                 {"seated twice", false, false}};
    for (const Case& c : cases) {
        CGameUserManager users;
        // Users 1 and 3 occupy the first slot and the first onlooker place, so that removing user
        // 2's old entry could be seen to disturb a neighbour.
        users.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, nullptr);
        users.ActiveUserItem(Lookon(3, 0), NoFace(), CP_NORMAL, nullptr);
        users.ActiveUserItem(c.firstLookon ? Lookon(2, 1) : Seated(2, 1), NoFace(), CP_NORMAL, nullptr);
        IClientUserItem* second =
            users.ActiveUserItem(c.secondLookon ? Lookon(2, 2) : Seated(2, 2), NoFace(), CP_NORMAL, nullptr);

        // Gathers user 2's records from the slots and the onlooker list. Comparing with a list of
        // exactly one pointer catches a leftover old record as well as a missing new one.
        std::vector<IClientUserItem*> held;
        for (unsigned short slot = 0; slot < CGameUserManager::kSlotCount; ++slot) {
            IClientUserItem* item = users.GetTableUserItem(slot);
            if (item && item->GetUserID() == 2) held.push_back(item);
        }
        for (unsigned short i = 0; IClientUserItem* item = users.EnumLookonUserItem(i); ++i) {
            if (item->GetUserID() == 2) held.push_back(item);
        }
        EXPECT_EQ((std::vector<IClientUserItem*>{second}), held) << c.name;
        EXPECT_EQ(second, users.SearchUserByUserID(2)) << c.name;
        // The others stay where they were.
        EXPECT_EQ(1u, users.GetTableUserItem(0)->GetUserID()) << c.name;
        EXPECT_EQ(3u, users.EnumLookonUserItem(0)->GetUserID()) << c.name;
    }
}

TEST_F(GameUserManagerTest, WithAllSlotsTakenANewUserIsReportedButSitsNowhere) {
    // Everyone names chair 0, yet each gets a slot: the manager does not compare chairs, so the
    // 300 slots are the limit.
    for (uint32_t id = 1; id <= 300; ++id) {
        ASSERT_NE(nullptr, manager.ActiveUserItem(Seated(id, 0), NoFace(), CP_NORMAL, nullptr));
    }
    sink.events.clear();
    IClientUserItem* extra = manager.ActiveUserItem(Seated(301, 0), NoFace(), CP_NORMAL, nullptr);
    // With no free slot the call still returns a record and reports it as active, so a result
    // other than null does not prove that the user is held. A search is what tells the difference.
    ASSERT_NE(nullptr, extra);
    ASSERT_EQ(1u, sink.events.size());
    EXPECT_EQ(extra, sink.events[0].item);
    EXPECT_EQ(300u, SeatedCount());
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(301));
    for (unsigned short slot = 0; slot < 300; ++slot) EXPECT_NE(extra, manager.GetTableUserItem(slot));
    // Not held, so not updated.
    const tagUserScore score{5, 0, 0, 0, 0, 0};
    EXPECT_FALSE(manager.UpdateUserItemScore(extra, &score));
    EXPECT_FALSE(manager.DeleteUserItem(extra));
    // A user already seated still takes over his own slot.
    EXPECT_EQ(manager.GetTableUserItem(299),
              manager.ActiveUserItem(Seated(300, 1), NoFace(), CP_NORMAL, nullptr));
}

TEST_F(GameUserManagerTest, DeleteEmptiesTheSlotOrOnlookerAndRecyclesTheRecord) {
    IClientUserItem* a = manager.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* b = manager.ActiveUserItem(Seated(2, 1), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* w1 = manager.ActiveUserItem(Lookon(3, 0), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* w2 = manager.ActiveUserItem(Lookon(4, 1), NoFace(), CP_NORMAL, nullptr);
    sink.events.clear();

    EXPECT_TRUE(manager.DeleteUserItem(a));
    EXPECT_EQ(nullptr, manager.GetTableUserItem(0));
    EXPECT_EQ(b, manager.GetTableUserItem(1));  // others keep their slots
    EXPECT_TRUE(manager.DeleteUserItem(w1));
    EXPECT_EQ((std::vector<uint32_t>{4}), LookonIDs());
    // Onlookers close up after a delete, so the second one moves to index 0, unlike the seated
    // users.
    EXPECT_EQ(w2, manager.EnumLookonUserItem(0));

    ASSERT_EQ(2u, sink.events.size());
    // Both records were reported with their user IDs intact, while the records themselves read 0
    // further down.
    EXPECT_EQ(1u, sink.events[0].userIDAtReport);
    EXPECT_EQ(3u, sink.events[1].userIDAtReport);
    EXPECT_EQ(0u, a->GetUserID());
    EXPECT_EQ(0u, w1->GetUserID());
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(1));
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(3));
    EXPECT_EQ(2u, manager.GetStoredCount());

    // A record that is already stored, null and an outside record are refused, and neither the
    // events nor the stored count change.
    EXPECT_FALSE(manager.DeleteUserItem(a));
    EXPECT_FALSE(manager.DeleteUserItem(nullptr));
    CClientUserItem stranger;
    EXPECT_FALSE(manager.DeleteUserItem(&stranger));
    EXPECT_EQ(2u, sink.events.size());
    EXPECT_EQ(2u, manager.GetStoredCount());
}

TEST_F(GameUserManagerTest, UserWhoseStatusChangedIsStillDeletedWhereHeHolds) {
    IClientUserItem* seated = manager.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, nullptr);
    IClientUserItem* watcher = manager.ActiveUserItem(Lookon(2, 0), NoFace(), CP_NORMAL, nullptr);
    // These updates turn the statuses around: the record in a slot now says onlooker, and the one
    // in the onlooker list says seated. An update changes the record but does not move it.
    const tagUserStatus toLookon{1, 0, US_LOOKON};
    const tagUserStatus toSeat{1, 2, US_SIT};
    // Activation refuses a user with this chair, but a status update accepts it, so the delete
    // must not depend on the chair number either.
    const tagUserStatus noChair{1, INVALID_CHAIR, US_LOOKON};
    ASSERT_TRUE(manager.UpdateUserItemStatus(seated, &toLookon));
    ASSERT_TRUE(manager.UpdateUserItemStatus(watcher, &toSeat));
    ASSERT_TRUE(manager.UpdateUserItemStatus(watcher, &noChair));

    // Succeeds because the delete looks for the record itself in both places. Going by the status,
    // it would search the onlooker list for a user who holds a slot.
    EXPECT_TRUE(manager.DeleteUserItem(seated));
    EXPECT_TRUE(manager.DeleteUserItem(watcher));
    EXPECT_EQ(0u, SeatedCount());
    EXPECT_TRUE(LookonIDs().empty());
}

TEST_F(GameUserManagerTest, ResetKeepsOnlyTheKeptUserWhereverHeIs) {
    IClientUserItem* me = manager.ActiveUserItem(Seated(1, 0), NoFace(), CP_NORMAL, nullptr);
    manager.ActiveUserItem(Seated(2, 1), NoFace(), CP_NORMAL, nullptr);
    manager.ActiveUserItem(Lookon(3, 0), NoFace(), CP_NORMAL, nullptr);
    sink.events.clear();

    // Unlike the plaza manager, this one is told whom to keep by his record.
    manager.ResetUserItem(me);
    EXPECT_EQ(me, manager.GetTableUserItem(0));
    EXPECT_EQ(1u, SeatedCount());
    EXPECT_TRUE(LookonIDs().empty());
    // The records of the other player and of the onlooker.
    EXPECT_EQ(2u, manager.GetStoredCount());

    // An onlooker kept stays; the stored records are not handed out while he holds it.
    CGameUserManager other;
    IClientUserItem* watcherMe = other.ActiveUserItem(Lookon(5, 0), NoFace(), CP_NORMAL, nullptr);
    other.ActiveUserItem(Lookon(6, 0), NoFace(), CP_NORMAL, nullptr);
    other.ActiveUserItem(Seated(7, 0), NoFace(), CP_NORMAL, nullptr);
    // Two records go into store here, those of users 6 and 7.
    other.ResetUserItem(watcherMe);
    EXPECT_EQ(watcherMe, other.EnumLookonUserItem(0));
    EXPECT_EQ(nullptr, other.EnumLookonUserItem(1));
    EXPECT_EQ(nullptr, other.GetTableUserItem(0));
    // Two activations, as many as there are stored records. If the kept onlooker's record had been
    // stored by mistake, user 8 or 9 could be given it and overwrite user 5.
    EXPECT_NE(watcherMe, other.ActiveUserItem(Seated(8, 0), NoFace(), CP_NORMAL, nullptr));
    EXPECT_NE(watcherMe, other.ActiveUserItem(Seated(9, 0), NoFace(), CP_NORMAL, nullptr));
    EXPECT_EQ(5u, watcherMe->GetUserID());

    // With null nobody is kept, so the last seated user goes too.
    manager.ResetUserItem(nullptr);
    EXPECT_EQ(0u, SeatedCount());
    EXPECT_TRUE(sink.events.empty());
}

TEST_F(GameUserManagerTest, SearchesLookThroughSlotsBeforeOnlookers) {
    // The onlooker enters first, so finding the seated user by the shared nickname shows that the
    // place counts and not the arrival.
    IClientUserItem* watcher = manager.ActiveUserItem(MakeInfo(1, "same", US_LOOKON, 1, 0), NoFace(),
                                                      CP_NORMAL, nullptr);
    IClientUserItem* seated = manager.ActiveUserItem(MakeInfo(2, "same", US_SIT, 1, 1), NoFace(),
                                                     CP_NORMAL, nullptr);
    EXPECT_EQ(seated, manager.SearchUserByNickName("same"));
    // An onlooker is still found when no slot matches.
    EXPECT_EQ(watcher, manager.SearchUserByUserID(1));
    EXPECT_EQ(watcher, manager.SearchUserByGameID(1001));
    EXPECT_EQ(seated, manager.SearchUserByGameID(1002));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName("Same"));
    EXPECT_EQ(nullptr, manager.SearchUserByNickName(nullptr));
    EXPECT_EQ(nullptr, manager.SearchUserByUserID(3));
}

TEST_F(GameUserManagerTest, UpdatesReportPreviousValuesForSeatedAndOnlookers) {
    IClientUserItem* watcher = manager.ActiveUserItem(Lookon(1, 2), NoFace(), CP_NORMAL, nullptr);
    sink.events.clear();
    // Keeps table and chair and changes the status alone, so the event below should carry the old
    // US_LOOKON together with chair 2.
    const tagUserStatus status{1, 2, US_SIT};
    EXPECT_TRUE(manager.UpdateUserItemStatus(watcher, &status));
    const tagUserAttrib attrib{CP_FRIEND};
    EXPECT_TRUE(manager.UpdateUserItemAttrib(watcher, &attrib));
    const tagUserScore score{-100, 1, 0, 0, 0, 0};
    EXPECT_TRUE(manager.UpdateUserItemScore(watcher, &score));
    EXPECT_TRUE(manager.UpdateUserCustomFace(watcher, 3, NoFace()));

    ASSERT_EQ(4u, sink.events.size());
    EXPECT_EQ(US_LOOKON, +sink.events[0].status.cbUserStatus);
    EXPECT_EQ(2, +sink.events[0].status.wChairID);
    EXPECT_EQ(CP_NORMAL, +sink.events[1].attrib.cbCompanion);
    // The record came from zeroed data, so the score before the update was 0.
    EXPECT_EQ(0, +sink.events[2].score.lScore);
    EXPECT_EQ("face", sink.events[3].kind);
    EXPECT_EQ(US_SIT, watcher->GetUserStatus());
    EXPECT_EQ(-100, watcher->GetUserScore());
    EXPECT_EQ(3u, watcher->GetCustomID());

    CClientUserItem stranger;
    EXPECT_FALSE(manager.UpdateUserItemStatus(&stranger, &status));
    EXPECT_FALSE(manager.UpdateUserItemScore(watcher, nullptr));
    // The update for an outside record and the one without data were refused before a report was
    // made.
    EXPECT_EQ(4u, sink.events.size());
}

}  // namespace
