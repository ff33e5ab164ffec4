// The purchase report against a scripted logon server.
#include "plaza_services/GPIAPMission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GPLoginServerPeer.h"

using namespace gptest;

namespace {

// Writes each call down as a text, so kind, values, order and number of calls are compared in one
// go.
class RecordingSink : public IGPIAPMissionSink {
public:
    void onGPIAPScoreRefresh(long long score, long long bankScore) override {
        calls.push_back("score:" + std::to_string(score) + "," + std::to_string(bankScore));
    }
    void onGPIAPError(int code) override { calls.push_back("error:" + std::to_string(code)); }
    std::vector<std::string> calls;
};

class GPIAPMissionTest : public LogonServerTest {
protected:
    void SetUp() override {
        LogonServerTest::SetUp();
        user().dwUserID = 66;
        mission = std::make_unique<CGPIAPMission>("127.0.0.1", server.port());
        mission->setMissionSink(&sink);
    }
    // The mission is destroyed before the base takes the server down, so it does not outlive its
    // peer.
    void TearDown() override {
        mission.reset();
        LogonServerTest::TearDown();
    }
    // Hands a packet straight to the handler without a connection. The extra byte keeps the buffer
    // from being empty, so a body of size 0 still comes with a valid pointer.
    bool feed(int main, int sub, const Bytes& body) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[body.size() + 1]);
        if (!body.empty()) std::memcpy(copy.get(), body.data(), body.size());
        return mission->onEventTCPSocketRead(main, sub, copy.get(), static_cast<int>(body.size()));
    }

    RecordingSink sink;
    std::unique_ptr<CGPIAPMission> mission;
};

}  // namespace

TEST_F(GPIAPMissionTest, PurchaseReportCarriesTheTableValueAndTheAnswerRefreshesTheScores) {
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main != 4 || r.sub != 410) return;
        c.send(4, 5);  // other subs of main 4 are ignored
        // One record of ten bytes. 0xFFFFFFF6 read as a signed 32-bit number is -10, so the bank
        // score must keep its sign when it is widened to long long.
        const Bytes result = Body().u32(1000).u32(0xFFFFFFF6).u16(0);
        c.send(4, 111, result.data(), static_cast<int>(result.size()));
    });
    mission->onIAPSuccess(1);
    ASSERT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"score:1000,-10"});
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 4);
    EXPECT_EQ(request.sub, 410);
    // The user id, then the value that belongs to product index 1, not the index itself.
    EXPECT_EQ(request.body, Bytes(Body().u32(66).u32(158)));
    // The mission drops its connection once the answer has been handled.
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPIAPMissionTest, ProductIndexesOutsideTheTableAreIgnored) {
    mission->onIAPSuccess(3);
    pumpFor(30);
    // Index 3 must be refused before anything is connected, and the purchase value stays 0. Index
    // 2 is still accepted and selects 268.
    EXPECT_EQ(server.opened(), 0);
    EXPECT_EQ(mission->purchaseValue(), 0u);
    mission->onIAPSuccess(2);
    EXPECT_EQ(mission->purchaseValue(), 268u);
}

TEST_F(GPIAPMissionTest, ScoreAnswersMustHoldWholeTenByteRecords) {
    // Twelve bytes are one record and a remainder, and an empty body has no record at all; both
    // are refused. The third call has a good size but the wrong main.
    EXPECT_FALSE(feed(4, 111, Bytes(12, 0)));
    EXPECT_FALSE(feed(4, 111, Bytes()));
    EXPECT_FALSE(feed(3, 111, Bytes(10, 0)));
    EXPECT_TRUE(sink.calls.empty());
    // Two whole records, 20 bytes, are accepted, but only the first one is reported.
    EXPECT_TRUE(feed(4, 111, Body().u32(7).u32(8).u16(0).u32(1).u32(2).u16(0)));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"score:7,8"});
}

TEST_F(GPIAPMissionTest, ConnectErrorsReachTheSink) {
    server.stop();
    mission->onIAPSuccess(0);
    // Checked without pumping first: with the server stopped, the refusal must reach the sink
    // before onIAPSuccess returns.
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls[0], "error:" + std::to_string(ECONNREFUSED));
}
