/*
 * Checks the room's user record through its public calls: what a new, an assigned and a cleared
 * record give back, and the values worked out from it, such as rates and the import order. Tests
 * build their own CClientUserItem and fill it from a zeroed tagUserInfo with a few fields set, so
 * they share no state and can run in any order. The rate test takes its rows from a parameter
 * table, while the import order test loops over a local one.
 */
#include "room/ClientUserItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

tagUserInfo InfoWithCounts(uint32_t win, uint32_t lost, uint32_t draw, uint32_t flee) {
    tagUserInfo info;
    std::memset(&info, 0, sizeof(info));
    info.dwWinCount = win;
    info.dwLostCount = lost;
    info.dwDrawCount = draw;
    info.dwFleeCount = flee;
    return info;
}

tagCustomFaceInfo NoFace() {
    tagCustomFaceInfo face;
    std::memset(&face, 0, sizeof(face));
    return face;
}

TEST(ClientUserItemTest, NewRecordIsZeroWithoutSeat) {
    CClientUserItem item;
    tagUserInfo expected;
    // memcmp compares the raw bytes, so the expected record is zeroed as a whole, padding
    // included, before the two seat fields are set.
    std::memset(&expected, 0, sizeof(expected));
    expected.wTableID = INVALID_TABLE;
    expected.wChairID = INVALID_CHAIR;
    EXPECT_EQ(0, std::memcmp(&expected, item.GetUserInfo(), sizeof(expected)));
    EXPECT_EQ(INVALID_TABLE, item.GetTableID());
    EXPECT_EQ(INVALID_CHAIR, item.GetChairID());
    EXPECT_EQ(CP_NORMAL, item.GetUserCompanion());
    EXPECT_STREQ("", item.GetUserNoteInfo());
    const tagPropertyPackage* package = item.GetPropertyPackage();
    for (uint8_t byte : package->cbPackage) EXPECT_EQ(0, byte);
    EXPECT_EQ(0, item.GetImportOrder());
}

// play is the expected sum of the four counts, capped at 0xFFFFFFFF, and the rates run from 0 to
// 100. With counts 1/2/0/0, play is 3 and the win rate 100/3.
struct RateCase {
    uint32_t win, lost, draw, flee;
    uint32_t play;
    float winRate, lostRate, drawRate, fleeRate;
};

// GoogleTest finds this by argument-dependent lookup and prints the counts when a row fails. It
// has to stay in the namespace of RateCase, or the output falls back to a byte dump.
void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.win << "/" << c.lost << "/" << c.draw << "/" << c.flee;
}

class ClientUserItemRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ClientUserItemRateTest, RatesArePercentagesOfThePlayCount) {
    const RateCase& c = GetParam();
    CClientUserItem item;
    item.AssignUser(InfoWithCounts(c.win, c.lost, c.draw, c.flee), NoFace());
    EXPECT_EQ(c.play, item.GetUserPlayCount());
    EXPECT_FLOAT_EQ(c.winRate, item.GetUserWinRate());
    EXPECT_FLOAT_EQ(c.lostRate, item.GetUserLostRate());
    EXPECT_FLOAT_EQ(c.drawRate, item.GetUserDrawRate());
    EXPECT_FLOAT_EQ(c.fleeRate, item.GetUserFleeRate());
}

// In the last row 0x80000000 + 0x80000000 is 0x100000000, which wraps to 0 in 32 bits. The rates
// must therefore come from a wider sum, and the reported play count stops at 0xFFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Counts, ClientUserItemRateTest,
    ::testing::Values(
        RateCase{0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},            // never played
        RateCase{1, 1, 1, 1, 4, 25.0f, 25.0f, 25.0f, 25.0f},
        RateCase{1, 2, 0, 0, 3, 100.0f / 3, 200.0f / 3, 0.0f, 0.0f},
        RateCase{7, 0, 0, 0, 7, 100.0f, 0.0f, 0.0f, 0.0f},
        RateCase{0, 0, 0, 9, 9, 0.0f, 0.0f, 0.0f, 100.0f},
        // Counts whose sum passes 32 bits: the rates stay right, the count saturates.
        RateCase{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0xFFFFFFFFu, 50.0f, 50.0f, 0.0f, 0.0f},
        RateCase{0x80000000u, 0x80000000u, 0, 0, 0xFFFFFFFFu, 50.0f, 50.0f, 0.0f, 0.0f}));

// The expected order is 1000 for a friend, plus 100 per member order and 10000 per master order: a
// friend with 5 and 1 gives 11500. It needs 64 bits, as 0xFFFFFFFF * 10000 does not fit in 32.
struct ImportCase {
    uint8_t companion;
    uint32_t memberOrder, masterOrder;
    int64_t order;
};

TEST(ClientUserItemTest, ImportOrderRanksFriendsMembersAndMasters) {
    const ImportCase cases[] = {
        {CP_NORMAL, 0, 0, 0},
        {CP_FRIEND, 0, 0, 1000},
        {CP_DETEST, 0, 0, 0},
        {CP_NORMAL, 3, 0, 300},
        {CP_NORMAL, 0, 2, 20000},
        {CP_FRIEND, 5, 1, 1000 + 500 + 10000},
        // The full orders count, not their low bytes, and nothing overflows.
        {CP_NORMAL, 0x100, 0, 25600},
        {CP_FRIEND, 0xFFFFFFFFu, 0xFFFFFFFFu, 1000 + 0xFFFFFFFFll * 100 + 0xFFFFFFFFll * 10000},
    };
    for (const ImportCase& c : cases) {
        CClientUserItem item;
        tagUserInfo info = InfoWithCounts(0, 0, 0, 0);
        info.dwMemberOrder = c.memberOrder;
        info.dwMasterOrder = c.masterOrder;
        item.AssignUser(info, NoFace());
        // The companion is set after AssignUser, which puts it back to CP_NORMAL. In the other
        // order the friend rows would lose their 1000.
        item.SetUserCompanion(c.companion);
        EXPECT_EQ(c.order, item.GetImportOrder()) << c.memberOrder << " " << c.masterOrder;
        // These getters give just the low byte, so a member order of 0x100 reads as 0 here while
        // it still adds 25600 to the import order.
        EXPECT_EQ(static_cast<uint8_t>(c.memberOrder), item.GetMemberOrder());
        EXPECT_EQ(static_cast<uint8_t>(c.masterOrder), item.GetMasterOrder());
    }
}

TEST(ClientUserItemTest, NoteKeepsAtMostThirtyOneBytesAndIgnoresNull) {
    CClientUserItem item;
    item.SetUserNoteInfo("first");
    EXPECT_STREQ("first", item.GetUserNoteInfo());
    item.SetUserNoteInfo(nullptr);
    EXPECT_STREQ("first", item.GetUserNoteInfo());
    const std::string longNote(40, 'n');
    item.SetUserNoteInfo(longNote.c_str());
    EXPECT_EQ(std::string(31, 'n'), item.GetUserNoteInfo());
    item.SetUserNoteInfo("");
    EXPECT_STREQ("", item.GetUserNoteInfo());
}

TEST(ClientUserItemTest, AssignCutsUnterminatedNamesAndClearsCompanionAndNote) {
    CClientUserItem item;
    item.SetUserCompanion(CP_FRIEND);
    item.SetUserNoteInfo("old note");
    tagUserInfo info = InfoWithCounts(0, 0, 0, 0);
    // The arrays are filled to their last byte with no terminator, so the 31 characters expected
    // below show that AssignUser ends the strings itself.
    std::memset(info.szNickName, 'a', sizeof(info.szNickName));
    std::memset(info.szGroupName, 'g', sizeof(info.szGroupName));
    std::memset(info.szUnderWrite, 'u', sizeof(info.szUnderWrite));
    info.dwUserID = 42;
    info.lScore = -5;
    info.dwClientAddr = 0x0100007F;
    tagCustomFaceInfo face = NoFace();
    face.dwDataSize = 77;
    item.AssignUser(info, face);

    EXPECT_EQ(std::string(31, 'a'), item.GetNickName());
    EXPECT_EQ(std::string(31, 'g'), item.GetGroupName());
    EXPECT_EQ(std::string(31, 'u'), item.GetUnderWrite());
    EXPECT_EQ(42u, item.GetUserID());
    EXPECT_EQ(-5, item.GetUserScore());
    // EXPECT_EQ binds its arguments by reference. The unary plus hands it a copy of the value,
    // which also works for a field of a packed struct.
    EXPECT_EQ(0x0100007Fu, +item.GetUserInfo()->dwClientAddr);
    EXPECT_EQ(77u, +item.GetCustomFaceInfo()->dwDataSize);
    EXPECT_EQ(CP_NORMAL, item.GetUserCompanion());
    EXPECT_STREQ("", item.GetUserNoteInfo());
}

TEST(ClientUserItemTest, ClearedRecordReadsAsZero) {
    CClientUserItem item;
    tagUserInfo info = InfoWithCounts(3, 4, 5, 6);
    info.dwUserID = 9;
    info.wTableID = 2;
    std::strcpy(info.szNickName, "nick");
    item.AssignUser(info, NoFace());
    item.SetUserCompanion(CP_DETEST);
    item.ClearUser();
    tagUserInfo zero;
    std::memset(&zero, 0, sizeof(zero));
    // Table and chair must be 0 here as well, unlike in a new record, which holds INVALID_TABLE
    // and INVALID_CHAIR.
    EXPECT_EQ(0, std::memcmp(&zero, item.GetUserInfo(), sizeof(zero)));
    EXPECT_EQ(CP_NORMAL, item.GetUserCompanion());
    EXPECT_FLOAT_EQ(0.0f, item.GetUserWinRate());
}

}  // namespace
