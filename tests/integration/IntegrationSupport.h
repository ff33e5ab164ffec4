#pragma once
// Support of the integration tests: the client's missions against the development hall's
// servers, started in this process on free loopback ports.
//
// HallFixture prepares a hall context over the repository's hall.json with a private
// in-memory store (a fresh copy of the demo accounts per test, lowest password-hash limits),
// starts the logon server and the message server on ports chosen by the system, points the
// global connect information at them, and resets every global the missions fill. The main
// loop is driven as the app drives it: pumpUntil drains the socket event queue
// (CSocket::post) until a condition holds or a bounded time has passed.
//
// Threads: the test body is the main loop thread; the hall's servers and the sockets'
// receive threads run on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/logon/LogonServer.h"
#include "apps/devhall/message/MessageHallServer.h"
#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"
#include "net/Socket.h"
#include "plaza_services/CMD_LogonServer.h"
#include "plaza_services/GPLoginMission.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "util/MD5Encrypt.h"
#include "util/UserDefault.h"
#include "tests/support/SocketPump.h"

namespace integ {

// Upper bound of every wait on the hall: generous for the sanitizer builds, never slept out
// when the condition holds.
constexpr int kWaitMs = 5000;

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return testsupport::pumpUntil(done, timeoutMs);
}

using testsupport::pumpFor;

inline tagGlobalUserData& user() { return *CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }

inline std::string digest(const std::string& text) {
    char out[CMD5Encrypt::kDigestTextSize];
    CMD5Encrypt::EncryptData(text.c_str(), out);
    return out;
}

inline void copyText(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// The demo accounts of hall.json (see apps/devhall/README.md).
struct DemoUser {
    const char* account;
    const char* password;
    const char* bankPassword;
    uint32_t userID;
    long long score;
    long long insure;
};
constexpr DemoUser kDemo01{"demo01", "123456", "123456", 1001, 500000, 200000};
constexpr DemoUser kDemo02{"demo02", "123456", "654321", 1002, 100000, 0};

// What the logon scene fills before loginAccount.
inline CMD_GP_LogonByAccounts logonRecord(const std::string& account, const std::string& password) {
    CMD_GP_LogonByAccounts record{};
    copyText(record.szAccounts, sizeof record.szAccounts, account);
    copyText(record.szPassword, sizeof record.szPassword, password);
    copyText(record.szMachineName, sizeof record.szMachineName, "integration device");
    return record;
}

// What the registration panel fills before registerServer.
inline CMD_GP_RegisterAccounts registerRecord(const std::string& account, const std::string& password) {
    CMD_GP_RegisterAccounts record{};
    record.wFaceID = 0;
    record.cbGender = 1;
    record.dwPlazaVersion = GP_LOGON_TAG;
    copyText(record.szAccounts, sizeof record.szAccounts, account);
    copyText(record.szLogonPass, sizeof record.szLogonPass, password);
    copyText(record.szInsurePass, sizeof record.szInsurePass, password);
    copyText(record.szQQ, sizeof record.szQQ, "123456789");
    return record;
}

// Records every call of the logon mission's sink, with the thread it came on.
class LoginSink : public IGPLoginMissionSink {
public:
    void onGPLoginSuccess() override { add("success"); }
    void onGPLoginComplete() override { add("complete"); }
    bool onGPUpdateNotify(unsigned char mustUpdate, const char* text) override {
        add("update:" + std::to_string(mustUpdate));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_updateText = text ? text : "";
        return m_bUpdateAnswer;
    }
    void onGPLoginFailure(const char* text) override { add(std::string("failure:") + (text ? text : "")); }
    void onGPRegisterSuccess() override { add("registered"); }
    void onGPError(int code) override { add("error:" + std::to_string(code)); }
    void onScoreRefresh(long long score, long long bankScore) override {
        add("score:" + std::to_string(score) + "," + std::to_string(bankScore));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_scoreThread = std::this_thread::get_id();
    }
    void onGetServerListFinish() override { add("listfinish"); }

    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::string joined() const {
        std::string text;
        for (const std::string& call : calls()) text += (text.empty() ? "" : " ") + call;
        return text;
    }
    bool has(const std::string& call) const {
        const std::vector<std::string> all = calls();
        return std::find(all.begin(), all.end(), call) != all.end();
    }
    // True once a call starting with prefix was made.
    bool hasPrefix(const std::string& prefix) const {
        for (const std::string& call : calls()) {
            if (call.compare(0, prefix.size(), prefix) == 0) return true;
        }
        return false;
    }
    void setUpdateAnswer(bool answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bUpdateAnswer = answer;
    }
    std::string updateText() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_updateText;
    }
    std::thread::id scoreThread() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_scoreThread;
    }

private:
    void add(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::string m_updateText;
    bool m_bUpdateAnswer = false;
    std::thread::id m_scoreThread;
};

inline const char* integrationDeviceID() { return "integration-device-01"; }

// The hall's logon and message servers on free loopback ports, a fresh store, and clean
// globals before and after every test.
class HallFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        char pattern[] = "/tmp/plaza_integration_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        plat::SettingsStore::getInstance()->setFilePath(m_directory + "/settings.plist");
        plat::SettingsStore::getInstance()->clear();
        m_previousDeviceIDSource = CGPMachineID::GetDeviceIDSource();
        CGPMachineID::SetDeviceIDSource(&integrationDeviceID);
        resetGlobals();

        context.options.configPath = PLAZA_DEVHALL_CONFIG;
        context.options.databasePath = ":memory:";
        context.options.fastPasswordHash = true;
        context.options.logonPort = 0;
        context.options.messagePort = 0;
        std::string error;
        ASSERT_TRUE(context.prepare(error)) << error;

        devhall::CLogonServer::Options logon;
        logon.host = "127.0.0.1";
        logon.port = 0;
        logonServer = std::make_unique<devhall::CLogonServer>(context, logon);
        ASSERT_TRUE(logonServer->start(error)) << error;
        ASSERT_TRUE(startMessageServer(0));

        // The screens build their missions from the connect information; so do the tests.
        tagConnectInfo info = CParameterGlobal::shared()->GetConnectInfo();
        info.strLogonAddr = "127.0.0.1";
        info.nLogonPort = logonServer->port();
        info.strMessageAddr = "127.0.0.1";
        info.nMsgPort = messageServer->port();
        CParameterGlobal::shared()->InitConnectInfo(info);
    }

    void TearDown() override {
        stopMessageServer();
        if (logonServer) logonServer->stop();
        // Receive threads are detached; let them end before the next test.
        pumpUntil([] { return CSocket::receiveThreadCount() == 0; });
        context.store.close();
        CGPMachineID::SetDeviceIDSource(m_previousDeviceIDSource);
        resetGlobals();
        UserDefault::destroyInstance();
        ::unlink((m_directory + "/settings.plist").c_str());
        ::rmdir(m_directory.c_str());
        plat::setLogEcho(true);
    }

    // A message server on port (0: any free port); no timed announcements.
    bool startMessageServer(int port) {
        context.options.messagePort = port;
        messageServer = std::make_unique<devhall::CMessageHallServer>(context, 0);
        std::string error;
        const bool started = messageServer->start(error);
        EXPECT_TRUE(started) << error;
        return started;
    }
    void stopMessageServer() {
        if (messageServer) messageServer->stop();
        messageServer.reset();
    }

    static void resetGlobals() {
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        user().lUserScore = 0;
        user().lUserInsure = 0;
        CServerListData::purge();
        CParameterGlobal::purge();
    }

    static const char* logonHost() { return CParameterGlobal::shared()->GetConnectInfo().strLogonAddr.c_str(); }
    static int logonPort() { return CParameterGlobal::shared()->GetConnectInfo().nLogonPort; }
    static const char* messageHost() { return CParameterGlobal::shared()->GetConnectInfo().strMessageAddr.c_str(); }
    static int messagePort() { return CParameterGlobal::shared()->GetConnectInfo().nMsgPort; }

    // Logs on through the client's logon mission and waits for the logon to complete.
    void logOn(const DemoUser& demo) {
        CGPLoginMission mission(logonHost(), logonPort());
        LoginSink sink;
        mission.setMissionSink(&sink);
        mission.loginAccount(logonRecord(demo.account, demo.password));
        ASSERT_TRUE(pumpUntil([&] { return sink.has("complete") || sink.hasPrefix("failure") || sink.hasPrefix("error"); }))
            << sink.joined();
        ASSERT_EQ(sink.joined(), "success complete");
        mission.setMissionSink(nullptr);
    }

    devhall::HallContext context;
    std::unique_ptr<devhall::CLogonServer> logonServer;
    std::unique_ptr<devhall::CMessageHallServer> messageServer;

private:
    std::string m_directory;
    CGPMachineID::DeviceIDSource m_previousDeviceIDSource = nullptr;
};

}  // namespace integ
