// The game-frame kernel fed directly: the game-frame messages of the table and what reaches
// the game client, the table's users, the ending (also from inside the game client's own
// calls) and the references it holds.
#include "room/ClientKernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RoomConversationPeer.h"
#include "plaza_services/DF.h"

using namespace roomtest;

namespace {

// Feeds the kernel messages and user events by direct calls and checks its state, its return
// values and the calls it makes on two recording sinks. SetUp creates the kernel, attaches the
// sinks and configures it for the player at table 4, chair 1, but enters no user, so a test that
// needs the player's own record enters it first. The game client's calls are compared as one
// string in order, and tests clear the recording between steps so that a string covers one step.
// Several tests end the kernel and create another; from then on the old pointer is invalid and the
// new kernel has no sinks until they are set.
class ClientKernelTest : public RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        kernel = IClientKernel::create();
        kernel->SetClientKernelSink(&game);
        kernel->SetStringMessageSink(&text);
        tagUserAttribute user = {};
        user.dwUserID = kMyUserID;
        user.wTableID = 4;
        user.wChairID = 1;
        tagServerAttribute server = {};
        server.wServerID = 9;
        kernel->OnGFConfigServer(user, server);
    }

    // A room record to hand to the kernel (the kernel copies it).
    IClientUserItem* User(uint32_t userID, uint8_t status, uint16_t chair, uint16_t table = 4) {
        // Records are held through pointers, so the address handed out stays good while the vector
        // grows. The order of calls is the index: the second User call of a test is records[1].
        records.push_back(std::make_unique<CClientUserItem>());
        tagUserInfo* info = records.back()->GetUserInfo();
        info->dwUserID = userID;
        // Game number and nickname are derived from the user number, so a test can search by
        // either: user 8 has game number 108 and the name "user8".
        info->dwGameID = userID + 100;
        std::snprintf(info->szNickName, sizeof info->szNickName, "user%u", userID);
        info->wTableID = table;
        info->wChairID = chair;
        info->cbUserStatus = status;
        return records.back().get();
    }
    bool Frame(int sub, Bytes body = Bytes()) {
        // An empty body goes in as a null pointer with size 0, which is how the tests reach the
        // kernel's handling of messages without data.
        return kernel->OnGFEventSocket(MDM_GF_FRAME, sub, body.empty() ? nullptr : body.data(),
                                       static_cast<int>(body.size()));
    }

    // The kernel is reference counted and shared through IClientKernel, so this pointer does not
    // keep it alive. After an ending, ask IClientKernel::get() instead.
    IClientKernel* kernel = nullptr;
    RecordingGameClient game;
    RecordingTextSink text;
    std::vector<std::unique_ptr<CClientUserItem>> records;
};

TEST_F(ClientKernelTest, WithoutAnOwnRecord) {
    // The table and chair configured in SetUp are not enough: until the player's record has
    // entered, the kernel counts as looking on and reports no chair.
    EXPECT_TRUE(kernel->IsLookonMode());
    EXPECT_EQ(kernel->GetMeChairID(), INVALID_CHAIR);
    EXPECT_EQ(kernel->GetMeUserItem(), nullptr);
    EXPECT_FALSE(kernel->SendUserReady(nullptr, 0));
    EXPECT_FALSE(kernel->SendUserLookon(7, true));
    EXPECT_FALSE(kernel->IsSingleMode());
    // The scene waits for the own record; automatic ready does nothing.
    EXPECT_TRUE(Frame(SUB_GF_GAME_SCENE, Bytes(4, 1)));
    EXPECT_TRUE(Frame(SUB_GF_USER_READY));
    EXPECT_EQ(game.joined(), "");
}

TEST_F(ClientKernelTest, ConfigurationFinishSetsUpTheGameClientOnce) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    kernel->OnGFConfigFinish();
    // The finish is repeated on purpose: the second one must not set up the game client again.
    kernel->OnGFConfigFinish();
    EXPECT_EQ(game.count("setup"), 1u);
    EXPECT_EQ(game.joined(), "wait:0 enter:5001:0 setup");
    EXPECT_TRUE(static_cast<CClientKernel*>(kernel)->IsConfigured());
}

TEST_F(ClientKernelTest, GameStatusIsExactlyTwoBytes) {
    // A value that none of the bodies below contains, so a refused message that still wrote its
    // first byte would be noticed.
    kernel->SetGameStatus(9);
    for (size_t size : {0u, 1u, 3u}) {
        EXPECT_FALSE(Frame(SUB_GF_GAME_STATUS, Bytes(size, 1))) << size;
        EXPECT_EQ(kernel->GetGameStatus(), 9);
        EXPECT_FALSE(kernel->IsAllowLookon());
    }
    // The first byte is the game status, the second whether looking on is allowed.
    EXPECT_TRUE(Frame(SUB_GF_GAME_STATUS, Body().u8(3).u8(1)));
    EXPECT_EQ(kernel->GetGameStatus(), 3);
    EXPECT_TRUE(kernel->IsAllowLookon());
}

TEST_F(ClientKernelTest, SceneAndGameMessagesReachTheGameClient) {
    // Without the own record a scene is accepted but not passed on, so the player has to enter
    // before the scenes below.
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    ASSERT_TRUE(Frame(SUB_GF_GAME_STATUS, Body().u8(2).u8(0)));
    game.calls.clear();
    EXPECT_TRUE(Frame(SUB_GF_GAME_SCENE, Bytes(6, 1)));
    // The game client's answer becomes the kernel's return value. The refused scene is still
    // delivered, which is why it appears twice in the calls.
    game.sceneAnswer = false;
    EXPECT_FALSE(Frame(SUB_GF_GAME_SCENE, Bytes(6, 1)));

    Bytes message = Body().u32(0xA1B2C3D4);
    EXPECT_TRUE(kernel->OnGFEventSocket(MDM_GF_GAME, 103, message.data(), 4));
    EXPECT_EQ(game.last, message);
    game.gameAnswer = false;
    EXPECT_FALSE(kernel->OnGFEventSocket(MDM_GF_GAME, 104, nullptr, 0));
    // In "scene:2:0:6" the 2 is the status set above and the 6 the size of the body; the game
    // entries carry the sub command and the size.
    EXPECT_EQ(game.joined(), "scene:2:0:6 scene:2:0:6 game:103:4 game:104:0");

    // Main 5 is accepted and ignored; other mains are refused; unknown frame subs accepted.
    EXPECT_TRUE(kernel->OnGFEventSocket(MDM_GR_INSURE, 1, nullptr, 0));
    EXPECT_FALSE(kernel->OnGFEventSocket(MDM_GR_USER, 1, nullptr, 0));
    EXPECT_TRUE(Frame(999, Bytes(3, 0)));

    // Without a game client game messages are refused, scenes dropped.
    kernel->SetClientKernelSink(nullptr);
    EXPECT_FALSE(kernel->OnGFEventSocket(MDM_GF_GAME, 103, message.data(), 4));
    EXPECT_TRUE(Frame(SUB_GF_GAME_SCENE, Bytes(6, 1)));
}

TEST_F(ClientKernelTest, LookonStatusOnlyWhileLookingOn) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    game.calls.clear();
    // A seated player's message is accepted, yet it changes no permission and reaches neither
    // sink.
    EXPECT_TRUE(Frame(SUB_GF_LOOKON_STATUS, Body().u8(1)));
    EXPECT_FALSE(kernel->IsAllowLookon());
    EXPECT_EQ(game.joined(), "");

    // The player turned onlooker.
    tagUserStatus lookon{4, 1, US_LOOKON};
    // Table and chair stay the same and just the status changes, so this alone turns the player
    // from seated to looking on.
    kernel->OnGFUserStatus(kMyUserID, lookon);
    EXPECT_TRUE(kernel->IsLookonMode());
    EXPECT_FALSE(kernel->SendUserLookon(7, true));
    game.calls.clear();
    EXPECT_TRUE(Frame(SUB_GF_LOOKON_STATUS, Body().u8(1)));
    EXPECT_TRUE(kernel->IsAllowLookon());
    // One byte decides; the 7 after it is ignored. An empty body is refused, as the next message
    // shows.
    EXPECT_TRUE(Frame(SUB_GF_LOOKON_STATUS, Body().u8(0).u8(7)));
    EXPECT_FALSE(kernel->IsAllowLookon());
    EXPECT_FALSE(Frame(SUB_GF_LOOKON_STATUS));  // no byte to read
    // Allowing is reported as 1 and forbidding as 2, not 0. The refused third message adds no
    // call.
    EXPECT_EQ(game.joined(), "lookonmode:1 lookonmode:2");
    // The text calls were not cleared in this test, so a count of two also shows that the message
    // to the seated player produced no text.
    ASSERT_EQ(text.calls.size(), 2u);
    EXPECT_EQ(text.calls[0], std::string("lookon:") + kLookonAllowedText);
    EXPECT_EQ(text.calls[1], std::string("lookon:") + kLookonForbiddenText);
}

TEST_F(ClientKernelTest, SystemMessageTextsInOrder) {
    EXPECT_FALSE(Frame(SUB_GF_SYSTEM_MESSAGE, Bytes(3, 0)));
    // The type is a set of flags, and one message can serve several: the table text goes to the
    // game client, the alert and then the prompt to the text sink. None of these three ends the
    // kernel.
    EXPECT_TRUE(Frame(SUB_GF_SYSTEM_MESSAGE, SystemMessage(SMT_TABLE | SMT_ALERT | SMT_PROMPT, u"Hand over")));
    EXPECT_EQ(game.joined(), "table:Hand over");
    ASSERT_EQ(text.calls.size(), 2u);
    EXPECT_EQ(text.calls[0], "alert:Hand over");
    EXPECT_EQ(text.calls[1], "prompt:1:Hand over");
    EXPECT_NE(IClientKernel::get(), nullptr);
}

TEST_F(ClientKernelTest, EndingMessagesEndTheKernel) {
    struct Case {
        int sub;
        Bytes body;
    };
    const Case cases[] = {
        {SUB_GF_SYSTEM_MESSAGE, SystemMessage(SMT_CLOSE_GAME | SMT_ALERT, u"Closed")},
        {SUB_GF_ACTION_MESSAGE, Body().u16(SMT_CLOSE_GAME).u16(1).u16(0).units(u"x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        DestroySingletons();
        // Cleared after the old singletons are gone, because a kernel that ends calls "close" on
        // its game client, and that call would be mixed with the ones of this case.
        game.calls.clear();
        text.calls.clear();
        kernel = IClientKernel::create();
        kernel->SetClientKernelSink(&game);
        kernel->SetStringMessageSink(&text);
        EXPECT_TRUE(Frame(c.sub, c.body));
        // The message released the kernel while it was being handled, so the pointer in the
        // fixture is stale from here and the checks ask the singleton.
        EXPECT_EQ(IClientKernel::get(), nullptr);
        EXPECT_EQ(game.joined(), "close");
        // The kernel's reference on the room connection went with it.
        EXPECT_EQ(IServerItem::get(), nullptr);
        if (c.sub == SUB_GF_SYSTEM_MESSAGE) {
            ASSERT_EQ(text.calls.size(), 1u);
            EXPECT_EQ(text.calls[0], "alert:Closed");
        }
    }
    // An action message without the end type changes nothing; a short one is refused.
    kernel = IClientKernel::create();
    EXPECT_TRUE(Frame(SUB_GF_ACTION_MESSAGE, Body().u16(SMT_CLOSE_ROOM).u16(0).u16(0)));
    // Five bytes are less than the three 16-bit fields of the header. With all bits set the type
    // would include the closing flag, so the kernel still existing shows that nothing was acted
    // upon.
    EXPECT_FALSE(Frame(SUB_GF_ACTION_MESSAGE, Bytes(5, 0xFF)));
    EXPECT_NE(IClientKernel::get(), nullptr);
}

TEST_F(ClientKernelTest, MatchMessages) {
    Body info;
    // Texts have a fixed width in 16-bit units while zeros counts bytes: 3 units of "Cup" and 61
    // of padding make 64. Likewise "Final" is padded to 32 units and "Third place" to 256.
    info.units(u"Cup").zeros(2 * 61);
    for (int i = 0; i < 3; ++i) info.zeros(128);
    info.u16(5);
    EXPECT_TRUE(Frame(SUB_GF_MATCH_INFO, info));
    // A tip without a body is no error: the game client gets a call with no tip, recorded as
    // "waittip:none".
    EXPECT_TRUE(Frame(SUB_GF_MATCH_WAIT_TIP));
    Body tip;
    tip.u32(100).u32(0).u16(7).u16(1).u16(20).u16(3).units(u"Final").zeros(2 * 27);
    EXPECT_TRUE(Frame(SUB_GF_MATCH_WAIT_TIP, tip));
    // A short tip reads what it has; the rest is zero.
    EXPECT_TRUE(Frame(SUB_GF_MATCH_WAIT_TIP, Body().u32(1)));
    Body result;
    result.units(u"Third place").zeros(2 * (256 - 11)).u32(1).u32(2).u32(3);
    EXPECT_TRUE(Frame(SUB_GF_MATCH_RESULT, result));
    // A short result reads what it has: units 0x4141 and 0x0041.
    EXPECT_TRUE(Frame(SUB_GF_MATCH_RESULT, Bytes(3, 0x41)));
    // Each result is preceded by a call that takes the tip away. The last text comes from three
    // bytes of 0x41: a whole unit 0x4141, in UTF-8 E4 85 81, and a half one filled up to 0x0041,
    // "A". The literal is split so that the A is not read as part of the hex escape.
    EXPECT_EQ(game.joined(),
              "matchinfo:Cup waittip:none waittip:7:Final waittip:0: waittip:none result:Third place waittip:none "
              "result:\xE4\x85\x81"
              "A");
}

TEST_F(ClientKernelTest, AutomaticReadyForASeatedPlayer) {
    struct Case {
        uint8_t status;
        bool ready;
    };
    for (const Case& c : {Case{US_FREE, true}, Case{US_SIT, true}, Case{US_READY, false}, Case{US_PLAYING, false}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        DestroySingletons();
        game.calls.clear();
        kernel = IClientKernel::create();
        tagUserAttribute user = {};
        user.dwUserID = kMyUserID;
        kernel->OnGFConfigServer(user, tagServerAttribute{});
        kernel->OnGFUserEnter(User(kMyUserID, c.status, 1));
        // The sink is attached after the player has entered, so the recording holds nothing but
        // what the ready message causes. The removal of the tip is the visible trace of an
        // automatic ready.
        kernel->SetClientKernelSink(&game);
        EXPECT_TRUE(Frame(SUB_GF_USER_READY));
        EXPECT_EQ(game.joined(), c.ready ? "waittip:none" : "");
    }
    // This uses the kernel of the last case, whose player is already playing, so the waiting
    // message does not depend on the player being able to get ready.
    EXPECT_TRUE(Frame(SUB_GF_WAIT_TIPS));
    EXPECT_EQ(game.calls.back(), "wait:1");
}

TEST_F(ClientKernelTest, TableUsersComeAndGo) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    kernel->OnGFUserEnter(User(7, US_READY, 2));
    kernel->OnGFUserEnter(User(8, US_LOOKON, 2));
    // Just the player's own entry is preceded by "wait:0". The last number of an entry is 1 for an
    // onlooker, here user 8, who shares chair 2 with user 7.
    EXPECT_EQ(game.joined(), "wait:0 enter:5001:0 enter:7:0 enter:8:1");
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_FALSE(kernel->IsLookonMode());
    EXPECT_EQ(kernel->GetMeChairID(), 1);
    EXPECT_EQ(kernel->SearchUserByUserID(7)->GetChairID(), 2);
    EXPECT_EQ(kernel->SearchUserByGameID(108)->GetUserID(), 8u);
    EXPECT_EQ(kernel->SearchUserByNickName("user7")->GetUserID(), 7u);
    EXPECT_EQ(kernel->EnumLookonUserItem(0)->GetUserID(), 8u);
    // The argument is a slot index and not a chair: user 7 sits at chair 2 and is found in slot 1.
    EXPECT_EQ(kernel->GetTableUserItem(1)->GetUserID(), 7u);
    // The kernel holds copies, not the room's records.
    EXPECT_NE(kernel->SearchUserByUserID(7), records[1].get());

    game.calls.clear();
    tagUserScore score = {-40, 1, 2, 3, 4, 5};
    kernel->OnGFUserScore(7, score);
    EXPECT_EQ(kernel->SearchUserByUserID(7)->GetUserScore(), -40);
    kernel->OnGFUserAttrib(8, tagUserAttrib{CP_FRIEND});
    EXPECT_EQ(kernel->SearchUserByUserID(8)->GetUserCompanion(), CP_FRIEND);
    kernel->OnGFUserCustomFace(7, 12, tagCustomFaceInfo{});
    EXPECT_EQ(kernel->SearchUserByUserID(7)->GetCustomID(), 12u);
    // The table and chair are unchanged, so this is reported as a change of status. The same call
    // with no table, further down, makes the user leave.
    kernel->OnGFUserStatus(7, tagUserStatus{4, 2, US_PLAYING});
    // Users the kernel does not hold are ignored.
    kernel->OnGFUserScore(99, score);
    kernel->OnGFUserStatus(99, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_NULL});
    EXPECT_EQ(game.joined(), "score:7:0 attrib:8:1 face:7:0 status:7:0");

    // Another user standing up leaves; the player's record stays.
    game.calls.clear();
    kernel->OnGFUserStatus(7, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_FREE});
    EXPECT_EQ(kernel->SearchUserByUserID(7), nullptr);
    EXPECT_EQ(game.joined(), "leave:7:0");

    // The player standing up: reset, only the own record is kept.
    ASSERT_TRUE(Frame(SUB_GF_GAME_STATUS, Body().u8(3).u8(1)));
    game.calls.clear();
    kernel->OnGFUserStatus(kMyUserID, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_FREE});
    // One reset stands for everything: onlooker 8 is dropped without a leave call of its own.
    EXPECT_EQ(game.joined(), "reset");
    EXPECT_EQ(kernel->GetGameStatus(), 0);
    EXPECT_FALSE(kernel->IsAllowLookon());
    // The configured identity is cleared while the player's record is kept. A later table
    // therefore starts with a new OnGFConfigServer, or with the player's record entering again.
    EXPECT_EQ(kernel->GetUserAttribute().dwUserID, 0u);
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_EQ(kernel->SearchUserByUserID(kMyUserID), kernel->GetMeUserItem());
    EXPECT_EQ(kernel->SearchUserByUserID(8), nullptr);
    EXPECT_EQ(kernel->EnumLookonUserItem(0), nullptr);
}

TEST_F(ClientKernelTest, TheOwnRecordFollowsARepeatedEntry) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    // Standing up clears the user attribute; the player then enters again at another chair.
    kernel->OnGFUserStatus(kMyUserID, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_FREE});
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 3));
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    // The new entry replaces the kept record, and the kernel's own pointer must move with it;
    // otherwise it would refer to the replaced record. Chair 3 instead of 1 shows that the new
    // data is in use.
    EXPECT_EQ(kernel->GetMeUserItem(), kernel->SearchUserByUserID(kMyUserID));
    EXPECT_EQ(kernel->GetMeChairID(), 3);
}

TEST_F(ClientKernelTest, TheOwnRecordFollowsAnEntryAfterLookingOnFromItsSeat) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    // The player's status turns to lookon in its seat slot, then to none; the record kept by
    // the reset is then replaced in that slot by a new entry of the player.
    kernel->OnGFUserStatus(kMyUserID, tagUserStatus{4, 1, US_LOOKON});
    kernel->OnGFUserStatus(kMyUserID, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_NULL});
    // The entry carries chair 0 where the kept record came from chair 1, so the chair checked at
    // the end tells which of the two the kernel reads.
    kernel->OnGFUserEnter(User(kMyUserID, US_NULL, 0));
    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_EQ(kernel->GetMeUserItem(), kernel->SearchUserByUserID(kMyUserID));
    EXPECT_EQ(kernel->GetMeChairID(), 0);
}

TEST_F(ClientKernelTest, ThePlayerStandingUpAndLookingOnIsNoLongerSeated) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    kernel->OnGFUserEnter(User(7, US_SIT, 2));
    // Stood up: the reset keeps the own record in its slot; then the table is configured
    // again with the player as an onlooker.
    kernel->OnGFUserStatus(kMyUserID, tagUserStatus{INVALID_TABLE, INVALID_CHAIR, US_FREE});
    tagUserAttribute user = {};
    user.dwUserID = kMyUserID;
    user.wTableID = 4;
    user.wChairID = 1;
    // Standing up cleared the user attribute, so the player's number has to be configured again
    // before the entries below.
    kernel->OnGFConfigServer(user, tagServerAttribute{});
    kernel->OnGFUserEnter(User(7, US_SIT, 2));
    kernel->OnGFUserEnter(User(kMyUserID, US_LOOKON, 1));

    ASSERT_NE(kernel->GetMeUserItem(), nullptr);
    EXPECT_TRUE(kernel->IsLookonMode());
    EXPECT_EQ(kernel->SearchUserByUserID(kMyUserID), kernel->GetMeUserItem());
    // The player must be found in the onlookers' list and by number as one and the same record,
    // not as a new one beside the old seat record.
    EXPECT_EQ(kernel->EnumLookonUserItem(0), kernel->GetMeUserItem());
    // No seat slot shows the player any more.
    for (unsigned short slot = 0; slot < 300; ++slot) {
        // Empty slots give null and are passed over. The range covers slots 0 to 299; the next
        // test shows that a record with chair 300 is refused.
        IClientUserItem* seated = kernel->GetTableUserItem(slot);
        if (seated) {
            EXPECT_NE(seated->GetUserID(), kMyUserID) << slot;
        }
    }
}

TEST_F(ClientKernelTest, RecordsBeyondTheSlotsAreRefused) {
    // A refused record leaves no trace: it can't be found, and the game client is not told.
    kernel->OnGFUserEnter(User(7, US_SIT, 300));
    EXPECT_EQ(kernel->SearchUserByUserID(7), nullptr);
    EXPECT_EQ(game.joined(), "");
    // There is nothing to check afterwards; the call just has to return without using the pointer.
    kernel->OnGFUserEnter(nullptr);
}

TEST_F(ClientKernelTest, IntermitGivesBackOneReferenceOnce) {
    // Creating again returns the same kernel and adds a reference, so there are now two to give
    // back.
    EXPECT_EQ(IClientKernel::create(), kernel);  // a second holder
    EXPECT_TRUE(kernel->Intermit(0));
    // The second call also reports success but gives back nothing more. If it did, the count would
    // reach zero and the kernel would be gone at the next check.
    EXPECT_TRUE(kernel->Intermit(0));
    ASSERT_EQ(IClientKernel::get(), kernel);
    EXPECT_EQ(game.joined(), "");
    // This returns the remaining reference, and the game client hears "close" at that point and
    // not at Intermit.
    IClientKernel::destory();
    EXPECT_EQ(IClientKernel::get(), nullptr);
    EXPECT_EQ(game.joined(), "close");
}

TEST_F(ClientKernelTest, GameClientMayEndTheGameFromItsOwnCalls) {
    kernel->OnGFUserEnter(User(kMyUserID, US_SIT, 1));
    // The game leaves inside a game message, and leaves the room while it is closed.
    game.onGame = [](int) { IClientKernel::get()->Intermit(0); };
    game.onClose = [] {
        if (IServerItem* room = IServerItem::get()) room->IntermitConnect(true);
    };
    // The game client gives up the last reference while the kernel is still handling this message,
    // so the kernel has to finish the call and return its result before it disappears.
    EXPECT_TRUE(kernel->OnGFEventSocket(MDM_GF_GAME, 1, nullptr, 0));
    EXPECT_EQ(IClientKernel::get(), nullptr);
    // Leaving the room from inside the closing call leads back towards the kernel's ending, and
    // the game client must still be closed just once.
    EXPECT_EQ(game.count("close"), 1u);
}

TEST_F(ClientKernelTest, InitTakesTheGameAttributeAndAsksForTheTable) {
    // Init reads the game's attributes from this shared object, so they have to be in place before
    // it is called.
    DF::shared()->init(2003, 5, 0x01020304, "Niu Niu", 1);
    IServerItem* room = IServerItem::get();
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(kernel->Init());
    EXPECT_EQ(kernel->GetGameAttribute().wKindID, 2003);
    EXPECT_EQ(kernel->GetGameAttribute().wChairCount, 5);
    EXPECT_EQ(kernel->GetGameAttribute().dwClientVersion, 0x01020304u);
    EXPECT_STREQ(kernel->GetGameAttribute().szGameName, "Niu Niu");
    // The room connection configured it: attributes, then the finish.
    EXPECT_TRUE(static_cast<CServerItem*>(room)->IsGameReady());
    // The room's configuration has replaced the one from SetUp: the table is no longer 4 but none.
    EXPECT_EQ(kernel->GetUserAttribute().wTableID, INVALID_TABLE);
    EXPECT_EQ(game.joined(), "setup");
    // The object is shared by the whole process, so its values are put back to empty and the
    // following tests don't start with this game.
    DF::shared()->init(0, 0, 0, "", 0);
}

}  // namespace
