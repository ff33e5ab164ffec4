// The announcement mission: construction, the verify record taken from the global user record,
// the dispatch of what the server pushes, and (against a scripted message server on loopback)
// the verify on the wire and the reconnect.
#include "plaza_services/GPAnnouncementMission.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GPLoginServerPeer.h"
#include "engine/base/Log.h"
#include "plaza_services/GlobalUserInfo.h"

namespace {

// Keeps the text as a std::string, which reads up to the first zero, so comparing it also checks
// that the mission passed a terminated text. The size is kept apart, exactly as it was reported.
struct RecordingAnnouncementSink : IGPAnnouncementMissionSink {
    void onGPAnnouncementNormal(const char* text, int size) override {
        calls.push_back({"normal", text, size});
    }
    void onGPAnnouncementUrgent(const char* text, int size) override {
        calls.push_back({"urgent", text, size});
    }
    struct Call {
        std::string kind;
        std::string text;
        int size;
    };
    std::vector<Call> calls;
};

// Opens the engine's id to the tests; the constructors are inherited, so it is built just like the
// mission itself.
class ExposedAnnouncementMission : public CGPAnnouncementMission {
public:
    using CGPAnnouncementMission::CGPAnnouncementMission;
    int engineID() const { return mSocketEngine->getID(); }
};

// Builds the 513-byte record: one byte for the kind, then 512 bytes of text. The rest stays zero,
// so a shorter text is terminated inside the record.
std::vector<uint8_t> announcementBody(uint8_t kind, const std::string& text) {
    std::vector<uint8_t> body(sizeof(CMD_MSG_GONGGAO), 0);
    body[0] = kind;
    // At most 512 bytes are copied, which keeps a longer text from running past the end of the
    // body.
    std::memcpy(body.data() + 1, text.data(), std::min(text.size(), size_t{512}));
    return body;
}

class GPAnnouncementMissionTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        m_mission.setMissionSink(&m_sink);
    }
    // The tests on this fixture never start the mission; they hand packets straight to its read
    // handler, so no server is needed.
    ExposedAnnouncementMission m_mission{"127.0.0.1", 9};
    RecordingAnnouncementSink m_sink;
};

TEST_F(GPAnnouncementMissionTest, KeepsItsConnectionAfterBadPacketsAndCarriesItsEngineID) {
    EXPECT_FALSE(m_mission.isDisconnectWhenPackageIsWrong());
    EXPECT_TRUE(m_mission.isReconnect());
    EXPECT_EQ(10000000, m_mission.engineID());
}

TEST_F(GPAnnouncementMissionTest, AnnouncementsOfKindOneAndTwoReachTheSinkUnderEachMain) {
    const char text[] = "\xb9\xab\xb8\xe6 news";  // GBK, passed on unconverted
    // The same sub 201 is tried under three mains, and each must treat it alike.
    for (int main : {20, 200, 1}) {
        SCOPED_TRACE(main);
        m_sink.calls.clear();
        // Kinds 3 and 0 are accepted like the others but lead to no call, which is why only two
        // calls are expected from four packets.
        for (uint8_t kind : {1, 2, 3, 0}) {
            std::vector<uint8_t> body = announcementBody(kind, text);
            EXPECT_TRUE(m_mission.onEventTCPSocketRead(main, 201, body.data(), static_cast<int>(body.size())));
        }
        ASSERT_EQ(2u, m_sink.calls.size());
        EXPECT_EQ("normal", m_sink.calls[0].kind);
        EXPECT_EQ("urgent", m_sink.calls[1].kind);
        for (const auto& call : m_sink.calls) {
            EXPECT_EQ(text, call.text);
            // The size reported is that of the whole text field, not the length of the text, which
            // is much shorter here.
            EXPECT_EQ(512, call.size);
        }
    }
}

TEST_F(GPAnnouncementMissionTest, OtherSizesAndSubsAreAcceptedOrRefusedWithoutReachingTheSink) {
    std::vector<uint8_t> body = announcementBody(1, "x");
    body.push_back(0);  // 514 bytes
    // The accepted rows show two things: sub 201 with a size other than 513 is swallowed silently,
    // and so are subs 100, 101 and 200. Among the refused ones, sub 202 and main 2 come with the
    // right size of 513, so the size cannot be the reason. The body has 514 bytes, enough for the
    // largest size passed.
    struct Case {
        int main, sub, size;
        bool accepted;
    } const cases[] = {
        {1, 201, 514, true},  {1, 201, 512, true}, {1, 201, 0, true},   {20, 100, 0, true},
        {200, 101, 4, true},  {1, 200, 12, true},  {1, 202, 513, false}, {20, 1, 0, false},
        {2, 201, 513, false}, {0, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("main " + std::to_string(c.main) + " sub " + std::to_string(c.sub) + " size " +
                     std::to_string(c.size));
        EXPECT_EQ(c.accepted, m_mission.onEventTCPSocketRead(c.main, c.sub, body.data(), c.size));
    }
    EXPECT_TRUE(m_sink.calls.empty());
}

TEST_F(GPAnnouncementMissionTest, ATextFillingTheWholeFieldArrivesWholeAndTerminated) {
    // No zero is left in the field, so the mission has to terminate the text itself; the sink
    // would otherwise read on past the record.
    const std::string full(512, 'A');
    std::vector<uint8_t> body = announcementBody(2, full);
    ASSERT_TRUE(m_mission.onEventTCPSocketRead(1, 201, body.data(), static_cast<int>(body.size())));
    ASSERT_EQ(1u, m_sink.calls.size());
    EXPECT_EQ(full, m_sink.calls[0].text);
}

TEST_F(GPAnnouncementMissionTest, WithoutASinkAnnouncementsAreDropped) {
    // The handler must check for a sink before calling it, and the packet still counts as handled.
    m_mission.setMissionSink(nullptr);
    std::vector<uint8_t> body = announcementBody(1, "x");
    EXPECT_TRUE(m_mission.onEventTCPSocketRead(1, 201, body.data(), static_cast<int>(body.size())));
}

TEST(GPAnnouncementVerifyTest, TheVerifyRecordCarriesTheUserOfTheGlobalRecord) {
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The user record is global, so it is saved whole and put back at the end for the tests that
    // follow.
    const tagGlobalUserData saved = *user;
    user->dwUserID = 0x01020304;
    // Clearing the whole field first puts a zero behind the 32 characters copied next.
    std::memset(user->szPassword, 0, sizeof(user->szPassword));
    std::memcpy(user->szPassword, "0123456789abcdef0123456789abcdef", 32);

    CGPAnnouncementMission mission("127.0.0.1", 9);
    CMD_MS_Verify verify = mission.verifyRecord();
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&verify);
    // Two little-endian words: 0x00010000, then the user id 0x01020304 with its low byte first.
    const uint8_t head[8] = {0x00, 0x00, 0x01, 0x00, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(0, std::memcmp(head, bytes, 8));
    EXPECT_EQ(0, std::memcmp("0123456789abcdef0123456789abcdef", bytes + 8, 33));  // with its zero
    // After the 8-byte head and 33 bytes of password, the remaining 33 bytes up to the total of 74
    // must be zero.
    for (int i = 41; i < 74; ++i) EXPECT_EQ(0, bytes[i]) << i;

    // A later logon is taken when the mission next starts a connect loop from the main loop.
    user->dwUserID = 77;
    // The record was filled when the mission was built, so a change to the global user does not
    // show until it is refreshed. The unary plus passes a plain value, since the macro takes its
    // arguments by reference.
    EXPECT_EQ(0x01020304u, +mission.verifyRecord().dwUserID);
    mission.refreshVerifyRecord();
    EXPECT_EQ(77u, +mission.verifyRecord().dwUserID);
    *user = saved;
}

}  // namespace

// Against a scripted message server on loopback: the verify record on the wire at every link,
// announcements pushed over the connection, and the reconnect after the server closes.
namespace {

using namespace gptest;

class GPAnnouncementMissionWireTest : public LogonServerTest {
protected:
    void SetUp() override {
        LogonServerTest::SetUp();
        user().dwUserID = 0x0A0B0C0D;
        std::strcpy(user().szPassword, "5eb65d433a752f20d1da4eb86c784c8a");
    }
    // The mission goes first, while the sink it reports to and the server it is connected to still
    // exist.
    void TearDown() override {
        mission.reset();
        LogonServerTest::TearDown();
    }
    std::unique_ptr<CGPAnnouncementMission> mission;
    RecordingAnnouncementSink sink;
};

TEST_F(GPAnnouncementMissionWireTest, SendsTheVerifyAtEveryLinkAndReconnectsAfterTheServerCloses) {
    // The script outlives the test body (the server runs until the fixture's tear-down).
    auto verifies = std::make_shared<std::atomic<int>>(0);
    // Only the first verify is answered with an announcement and a close. The second gets just the
    // reply with sub 100, so its connection is left open.
    server.setScript([verifies](IConnection& c, const Received& r) {
        if (r.main != 1 || r.sub != 1) return;
        c.send(1, 100);
        if (++*verifies == 1) {
            const std::vector<uint8_t> body = announcementBody(2, "\xbd\xf4\xbc\xb1 urgent");
            c.send(1, 201, body.data(), static_cast<int>(body.size()));
            c.close();
        }
    });
    mission = std::make_unique<CGPAnnouncementMission>("127.0.0.1", server.port());
    mission->setMissionSink(&sink);
    mission->asynStart();

    // The server closes right after the first verify, so a second packet can only come from a new
    // connection. The long limit leaves time for the reconnect.
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() >= 2; }, 8000));
    const std::vector<Received> requests = server.received();
    // Adds up to 4 + 4 + 33 + 33 = 74 bytes, the same layout the record test checks in memory.
    const Bytes expected = Body().u32(0x00010000).u32(0x0A0B0C0D).text("5eb65d433a752f20d1da4eb86c784c8a", 33).zeros(33);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(requests[i].main, 1);
        EXPECT_EQ(requests[i].sub, 1);
        ASSERT_EQ(requests[i].body.size(), 74u);
        EXPECT_EQ(hex(requests[i].body), hex(expected));
    }
    // Shows that the second verify came over a new link and was not just sent twice on the first.
    EXPECT_NE(requests[0].connection, requests[1].connection);

    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].kind, "urgent");
    EXPECT_EQ(sink.calls[0].text, "\xbd\xf4\xbc\xb1 urgent");
    EXPECT_EQ(sink.calls[0].size, 512);
    // The second connection stays up.
    pumpFor(50);
    // After the extra pumping the count is still two, so the mission neither reconnected again nor
    // repeated its verify.
    EXPECT_TRUE(mission->isAlive());
    EXPECT_EQ(server.receivedCount(), 2u);
}

}  // namespace
