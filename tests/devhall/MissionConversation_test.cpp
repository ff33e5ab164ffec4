// Socket missions holding real conversations with the hall's packet server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "DevhallTestSupport.h"
#include "apps/devhall/net/PacketServer.h"
#include "engine/base/Log.h"
#include "net/SocketMission.h"

using namespace devhall;
using namespace devhalltest;

namespace {

// A conversation as every concrete mission holds it: the request is stored and sent on
// link; the final answer stops the mission and is reported. The server's echo handler
// answers main 1 with main 2 and the body reversed; main 9 makes it close the connection.
template <class Base>
class EchoMission : public Base {
public:
    EchoMission(const char* host, int port) : Base(host, port) {}
    ~EchoMission() override { this->stopAsynStart(); }

    void ask(int main, const std::string& text, bool background) {
        m_nMain = main;
        m_text = text;
        if (background) {
            this->asynStart();
        } else {
            this->start();
        }
    }

    void onEventTCPSocketLink() override {
        ++links;
        linkOnMainThread = std::this_thread::get_id() == m_mainThread;
        this->send(m_nMain.load(), links.load(), m_text.data(), static_cast<int>(m_text.size()));
        if (afterLinkSend) afterLinkSend();
    }
    void onEventTCPSocketShut() override {
        ++shuts;
        Base::onEventTCPSocketShut();
    }
    void onEventTCPSocketError(int code) override {
        lastError = code;
        Base::onEventTCPSocketError(code);
    }
    bool onEventTCPSocketRead(int main, int, void* data, int size) override {
        if (main != 2 || refuseAnswers) return false;
        answer.assign(static_cast<const char*>(data), static_cast<size_t>(size));
        ++answers;
        if (stopOnAnswer) this->stop();
        return true;
    }

    std::atomic<int> links{0};
    std::atomic<int> shuts{0};
    std::atomic<int> lastError{0};
    std::atomic<bool> linkOnMainThread{false};
    int answers = 0;
    std::string answer;
    bool stopOnAnswer = true;
    bool refuseAnswers = false;
    std::function<void()> afterLinkSend;  // runs in the link report, after the request went out

private:
    const std::thread::id m_mainThread = std::this_thread::get_id();
    std::atomic<int> m_nMain{1};
    std::string m_text;
};

class PlainBase : public CSocketMission {
public:
    using CSocketMission::CSocketMission;
    void onEventTCPSocketShut() override {}
    void onEventTCPSocketError(int) override {}
};

class MissionConversation : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_TRUE(m_server.start({}, [this] { return std::make_unique<EchoHandler>(m_log); }));
    }
    void TearDown() override { m_server.stop(); }

    ServerLog m_log;
    CPacketServer m_server;
};

}  // namespace

TEST_F(MissionConversation, RequestOnLinkAnswerStopsTheMissionAndEachRequestIsOneConnection) {
    EchoMission<PlainBase> mission("127.0.0.1", m_server.port());
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("request " + std::to_string(round));
        mission.ask(1, "ping " + std::to_string(round), false);
        ASSERT_TRUE(pumpUntil([&] { return mission.answers == round; }));
        std::string expected = "ping " + std::to_string(round);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(mission.answer, expected);
        EXPECT_FALSE(mission.isAlive());
        EXPECT_EQ(mission.shuts.load(), round);
    }
    EXPECT_TRUE(mission.linkOnMainThread.load());
    ASSERT_TRUE(pumpUntil([&] { return m_log.closed.load() == 3; }));
    EXPECT_EQ(m_server.acceptedCount(), 3);
}

TEST_F(MissionConversation, BackgroundStartSendsFromTheConnectThreadAndAnswersArriveOnTheMainLoop) {
    EchoMission<PlainBase> mission("127.0.0.1", m_server.port());
    mission.ask(1, "async", true);
    ASSERT_TRUE(pumpUntil([&] { return mission.answers == 1; }));
    EXPECT_EQ(mission.answer, "cnysa");
    EXPECT_FALSE(mission.linkOnMainThread.load());
    ASSERT_TRUE(pumpUntil([&] { return !mission.isAsynStartRunning(); }));
}

TEST_F(MissionConversation, BackgroundRequestAnsweredBeforeItsConnectReturnsIsNotSentAgain) {
    EchoMission<PlainBase> mission("127.0.0.1", m_server.port());
    // The connect thread stays in its link report until the main loop has read the answer
    // and stopped the mission, so the connect itself ends on a closed connection.
    std::atomic<int> answered{0};
    mission.afterLinkSend = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (answered.load() == 0 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    mission.ask(1, "once", true);
    ASSERT_TRUE(pumpUntil([&] {
        answered = mission.answers;
        return mission.answers == 1;
    }));
    // The attempt came up and did its work: the loop ends instead of waiting to try again.
    ASSERT_TRUE(pumpUntil([&] { return !mission.isAsynStartRunning(); }, 2000));
    EXPECT_EQ(mission.links.load(), 1);
    EXPECT_EQ(m_server.acceptedCount(), 1);
}

TEST_F(MissionConversation, ReconnectMissionComesBackAfterTheServerClosesAndSendsItsLinkRequestAgain) {
    EchoMission<CSocketReconnectMission> mission("127.0.0.1", m_server.port());
    mission.stopOnAnswer = false;
    mission.ask(9, "bye", false);  // the server closes every connection at once
    // The first quick close is answered by a new connection at once...
    ASSERT_TRUE(pumpUntil([&] { return mission.links.load() >= 2; }, 5000));
    // ...the second quick close in a row waits one retry interval before the next.
    EXPECT_FALSE(pumpUntil([&] { return mission.links.load() >= 3; }, 1000));
    ASSERT_TRUE(pumpUntil([&] { return mission.links.load() >= 3; }, 7000));
    EXPECT_GE(mission.shuts.load(), 2);
    // The client sees its link before the server's accept loop has counted the connection.
    EXPECT_TRUE(pumpUntil([&] { return m_server.acceptedCount() >= 3; }));
    // Stop reconnecting; the last close then leaves it idle (a loop already waiting its
    // retry interval makes one more connection first).
    mission.setReconnect(false);
    ASSERT_TRUE(pumpUntil([&] { return !mission.isAlive() && !mission.isAsynStartRunning(); }, 8000));
}

TEST_F(MissionConversation, UnknownAnswerIsRefusedAndDisconnects) {
    EchoMission<PlainBase> mission("127.0.0.1", m_server.port());
    mission.refuseAnswers = true;
    mission.ask(1, "x", false);
    ASSERT_TRUE(pumpUntil([&] { return mission.shuts.load() == 1; }));
    EXPECT_EQ(mission.lastError.load(), 0x1001);
    EXPECT_FALSE(mission.isAlive());
}

TEST_F(MissionConversation, DestroyingAMissionWhoseLoopWaitsForAStoppedServerDoesNotHang) {
    const int port = m_server.port();
    m_server.stop();
    auto mission = std::make_unique<EchoMission<CSocketReconnectMission>>("127.0.0.1", port);
    mission->ask(1, "anyone?", true);
    ASSERT_TRUE(pumpUntil([&] { return mission->lastError.load() != 0; }));
    const auto before = std::chrono::steady_clock::now();
    mission.reset();
    // Well below the 5 s retry wait it would otherwise sit out, with room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
}
