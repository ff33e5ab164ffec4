// The room-list mission: which answers reach the sink, which are ignored and which are
// refused, and (against a scripted message server on loopback) its requests on one connection.
#include "plaza_services/GPRoomMission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GPLoginServerPeer.h"
#include "engine/base/Log.h"
#include "plaza_services/CMD_MessageServer.h"

namespace {

// Keeps the sink calls in the order they came. Only the pointer of the data is stored, not the
// bytes, so it may be compared while the buffer lives but not read later; the wire test therefore
// checks just the name and the size.
struct RecordingRoomSink : IGPRoomMissionSink {
    struct Call {
        std::string what;
        void* data;
        int size;
    };
    void onGPRoomList(void* data, int size) override { calls.push_back({"list", data, size}); }
    void onMatchRoomInfo(void* data, int size) override { calls.push_back({"match", data, size}); }
    std::vector<Call> calls;
};

// The result and the sink call are judged apart, because an answer can be accepted without
// reaching the sink: main 1, sub 100 returns true and records nothing.
struct DispatchCase {
    int main;
    int sub;
    bool accepted;
    const char* reaches;  // sink call, or "" for none
};

class GPRoomMissionTest : public ::testing::Test {
protected:
    void SetUp() override { plat::setLogEcho(false); }
    // The tests of this fixture call the event methods directly and send no request, so nothing
    // has to listen at this address.
    CGRoomMission m_mission{"127.0.0.1", 9};
    RecordingRoomSink m_sink;
};

TEST_F(GPRoomMissionTest, AnswersReachTheSinkOrAreIgnoredOrRefusedByMainAndSub) {
    // The same sub fares differently under each main: 201 reaches the sink under 20, is swallowed
    // under 200 and 1, and 202 under 20 is refused.
    const DispatchCase cases[] = {
        {20, 200, true, "list"},   {20, 201, true, "match"}, {20, 202, false, ""}, {20, 100, false, ""},
        {200, 200, true, "list"},  {200, 201, true, ""},     {200, 100, false, ""},
        {1, 200, true, "list"},    {1, 100, true, ""},       {1, 201, true, ""},   {1, 101, false, ""},
        {2, 200, false, ""},       {0, 1, false, ""},        {21, 200, false, ""},
    };
    m_mission.setMissionSink(&m_sink);
    // Two pairs of a 16-bit and a 32-bit little-endian number, 7 with 5 and 8 with 1, in the
    // layout the scripted server sends below.
    uint8_t body[12] = {7, 0, 5, 0, 0, 0, 8, 0, 1, 0, 0, 0};
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE("main " + std::to_string(c.main) + " sub " + std::to_string(c.sub));
        // Mission and sink serve all rows, so calls of the row before must not count.
        m_sink.calls.clear();
        EXPECT_EQ(c.accepted, m_mission.onEventTCPSocketRead(c.main, c.sub, body, sizeof(body)));
        if (*c.reaches == '\0') {
            EXPECT_TRUE(m_sink.calls.empty());
        } else {
            // An assertion that ends the test, since the next lines index the first call.
            ASSERT_EQ(1u, m_sink.calls.size());
            EXPECT_EQ(c.reaches, m_sink.calls[0].what);
            // The body is handed on unchanged, short pieces included.
            EXPECT_EQ(body, m_sink.calls[0].data);
            EXPECT_EQ(12, m_sink.calls[0].size);
        }
    }
}

TEST_F(GPRoomMissionTest, WithoutASinkOnlyTheMainTwentyAnswersAreRefused) {
    // With a sink this pair is accepted, as the table above shows; here the result depends on
    // having a receiver.
    EXPECT_FALSE(m_mission.onEventTCPSocketRead(20, 200, nullptr, 0));
    EXPECT_FALSE(m_mission.onEventTCPSocketRead(20, 201, nullptr, 0));
    EXPECT_TRUE(m_mission.onEventTCPSocketRead(200, 200, nullptr, 0));
    EXPECT_TRUE(m_mission.onEventTCPSocketRead(1, 200, nullptr, 0));
}

TEST_F(GPRoomMissionTest, KeepsTheDefaultDisconnectOnWrongPackets) {
    EXPECT_TRUE(m_mission.isDisconnectWhenPackageIsWrong());
    m_mission.onEventTCPSocketShut();  // does nothing, in particular no reconnect
    EXPECT_FALSE(m_mission.isAsynStartRunning());
}

class GPRoomMissionWireTest : public gptest::LogonServerTest {
protected:
    void TearDown() override {
        // The mission goes first, while the sink it points to still exists and before the base
        // class stops the server and waits for the receive threads to end.
        mission.reset();
        gptest::LogonServerTest::TearDown();
    }
    std::unique_ptr<CGRoomMission> mission;
    RecordingRoomSink sink;
};

TEST_F(GPRoomMissionWireTest, RequestsGoOutAgainOnTheOpenConnectionAndAStrayAnswerClosesIt) {
    using gptest::Body;
    using gptest::Bytes;
    server.setScript([](gptest::IConnection& c, const gptest::Received& r) {
        if (r.main != 20 || r.sub != 200) return;
        // 2 + 4 + 2 + 4 bytes make the 12 that the sink must report.
        const Bytes counts = Body().u16(31).u32(12).u16(32).u32(7);
        c.send(20, 200, counts.data(), static_cast<int>(counts.size()));
    });
    mission = std::make_unique<CGRoomMission>("127.0.0.1", server.port());
    mission->setMissionSink(&sink);
    mission->SendServerList();
    ASSERT_TRUE(gptest::pumpUntil([&] { return sink.calls.size() == 1; }));
    EXPECT_TRUE(mission->isAlive());
    mission->SendServerList();
    ASSERT_TRUE(gptest::pumpUntil([&] { return sink.calls.size() == 2; }));
    EXPECT_EQ("list", sink.calls[1].what);
    EXPECT_EQ(12, sink.calls[1].size);

    const std::vector<gptest::Received> requests = server.received();
    ASSERT_EQ(2u, requests.size());
    for (const gptest::Received& request : requests) {
        EXPECT_EQ(20, request.main);
        EXPECT_EQ(200, request.sub);
        EXPECT_TRUE(request.body.empty());
    }
    // The same connection id twice and a single open show that the second request reused the
    // socket.
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(1, server.opened());

    // Main 20, sub 202 is no answer of this conversation: the connection goes.
    server.setScript([](gptest::IConnection& c, const gptest::Received&) { c.send(20, 202); });
    // The third request draws the refused answer, and a refused packet makes the mission
    // disconnect.
    mission->SendServerList();
    ASSERT_TRUE(gptest::pumpUntil([&] { return server.closed() == 1; }));
    EXPECT_FALSE(mission->isAlive());
    EXPECT_EQ(2u, sink.calls.size());

    // The next request connects again.
    server.setScript(nullptr);
    // With no script the server still records the request but answers nothing, so its count is the
    // only sign of arrival: two answered, one stray, and this one.
    mission->SendServerList();
    ASSERT_TRUE(gptest::pumpUntil([&] { return server.receivedCount() == 4; }));
    EXPECT_EQ(2, server.opened());
}

}  // namespace
