// The room connection's message handlers, fed directly as the packet engine would: what each
// message does to the state and tells the sinks, the records it refuses (and that a refusal
// changes nothing), the relay gate to the kernel, and the users of the room.
#include "room/ServerItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RoomConversationPeer.h"

using namespace roomtest;

namespace {

// Fixture that drives the handlers without a socket: the tests hand message bodies to
// onEventTCPSocketRead through Read and look at what the two recording sinks and the item's
// getters show. A test that replaces the singleton must store the new pointer in item, because
// Read, LogOn and TearDown go through it.
class ServerItemTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        // create() takes a reference on the one shared object, so a later create() in a test
        // returns the same item. The sinks are attached before any message is read, otherwise the
        // first calls would go unrecorded.
        item = static_cast<CServerItem*>(IServerItem::create());
        item->SetServerItemSink(&scene);
        item->SetStringMessageSink(&text);
    }
    void TearDown() override {
        // SingletonReferences destroys the object and leaves item dangling, so the singleton is
        // asked for before item is used. The sinks are detached because they are members of this
        // fixture and end with it.
        if (IServerItem::get()) {
            item->SetServerItemSink(nullptr);
            item->SetStringMessageSink(nullptr);
        }
        RoomTest::TearDown();
    }

    // Feeds one message and returns the handler's answer: true for accepted, which includes
    // ignored, and false for refused. An empty body goes in as a null pointer with size 0.
    bool Read(int main, int sub, Bytes body = Bytes()) {
        return item->onEventTCPSocketRead(main, sub, body.empty() ? nullptr : body.data(), static_cast<int>(body.size()));
    }
    // Logon success, the configuration with rule, the users, logon finish.
    void LogOn(uint32_t rule = 0, const std::vector<UserSpec>& users = {{kMyUserID, "me"}}) {
        // The order is the one the status depends on: success gives ServiceLoggedOn, and the
        // finish at the end gives ServiceServing. A failed ASSERT here leaves only LogOn, not the
        // calling test, so the checks that follow it in the test still run.
        ASSERT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS));
        ASSERT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, ConfigServer(10, 6, 1, rule)));
        for (const UserSpec& u : users) ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter(u)));
        ASSERT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
        // Drops what the logon itself reported, so the expectations of a test list only the calls
        // made after it.
        scene.calls.clear();
        text.calls.clear();
    }

    CServerItem* item = nullptr;
    RecordingSceneSink scene;
    RecordingTextSink text;
};

// What a refused message must leave as it was.
struct Snapshot {
    // Only the number of users is kept, not their records; a change inside another user's record
    // would not show in a comparison.
    enServiceStatus status;
    tagUserAttribute user;
    tagServerAttribute server;
    unsigned long users;
    uint16_t reqTable, reqChair;
    std::string handLabel;
    uint8_t matchStatus;
    uint32_t matchWaiting;

    // Copies the values out at the moment of the call, so a snapshot taken before a message is not
    // altered by it. The hand label comes from the global parameters, the rest from the item and
    // its table view.
    static Snapshot Of(CServerItem* item) {
        Snapshot s;
        s.status = item->GetServiceStatus();
        s.user = item->GetUserAttribute();
        s.server = item->GetServerAttribute();
        s.users = item->GetPlazaUserManager()->GetActiveUserCount();
        s.reqTable = item->GetRequestTableID();
        s.reqChair = item->GetRequestChairID();
        s.handLabel = CParameterGlobal::shared()->GetHandLabel();
        s.matchStatus = item->GetTableViewFrame().GetMatchStatus();
        s.matchWaiting = item->GetTableViewFrame().GetMatchWaitting();
        return s;
    }
    bool operator==(const Snapshot& o) const {
        // The two attribute records are compared byte for byte, so a new field added to them is
        // covered without a change here. The same holds for bytes behind a text's terminator.
        return status == o.status && std::memcmp(&user, &o.user, sizeof user) == 0 &&
               std::memcmp(&server, &o.server, sizeof server) == 0 && users == o.users && reqTable == o.reqTable &&
               reqChair == o.reqChair && handLabel == o.handLabel && matchStatus == o.matchStatus &&
               matchWaiting == o.matchWaiting;
    }
};

// One record that must be refused. The codes are written as plain numbers, and name is what a
// failure prints.
struct RefusedCase {
    const char* name;
    int main, sub;
    Bytes body;
};

TEST_F(ServerItemTest, ShortAndMalformedRecordsAreRefusedAndChangeNothing) {
    // The player sits at a table of a room with the leave rule, so there is a seat, a status and a
    // second user to lose if a bad record were partly applied. Under this rule a player taken off
    // the table closes the room.
    LogOn(SR_LEAVE_ROOM_ON_STAND, {{kMyUserID, "me", 1, 2, US_SIT}, {7, "other", 1, 3, US_SIT}});
    // Builds a whole score record and takes off its last byte, leaving the 27 bytes of the case
    // below: one byte too few must be enough for a refusal.
    Bytes shortScore = UserScore(kMyUserID, 5);
    shortScore.pop_back();
    // The hand label message is 4 bytes and a 19-byte field, 23 in all. This body has 23 letters
    // and a zero, 24 bytes, so it is refused for its length although it is terminated.
    Bytes longTable(23, 'x');
    longTable.push_back(0);
    // Several lengths sit right at a limit. The table information announces 3 pairs, which need 2
    // + 3 * 2 = 8 bytes, but carries 6. The 8-byte user status has ID, table and chair but no
    // status byte. The bodies of 1009 bytes are one more than the 1008 accepted in
    // GameFrameMessagesWaitForTheConfiguredKernel.
    const RefusedCase cases[] = {
        {"logon failure of 3 bytes", 1, 101, Bytes(3, 0)},
        {"update notice of 14 bytes", 1, 200, Bytes(14, 1)},
        {"empty request failure", 2, 103, Bytes()},
        {"server configuration of 9 bytes", 3, 101, Bytes(9, 0xFF)},
        {"user right of 3 bytes", 3, 104, Bytes(3, 0xFF)},
        {"table information of 1 byte", 4, 100, Bytes(1, 0)},
        {"table information announcing more pairs than it has", 4, 100, Body().u16(3).u8(1).u8(1).u8(1).u8(1)},
        {"hand label of 22 bytes", 4, 101, Bytes(22, 'a')},
        {"hand label of 24 bytes", 4, 101, longTable},
        {"match fee of 3 bytes", 7, 400, Bytes(3, 1)},
        {"match fee of 5 bytes", 7, 400, Bytes(5, 1)},
        {"match numbers of 7 bytes", 7, 401, Bytes(7, 1)},
        {"empty match status", 7, 406, Bytes()},
        {"match status of 2 bytes", 7, 406, Bytes(2, 1)},
        {"system message of 3 bytes", 1000, 1, Body().u16(SMT_CLOSE_ROOM).u8(0)},
        {"action message of 5 bytes", 1000, 2, Body().u16(SMT_CLOSE_ROOM).u16(0).u8(0)},
        {"user enter of 59 bytes", 2, 100, Bytes(59, 0)},
        {"user status of 8 bytes", 2, 101, Body().u32(kMyUserID).u16(INVALID_TABLE).u16(INVALID_CHAIR)},
        {"user score of 27 bytes", 2, 102, shortScore},
        {"game frame body of 1009 bytes", 101, 100, Bytes(1009, 0)},
        {"game body of 1009 bytes", 100, 1, Bytes(1009, 0)},
        {"wait-distribute of 1009 bytes", 2, 12, Bytes(1009, 0)},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, so a state change is reported under the case that made it. The
        // recorded sink calls are not cleared between cases, so a stray call also fails the cases
        // after it.
        const Snapshot before = Snapshot::Of(item);
        EXPECT_FALSE(Read(c.main, c.sub, c.body));
        EXPECT_TRUE(Snapshot::Of(item) == before);
        EXPECT_EQ(scene.joined(), "");
        EXPECT_TRUE(text.calls.empty());
    }
}

TEST_F(ServerItemTest, UnknownCommandsAreAcceptedAndIgnored) {
    LogOn();
    const Snapshot before = Snapshot::Of(item);
    // The first element spells out std::pair because it alone fixes the type of the list; the bare
    // braces after it are converted to that type. The list mixes unknown sub codes under main
    // codes used elsewhere, such as 1/9 and 2/303, with pairs like 42/42.
    for (auto [main, sub] : {std::pair{1, 9}, {2, 303}, {2, 305}, {2, 404}, {3, 99}, {5, 1}, {6, 3}, {7, 999},
                             {1000, 3}, {42, 42}}) {
        // The answer must be true, since false is the answer for a malformed record. The body of
        // four 0xEE bytes would leave a trace in the snapshot if a handler took it for data.
        EXPECT_TRUE(Read(main, sub, Bytes(4, 0xEE))) << main << "/" << sub;
    }
    EXPECT_TRUE(Snapshot::Of(item) == before);
    EXPECT_EQ(scene.joined(), "");
}

// Walks the whole logon by hand from ServiceIdle. Success alone is not yet service: IsService()
// turns true only with the logon finish, after the configuration and the player's record have
// arrived.
TEST_F(ServerItemTest, LogonMessagesMoveTheStatusAndReachTheScene) {
    EXPECT_EQ(item->GetServiceStatus(), ServiceIdle);
    EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS));
    EXPECT_EQ(item->GetServiceStatus(), ServiceLoggedOn);
    EXPECT_FALSE(item->IsService());
    EXPECT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_COLUMN));
    EXPECT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, ConfigServer(12, 4, 2, 0x40)));
    EXPECT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_PROPERTY));
    EXPECT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_USER_RIGHT, Body().u32(3)));
    EXPECT_TRUE(Read(MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({kMyUserID, "me"})));
    EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_FINISH));
    EXPECT_TRUE(item->IsService());
    // The scene hears the messages in the order of arrival, one call for each. User 5001 is the
    // player, whose entry is reported like that of other users.
    EXPECT_EQ(scene.joined(),
              "logonsuccess configcolumn configserver configproperty configright configfinish userenter:5001 logonfinish");

    const tagServerAttribute& server = item->GetServerAttribute();
    // The values follow the arguments of ConfigServer above: 12 tables, 4 chairs, server type 2,
    // rule 0x40. The table view takes its table count from the same message.
    EXPECT_EQ(server.wTableCount, 12);
    EXPECT_EQ(server.wChairCount, 4);
    EXPECT_EQ(server.wServerType, 2);
    EXPECT_EQ(server.dwServerRule, 0x40u);
    EXPECT_EQ(item->GetTableViewFrame().GetTableCount(), 12);
    const tagUserAttribute& user = item->GetUserAttribute();
    EXPECT_EQ(user.dwUserID, kMyUserID);
    EXPECT_EQ(user.wTableID, INVALID_TABLE);
    EXPECT_EQ(user.wChairID, INVALID_CHAIR);
    // The right arrived with the configuration, before the player's own record. Taking over the ID
    // and the seat from that record must not wipe it.
    EXPECT_EQ(user.dwUserRight, 3u);
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kMyUserID);
    EXPECT_EQ(item->GetMeChairID(), INVALID_CHAIR);
}

TEST_F(ServerItemTest, LogonFailureGivesCodeAndText) {
    // The code travels as 32 unsigned bits and is read as signed, so 0xFFFFFFF9 comes out as -7.
    // The text starts right after these 4 bytes.
    EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, Body().u32(static_cast<uint32_t>(-7)).raw("Room full").u8(0)));
    // Without a terminator the text ends with the body.
    EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, Body().u32(3).raw("cut")));
    // Four bytes are the shortest accepted body: a code with an empty text. The 3-byte body of the
    // refused cases is below that.
    EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, Body().u32(4)));
    EXPECT_EQ(scene.joined(), "logonfailure:-7:Room full logonfailure:3:cut logonfailure:4:");
}

struct UpdateCase {
    // The three flag bytes in the order they have in the message.
    uint8_t plaza, game, advise;
    const char* expected;  // "" when nothing is reported
};

// The flags are looked at in the order plaza, game, advise, and the first one equal to 1 decides:
// 1,1,1 reports the plaza only. The value 2 does not count as set, so 2,2,2 reports nothing. A
// required update is reported as update:1, an advised one as update:0.
TEST_F(ServerItemTest, UpdateNoticeReportsTheFirstFlagOnly) {
    const std::string advise = std::string("update:0:") + "“”已经更新了，我们强烈建议您进行更新，现在进行更新吗？";
    const std::string plaza = std::string("update:1:") + kRoomPlazaUpdatedText;
    const std::string game = std::string("update:1:") + kRoomGameUpdatedText;
    // The cases hold pointers into the three strings above, so those strings must outlive the
    // table and stay unchanged.
    const UpdateCase cases[] = {
        {1, 0, 1, plaza.c_str()}, {1, 1, 1, plaza.c_str()}, {0, 1, 1, game.c_str()},
        {0, 0, 1, advise.c_str()}, {0, 0, 0, ""},           {2, 2, 2, ""},
    };
    for (const UpdateCase& c : cases) {
        scene.calls.clear();
        // A reported update leaves the status at ServiceNetworkDown, so each case logs on again
        // first. This also puts "logonsuccess" in front of the expected calls.
        ASSERT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS));
        // Three flags and 12 further bytes make 15, the length the handler needs; the refused case
        // has 14.
        EXPECT_TRUE(Read(MDM_GR_LOGON, SUB_GR_UPDATE_NOTIFY, Body().u8(c.plaza).u8(c.game).u8(c.advise).zeros(12)));
        const bool reported = *c.expected != '\0';
        EXPECT_EQ(scene.joined(), std::string("logonsuccess") + (reported ? " " : "") + c.expected);
        EXPECT_EQ(item->GetServiceStatus(), reported ? ServiceNetworkDown : ServiceLoggedOn);
    }
}

// One system message type under one room rule, with its two independent effects: closes for the
// room being closed, prompts for the text reaching the text sink.
struct SystemCase {
    const char* name;
    uint16_t type;
    uint32_t rule;
    bool closes;
    bool prompts;
};

// The type is a set of bits, so one message can prompt and close at once. Closing the room or the
// link works under any rule tried here, while the end of the game closes the room only under
// SR_LEAVE_ROOM_ON_STAND.
TEST_F(ServerItemTest, SystemMessagesCloseTheRoomByTypeAndRule) {
    const SystemCase cases[] = {
        {"end game without the leave rule", SMT_CLOSE_GAME, 0, false, false},
        {"end game with the leave rule", SMT_CLOSE_GAME, SR_LEAVE_ROOM_ON_STAND, true, false},
        {"close room", SMT_CLOSE_ROOM, 0, true, false},
        {"close link", SMT_CLOSE_LINK, 0, true, false},
        {"prompt", SMT_PROMPT, SR_LEAVE_ROOM_ON_STAND, false, true},
        {"prompt and close room", SMT_PROMPT | SMT_CLOSE_ROOM, 0, true, true},
        {"table text only", SMT_TABLE, SR_LEAVE_ROOM_ON_STAND, false, false},
    };
    for (const SystemCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that closes the room leaves an item without player and users, so each case starts
        // from a new one. The new item knows no sinks, which is why both are attached again before
        // LogOn.
        DestroySingletons();
        item = static_cast<CServerItem*>(IServerItem::create());
        item->SetServerItemSink(&scene);
        item->SetStringMessageSink(&text);
        LogOn(c.rule);
        EXPECT_TRUE(Read(MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE, SystemMessage(c.type, u"Bye now")));
        // The text of the message becomes the reason given with serverclose. Without a close the
        // scene hears nothing, even when the text was prompted.
        EXPECT_EQ(scene.joined(), c.closes ? "serverclose:Bye now" : "");
        EXPECT_EQ(item->GetServiceStatus(), c.closes ? ServiceNetworkDown : ServiceServing);
        EXPECT_EQ(text.calls.size(), c.prompts ? 1u : 0u);
        if (c.prompts) {
            EXPECT_EQ(text.calls[0], "prompt:1:Bye now");
        }
        // The closed room forgets its users and the player.
        if (c.closes) {
            EXPECT_EQ(item->GetMeUserItem(), nullptr);
            EXPECT_EQ(item->GetPlazaUserManager()->GetActiveUserCount(), 0u);
        }
    }
}

TEST_F(ServerItemTest, ActionMessageClosesOnlyForTheRoomAndLinkTypes) {
    LogOn();
    // The second word is the text length in 16-bit units, 2 for "hi". With rule 0 the end of the
    // game leaves the room in service, as it does for a system message.
    EXPECT_TRUE(Read(MDM_CM_SYSTEM, SUB_CM_ACTION_MESSAGE, Body().u16(SMT_CLOSE_GAME).u16(2).u16(0).units(u"hi")));
    EXPECT_EQ(item->GetServiceStatus(), ServiceServing);
    // A length beyond the body is not read.
    EXPECT_TRUE(Read(MDM_CM_SYSTEM, SUB_CM_ACTION_MESSAGE, Body().u16(SMT_CLOSE_LINK).u16(500).u16(0)));
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    // Unlike a system message of the same type, the action message takes the service down without
    // a serverclose call to the scene.
    EXPECT_EQ(scene.joined(), "");
}

TEST_F(ServerItemTest, RequestFailureTextStartsAtTheFirstByte) {
    LogOn();
    // There is no code in front of the text, in contrast to the logon failure. The text ends at
    // the first zero byte, so "junk" is not shown.
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, Body().raw("Seat taken").u8(0).raw("junk")));
    EXPECT_EQ(scene.joined(), "requestfailure:Seat taken");
    EXPECT_EQ(item->GetRequestTableID(), INVALID_TABLE);
    EXPECT_EQ(item->GetRequestChairID(), INVALID_CHAIR);
}

// The answer to a failed request depends on how the seat was asked for. After a quick sit-down the
// leave rule turns the failure into a close with its text as the reason; without the rule the
// scene gets no call, not even the requestfailure seen in the test before.
TEST_F(ServerItemTest, RequestFailureAfterAQuickSitDown) {
    for (uint32_t rule : {0u, SR_LEAVE_ROOM_ON_STAND}) {
        SCOPED_TRACE(rule);
        DestroySingletons();
        item = static_cast<CServerItem*>(IServerItem::create());
        item->SetServerItemSink(&scene);
        LogOn(rule);
        item->PerformQuickSitDown();
        // The flag is set by the request itself, with no connection behind it, and has to be
        // cleared by the failure. If it stayed set, a later ordinary failure would be handled as a
        // quick sit-down.
        EXPECT_TRUE(item->IsQuickSitDown());
        EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_REQUEST_FAILURE, Body().raw("No seat").u8(0)));
        EXPECT_FALSE(item->IsQuickSitDown());
        EXPECT_EQ(scene.joined(), rule ? "serverclose:No seat" : "");
        EXPECT_EQ(item->GetServiceStatus(), rule ? ServiceNetworkDown : ServiceServing);
    }
}

TEST_F(ServerItemTest, ConnectRefusals) {
    // A closed room (server ID 0): status idle, the closed-room text.
    CGameServerItem closed;
    // The ID is what marks the room as closed; the refusal comes with a prompt and before any
    // connection is tried.
    closed.m_GameServer.wServerID = 0;
    EXPECT_FALSE(item->ConnectServer(&closed, 0, 0));
    EXPECT_EQ(item->GetServiceStatus(), ServiceIdle);
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0], std::string("prompt:1:") + kRoomClosedText);
    EXPECT_FALSE(item->ConnectServer(nullptr, 0, 0));

    // Nothing listens: the connect-failure text, the status stays.
    CGameServerItem* room = AddRoom(2001, 7, 1);
    text.calls.clear();
    // The room is at port 1, where nothing answers. The values 5 and 6 are there to be recognised
    // below as the AV server's port and address.
    EXPECT_FALSE(item->ConnectServer(room, 5, 6));
    EXPECT_EQ(item->GetServiceStatus(), ServiceIdle);
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0], std::string("prompt:1:") + kRoomConnectFailedText);
    // The room's attributes were taken.
    EXPECT_EQ(item->GetServerAttribute().wServerID, 7);
    EXPECT_EQ(item->GetServerAttribute().wKindID, 2001);
    EXPECT_EQ(item->GetServerAttribute().wAVServerPort, 5);
    EXPECT_EQ(item->GetServerAttribute().dwAVServerAddr, 6u);
    EXPECT_STREQ(item->GetServerAttribute().szServerName, "Test room");
    EXPECT_EQ(item->OnGetGameServer().wServerID, 7);

    // While logged on a second connect is refused with the still-open text.
    ASSERT_TRUE(Read(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS));
    text.calls.clear();
    // The refusal hangs on the service status alone: the logon success was fed by hand and no
    // socket is open.
    EXPECT_FALSE(item->ConnectServer(room, 0, 0));
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0], std::string("prompt:1:") + kRoomNotClosedText);
}

TEST_F(ServerItemTest, LinkLossAndSocketErrors) {
    LogOn();
    // This error code gives no text, while the connection reset below gives an alert. Neither one
    // changes the status: an error report does not end the service, the shut event does.
    item->onEventTCPSocketError(10053);
    EXPECT_TRUE(text.calls.empty());
    item->onEventTCPSocketError(kSocketErrorConnectionReset);
    ASSERT_EQ(text.calls.size(), 1u);
    EXPECT_EQ(text.calls[0], std::string("alert:") + kRoomSocketResetText);
    EXPECT_EQ(item->GetServiceStatus(), ServiceServing);

    item->onEventTCPSocketShut();
    EXPECT_EQ(scene.joined(), std::string("serverclose:") + kRoomLinkLostText);
    EXPECT_EQ(item->GetServiceStatus(), ServiceNetworkDown);
    // Once down, a later shut says nothing more, and a second disconnect is refused.
    item->onEventTCPSocketShut();
    EXPECT_EQ(scene.calls.size(), 1u);
    // The disconnect answers false because the shut has already taken the service down, so callers
    // cannot use it to get a second serverclose.
    EXPECT_FALSE(item->IntermitConnect(true));
}

TEST_F(ServerItemTest, HandLabelAndMatchMessages) {
    LogOn();
    // The first 4 bytes are passed over and the label is read from the 19-byte field behind them.
    EXPECT_TRUE(Read(MDM_GR_STATUS, SUB_GR_TABLE_STATUS, Body().zeros(4).text("20261223-17", 19)));
    EXPECT_EQ(CParameterGlobal::shared()->GetHandLabel(), "20261223-17");
    // A label filling its field without a terminator is cut at the field.
    EXPECT_TRUE(Read(MDM_GR_STATUS, SUB_GR_TABLE_STATUS, Body().zeros(4).raw(std::string(19, '9'))));
    // All 19 characters are kept, so the reader must stop at the field's end by itself and not
    // look for a terminator.
    EXPECT_EQ(CParameterGlobal::shared()->GetHandLabel(), std::string(19, '9'));

    // The number waiting comes first and the total second: 3 of 40.
    EXPECT_TRUE(Read(MDM_GR_MATCH, SUB_GR_MATCH_NUM, Body().u32(3).u32(40)));
    EXPECT_EQ(item->GetTableViewFrame().GetMatchWaitting(), 3u);
    EXPECT_EQ(item->GetTableViewFrame().GetMatchTotal(), 40u);
    EXPECT_TRUE(Read(MDM_GR_MATCH, SUB_GR_MATCH_STATUS, Body().u8(2)));
    EXPECT_EQ(item->GetTableViewFrame().GetMatchStatus(), 2);

    // A fee of 0 asks nothing; a fee asks with style 12.
    EXPECT_TRUE(Read(MDM_GR_MATCH, SUB_GR_MATCH_FEE, Body().u32(0)));
    EXPECT_TRUE(text.calls.empty());
    EXPECT_TRUE(Read(MDM_GR_MATCH, SUB_GR_MATCH_FEE, Body().u32(500)));
    ASSERT_EQ(text.calls.size(), 1u);
    // The prompt carries the fee from the message as a plain decimal number.
    EXPECT_EQ(text.calls[0], "prompt:12:参赛将扣除报名费 500 游戏币，确认要参赛吗？");

    // The description is longer than a body: the texts that fit are kept, cut to their fields.
    Body desc;
    // Each text takes 64 units of 2 bytes. The title has 22 units, so 42 zero units fill it up to
    // 128 bytes; zeros() counts bytes, hence the factor 2.
    desc.units(u"Spring cup, long title").zeros(2 * (64 - 22));
    for (int i = 1; i < 4; ++i) desc.units(u"T").zeros(2 * 63);
    desc.units(u"First round").zeros(2 * (64 - 11));
    for (int i = 0; i < 2; ++i) desc.units(u"D").zeros(2 * 63);
    // Four titles and three descriptions make 7 * 128 = 896 bytes. A fourth description would
    // bring the body to 1024 and over this limit, so it is left out.
    ASSERT_LT(desc.size(), 1023u);
    EXPECT_TRUE(Read(MDM_GR_MATCH, SUB_GR_MATCH_DESC, desc));
    EXPECT_STREQ(item->GetMatchTitle(0), "Spring cup, lon");  // 15 bytes and the terminator
    EXPECT_STREQ(item->GetMatchTitle(3), "T");
    EXPECT_STREQ(item->GetMatchDescribe(0), "First round");
    EXPECT_STREQ(item->GetMatchDescribe(2), "D");
    // The description that was not in the body reads as empty, not as leftover bytes.
    EXPECT_STREQ(item->GetMatchDescribe(3), "");
}

TEST_F(ServerItemTest, TableInformationIsAccepted) {
    LogOn();
    // Two pairs after the count make 6 bytes, just what the count announces. A count of 0 with no
    // pairs, as below, is complete too.
    EXPECT_TRUE(Read(MDM_GR_STATUS, SUB_GR_TABLE_INFO, Body().u16(2).u8(1).u8(0).u8(0).u8(1)));
    EXPECT_TRUE(Read(MDM_GR_STATUS, SUB_GR_TABLE_INFO, Body().u16(0)));
}

// --- users --------------------------------------------------------------------------------------

TEST_F(ServerItemTest, WithheldDetailsInAHiddenRoom) {
    // No users are entered by LogOn, so that the player and the others can be given their scores
    // and ranks here. The player comes first, because the player's own rank also decides what is
    // shown of the others.
    LogOn(SR_HIDE_USER_INFO, {});
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({kMyUserID, "me", INVALID_TABLE, INVALID_CHAIR, US_FREE, 900})));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({7, "stranger", 1, 2, US_SIT, 300})));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({8, "admin", 1, 3, US_SIT, 400, 9})));

    IClientUserItem* me = item->SearchUserByUserID(kMyUserID);
    IClientUserItem* stranger = item->SearchUserByUserID(7);
    IClientUserItem* admin = item->SearchUserByUserID(8);
    ASSERT_TRUE(me && stranger && admin);
    EXPECT_EQ(item->GetMeUserItem(), me);
    EXPECT_STREQ(me->GetNickName(), "me");
    EXPECT_EQ(me->GetUserScore(), 900);
    EXPECT_EQ(me->GetGameID(), kMyUserID + 100000);

    // Name, under-write, score, game ID, win count and face are blanked when the record is taken
    // in. The seat and the status are kept: user 7 is still found at table 1, chair 2.
    EXPECT_STREQ(stranger->GetNickName(), "");
    EXPECT_STREQ(stranger->GetUnderWrite(), "");
    EXPECT_EQ(stranger->GetUserScore(), 0);
    EXPECT_EQ(stranger->GetGameID(), 0u);
    EXPECT_EQ(stranger->GetUserWinCount(), 0u);
    EXPECT_EQ(stranger->GetFaceID(), 0);
    EXPECT_EQ(stranger->GetGender(), 1);
    EXPECT_EQ(stranger->GetMemberOrder(), 2);
    EXPECT_EQ(stranger->GetTableID(), 1);
    EXPECT_EQ(stranger->GetChairID(), 2);
    EXPECT_EQ(stranger->GetUserStatus(), US_SIT);
    EXPECT_EQ(stranger->GetGroupID(), 7u);

    // A privileged user is shown whole.
    EXPECT_STREQ(admin->GetNickName(), "admin");
    EXPECT_EQ(admin->GetUserScore(), 400);

    // The stranger's score updates are dropped, the others' applied.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(7, 55)));
    // The update was accepted, yet the score stays 0; applying it would disclose through an update
    // what was withheld at entry.
    EXPECT_EQ(stranger->GetUserScore(), 0);
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(8, -55)));
    EXPECT_EQ(admin->GetUserScore(), -55);
}

TEST_F(ServerItemTest, PrivilegedPlayerSeesEveryoneInAHiddenRoom) {
    LogOn(SR_HIDE_USER_INFO, {});
    UserSpec me{kMyUserID, "me"};
    // A master order other than 0 on the player's side lifts the hiding, for the entry record as
    // well as for later scores.
    me.masterOrder = 1;
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter(me)));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({7, "stranger", 1, 2, US_SIT, 300})));
    EXPECT_STREQ(item->SearchUserByUserID(7)->GetNickName(), "stranger");
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(7, 55)));
    EXPECT_EQ(item->SearchUserByUserID(7)->GetUserScore(), 55);
}

// One room kind with the two words of the user record that take part in the rule. The user is
// always 7 with master order 9, so the result tells which of the two became the group ID.
struct GroupCase {
    uint16_t kind;
    uint32_t wordA, wordB;
    uint32_t expected;  // for user 7 with master order 9
};

TEST_F(ServerItemTest, GroupIDRule) {
    // The first row gets the master order: the kinds 2000, 2001, 2003 and 2005 with at least one
    // word other than 0. The second row gets the user ID, either because both words are 0 or
    // because the kind, such as 2002 or 2004, is not one of those.
    const GroupCase cases[] = {
        {2000, 1, 0, 9}, {2001, 0, 1, 9}, {2003, 5, 5, 9}, {2005, 1, 0, 9},
        {2000, 0, 0, 7}, {2002, 1, 1, 7}, {1000, 1, 0, 7}, {2004, 0, 3, 7},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.kind);
        DestroySingletons();
        item = static_cast<CServerItem*>(IServerItem::create());
        CGameServerItem room;
        room.m_GameServer.wKindID = c.kind;
        room.m_GameServer.wServerID = 3;
        // The kind has to be known before users enter, since the group ID is worked out at entry.
        // The configuration message read by LogOn must leave the kind as it is.
        item->SetServerAttribute(&room, 0, 0);
        LogOn();
        UserSpec u{7, "other"};
        u.masterOrder = 9;
        u.wordA = c.wordA;
        u.wordB = c.wordB;
        ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter(u)));
        EXPECT_EQ(item->SearchUserByUserID(7)->GetGroupID(), c.expected);
    }
}

TEST_F(ServerItemTest, UserEnterDescribeItems) {
    LogOn();
    Body body;
    // Describe items follow the fixed record, each with a 16-bit length, a 16-bit code and its
    // data. An item that cannot be taken is stepped over by its length, so "club" and the second
    // nickname are still found behind the oversized one.
    body.bytes(UserEnter({7, ""}))        // carries the under-write "hello"
        .item(5, "skipped")              // codes outside 10-12 are passed over
        .item(DTP_GR_NICK_NAME, std::string(33, 'L'))  // longer than the field: not taken
        .item(DTP_GR_GROUP_NAME, "club")
        .item(DTP_GR_NICK_NAME, std::string(32, 'N'))  // fills the field: its last byte is cut
        .u16(10).u16(DTP_GR_UNDER_WRITE).raw("ab");    // truncated: ends the scan
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, body));
    IClientUserItem* user = item->SearchUserByUserID(7);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(std::string(user->GetNickName()), std::string(31, 'N'));
    EXPECT_STREQ(user->GetGroupName(), "club");
    // The last item announces 10 bytes but has 2. It is dropped whole, so the under-write from the
    // fixed record survives instead of being replaced by "ab".
    EXPECT_STREQ(user->GetUnderWrite(), "hello");

    // A describe code 0 ends the scan.
    Body ended;
    // Length 0 and code 0 form the end mark; the nickname behind it is well formed but must not be
    // read.
    ended.bytes(UserEnter({8, ""})).u16(0).u16(0).item(DTP_GR_NICK_NAME, "late");
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, ended));
    EXPECT_STREQ(item->SearchUserByUserID(8)->GetNickName(), "");
}

TEST_F(ServerItemTest, KnownUserIsNotRefreshed) {
    LogOn(0, {{kMyUserID, "me"}, {7, "first", INVALID_TABLE, INVALID_CHAIR, US_FREE, 10}});
    // The message is accepted, but a user already in the list keeps name, score and seat, and the
    // scene is not told. Changes to known users come through the status and score messages.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({7, "second", 1, 1, US_SIT, 99})));
    IClientUserItem* user = item->SearchUserByUserID(7);
    EXPECT_STREQ(user->GetNickName(), "first");
    EXPECT_EQ(user->GetUserScore(), 10);
    EXPECT_EQ(user->GetTableID(), INVALID_TABLE);
    EXPECT_EQ(item->GetPlazaUserManager()->GetActiveUserCount(), 2u);
    EXPECT_EQ(scene.joined(), "");
}

TEST_F(ServerItemTest, ScoreOfThePlayerMovesTheGlobalScore) {
    LogOn(0, {{kMyUserID, "me", INVALID_TABLE, INVALID_CHAIR, US_FREE, 300}, {7, "other"}});
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore = 1000;
    // The global score moves by the difference and is not set to the room's score: from 300 to 250
    // is -50, so 1000 becomes 950.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(kMyUserID, 250)));
    EXPECT_EQ(CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore, 950);
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(7, -20)));
    EXPECT_EQ(CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore, 950);
    EXPECT_EQ(item->SearchUserByUserID(7)->GetUserScore(), -20);
    // Unknown users are accepted and ignored.
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(99, 5)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(99, 1, 1, US_SIT)));
    // Only the two users that exist give an update; the messages for user 99 leave no call.
    EXPECT_EQ(scene.joined(), "userupdate:5001 userupdate:7");
}

TEST_F(ServerItemTest, LeavingUsersAreForgottenAndThePlayerIsNotReplaced) {
    // The room is put in the server list as well, because the online count checked below is kept
    // there. The item finds it by server ID 3.
    AddRoom(2001, 3, 1);
    CGameServerItem room;
    room.m_GameServer.wServerID = 3;
    item->SetServerAttribute(&room, 0, 0);
    LogOn(0, {{kMyUserID, "me"}, {7, "other"}, {8, "third"}});
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(7, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    EXPECT_EQ(item->SearchUserByUserID(7), nullptr);
    // Three users entered and one left, so the list shows 2.
    EXPECT_EQ(CServerListData::shared()->SearchGameServer(3)->m_GameServer.dwOnLineCount, 2u);

    // The player's own record leaving: "me" must not keep the recycled record, and the next
    // user to enter (who takes it) does not become the player.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    // The pointer to the player is cleared together with the record, and the chair falls back to
    // INVALID_CHAIR.
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeChairID(), INVALID_CHAIR);
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({9, "newcomer"})));
    EXPECT_EQ(item->GetMeUserItem(), nullptr);
    // The player coming back is the player again.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({kMyUserID, "me"})));
    ASSERT_NE(item->GetMeUserItem(), nullptr);
    EXPECT_EQ(item->GetMeUserItem()->GetUserID(), kMyUserID);
    EXPECT_EQ(scene.joined(), "userdelete:7 userdelete:5001 userenter:9 userenter:5001");
}

TEST_F(ServerItemTest, PropertyEffectSetsTheMemberOrder) {
    LogOn(0, {{kMyUserID, "me"}, {7, "other"}});
    // The body is the user ID and one byte with the new order.
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_PROPERTY_EFFECT, Body().u32(7).u8(5)));
    EXPECT_EQ(item->SearchUserByUserID(7)->GetUserInfo()->dwMemberOrder, 5u);
    // Short, unknown, and the read-only messages are accepted.
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_PROPERTY_EFFECT, Body().u32(7)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_PROPERTY_EFFECT, Body().u32(99).u8(1)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_INVITE, Body().u16(1).u32(7)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_PROPERTY_SUCCESS, Bytes(12, 1)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_PROPERTY_FAILURE, Body().u16(1).u32(2).units(u"no")));
    EXPECT_EQ(scene.joined(), "");
}

TEST_F(ServerItemTest, UserTextsGoToTheTextSinkWhenAsked) {
    LogOn(0, {{kMyUserID, "me"}});
    // Switched on after LogOn, so the two texts below belong to user 7 and not to the player's own
    // entry.
    CParameterGlobal::shared()->m_bNotifyUserInOut = true;
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_ENTER, UserEnter({7, "other"})));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(7, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    ASSERT_EQ(text.calls.size(), 2u);
    EXPECT_EQ(text.calls[0], "enter:other");
    EXPECT_EQ(text.calls[1], "leave:other");
}

// --- the relay to the kernel ----------------------------------------------------------------------

TEST_F(ServerItemTest, GameFrameMessagesWaitForTheConfiguredKernel) {
    LogOn(0, {{kMyUserID, "me"}});
    // No kernel: dropped, accepted.
    EXPECT_TRUE(Read(MDM_GF_GAME, 1, Bytes(4, 1)));
    // A kernel that is not configured yet: dropped too.
    IClientKernel* kernel = IClientKernel::create();
    // Having a sink is not enough: until Init() succeeds, IsGameReady() is false and game messages
    // are dropped.
    kernel->SetClientKernelSink(&scene.game);
    EXPECT_TRUE(Read(MDM_GF_GAME, 1, Bytes(4, 1)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_WAIT_DISTRIBUTE));
    EXPECT_EQ(scene.game.joined(), "");
    EXPECT_FALSE(item->IsGameReady());

    ASSERT_TRUE(kernel->Init());
    EXPECT_TRUE(item->IsGameReady());
    // The messages dropped before are not kept and delivered later; the game client sees only its
    // setup.
    EXPECT_EQ(scene.game.joined(), "setup");
    scene.game.calls.clear();
    scene.game.gameAnswer = false;
    // 1008 bytes is the largest body that gets through. A false from the game client therefore
    // looks the same to the caller as a refusal for length.
    EXPECT_FALSE(Read(MDM_GF_GAME, 7, Bytes(1008, 2)));  // the game client's answer is the result
    scene.game.gameAnswer = true;
    EXPECT_TRUE(Read(MDM_GF_GAME, 7, Bytes(3, 2)));
    EXPECT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_WAIT_DISTRIBUTE, Bytes(2, 0)));
    EXPECT_EQ(scene.game.joined(), "game:7:1008 game:7:3 wait:1");
}

TEST_F(ServerItemTest, ArrivalAtATableWithoutAKernelThatCannotBeMade) {
    LogOn(0, {{kMyUserID, "me"}});
    scene.kernelAllowed = false;
    // Being seated at a table makes the item ask the scene for a kernel, and the scene declines
    // here.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, 4, 1, US_SIT)));
    EXPECT_TRUE(scene.has("createkernel"));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_FALSE(item->IsGameReady());
    // Without a kernel the item does not record the seat as its own, although the server reported
    // table 4.
    EXPECT_EQ(item->GetUserAttribute().wTableID, INVALID_TABLE);
}

TEST_F(ServerItemTest, TableChangesReachTheKernel) {
    LogOn(0, {{kMyUserID, "me"}, {7, "seven", 1, 2, US_SIT}, {8, "eight", 3, 0, US_SIT}});
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, 1, 0, US_SIT)));
    ASSERT_NE(IClientKernel::get(), nullptr);
    EXPECT_EQ(scene.count("createkernel"), 1u);
    // The kernel gets the player first, then the others of table 1, and is set up last, so the
    // game client knows its table when setup runs. User 8 is at table 3 and missing. The last
    // digit of a call is 1 for an onlooker and 0 for a seated user.
    EXPECT_EQ(scene.game.joined(), "wait:0 enter:5001:0 enter:7:0 setup");
    EXPECT_EQ(item->GetUserAttribute().wTableID, 1);
    EXPECT_EQ(item->GetUserAttribute().wChairID, 0);
    scene.game.calls.clear();

    // A seated user turning onlooker in place is a status update, not a new user.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(7, 1, 2, US_LOOKON)));
    // Scores and companions at the table go to the kernel, those elsewhere do not.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(7, 70)));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_SCORE, UserScore(8, 80)));
    // A user arriving at the table enters the kernel; one leaving the room leaves it.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, INVALID_TABLE, INVALID_CHAIR, US_FREE)));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, 1, 3, US_SIT)));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(8, INVALID_TABLE, INVALID_CHAIR, US_NULL)));
    // User 8 leaves no trace while away from table 1: neither the score of 80 nor getting up from
    // table 3 is passed on. User 7 is reported with 1 after turning onlooker.
    EXPECT_EQ(scene.game.joined(), "status:7:1 score:7:1 enter:8:0 leave:8:0");
    EXPECT_EQ(IClientKernel::get()->SearchUserByUserID(7)->GetUserScore(), 70);

    // The player standing up resets the game client and ends the seat request.
    scene.game.calls.clear();
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, INVALID_TABLE, INVALID_CHAIR, US_FREE)));
    // Standing up resets the game client instead of closing it, and without the leave rule the
    // player remains in the room.
    EXPECT_EQ(scene.game.joined(), "reset");
    EXPECT_EQ(item->GetServiceStatus(), ServiceServing);
    EXPECT_EQ(item->GetRequestTableID(), INVALID_TABLE);
}

TEST_F(ServerItemTest, ThePlayerWhoStoodUpAndLooksOnIsNoLongerSeatedInTheKernel) {
    LogOn(0, {{kMyUserID, "me"}, {7, "seven", 1, 2, US_SIT}});
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, 1, 0, US_SIT)));
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, INVALID_TABLE, INVALID_CHAIR, US_FREE)));
    // The player returns to the same table and chair, but as an onlooker. The kernel must move the
    // player to its onlooker list and not keep the entry from the first sitting.
    ASSERT_TRUE(Read(MDM_GR_USER, SUB_GR_USER_STATUS, UserStatus(kMyUserID, 1, 0, US_LOOKON)));
    IClientKernel* kernel = IClientKernel::get();
    ASSERT_NE(kernel, nullptr);
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_TRUE(kernel->IsLookonMode());
    EXPECT_EQ(kernel->EnumLookonUserItem(0), kernel->GetMeUserItem());
    EXPECT_EQ(kernel->SearchUserByUserID(kMyUserID), kernel->GetMeUserItem());
    // Each chair is searched, not just chair 0, since a leftover entry could be stored under
    // another slot.
    for (unsigned short slot = 0; slot < MAX_CHAIR; ++slot) {
        if (IClientUserItem* seated = kernel->GetTableUserItem(slot)) {
            EXPECT_NE(seated->GetUserID(), kMyUserID) << slot;
        }
    }
}

TEST_F(ServerItemTest, AutoJoinMakesTheKernelOnce) {
    LogOn(0, {{kMyUserID, "me"}});
    EXPECT_TRUE(item->PerformAutoJoin());
    EXPECT_EQ(scene.count("createkernel"), 1u);
    ASSERT_NE(IClientKernel::get(), nullptr);
    // The second call finds the kernel in place, answers true and does not ask the scene again.
    EXPECT_TRUE(item->PerformAutoJoin());
    EXPECT_EQ(scene.count("createkernel"), 1u);

    // Without a sink the game is closed for the player.
    DestroySingletons();
    item = static_cast<CServerItem*>(IServerItem::create());
    // The scene sink is what makes the kernel, so an item without one cannot join and leaves no
    // kernel behind.
    EXPECT_FALSE(item->PerformAutoJoin());
    EXPECT_EQ(IClientKernel::get(), nullptr);
}

TEST_F(ServerItemTest, SingletonReferences) {
    EXPECT_EQ(IServerItem::get(), item);
    EXPECT_EQ(CServerItem::GetExistingSession(), item);
    // This call returns the same object and takes a second reference, next to the one from SetUp.
    // Two destory() calls are therefore needed: the first leaves the object in place, the second
    // removes it.
    EXPECT_EQ(IServerItem::create(), item);
    IServerItem::destory();
    EXPECT_EQ(IServerItem::get(), item);
    IServerItem::destory();
    EXPECT_EQ(IServerItem::get(), nullptr);
    // Both ways of looking up the object must agree that it is gone. From here on item is dangling
    // and must not be used.
    EXPECT_EQ(CServerItem::GetExistingSession(), nullptr);
    IServerItem::destory();  // no reference left: nothing happens
    EXPECT_EQ(IServerItem::get(), nullptr);
}

}  // namespace
