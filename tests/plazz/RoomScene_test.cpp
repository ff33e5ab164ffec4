// The room list through the stage: the cards and page dots of lists of every length, the
// online counts the message server answers (at once and every 8 seconds), the entry rules of
// a tapped card, and the back button.
#include <gtest/gtest.h>

#include "plazz/UIBank.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <mutex>
#include <thread>

#include "apps/devhall/message/MessageServer.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/NumberText.h"
#include "game_base/StringData.h"
#include "host/JavaBridge.h"
#include "host/RecordingJavaBridge.h"
#include "plaza_services/GameKinds.h"
#include "plazz/Loading2Layer.h"
#include "plazz/ServerScene.h"
#include "tests/support/RoomListStage.h"

namespace {

using roomlist_test::RoomListStage;
using roomlist_test::RoomSpec;

const char* const kPictures = "/tmp/roomlist-shots";

// The message server of the hall, answering the room list with the counts the test sets.
class CountsServer {
public:
    CountsServer() {
        m_server.setRoomSource([this] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_rooms;
        });
        devhall::CMessageServer::Options options;
        options.port = 0;
        m_started = m_server.start(options);
    }
    ~CountsServer() { m_server.stop(); }
    bool started() const { return m_started; }
    int port() const { return m_server.port(); }

    void set(std::vector<std::pair<uint16_t, uint32_t>> counts, std::vector<uint16_t> matches = {}) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rooms = {};
        for (const auto& entry : counts) m_rooms.online.push_back({entry.first, entry.second});
        for (const uint16_t id : matches) {
            tagMsgMatchRoomRecord record{};
            record.wServerID = id;
            m_rooms.matches.push_back(record);
        }
    }

private:
    devhall::CMessageServer m_server;
    std::mutex m_mutex;
    devhall::MessageRooms m_rooms;
    bool m_started = false;
};

class RoomListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(counts.started());
        RoomListStage::pointAt(1, counts.port());
        CParameterGlobal::shared()->SetCurrentGameKey(serverscene_test::gameKeyOf(KIND_FIGHT_LL));
        RoomListStage::user().lUserScore = 500000;
    }
    void TearDown() override {
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        RoomListStage::user().lUserScore = 0;
        RoomListStage::user().lUserInsure = 0;
    }

    // Frames (with the wall clock running for the message server) until the card shows the count.
    bool showsCount(uint16_t serverID, const std::string& count) {
        return room.hall().pumpUntil([&] {
            const std::vector<std::string> n = room.numbers(serverID);
            return n.size() == 3 && n[2] == count;
        }, 5000);
    }

    // Time for an answer to arrive, then one frame to take it in.
    void settle() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        room.stage().frame();
    }

    CountsServer counts;
    RoomListStage room;
};

TEST_F(RoomListTest, CardsAndDotsFollowTheNumberOfRooms) {
    struct Case {
        int rooms;
        float tableX;
        float cellWidthOverCard;
        float dotStep;  // anchors between neighbouring dots
    };
    const Case cases[] = {{0, 130, 72, 0}, {1, 270, 170, 0}, {2, 270, 170, 2}, {3, 130, 72, 2},
                          {6, 130, 72, 2}, {7, 130, 72, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rooms << " rooms");
        CServerListData::purge();
        RoomListStage::listRooms(c.rooms);
        ASSERT_NE(room.show(), nullptr);
        RoomLayer* layer = room.layer();
        EXPECT_EQ(layer->tableView()->getPosition(), plat::Vec2(c.tableX, 224));
        const std::vector<plat::ControlButton*> dots = room.dots();
        ASSERT_EQ(dots.size(), static_cast<size_t>(c.rooms));
        EXPECT_EQ(layer->tableView()->liveCellCount() == 0, c.rooms == 0);
        if (c.rooms == 0) {
            EXPECT_EQ(room.card(100), nullptr);
            continue;
        }
        const plat::Size cardSize = room.card(100)->getContentSize();
        EXPECT_FLOAT_EQ(layer->currentCellSize().width, cardSize.width + c.cellWidthOverCard);
        for (size_t i = 1; i < dots.size(); ++i) {
            EXPECT_FLOAT_EQ(dots[i - 1]->getAnchorPoint().x - dots[i]->getAnchorPoint().x, c.dotStep);
        }
        // The row of dots is centred on one point whatever its length.
        EXPECT_NEAR((dots.front()->boundingBox().midX() + dots.back()->boundingBox().midX()) / 2, 709, 0.5);
    }
}

// More rooms than fit: the row scrolls under the finger, the cells are reused, the page dots
// follow the card in the middle, and the last rooms' cards come into view.
TEST_F(RoomListTest, SevenRoomsScrollThroughReusedCellsWhileTheDotsFollow) {
    RoomListStage::listRooms(7);
    counts.set({{100, 12}, {106, 3}});
    ASSERT_NE(room.show(), nullptr);
    ASSERT_TRUE(showsCount(100, "12"));
    plat::TableView* table = room.layer()->tableView();
    EXPECT_LT(table->liveCellCount(), 7u);
    EXPECT_EQ(room.selectedDot(), 1);
    EXPECT_EQ(room.card(106), nullptr);  // not in view yet
    room.stage().snapshot(std::string(kPictures) + "/roomlist_seven_start.png");

    for (int i = 0; i < 3; ++i) room.stage().drag(plat::Vec2(1100, 450), plat::Vec2(500, 450), 10);
    room.stage().advance(0.3);
    ASSERT_NE(room.card(106), nullptr);
    EXPECT_EQ(room.numbers(106).back(), "3");
    EXPECT_GE(room.selectedDot(), 4);
    EXPECT_LE(table->liveCellCount() + table->freeCellCount(), 6u) << "cells are reused, not made per room";
    room.stage().snapshot(std::string(kPictures) + "/roomlist_seven_end.png");

    for (int i = 0; i < 3; ++i) room.stage().drag(plat::Vec2(300, 450), plat::Vec2(1300, 450), 10);
    room.stage().advance(0.3);
    EXPECT_NE(room.card(100), nullptr);
    EXPECT_EQ(room.selectedDot(), 1);
    EXPECT_EQ(table->getPositionX(), 130) << "back at the start, the row returns to its place";
}

// The counts come from the message server at once and again every 8 seconds, on the card
// while it is shown; a match record turns a room into a match room; records of rooms not
// in the list change nothing.
TEST_F(RoomListTest, TheEightSecondRefreshChangesTheCountsOnAShownCard) {
    RoomListStage::listRooms(3);
    counts.set({{100, 4}, {101, 9}, {999, 77}});
    ASSERT_NE(room.show(), nullptr);
    ASSERT_TRUE(showsCount(100, "4"));
    EXPECT_EQ(room.numbers(101).back(), "9");

    counts.set({{100, 5}, {101, 11}}, {102});
    room.stage().advance(5.5);
    settle();  // an early answer would show here
    EXPECT_EQ(room.numbers(100).back(), "4") << "no request before the 8 seconds are over";
    ASSERT_TRUE(showsCount(100, "5"));
    EXPECT_EQ(room.numbers(101).back(), "11");
    EXPECT_TRUE(room.cardShows(102, "match_room01.png"));
    EXPECT_EQ(CServerListData::shared()->SearchGameServer(102)->m_GameServer.cbRoomClass, ROOM_CLASS_MATCH);
    EXPECT_EQ(CServerListData::shared()->SearchGameServer(999), nullptr);
    room.stage().snapshot(std::string(kPictures) + "/roomlist_refreshed.png");
}

// The bank button opens the bank over the list and stops the refresh; closing the bank asks
// for the counts at once and starts the refresh again.
TEST_F(RoomListTest, TheBankStopsTheRefreshWhileItIsOpen) {
    RoomListStage::listRooms(3);
    counts.set({{100, 1}});
    ASSERT_NE(room.show(), nullptr);
    ASSERT_TRUE(showsCount(100, "1"));
    room.stage().tapNode(room.stage().byName("room_bank"));
    const std::vector<std::string> notes = room.stage().notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), END_UPDATE_ONLINE), notes.end());
    room.stage().advance(0.5);
    plat::Node* close = room.stage().byName("bank_close");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(dynamic_cast<UIBank*>(room.stage().findOf<UIBank>()), nullptr);
    room.stage().snapshot(std::string(kPictures) + "/roomlist_bank.png");

    counts.set({{100, 2}});
    room.stage().advance(17);
    settle();
    EXPECT_EQ(room.numbers(100).back(), "1");
    room.stage().tapNode(close);
    room.stage().advance(0.5);
    EXPECT_EQ(room.stage().findOf<UIBank>(), nullptr);
    EXPECT_TRUE(showsCount(100, "2"));
}

TEST_F(RoomListTest, CellScoresAndEnterScoresAreWrittenForTheirNumberFonts) {
    RoomListStage::list({1, 2000, ROOM_CLASS_TRIAL, 999, 0});
    RoomListStage::list({2, 2000, 0, 1000, 50000});
    ASSERT_NE(room.show(), nullptr);
    EXPECT_EQ(room.numbers(1), (std::vector<std::string>{pfTtfToAtlas(0L, 1), pfTtfToAtlas(999L, 1), "0"}));
    EXPECT_EQ(room.numbers(2), (std::vector<std::string>{pfTtfToAtlas(50000L, 1), "10", "0"}));
    EXPECT_TRUE(room.cardShows(1, "try_play_room01.png"));
    EXPECT_TRUE(room.cardShows(2, "enter_room_bg.png"));
}

// A tapped card enters its room when the player carries its minimum enter score; one coin
// less is refused with the text, except in a trial room. A room of kind 1004 only shows the
// loading overlay.
TEST_F(RoomListTest, ATappedCardEntersItsRoomOnlyWhenThePlayerCarriesEnough) {
    struct Case {
        const char* what;
        uint16_t kind;
        uint8_t roomClass;
        int64_t score;
        bool enters;
    };
    const Case cases[] = {{"exactly the minimum", 2000, 0, 5000, true},
                          {"one coin less", 2000, 0, 4999, false},
                          {"a trial room with one coin less", 2000, ROOM_CLASS_TRIAL, 4999, true},
                          {"a room of kind 1004", 1004, 0, 5000, false}};
    const std::string refusal = StringData::shared()->stringFromKey("no_entry_room");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CServerListData::purge();
        RoomListStage::list({7, c.kind, c.roomClass, 100, 5000});
        RoomListStage::user().lUserScore = c.score;
        ASSERT_NE(room.show(), nullptr);
        room.stage().tapNode(room.card(7));
        room.stage().advance(0.7);
        if (c.enters) {
            auto* entered = dynamic_cast<ServerScene*>(room.stage().running());
            ASSERT_NE(entered, nullptr);
            EXPECT_EQ(entered->room(), CServerListData::shared()->SearchGameServer(7));
            EXPECT_EQ(CParameterGlobal::shared()->GetCurrentServerID(), 7);
        } else {
            EXPECT_EQ(room.scene(), room.stage().running());
            const bool loading = c.kind == 1004;
            EXPECT_EQ(room.stage().label(refusal) != nullptr, !loading);
            EXPECT_EQ(room.stage().byTag(kLoadingTag) != nullptr, loading);
        }
    }
}

TEST_F(RoomListTest, TheBackButtonGoesToTheModeScreenOnce) {
    RoomListStage::listRooms(2);
    ASSERT_NE(room.show(), nullptr);
    plat::Node* back = room.stage().byName("room_back");
    ASSERT_NE(back, nullptr);
    room.stage().tapNode(back);
    room.stage().tapNode(back);  // during the slide out: already posted
    const std::vector<std::string> notes = room.stage().notes();
    EXPECT_EQ(std::count(notes.begin(), notes.end(), MODE_COMPLETEL), 1);
    room.stage().advance(0.7);
    EXPECT_EQ(room.hall().runningClass(), "ModeScene");
}

// The payment button opens the hall's payment page for the logged-on account in the host's web
// view; the account is percent-encoded, so that no character of it changes the query.
TEST_F(RoomListTest, ThePaymentButtonOpensThePaymentPageOfTheAccount) {
    plat::host::CRecordingJavaBridge bridge;
    plat::host::CScopedJavaBridge scoped(&bridge);
    std::strcpy(RoomListStage::user().szAccounts, "ann&type=9 x");
    std::strcpy(RoomListStage::user().szPassword, "e10adc3949ba59abbe56e057f20f883e");
    RoomListStage::listRooms(1);
    ASSERT_NE(room.show(), nullptr);
    room.stage().tapNode(room.stage().byName("room_pay"));
    const auto calls = bridge.reached("showWeb_with_heigth");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (plat::host::JavaArgs{plat::host::JavaArg::string(
                                 "http://127.0.0.1:1/Base/LoginToPage?account=ann%26type%3D9%20x"
                                 "&password=e10adc3949ba59abbe56e057f20f883e&type=1")}));
}

}  // namespace
