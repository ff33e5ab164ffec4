// The room list against the development hall: the logon server (score refresh), the message
// server (online counts, which the room's visiting bots keep moving) and a room server of
// Niu Niu (a kind whose table has no client here, so the server scene stays the screen). A
// tap on the room's card seats the player; back returns to the room list and from there to
// the mode screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RoomTestSupport.h"
#include "apps/devhall/logon/LogonServer.h"
#include "apps/devhall/message/MessageHallServer.h"
#include "engine/ui/Sprite.h"
#include "game_base/NumberText.h"
#include "plaza_services/GameKinds.h"
#include "tests/support/RoomListStage.h"

namespace {

using roomlist_test::RoomListStage;

const char* const kPictures = "/tmp/roomlist-shots";

class RoomListHallTest : public roominteg::RoomFixture {
protected:
    void SetUp() override {
        RoomFixture::SetUp();
        settings.visitorIntervalMs = 40;
        settings.maxVisitors = 4;
        devhall::CLogonServer::Options logon;
        logon.port = 0;
        logonServer = std::make_unique<devhall::CLogonServer>(context, logon);
        std::string error;
        ASSERT_TRUE(logonServer->start(error)) << error;
        context.options.messagePort = 0;
        messageServer = std::make_unique<devhall::CMessageHallServer>(context, 0);
        ASSERT_TRUE(messageServer->start(error)) << error;

        room = std::make_unique<RoomListStage>();
        ASSERT_NE(startRoom(roominteg::kNiuNiuNovice), nullptr);
        host->room().startVisitors();
        RoomListStage::pointAt(logonServer->port(), messageServer->port());
        CParameterGlobal::shared()->SetCurrentGameKey(serverscene_test::gameKeyOf(KIND_COWCOW));
    }
    void TearDown() override {
        room.reset();
        host.reset();
        messageServer->stop();
        logonServer->stop();
        RoomFixture::TearDown();
    }

    std::string onlineOnCard() {
        const std::vector<std::string> numbers = room->numbers(roominteg::kNiuNiuNovice);
        return numbers.size() == 3 ? numbers[2] : "";
    }

    std::unique_ptr<devhall::CLogonServer> logonServer;
    std::unique_ptr<devhall::CMessageHallServer> messageServer;
    std::unique_ptr<RoomListStage> room;
};

TEST_F(RoomListHallTest, TheHallsCountsMoveOnTheShownCardAndATapOnItSeatsThePlayer) {
    ASSERT_NE(room->show(), nullptr);
    ASSERT_TRUE(room->hall().pumpUntil([&] { return !onlineOnCard().empty() && onlineOnCard() != "0"; }));
    const std::string first = onlineOnCard();
    // Visitors come and go: a later refresh shows another count on the same card.
    ASSERT_TRUE(room->hall().pumpUntil([&] { return onlineOnCard() != first; }, 15000));
    room->stage().snapshot(std::string(kPictures) + "/roomlist_hall.png");

    room->stage().tapNode(room->card(roominteg::kNiuNiuNovice));
    ASSERT_TRUE(room->hall().pumpUntil([&] { return room->stage().byName("seated") != nullptr; }));
    EXPECT_EQ(room->hall().runningClass(), "ServerScene");
    EXPECT_EQ(CParameterGlobal::shared()->GetCurrentServerID(), roominteg::kNiuNiuNovice);

    plat::Sprite* back = room->stage().spriteWithFrame("btn_back1.png");
    ASSERT_NE(back, nullptr);
    room->stage().tapNode(back);
    ASSERT_TRUE(room->hall().pumpUntil([&] { return room->scene() && !room->stage().inTransition(); }));
    EXPECT_TRUE(roominteg::pumpUntil([this] { return host->room().playerCount() == 0; }));

    room->stage().tapNode(room->stage().byName("room_back"));
    room->stage().advance(0.7);
    EXPECT_EQ(room->hall().runningClass(), "ModeScene");
}

// The refresh button asks the logon server for the player's amounts and shows them.
TEST_F(RoomListHallTest, TheRefreshButtonShowsTheAmountsTheHallKeeps) {
    RoomListStage::user().lUserScore = 1;
    RoomListStage::user().lUserInsure = 2;
    ASSERT_NE(room->show(), nullptr);
    EXPECT_NE(room->stage().label(pfTtfToAtlas(1L, 1)), nullptr);
    room->stage().tapNode(room->stage().byName("room_refresh"));
    ASSERT_TRUE(room->hall().pumpUntil([] { return RoomListStage::user().lUserScore == roominteg::kDemo01Score; }));
    room->stage().frame();
    EXPECT_NE(room->stage().label(pfTtfToAtlas(static_cast<long>(roominteg::kDemo01Score), 1)), nullptr);
    EXPECT_NE(room->stage().label(pfTtfToAtlas(200000L, 1)), nullptr);  // demo01's bank
}

}  // namespace
