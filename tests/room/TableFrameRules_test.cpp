// The seat rules and the table search, over a frame that answers its views and over the
// room's own frame, which answers none.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "plaza_services/ParameterGame.h"
#include "plaza_services/ParameterGlobal.h"
#include "room/TableView.h"

namespace {

// Forwarding to CreatedTableView lets a test and the code under test reach the same views: Seat()
// puts users in through this override, and the rule check and the table search find them there.
class AnsweringFrame : public CTableViewFrame {
public:
    ITableView* GetTableViewItem(uint16_t table) override { return CreatedTableView(table); }
};

// Builds the expected refusal text in a buffer of the same length as the one the rule writes to,
// so a long name is cut at the same character in both. The format must take exactly one string.
std::string Formatted(const char* format, const char* nick) {
    char text[LEN_TABLE_RULE_MESSAGE];
    std::snprintf(text, sizeof(text), format, nick);
    return text;
}

// The context holds plain pointers to the fixture's own frame, user and limits. A test changes
// those members or swaps a pointer first and then calls the function under test, which sees the
// change through the context.
class TableRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // Tests switch m_bLimitDetest on in the shared parameters, which outlive the fixture.
        // Purging before and after each test keeps that flag from leaking into the next one.
        CParameterGlobal::purge();
        // Four tables of three chairs: tables 0 to 3 and chairs 0 to 2 exist, so table 4 and chair
        // 3 are the first ones out of range.
        frame.ConfigTableFrame(4, 3, 0, 0, 0);
        context.bServing = true;
        context.pTableFrame = &frame;
        context.pMeUserItem = &me;
        context.pParameterGame = &limits;
        // The player starts free, at no table and with ID 1, while seated guests are numbered from
        // 101, so the IDs never collide.
        SetUser(me, 1, "me", US_FREE, INVALID_TABLE, INVALID_CHAIR);
    }
    void TearDown() override {
        CParameterGlobal::purge();
        plat::setLogEcho(true);
    }

    static void SetUser(CClientUserItem& user, uint32_t userID, const char* nick, uint8_t status,
                        uint16_t table, uint16_t chair) {
        tagUserInfo info;
        // Zeroing leaves the counts, the score and dwMasterOrder at 0, so a user has no record and
        // no privilege until a test gives him some. It also supplies the terminator that strncpy
        // omits when a name fills the copied length.
        std::memset(&info, 0, sizeof(info));
        info.dwUserID = userID;
        std::strncpy(info.szNickName, nick, sizeof(info.szNickName) - 1);
        info.cbUserStatus = status;
        info.wTableID = table;
        info.wChairID = chair;
        tagCustomFaceInfo face;
        std::memset(&face, 0, sizeof(face));
        user.AssignUser(info, face);
    }
    // Puts a fresh user at (table, chair) and returns it for adjusting.
    CClientUserItem& Seat(uint16_t table, uint16_t chair, const char* nick = "guest") {
        // The vector owns the users while the table views get plain pointers. Each user is a
        // separate heap object, so growing the vector does not move users already seated.
        users.emplace_back(new CClientUserItem);
        CClientUserItem& user = *users.back();
        // The size is read after the user was added, so the first guest gets ID 101, the second
        // 102.
        SetUser(user, 100 + static_cast<uint32_t>(users.size()), nick, US_SIT, table, chair);
        frame.GetTableViewItem(table)->SetClientUserItem(chair, &user);
        return user;
    }

    struct Verdict {
        bool allowed;
        std::string message;
    };
    // Runs the rule check for the fixture's player and returns the answer together with the text
    // it left in the buffer.
    Verdict Check(uint16_t table, uint16_t chair, bool lookon) {
        char message[LEN_TABLE_RULE_MESSAGE];
        // The buffer starts full of letters with no terminator, so an empty message in a test
        // proves that the check itself ended the string, even when it refuses without a text.
        std::memset(message, 'x', sizeof(message));
        const bool allowed = EfficacyTableRule(context, table, chair, lookon, message);
        return {allowed, message};
    }

    AnsweringFrame frame;
    CClientUserItem me;
    CParameterGame limits;
    tagTableRuleContext context;
    std::vector<std::unique_ptr<CClientUserItem>> users;
};

// --- rule check ----------------------------------------------------------------------------------

TEST_F(TableRulesTest, OutsideServiceOrTheTableThereIsNoSeat) {
    // Each row breaks one condition: the service is off, the table or chair is one past the end,
    // or it is the invalid marker.
    struct Case {
        bool serving;
        uint16_t table, chair;
    } cases[] = {{false, 0, 0}, {true, 4, 0}, {true, 0, 3}, {true, INVALID_TABLE, 0},
                 {true, 0, INVALID_CHAIR}};
    for (const Case& c : cases) {
        context.bServing = c.serving;
        // Onlookers skip the per-player limits but not these basic conditions, so both modes must
        // be refused, and without a message.
        for (bool lookon : {false, true}) {
            const Verdict v = Check(c.table, c.chair, lookon);
            EXPECT_FALSE(v.allowed) << c.table << "," << c.chair;
            EXPECT_EQ("", v.message);
        }
    }
    // Service is switched back on so that the missing frame is the only reason left for a refusal.
    context.bServing = true;
    context.pTableFrame = nullptr;
    EXPECT_FALSE(Check(0, 0, false).allowed);
    EXPECT_FALSE(Check(0, 0, true).allowed);
}

TEST_F(TableRulesTest, TableInPlayIsOpenToOnlookersAndToPlayersOnlyWithDynamicJoin) {
    // The second argument marks the table as in play, the third as locked.
    frame.SetTableStatus(1, true, false);
    EXPECT_TRUE(Check(1, 0, true).allowed);
    const Verdict seat = Check(1, 0, false);
    EXPECT_FALSE(seat.allowed);
    EXPECT_EQ(kTableInPlayText, seat.message);

    // Only the context's server rule changes here. The table is still in play and the frame was
    // configured without the flag, so the check takes dynamic join from the context.
    context.dwServerRule = SR_ALLOW_DYNAMIC_JOIN;
    EXPECT_TRUE(Check(1, 0, false).allowed);
}

// One seated player's record, the limits in force and the expected outcome. Rates are in
// thousandths of a percent, so 25000 means 25%, and a 16-bit limit can express at most 65.535%.
struct PlayerRuleCase {
    const char* name;
    bool limitDetest;
    uint8_t companion;
    uint32_t win, lost, flee;
    int64_t score;
    bool limitWin;
    uint16_t minWinRate;
    bool limitFlee;
    uint16_t maxFleeRate;
    bool limitScore;
    int32_t minScore, maxScore;
    const char* refusal;  // format of the expected message, or null when allowed
};

// GoogleTest finds this overload by argument lookup, so it must stay in the same namespace as the
// type. Failures then show the case name instead of the struct's raw bytes.
void PrintTo(const PlayerRuleCase& c, std::ostream* os) { *os << c.name; }

class TableRuleCaseTest : public TableRulesTest,
                          public ::testing::WithParamInterface<PlayerRuleCase> {};

// The record belongs to another player, Zed on chair 2, while the fixture's player asks for chair
// 1 of the same table. The limits thus judge who is already seated, not the one who asks.
TEST_P(TableRuleCaseTest, PlayersAtTheTableAreCheckedAgainstThePlayersLimits) {
    const PlayerRuleCase& c = GetParam();
    CParameterGlobal::shared()->m_bLimitDetest = c.limitDetest;
    limits.m_bLimitWinRate = c.limitWin;
    limits.m_wMinWinRate = c.minWinRate;
    limits.m_bLimitFleeRate = c.limitFlee;
    limits.m_wMaxFleeRate = c.maxFleeRate;
    limits.m_bLimitGameScore = c.limitScore;
    limits.m_lMinGameScore = c.minScore;
    limits.m_lMaxGameScore = c.maxScore;
    CClientUserItem& other = Seat(2, 2, "Zed");
    other.SetUserCompanion(c.companion);
    other.GetUserInfo()->dwWinCount = c.win;
    other.GetUserInfo()->dwLostCount = c.lost;
    other.GetUserInfo()->dwFleeCount = c.flee;
    other.GetUserInfo()->lScore = c.score;

    const Verdict v = Check(2, 1, false);
    if (c.refusal) {
        EXPECT_FALSE(v.allowed);
        EXPECT_EQ(Formatted(c.refusal, "Zed"), v.message);
    } else {
        EXPECT_TRUE(v.allowed) << v.message;
    }
    EXPECT_TRUE(Check(2, 1, true).allowed);  // onlookers are never checked

    // A privileged player passes every per-player rule.
    me.GetUserInfo()->dwMasterOrder = 1;
    EXPECT_TRUE(Check(2, 1, false).allowed);
}

// The rows are positional, so a new field in the struct shifts every value after it. Both rate
// limits are inclusive: 1 win in 4 games gives 25000, which passes a minimum of 25000 and fails
// 25001; 1 flight in 20 gives 5000, which passes a maximum of 5000 and fails 4999. A player
// without games counts as a win rate of 0, so even a minimum of 1 refuses him. NoLimits has a
// record that would break limits, but each switch is off. Case names become part of the test
// names, so they must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Limits, TableRuleCaseTest,
    ::testing::Values(
        PlayerRuleCase{"NoLimits", false, CP_DETEST, 0, 9, 9, -50, false, 0, false, 0, false, 0, 0, nullptr},
        PlayerRuleCase{"Unwelcome", true, CP_DETEST, 0, 0, 0, 0, false, 0, false, 0, false, 0, 0,
                       kTableDetestUserText},
        PlayerRuleCase{"FriendWithDetestLimit", true, CP_FRIEND, 0, 0, 0, 0, false, 0, false, 0, false, 0, 0,
                       nullptr},
        // 1 of 4 won: 25% = 25000.
        PlayerRuleCase{"WinRateBelow", false, 0, 1, 3, 0, 0, true, 25001, false, 0, false, 0, 0,
                       kTableWinRateLowText},
        PlayerRuleCase{"WinRateAtMinimum", false, 0, 1, 3, 0, 0, true, 25000, false, 0, false, 0, 0, nullptr},
        // 7 of 10 won: 70000 does not fit 16 bits and still counts as high.
        PlayerRuleCase{"HighWinRateIsNotLow", false, 0, 7, 3, 0, 0, true, 5000, false, 0, false, 0, 0, nullptr},
        // 7 of 125 won: 5.6% = 5600; the product with 1000 is taken in the rate's own float
        // precision, which gives the whole number and not 5599.
        PlayerRuleCase{"WinRateProductIsWhole", false, 0, 7, 118, 0, 0, true, 5600, false, 0, false, 0, 0, nullptr},
        PlayerRuleCase{"FleeRateProductIsWhole", false, 0, 0, 118, 7, 0, false, 0, true, 5599, false, 0, 0,
                       kTableFleeRateHighText},
        PlayerRuleCase{"NeverPlayedIsLow", false, 0, 0, 0, 0, 0, true, 1, false, 0, false, 0, 0,
                       kTableWinRateLowText},
        // 1 of 20 fled: 5% = 5000.
        PlayerRuleCase{"FleeRateAtMaximum", false, 0, 0, 19, 1, 0, false, 0, true, 5000, false, 0, 0, nullptr},
        PlayerRuleCase{"FleeRateAbove", false, 0, 0, 19, 1, 0, false, 0, true, 4999, false, 0, 0,
                       kTableFleeRateHighText},
        // Every game fled: 100000 is above any 16-bit maximum.
        PlayerRuleCase{"AllFledIsHigh", false, 0, 0, 0, 3, 0, false, 0, true, 65535, false, 0, 0,
                       kTableFleeRateHighText},
        PlayerRuleCase{"ScoreAbove", false, 0, 0, 0, 0, 1001, false, 0, false, 0, true, -10, 1000,
                       kTableScoreHighText},
        PlayerRuleCase{"ScoreBelow", false, 0, 0, 0, 0, -11, false, 0, false, 0, true, -10, 1000,
                       kTableScoreLowText},
        PlayerRuleCase{"ScoreAtBounds", false, 0, 0, 0, 0, 1000, false, 0, false, 0, true, -10, 1000, nullptr},
        // A 64-bit score past the 32-bit bounds is compared whole.
        PlayerRuleCase{"HugeScore", false, 0, 0, 0, 0, 0x100000000ll, false, 0, false, 0, true, -10, 1000,
                       kTableScoreHighText},
        // The first broken rule wins: unwelcome before the win rate.
        PlayerRuleCase{"FirstRuleWins", true, CP_DETEST, 0, 1, 0, 0, true, 1, false, 0, false, 0, 0,
                       kTableDetestUserText}),
    [](const ::testing::TestParamInfo<PlayerRuleCase>& info) { return std::string(info.param.name); });

TEST_F(TableRulesTest, ThePlayerHimselfAndEmptyChairsAreSkipped) {
    // The unwelcome rule is on and the player carries the mark himself, so the check would refuse
    // if it did not pass over his own chair. Chairs 0 and 2 hold nobody and must be passed over
    // too.
    CParameterGlobal::shared()->m_bLimitDetest = true;
    me.SetUserCompanion(CP_DETEST);
    // Seat() would create a new guest, so the player is put into the view directly. His own
    // wTableID stays INVALID_TABLE.
    frame.GetTableViewItem(0)->SetClientUserItem(1, &me);
    EXPECT_TRUE(Check(0, 0, false).allowed);
}

TEST_F(TableRulesTest, WithoutPlayerLimitsOnlyTheUnwelcomeRuleApplies) {
    // The win, flee and score limits come from this pointer, and null means there are none, so a
    // score of -1000000 passes. The unwelcome rule is read from CParameterGlobal and still
    // applies.
    context.pParameterGame = nullptr;
    CClientUserItem& other = Seat(0, 1, "x");
    other.GetUserInfo()->lScore = -1000000;
    EXPECT_TRUE(Check(0, 0, false).allowed);
    CParameterGlobal::shared()->m_bLimitDetest = true;
    other.SetUserCompanion(CP_DETEST);
    EXPECT_FALSE(Check(0, 0, false).allowed);
}

TEST_F(TableRulesTest, WithoutATableViewASeatIsRefusedAndALookonAllowed) {
    CTableViewFrame roomFrame;  // answers no view
    roomFrame.ConfigTableFrame(4, 3, 0, 0, 0);
    context.pTableFrame = &roomFrame;
    // A seat needs the view to see who is at the table, so without one it is refused, with an
    // empty message. An onlooker is allowed without needing the view.
    const Verdict seat = Check(0, 0, false);
    EXPECT_FALSE(seat.allowed);
    EXPECT_EQ("", seat.message);
    // Privilege lifts the per-player limits, but it does not replace the missing view.
    me.GetUserInfo()->dwMasterOrder = 1;
    EXPECT_FALSE(Check(0, 0, false).allowed);
    EXPECT_TRUE(Check(0, 0, true).allowed);
    EXPECT_TRUE(EfficacyTableRule(context, 0, 0, true, nullptr));  // no message buffer needed
}

TEST_F(TableRulesTest, LongNickNamesAreCutToTheMessageBuffer) {
    CParameterGlobal::shared()->m_bLimitDetest = true;
    CClientUserItem& other = Seat(0, 1, "");
    // Writes 31 letters and no terminator; the string ends at the zero bytes SetUser left in the
    // field.
    std::memset(other.GetUserInfo()->szNickName, 'N', 31);
    other.SetUserCompanion(CP_DETEST);
    const Verdict v = Check(0, 0, false);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(Formatted(kTableDetestUserText, std::string(31, 'N').c_str()), v.message);
    // Strictly less, because the terminator needs the last place in the buffer.
    EXPECT_LT(v.message.size(), LEN_TABLE_RULE_MESSAGE);
}

// --- table search --------------------------------------------------------------------------------

struct SearchCase {
    // One search: the kinds of table wanted, the table to start from, and the expected result.
    // Rows that find nothing expect both invalid markers.
    const char* name;
    bool one, two, all, notFull, skipLocked;
    uint16_t start;
    bool found;
    uint16_t table, chair;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// Tables of 3 chairs: 0 has 1 empty (chair 2), 1 has 2 empty (chairs 1, 2), 2 is empty,
// 3 is full; table 1 is locked.
class TableSearchTest : public TableRulesTest, public ::testing::WithParamInterface<SearchCase> {
protected:
    void SetUp() override {
        // The base setup has to run first, since it configures the tables that the guests are then
        // seated at.
        TableRulesTest::SetUp();
        Seat(0, 0);
        Seat(0, 1);
        Seat(1, 0);
        Seat(3, 0);
        Seat(3, 1);
        Seat(3, 2);
        // The lock alone does not exclude table 1; it matters only in the cases that ask to skip
        // locked tables.
        frame.SetTableStatus(1, false, true);
    }
    tagSearchTable Search(const SearchCase& c) {
        tagSearchTable s;
        s.bOneNull = c.one;
        s.bTwoNull = c.two;
        s.bAllNull = c.all;
        s.bNotFull = c.notFull;
        s.bFilterPass = c.skipLocked;
        s.wStartTableID = c.start;
        return s;
    }
};

TEST_P(TableSearchTest, FindsTheFirstFittingTableFromTheStart) {
    const SearchCase& c = GetParam();
    tagSearchTable s = Search(c);
    // The search reports through the return value and also writes its result into the same object,
    // so both are checked. On failure the result fields must hold the invalid markers.
    EXPECT_EQ(c.found, SearchGameTable(context, s));
    EXPECT_EQ(c.table, s.wResultTableID);
    EXPECT_EQ(c.chair, s.wResultChairID);
}

// The start table is looked at first, the search wraps past the last table, and the result is the
// lowest empty chair. The two-empty want is exact: with table 1 skipped as locked, wholly empty
// table 2 does not serve instead. The not-full want also passes over a wholly empty table: from 2
// it skips empty table 2 and full table 3, then wraps to table 0, chair 2. From 1 with locked
// tables skipped it passes 1, 2 and 3 and again ends at table 0, chair 2.
INSTANTIATE_TEST_SUITE_P(
    Wants, TableSearchTest,
    ::testing::Values(
        SearchCase{"OneEmpty", true, false, false, false, false, 0, true, 0, 2},
        SearchCase{"TwoEmpty", false, true, false, false, false, 0, true, 1, 1},
        SearchCase{"TwoEmptySkippingLocked", false, true, false, false, true, 0, false, INVALID_TABLE,
                   INVALID_CHAIR},
        SearchCase{"AllEmpty", false, false, true, false, false, 0, true, 2, 0},
        SearchCase{"NotFullFromTwo", false, false, false, true, false, 2, true, 0, 2},
        SearchCase{"NotFullFromOne", false, false, false, true, false, 1, true, 1, 1},
        SearchCase{"NotFullFromOneSkippingLocked", false, false, false, true, true, 1, true, 0, 2},
        SearchCase{"StartPastTheCountWraps", false, false, true, false, false, 65535, true, 2, 0},
        SearchCase{"NothingWanted", false, false, false, false, false, 0, false, INVALID_TABLE,
                   INVALID_CHAIR}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(TableSearchTest, SkipsMyTableTablesInPlayAndTablesTheRuleRefuses) {
    tagSearchTable s;
    s.bOneNull = true;
    s.bAllNull = true;
    // Only the user's own record is set and he sits in no view, so the search must take his table
    // from there. Table 0 would fit the one-empty want but is his, table 1 has two empty chairs,
    // so table 2 is found.
    me.GetUserInfo()->wTableID = 0;  // my table
    ASSERT_TRUE(SearchGameTable(context, s));
    EXPECT_EQ(2, s.wResultTableID);

    // Table 2 is the only wholly empty table, so once it is in play the all-empty want has nothing
    // left.
    frame.SetTableStatus(2, true, false);  // in play
    // A fresh object drops the wants and the result of the search before.
    s = tagSearchTable();
    s.bAllNull = true;
    EXPECT_FALSE(SearchGameTable(context, s));

    // Table 0 becomes a candidate again, so the unwelcome guest on it is the only thing that can
    // rule it out. It is also the only table with one empty chair, so the search fails altogether.
    me.GetUserInfo()->wTableID = INVALID_TABLE;
    CParameterGlobal::shared()->m_bLimitDetest = true;
    frame.GetTableViewItem(0)->GetClientUserItem(0)->SetUserCompanion(CP_DETEST);
    s = tagSearchTable();
    s.bOneNull = true;
    EXPECT_FALSE(SearchGameTable(context, s));
    EXPECT_EQ(INVALID_TABLE, s.wResultTableID);
    EXPECT_EQ(INVALID_CHAIR, s.wResultChairID);
}

TEST_F(TableRulesTest, SearchWithoutTablesOrViewsFindsNothing) {
    tagSearchTable s;
    s.bAllNull = true;
    s.bNotFull = true;
    // Stale values show that the search resets the result even when there is no table to look at.
    s.wResultTableID = 5;
    s.wResultChairID = 5;

    CTableViewFrame empty;  // table count 0
    context.pTableFrame = &empty;
    EXPECT_FALSE(SearchGameTable(context, s));
    EXPECT_EQ(INVALID_TABLE, s.wResultTableID);
    EXPECT_EQ(INVALID_CHAIR, s.wResultChairID);

    CTableViewFrame roomFrame;  // tables, but no views answered
    // Here the count is 20 but each view is null, so the loop has tables to visit and must pass
    // over them all.
    roomFrame.ConfigTableFrame(20, 6, 0, 0, 0);
    context.pTableFrame = &roomFrame;
    EXPECT_FALSE(SearchGameTable(context, s));
    EXPECT_EQ(INVALID_TABLE, s.wResultTableID);

    context.pTableFrame = nullptr;
    EXPECT_FALSE(SearchGameTable(context, s));
}

TEST_F(TableRulesTest, SearchInAHugeDynamicRoomTakesTheSeatWithoutPlace) {
    CTableViewFrame roomFrame;
    // The dynamic join flag goes both into the frame and into the context, but the second half
    // clears only the context's copy, and that is enough to end the shortcut.
    roomFrame.ConfigTableFrame(1, 300, SR_ALLOW_DYNAMIC_JOIN, 0, 0);
    context.pTableFrame = &roomFrame;
    context.dwServerRule = SR_ALLOW_DYNAMIC_JOIN;
    // No kind of table is wanted and the frame answers no views, yet a seat is found: this path
    // looks at neither. The result is table 0 with the chair marker for a seat without a place.
    tagSearchTable s;
    EXPECT_TRUE(SearchGameTable(context, s));
    EXPECT_EQ(0, s.wResultTableID);
    EXPECT_EQ(CHAIR_NO_PLACE, s.wResultChairID);

    context.dwServerRule = 0;  // without dynamic join the tables are searched
    s = tagSearchTable();
    s.bAllNull = true;
    EXPECT_FALSE(SearchGameTable(context, s));
}

// --- seat operations -----------------------------------------------------------------------------

struct SeatCase {
    // One request to sit down. The request pair is the seat already asked for and still pending,
    // the second pair is the seat asked for now, and an empty prompt with a refusal means it is
    // silent.
    const char* name;
    bool serving;
    uint8_t myStatus;
    uint32_t userRight;
    uint16_t requestTable, requestChair;
    uint16_t table, chair;
    bool allowed;
    const char* prompt;
};

void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

class SitDownTest : public TableRulesTest, public ::testing::WithParamInterface<SeatCase> {};

TEST_P(SitDownTest, ChecksBeforeTheRequest) {
    const SeatCase& c = GetParam();
    context.bServing = c.serving;
    me.GetUserInfo()->cbUserStatus = c.myStatus;
    context.dwUserRight = c.userRight;
    context.wRequestTableID = c.requestTable;
    context.wRequestChairID = c.requestChair;
    // The last argument is false, so table locks play no part in these cases.
    const tagSeatDecision d = EfficacySitDown(context, c.table, c.chair, false);
    EXPECT_EQ(c.allowed, d.bAllowed);
    EXPECT_EQ(c.prompt, d.strPrompt);
}

// A pending request refuses a new one when either half matches: pending table 1 blocks table 1,
// chair 2, and pending table 0, chair 1 blocks table 2, chair 1. The invalid markers do not count
// as a match, or AnySeat, where both pairs are invalid, would be refused. Only the playing states
// and the missing play right give a text; the other refusals here are silent.
INSTANTIATE_TEST_SUITE_P(
    Cases, SitDownTest,
    ::testing::Values(
        SeatCase{"Allowed", true, US_FREE, 0, INVALID_TABLE, INVALID_CHAIR, 1, 1, true, ""},
        SeatCase{"AnySeat", true, US_FREE, 0, INVALID_TABLE, INVALID_CHAIR, INVALID_TABLE, INVALID_CHAIR,
                 true, ""},
        SeatCase{"NotServing", false, US_FREE, 0, INVALID_TABLE, INVALID_CHAIR, 1, 1, false, ""},
        SeatCase{"SameRequestTable", true, US_FREE, 0, 1, INVALID_CHAIR, 1, 2, false, ""},
        SeatCase{"SameRequestChair", true, US_FREE, 0, 0, 1, 2, 1, false, ""},
        SeatCase{"LookingOnMaySit", true, US_LOOKON, 0, INVALID_TABLE, INVALID_CHAIR, 1, 1, true, ""},
        SeatCase{"Playing", true, US_PLAYING, 0, INVALID_TABLE, INVALID_CHAIR, 1, 1, false, kSeatPlayingText},
        SeatCase{"Offline", true, US_OFFLINE, 0, INVALID_TABLE, INVALID_CHAIR, 1, 1, false, kSeatPlayingText},
        SeatCase{"NoRight", true, US_FREE, UR_CANNOT_PLAY, INVALID_TABLE, INVALID_CHAIR, 1, 1, false,
                 kSeatNoPlayRightText},
        SeatCase{"LookonRightDoesNotMatter", true, US_FREE, UR_CANNOT_LOOKON, INVALID_TABLE, INVALID_CHAIR,
                 1, 1, true, ""},
        SeatCase{"TablePastTheRoom", true, US_FREE, 0, INVALID_TABLE, INVALID_CHAIR, 9, 1, false, ""}),
    [](const ::testing::TestParamInfo<SeatCase>& info) { return std::string(info.param.name); });

TEST_F(TableRulesTest, SitDownPromptsTheRuleRefusalAndSkipsItForSeatsWithoutPlace) {
    frame.SetTableStatus(1, true, false);
    // The text of the rule check is handed on as the prompt, so the player learns why the table
    // refused him.
    tagSeatDecision d = EfficacySitDown(context, 1, 0, false);
    EXPECT_FALSE(d.bAllowed);
    EXPECT_EQ(kTableInPlayText, d.strPrompt);

    // Chair 300 is a seat without a table place: no rule check, even on a frame without views.
    CTableViewFrame roomFrame;
    roomFrame.ConfigTableFrame(4, 3, 0, 0, 0);
    context.pTableFrame = &roomFrame;
    EXPECT_TRUE(EfficacySitDown(context, 1, CHAIR_NO_PLACE, true).bAllowed);
    // An ordinary chair on the same frame does go through the rule check, which refuses for lack
    // of a view and leaves no text to show.
    d = EfficacySitDown(context, 1, 0, true);
    EXPECT_FALSE(d.bAllowed);
    EXPECT_EQ("", d.strPrompt);

    // The user is required even for a seat that skips the rule check.
    context.pMeUserItem = nullptr;
    EXPECT_FALSE(EfficacySitDown(context, 1, CHAIR_NO_PLACE, false).bAllowed);
}

TEST_F(TableRulesTest, LockedTableRefusesUnprivilegedPlayersSilentlyWhenLocksAreChecked) {
    frame.SetTableStatus(2, false, true);
    // The last argument turns the lock check on. With false the same locked table lets an ordinary
    // player sit.
    EXPECT_TRUE(EfficacySitDown(context, 2, 0, false).bAllowed);
    tagSeatDecision d = EfficacySitDown(context, 2, 0, true);
    EXPECT_FALSE(d.bAllowed);
    EXPECT_EQ("", d.strPrompt);
    // Any rank above zero seems enough here: 2 opens the lock, as 1 lifts the player limits in the
    // tests above.
    me.GetUserInfo()->dwMasterOrder = 2;
    EXPECT_TRUE(EfficacySitDown(context, 2, 0, true).bAllowed);
}

TEST_F(TableRulesTest, StandUpAndLookonRefuseThePendingSeatAndRunningGames) {
    // Each row goes through both operations, as they share the service, playing and pending-seat
    // conditions and differ only in the lookon right, which does not stop anyone from standing up.
    struct Case {
        const char* name;
        bool serving;
        uint8_t status;
        uint32_t right;
        uint16_t table, chair;
        bool standUp;
        const char* standPrompt;
        bool lookon;
        const char* lookonPrompt;
    } cases[] = {
        {"Free", true, US_FREE, 0, 2, 1, true, "", true, ""},
        {"Ready", true, US_READY, 0, 2, 1, true, "", true, ""},
        {"LookingOn", true, US_LOOKON, 0, 2, 1, true, "", true, ""},
        {"Playing", true, US_PLAYING, 0, 2, 1, false, kSeatPlayingText, false, kSeatPlayingText},
        {"Offline", true, US_OFFLINE, 0, 2, 1, false, kSeatPlayingText, false, kSeatPlayingText},
        {"NoLookonRight", true, US_FREE, UR_CANNOT_LOOKON, 2, 1, true, "", false, kSeatNoLookonRightText},
        {"PendingSeat", true, US_FREE, 0, 1, 2, false, "", false, ""},
        {"SameTableOtherChair", true, US_FREE, 0, 1, 0, true, "", true, ""},
        {"NotServing", false, US_FREE, 0, 2, 1, false, "", false, ""},
    };
    // Here both halves must match to refuse, unlike sitting down: table 1, chair 2 is blocked,
    // while table 1, chair 0 is allowed.
    context.wRequestTableID = 1;
    context.wRequestChairID = 2;
    for (const Case& c : cases) {
        // Service, status and right are all set again on each pass, so no row inherits a value
        // from the row before.
        context.bServing = c.serving;
        me.GetUserInfo()->cbUserStatus = c.status;
        context.dwUserRight = c.right;
        const tagSeatDecision stand = EfficacyStandUp(context, c.table, c.chair);
        EXPECT_EQ(c.standUp, stand.bAllowed) << c.name;
        EXPECT_EQ(c.standPrompt, stand.strPrompt) << c.name;
        const tagSeatDecision look = EfficacyLookon(context, c.table, c.chair);
        EXPECT_EQ(c.lookon, look.bAllowed) << c.name;
        EXPECT_EQ(c.lookonPrompt, look.strPrompt) << c.name;
    }
    // The last row left the service off. It is restored so that the null user is the only cause of
    // the refusals below.
    context.bServing = true;
    context.pMeUserItem = nullptr;
    EXPECT_FALSE(EfficacyStandUp(context, 2, 1).bAllowed);
    EXPECT_FALSE(EfficacyLookon(context, 2, 1).bAllowed);
}

}  // namespace
