// The room-list mission's answer dispatch, without a server: which answers reach the sink,
// which are ignored and which are refused.
#include "plaza_services/GPRoomMission.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "plaza_services/CMD_MessageServer.h"

namespace {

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

struct DispatchCase {
    int main;
    int sub;
    bool accepted;
    const char* reaches;  // sink call, or "" for none
};

class GPRoomMissionTest : public ::testing::Test {
protected:
    void SetUp() override { plat::setLogEcho(false); }
    CGRoomMission m_mission{"127.0.0.1", 9};
    RecordingRoomSink m_sink;
};

TEST_F(GPRoomMissionTest, AnswersReachTheSinkOrAreIgnoredOrRefusedByMainAndSub) {
    const DispatchCase cases[] = {
        {20, 200, true, "list"},   {20, 201, true, "match"}, {20, 202, false, ""}, {20, 100, false, ""},
        {200, 200, true, "list"},  {200, 201, true, ""},     {200, 100, false, ""},
        {1, 200, true, "list"},    {1, 100, true, ""},       {1, 201, true, ""},   {1, 101, false, ""},
        {2, 200, false, ""},       {0, 1, false, ""},        {21, 200, false, ""},
    };
    m_mission.setMissionSink(&m_sink);
    uint8_t body[12] = {7, 0, 5, 0, 0, 0, 8, 0, 1, 0, 0, 0};
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE("main " + std::to_string(c.main) + " sub " + std::to_string(c.sub));
        m_sink.calls.clear();
        EXPECT_EQ(c.accepted, m_mission.onEventTCPSocketRead(c.main, c.sub, body, sizeof(body)));
        if (*c.reaches == '\0') {
            EXPECT_TRUE(m_sink.calls.empty());
        } else {
            ASSERT_EQ(1u, m_sink.calls.size());
            EXPECT_EQ(c.reaches, m_sink.calls[0].what);
            // The body is handed on unchanged, short pieces included.
            EXPECT_EQ(body, m_sink.calls[0].data);
            EXPECT_EQ(12, m_sink.calls[0].size);
        }
    }
}

TEST_F(GPRoomMissionTest, WithoutASinkOnlyTheMainTwentyAnswersAreRefused) {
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

}  // namespace
