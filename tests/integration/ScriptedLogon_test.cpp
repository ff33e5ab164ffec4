// The logon mission against a logon server that does what the development hall does not:
// advise or demand an update, close the connection in the middle of a conversation, or not
// listen at all. The server is the hall's packet server with a scripted handler, so the
// framing and cipher are the hall's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IntegrationSupport.h"
#include "apps/devhall/net/PacketServer.h"
#include "net/SocketEngine.h"
#include "plaza_services/GPLoginMission.h"

using namespace integ;
using devhall::IConnection;

namespace {

using Bytes = std::vector<uint8_t>;

// One command as the handler received it. The body is a copy, so it stays valid after the callback
// returns. The connection id lets a test tell a request sent again on a new connection from one
// repeated on the old.
struct Request {
    int connection;
    int main;
    int sub;
    Bytes body;
};

// A logon server whose every request is recorded and then answered by the script.
class ScriptedServer {
public:
    using Script = std::function<void(IConnection&, const Request&)>;

    explicit ScriptedServer(Script script) : m_script(std::move(script)) {}
    // Stops the server before any member is destroyed. Members go in reverse order of declaration,
    // so without this the request list and its mutex would be gone while m_server, and handlers
    // that use them, still existed.
    ~ScriptedServer() { m_server.stop(); }

    // The factory gives each handler a reference to this object, so all of them share one script
    // and one request list. Tests read port() only after this has succeeded.
    bool start() {
        return m_server.start({}, [this] { return std::make_unique<Handler>(*this); });
    }
    void stop() { m_server.stop(); }
    int port() const { return m_server.port(); }
    // Returns a copy taken under the lock, so a test can inspect it while the server goes on
    // recording.
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    class Handler : public devhall::IConnectionHandler {
    public:
        explicit Handler(ScriptedServer& owner) : m_owner(owner) {}
        // Records before running the script, so a request counts even if the script ignores it or
        // closes the connection. The lock is released first: a slow script does not block
        // requests(), and a script may call requests() itself without deadlock. The result is true
        // whatever the script did.
        bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
            const Request request{connection.id(), main, sub, Bytes(body, body + size)};
            {
                std::lock_guard<std::mutex> lock(m_owner.m_mutex);
                m_owner.m_requests.push_back(request);
            }
            m_owner.m_script(connection, request);
            return true;
        }

    private:
        ScriptedServer& m_owner;
    };

    Script m_script;
    devhall::CPacketServer m_server;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
};

constexpr uint32_t kScriptedUserID = 4242;

void sendLogonSuccess(IConnection& connection) {
    // Zeroed first, so every field that is not set below goes out as zero.
    CMD_GP_LogonSuccess success{};
    success.dwUserID = kScriptedUserID;
    success.lUserScore = 777;
    connection.send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, &success, sizeof success);
}

// The two flags are independent: 1,0 demands an update, 0,1 advises one, and the cases below also
// send 1,1 and 0,0.
void sendUpdateNotice(IConnection& connection, uint8_t mustUpdate, uint8_t adviseUpdate) {
    const CMD_GP_UpdateNotify notice{mustUpdate, adviseUpdate, 0x06060004};
    connection.send(MDM_GP_LOGON, SUB_GP_UPDATE_NOTIFY, &notice, sizeof notice);
}

// Isolates each test from process-wide state: user info, server list, parameters, device ID source
// and log echo are set up or put back around it.
class ScriptedLogon : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        m_previousDeviceIDSource = CGPMachineID::GetDeviceIDSource();
        CGPMachineID::SetDeviceIDSource(&integrationDeviceID);
    }
    void TearDown() override {
        // Waits for the sockets' receive threads to end before the shared objects below are reset
        // and purged.
        pumpUntil([] { return CSocket::receiveThreadCount() == 0; });
        CGPMachineID::SetDeviceIDSource(m_previousDeviceIDSource);
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        CServerListData::purge();
        CParameterGlobal::purge();
        plat::setLogEcho(true);
    }
    // True once the sink has heard a closing call. "update:" and "success" do not count, so a wait
    // on this runs on past them to "complete" or an error.
    static bool finished(const LoginSink& sink) {
        return sink.has("complete") || sink.hasPrefix("failure:") || sink.hasPrefix("error:");
    }

private:
    CGPMachineID::DeviceIDSource m_previousDeviceIDSource = nullptr;
};

// --- update notices -----------------------------------------------------------------------------

TEST_F(ScriptedLogon, AdvisedUpdateDeclinedResendsTheLogonOnANewConnection) {
    // The first connection hears the advice; the one after it logs on.
    ScriptedServer server([](IConnection& connection, const Request& request) {
        // Any other command stays unanswered but is still recorded, so it would break the count of
        // two requests below.
        if (request.main != MDM_GP_LOGON || request.sub != SUB_GP_LOGON_ACCOUNTS) return;
        if (request.connection == 1) {
            sendUpdateNotice(connection, 0, 1);
            return;
        }
        sendLogonSuccess(connection);
        connection.send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    });
    ASSERT_TRUE(server.start());

    CGPLoginMission mission("127.0.0.1", server.port());
    LoginSink sink;
    sink.setUpdateAnswer(false);  // the player goes on with this version
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord("demo01", "123456"));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // The digit after "update:" follows the must-update flag: advice gives 0, a demand gives 1.
    EXPECT_EQ(sink.joined(), "update:0 success complete");
    EXPECT_EQ(sink.updateText(), CGPLoginMission::kAdviseUpdateText);
    EXPECT_EQ(user().dwUserID, kScriptedUserID);

    const std::vector<Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].connection, 1);
    EXPECT_EQ(requests[1].connection, 2) << "the logon went out again on a new connection";
    EXPECT_EQ(requests[1].sub, SUB_GP_LOGON_ACCOUNTS);
    EXPECT_EQ(requests[0].body, requests[1].body) << "the same logon request, byte for byte";
    EXPECT_EQ(requests[0].body.size(), 174u);
    // The sink is declared after the mission and so is destroyed first; detaching it keeps the
    // mission from holding a dangling pointer.
    mission.setMissionSink(nullptr);
}

struct UpdateCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and free of
    // spaces.
    const char* name;
    uint8_t mustUpdate;
    uint8_t adviseUpdate;
    bool sinkAnswer;       // what the sink returns from onGPUpdateNotify
    std::string expected;  // the sink's calls
};

// Number of calls in a joined list of calls.
size_t callCount(const std::string& joined) {
    // Calls are joined by single spaces, so "update:1 error:5" has one space and counts as two; an
    // empty string counts as none. This holds only while no call's text contains a space.
    return joined.empty() ? 0 : 1 + static_cast<size_t>(std::count(joined.begin(), joined.end(), ' '));
}

class UpdateNotice : public ScriptedLogon, public ::testing::WithParamInterface<UpdateCase> {};

// Answers that end the conversation without a new logon request.
TEST_P(UpdateNotice, EndsTheConversationWithoutResending) {
    const UpdateCase& c = GetParam();
    ScriptedServer server([&c](IConnection& connection, const Request& request) {
        if (request.sub == SUB_GP_LOGON_ACCOUNTS) sendUpdateNotice(connection, c.mustUpdate, c.adviseUpdate);
    });
    ASSERT_TRUE(server.start());
    CGPLoginMission mission("127.0.0.1", server.port());
    LoginSink sink;
    sink.setUpdateAnswer(c.sinkAnswer);
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord("demo01", "123456"));
    // Waits for the number of calls, not for finished(): an acknowledged demand yields just
    // "update:1", which finished() would never accept.
    ASSERT_TRUE(pumpUntil([&] { return sink.calls().size() >= callCount(c.expected); })) << sink.joined();
    pumpFor(50);  // a resent request would arrive meanwhile
    EXPECT_EQ(sink.joined(), c.expected);
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(mission.isAlive());
    mission.setMissionSink(nullptr);
}

// A refused answer: the engine reports the refused command.
const std::string kRefused = "error:" + std::to_string(CSocketEngine::kErrorCommand);

// A sink answer of true ends in the refused-command error, for a demand as for advice. With both
// flags set the demand wins, hence "update:1". With neither flag the sink is not asked and only
// the error arrives. Advice answered with false is absent because it sends the logon again.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateNotice,
    ::testing::Values(UpdateCase{"MustUpdateAcknowledged", 1, 0, false, "update:1"},
                      UpdateCase{"MustUpdateRefusedBySink", 1, 1, true, "update:1 " + kRefused},
                      UpdateCase{"AdviceTakenUp", 0, 1, true, "update:0 " + kRefused},
                      UpdateCase{"NeitherFlag", 0, 0, false, kRefused}),
    [](const ::testing::TestParamInfo<UpdateCase>& info) { return info.param.name; });

// --- a server that goes away --------------------------------------------------------------------

struct CloseCase {
    const char* name;
    bool successFirst;  // the logon success goes out before the close
    std::string expected;
};

class ClosedMidConversation : public ScriptedLogon, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosedMidConversation, ReportsOnGPError) {
    const CloseCase& c = GetParam();
    // Closes on the first request, whatever it is. In the second case the success is sent before
    // the close, and the sink must hear it before the error.
    ScriptedServer server([&c](IConnection& connection, const Request&) {
        if (c.successFirst) sendLogonSuccess(connection);
        connection.close();
    });
    ASSERT_TRUE(server.start());
    CGPLoginMission mission("127.0.0.1", server.port());
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord("demo01", "123456"));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // Keeps pumping so that a second report of the same close would show up in the exact
    // comparison.
    pumpFor(50);
    EXPECT_EQ(sink.joined(), c.expected);
    EXPECT_FALSE(mission.isAlive());
    mission.setMissionSink(nullptr);
}

const std::string kClosed = "error:" + std::to_string(CGPLoginMission::kErrorConnectionClosed);

INSTANTIATE_TEST_SUITE_P(Cases, ClosedMidConversation,
                         ::testing::Values(CloseCase{"BeforeAnyAnswer", false, kClosed},
                                           CloseCase{"AfterTheLogonSuccess", true, "success " + kClosed}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

TEST_F(ScriptedLogon, NobodyListeningReportsTheConnectError) {
    // Starting a server and letting it go out of scope yields a port that was just in use and now
    // has no listener, so the connection is refused rather than left to time out.
    int port = 0;
    {
        ScriptedServer gone([](IConnection&, const Request&) {});
        ASSERT_TRUE(gone.start());
        port = gone.port();
    }
    CGPLoginMission mission("127.0.0.1", port);
    LoginSink sink;
    mission.setMissionSink(&sink);
    mission.loginAccount(logonRecord("demo01", "123456"));
    ASSERT_TRUE(pumpUntil([&] { return finished(sink); })) << sink.joined();
    // The system's errno reaches the sink unchanged, unlike the close above, which has the
    // mission's own code. On Linux this is "error:111".
    EXPECT_EQ(sink.joined(), "error:" + std::to_string(ECONNREFUSED));
    mission.setMissionSink(nullptr);
}

}  // namespace
