// The client's message-server missions against the development hall's message server: the
// room list asked twice on one connection, announcements pushed after the verify record,
// and the announcement mission reconnecting after the hall drops it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "IntegrationSupport.h"
#include "net/TextConvert.h"
#include "plaza_services/CMD_MessageServer.h"
#include "plaza_services/GPAnnouncementMission.h"
#include "plaza_services/GPRoomMission.h"

using namespace integ;

namespace {

// The room-list mission, counting the requests it sent and the connections it lost.
class CountingRoomMission : public CGRoomMission {
public:
    using CGRoomMission::CGRoomMission;
    void onEventTCPSocketLink() override {
        ++requests;
        CGRoomMission::onEventTCPSocketLink();
    }
    void onEventTCPSocketShut() override {
        ++shuts;
        CGRoomMission::onEventTCPSocketShut();
    }
    int requests = 0;
    int shuts = 0;
};

class RoomListSink : public IGPRoomMissionSink {
public:
    void onGPRoomList(void* data, int size) override {
        std::vector<tagMsgOnlineRecord> records(static_cast<size_t>(size) / sizeof(tagMsgOnlineRecord));
        if (!records.empty()) std::memcpy(records.data(), data, records.size() * sizeof(tagMsgOnlineRecord));
        counts.push_back(records);
    }
    void onMatchRoomInfo(void* data, int size) override {
        std::vector<uint16_t> ids;
        for (int at = 0; at + static_cast<int>(sizeof(tagMsgMatchRoomRecord)) <= size;
             at += static_cast<int>(sizeof(tagMsgMatchRoomRecord))) {
            tagMsgMatchRoomRecord record;
            std::memcpy(&record, static_cast<const uint8_t*>(data) + at, sizeof record);
            ids.push_back(record.wServerID);
        }
        matches.push_back(ids);
    }
    // The count of a room in the answer at index, or -1.
    long long countOf(size_t answer, uint16_t serverID) const {
        for (const tagMsgOnlineRecord& record : counts.at(answer)) {
            if (record.wServerID == serverID) return record.dwOnLineCount;
        }
        return -1;
    }
    std::vector<std::vector<tagMsgOnlineRecord>> counts;
    std::vector<std::vector<uint16_t>> matches;
};

using MessageConversation = HallFixture;

TEST_F(MessageConversation, RoomListAskedTwiceOnOneConnection) {
    context.online.set(7, 4);
    CountingRoomMission mission(messageHost(), messagePort());
    RoomListSink sink;
    mission.setMissionSink(&sink);
    mission.SendServerList();
    ASSERT_TRUE(pumpUntil([&] { return sink.counts.size() == 1 && sink.matches.size() == 1; }));
    EXPECT_EQ(sink.counts[0].size(), context.config.rooms.size()) << "every room of the hall";
    EXPECT_EQ(sink.countOf(0, 7), 4);
    EXPECT_EQ(sink.countOf(0, 1), 0);
    EXPECT_EQ(sink.matches[0], std::vector<uint16_t>{25}) << "the match room of the hall";
    EXPECT_TRUE(mission.isAlive()) << "the connection stays open for the next request";

    // Players came and went; the screen asks again on the same connection.
    context.online.set(7, 9);
    context.online.set(1, 30);
    mission.SendServerList();
    ASSERT_TRUE(pumpUntil([&] { return sink.counts.size() == 2 && sink.matches.size() == 2; }));
    EXPECT_EQ(sink.countOf(1, 7), 9);
    EXPECT_EQ(sink.countOf(1, 1), 30);
    EXPECT_EQ(mission.requests, 2);
    EXPECT_EQ(mission.shuts, 0) << "both requests went out on one connection";
    EXPECT_EQ(messageServer->server().connectionCount(), 1);
    mission.setMissionSink(nullptr);
}

TEST_F(MessageConversation, RoomListConnectsAgainAfterTheHallDroppedIt) {
    CountingRoomMission mission(messageHost(), messagePort());
    RoomListSink sink;
    mission.setMissionSink(&sink);
    mission.SendServerList();
    ASSERT_TRUE(pumpUntil([&] { return sink.counts.size() == 1; }));

    const int port = messagePort();
    stopMessageServer();
    ASSERT_TRUE(pumpUntil([&] { return !mission.isAlive(); })) << "the client sees the drop";
    ASSERT_TRUE(startMessageServer(port));
    context.online.set(2, 6);
    mission.SendServerList();
    ASSERT_TRUE(pumpUntil([&] { return sink.counts.size() == 2; }));
    EXPECT_EQ(sink.countOf(1, 2), 6);
    EXPECT_EQ(mission.requests, 2);
    EXPECT_EQ(mission.shuts, 1);
    mission.setMissionSink(nullptr);
}

// Records announcements with the thread they came on.
class AnnouncementSink : public IGPAnnouncementMissionSink {
public:
    void onGPAnnouncementNormal(const char* text, int size) override { add("normal", text, size); }
    void onGPAnnouncementUrgent(const char* text, int size) override { add("urgent", text, size); }

    struct Item {
        std::string kind;
        std::string text;  // UTF-8
        int size;
        bool onMainThread;
    };
    std::vector<Item> items;

private:
    void add(const char* kind, const char* text, int size) {
        items.push_back({kind, gbk_utf8(std::string(text, strnlen(text, static_cast<size_t>(size)))), size,
                         std::this_thread::get_id() == m_mainThread});
    }
    const std::thread::id m_mainThread = std::this_thread::get_id();
};

// The announcement mission, counting its links and the errors reported to it (on its
// connect thread).
class CountingAnnouncementMission : public CGPAnnouncementMission {
public:
    using CGPAnnouncementMission::CGPAnnouncementMission;
    ~CountingAnnouncementMission() override { stopAsynStart(); }
    void onEventTCPSocketLink() override {
        ++links;
        CGPAnnouncementMission::onEventTCPSocketLink();
    }
    void onEventTCPSocketError(int code) override {
        ++errors;
        CGPAnnouncementMission::onEventTCPSocketError(code);
    }
    std::atomic<int> links{0};
    std::atomic<int> errors{0};
};

class AnnouncementConversation : public HallFixture {
protected:
    void SetUp() override {
        HallFixture::SetUp();
        if (HasFatalFailure()) return;
        // The announcement bar starts after the logon: the verify record needs the user.
        ASSERT_NO_FATAL_FAILURE(logOn(kDemo01));
    }
    bool verified(int count = 1) {
        return pumpUntil([&] { return messageServer && messageServer->server().verifiedCount() == count; });
    }
    // Pushes one announcement to the one verified connection and waits until it arrived.
    bool pushAndWait(AnnouncementSink& sink, uint8_t kind, const std::string& text) {
        const size_t before = sink.items.size();
        if (messageServer->pushAnnouncement(kind, text) != 1) return false;
        return pumpUntil([&] { return sink.items.size() == before + 1; });
    }
};

TEST_F(AnnouncementConversation, PushedAnnouncementsReachTheSinkOnTheMainLoop) {
    CGPAnnouncementMission mission(messageHost(), messagePort());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(verified()) << "the verify record of the logged-on user is accepted";

    ASSERT_TRUE(pushAndWait(sink, MS_ANNOUNCEMENT_NORMAL, "Tonight: double coins in every room"));
    ASSERT_TRUE(pushAndWait(sink, MS_ANNOUNCEMENT_URGENT, "维护通知：服务器将于今晚重启"));
    ASSERT_EQ(sink.items.size(), 2u);
    EXPECT_EQ(sink.items[0].kind, "normal");
    EXPECT_EQ(sink.items[0].text, "Tonight: double coins in every room");
    EXPECT_EQ(sink.items[1].kind, "urgent");
    EXPECT_EQ(sink.items[1].text, "维护通知：服务器将于今晚重启");
    for (const AnnouncementSink::Item& item : sink.items) {
        EXPECT_EQ(item.size, static_cast<int>(LEN_MS_ANNOUNCEMENT));
        EXPECT_TRUE(item.onMainThread);
    }
    EXPECT_TRUE(mission.isAlive());
    mission.setMissionSink(nullptr);
}

TEST_F(AnnouncementConversation, ReconnectsAndVerifiesAgainAfterTheHallDroppedIt) {
    CGPAnnouncementMission mission(messageHost(), messagePort());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(verified());
    ASSERT_TRUE(pushAndWait(sink, MS_ANNOUNCEMENT_NORMAL, "before the restart"));

    // The hall's message server goes and comes back on its port before the client's main
    // loop hears of the drop: the reconnect at the shut report finds it at once.
    const int port = messagePort();
    stopMessageServer();
    ASSERT_TRUE(startMessageServer(port));
    ASSERT_TRUE(verified()) << "the mission connected again and sent its verify record";
    ASSERT_TRUE(pushAndWait(sink, MS_ANNOUNCEMENT_URGENT, "after the restart"));
    EXPECT_EQ(sink.items.back().kind, "urgent");
    EXPECT_EQ(sink.items.back().text, "after the restart");
    mission.setMissionSink(nullptr);
}

TEST_F(AnnouncementConversation, RetriesUntilTheHallIsBack) {
    CountingAnnouncementMission mission(messageHost(), messagePort());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(verified());

    // The server is down when the drop is seen: the first reconnect is refused and the
    // connect loop waits its retry interval (5 s) before it tries again.
    const int port = messagePort();
    stopMessageServer();
    ASSERT_TRUE(pumpUntil([&] { return mission.errors.load() >= 1; })) << "the reconnect while the hall is down fails";
    EXPECT_FALSE(mission.isAlive());
    EXPECT_TRUE(mission.isAsynStartRunning());
    ASSERT_TRUE(startMessageServer(port));
    const auto backAt = std::chrono::steady_clock::now();
    ASSERT_TRUE(pumpUntil([&] { return messageServer->server().verifiedCount() == 1; },
                          static_cast<int>(CSocketMission::kRetryIntervalMs) + kWaitMs))
        << "the connect loop came back";
    EXPECT_LT(std::chrono::steady_clock::now() - backAt, std::chrono::milliseconds(CSocketMission::kRetryIntervalMs + 1000))
        << "within one retry interval";
    EXPECT_EQ(mission.links.load(), 2);
    ASSERT_TRUE(pushAndWait(sink, MS_ANNOUNCEMENT_NORMAL, "back again"));
    EXPECT_EQ(sink.items.back().text, "back again");
    mission.setMissionSink(nullptr);
}

// When the hall refuses the verify record (the password was changed elsewhere) it closes the
// connection. The shut report reconnects at once and that connect succeeds; the second quick
// shut in a row makes the loop wait its retry interval, so the mission does not reconnect
// hundreds of times a second, each verify costing the hall a password-hash check.
TEST_F(AnnouncementConversation, RefusedVerifyDoesNotReconnectInATightLoop) {
    copyText(user().szPassword, sizeof user().szPassword, digest("changed elsewhere"));
    CountingAnnouncementMission mission(messageHost(), messagePort());
    mission.asynStart();
    pumpFor(1000);
    EXPECT_LE(mission.links.load(), 2) << "links within one second after the verify was refused";
    EXPECT_EQ(messageServer->server().verifiedCount(), 0);
}

}  // namespace
