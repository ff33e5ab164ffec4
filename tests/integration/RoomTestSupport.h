#pragma once
// Support of the room integration tests: the client's room connection (CServerItem) and its
// game-frame kernel (CClientKernel) against the development hall's room servers, started in
// this process on free loopback ports over a private in-memory store.
//
// - RoomHost: one room of hall.json served as the hall serves it (CRoom with its scheduler
//   and packet server), with the room's own closing (CRoom::closeRoom) and an abrupt stop
//   of the network (the link drops without any closing message).
// - SceneSink: the room scene's part (IServerItemSink): records the calls, starts the
//   automatic join at logon finish and makes the kernel with the test game client.
// - TestGameClient: a game client of the test table game (IClientKernelSink): gets ready on
//   the free scene, plays its deal, keeps the results.
// - ScriptedPlayer: a second or third player over the client's packet engine. The room
//   connection and the kernel are process singletons that read the one logged-on user of
//   the process, so further players at the table speak the room protocol directly.
// - RoomFixture: resets every global the room connection reads, fills the game list with the
//   room and the logged-on user with a demo account, and tears down the singletons.
//
// Threads: the test body is the main loop thread (pumpUntil drains the socket event queue as
// the app does); the room's network and timer threads run on their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/net/PacketServer.h"
#include "apps/devhall/room/Room.h"
#include "apps/devhall/room/RoomScheduler.h"
#include "apps/devhall/room/TestTableGame.h"
#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"
#include "net/Socket.h"
#include "net/SocketEngine.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"
#include "util/MD5Encrypt.h"
#include "util/UserDefault.h"
#include "tests/support/RoomSingletons.h"
#include "tests/support/SocketPump.h"

namespace roominteg {

using Bytes = std::vector<uint8_t>;
using devhall::CMD_C_TestPlay;
using devhall::CMD_S_TestDeal;
using devhall::CMD_S_TestPlayed;
using devhall::CMD_S_TestResult;
using devhall::CMD_S_TestScene;
using devhall::SUB_C_TEST_PLAY;
using devhall::SUB_S_TEST_DEAL;
using devhall::SUB_S_TEST_PLAYED;
using devhall::SUB_S_TEST_RESULT;
using devhall::tagTestResultEntry;

// Upper bound of every wait: generous for the sanitizer builds, never slept out when the
// condition holds.
constexpr int kWaitMs = 8000;

// Demo accounts of hall.json (apps/devhall/README.md), password 123456.
constexpr uint32_t kDemo01 = 1001;
constexpr uint32_t kDemo02 = 1002;
constexpr uint32_t kRich01 = 1003;
constexpr int64_t kDemo01Score = 500000;
constexpr int64_t kDemo02Score = 100000;
constexpr int64_t kRich01Score = 50000000;

// Rooms of hall.json used here.
constexpr uint16_t kNiuNiuNovice = 17;  // kind 2003, cell 100, enter from 1000: 4 chairs, 3 bots
constexpr uint16_t kNiuNiuTrial = 16;   // kind 2003, trial room: scores are not stored
constexpr uint16_t kBaccaratTrial = 1;  // kind 1000, trial room: one table of 100 chairs, 4 bots

constexpr uint32_t kBotUserBit = 0x80000000u;

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    return testsupport::pumpUntil(done, timeoutMs);
}

using testsupport::pumpFor;

inline std::string digest(const std::string& text) {
    char out[CMD5Encrypt::kDigestTextSize];
    CMD5Encrypt::EncryptData(text.c_str(), out);
    return out;
}

template <class T>
T recordOf(const uint8_t* data, int size, size_t offset = 0) {
    T out{};
    if (data && size >= 0 && static_cast<size_t>(size) >= offset + sizeof(T)) std::memcpy(&out, data + offset, sizeof(T));
    return out;
}
template <class T>
T recordOf(const Bytes& body, size_t offset = 0) {
    return recordOf<T>(body.data(), static_cast<int>(body.size()), offset);
}

// A result of the test game as a table receives it.
struct TestResult {
    uint32_t round = 0;
    uint16_t winner = INVALID_CHAIR;
    std::vector<tagTestResultEntry> entries;

    int32_t changeOf(uint16_t chair) const {
        for (const tagTestResultEntry& e : entries) {
            if (e.wChairID == chair) return e.lScoreChange;
        }
        return 0;
    }
    int64_t sum() const {
        int64_t total = 0;
        for (const tagTestResultEntry& e : entries) total += e.lScoreChange;
        return total;
    }
};

inline bool parseResult(const uint8_t* data, int size, TestResult& out) {
    if (size < static_cast<int>(sizeof(CMD_S_TestResult))) return false;
    const auto head = recordOf<CMD_S_TestResult>(data, size);
    if (size != static_cast<int>(sizeof head + head.wCount * sizeof(tagTestResultEntry))) return false;
    out.round = head.dwRound;
    out.winner = head.wWinnerChair;
    out.entries.clear();
    for (uint16_t i = 0; i < head.wCount; ++i) {
        out.entries.push_back(recordOf<tagTestResultEntry>(data, size, sizeof head + i * sizeof(tagTestResultEntry)));
    }
    return true;
}

// One room of the configuration served as the hall serves it, on a free loopback port.
class RoomHost {
public:
    RoomHost(devhall::HallContext& context, const devhall::HallRoom& room, const devhall::RoomSettings& settings)
        : m_room(context, room, m_scheduler, settings) {}
    ~RoomHost() { drop(); }
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    bool start() {
        m_room.reopen();
        m_scheduler.start();
        devhall::CPacketServer::Options options;
        options.host = "127.0.0.1";
        options.port = 0;
        return m_server.start(options, [this] { return std::make_unique<Session>(m_room); });
    }
    int port() const { return m_server.port(); }
    devhall::CRoom& room() { return m_room; }
    // The room closes (table messages, the closing system message, connections closed);
    // the server keeps running and refuses later logons.
    void closeRoom() { m_room.closeRoom(); }
    // The network goes without a word: every link drops.
    void drop() {
        m_scheduler.stop();
        m_server.stop();
    }
    int connectionCount() const { return m_server.connectionCount(); }

private:
    class Session : public devhall::IConnectionHandler {
    public:
        explicit Session(devhall::CRoom& room) : m_room(room) {}
        void onOpen(devhall::IConnection& connection) override { m_room.onOpen(connection); }
        bool onCommand(devhall::IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
            return m_room.onCommand(connection, main, sub, body, size);
        }
        void onClose(devhall::IConnection& connection) override { m_room.onClose(connection); }

    private:
        devhall::CRoom& m_room;
    };

    devhall::CRoomScheduler m_scheduler;
    devhall::CRoom m_room;
    devhall::CPacketServer m_server;
};

// The game client of the test table game at the player's table.
class TestGameClient : public IClientKernelSink {
public:
    bool SetupGameClient() override { return add("setup"); }
    void ResetGameClient() override { add("reset"); }
    void CloseGameClient() override { add("close"); }
    bool OnGFTableMessage(const char* text) override { return add(std::string("table:") + text); }
    bool OnGFWaitTips(bool wait) override { return add(wait ? "wait:1" : "wait:0"); }
    bool OnEventSceneMessage(unsigned char status, bool lookon, void* data, int size) override {
        add("scene:" + std::to_string(status) + ":" + (lookon ? "1" : "0") + ":" + std::to_string(size));
        scene = recordOf<CMD_S_TestScene>(static_cast<const uint8_t*>(data), size);
        if (autoReady && status == devhall::GAME_STATUS_FREE) ready();
        return true;
    }
    bool OnEventGameMessage(int sub, void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        switch (sub) {
            case SUB_S_TEST_DEAL: {
                if (size != static_cast<int>(sizeof(CMD_S_TestDeal))) return add("bad-deal");
                deal = recordOf<CMD_S_TestDeal>(bytes, size);
                add("deal:" + std::to_string(deal.wChairID));
                if (autoPlay) play();
                return true;
            }
            case SUB_S_TEST_PLAYED:
                if (size != static_cast<int>(sizeof(CMD_S_TestPlayed))) return add("bad-played");
                return add("played:" + std::to_string(recordOf<CMD_S_TestPlayed>(bytes, size).wChairID));
            case SUB_S_TEST_RESULT: {
                TestResult result;
                if (!parseResult(bytes, size, result)) return add("bad-result");
                results.push_back(result);
                return add("result");
            }
            default:
                return add("game:" + std::to_string(sub));
        }
    }
    void OnEventUserEnter(IClientUserItem* u, bool lookon) override { user("enter", u, lookon); }
    void OnEventUserLeave(IClientUserItem* u, bool lookon) override { user("leave", u, lookon); }
    void OnEventUserScore(IClientUserItem* u, bool lookon) override { user("score", u, lookon); }
    void OnEventUserStatus(IClientUserItem* u, bool lookon) override {
        user("status", u, lookon);
        add("status:" + std::to_string(u->GetUserID()) + ":" + std::to_string(u->GetUserStatus()));
    }

    bool ready() {
        IClientKernel* kernel = IClientKernel::get();
        return kernel && kernel->SendUserReady(nullptr, 0);
    }
    bool play() {
        IClientKernel* kernel = IClientKernel::get();
        CMD_C_TestPlay move{};
        move.dwNumber = deal.dwNumber;
        return kernel && kernel->SendSocketData(MDM_GF_GAME, SUB_C_TEST_PLAY, &move, sizeof move);
    }

    size_t count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
    bool has(const std::string& call) const { return count(call) > 0; }
    size_t countPrefix(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::string joined() const {
        std::string text;
        for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
        return text;
    }

    bool autoReady = true;
    bool autoPlay = true;
    std::vector<std::string> calls;
    CMD_S_TestScene scene{};
    CMD_S_TestDeal deal{};
    std::vector<TestResult> results;

private:
    bool add(const std::string& call) {
        calls.push_back(call);
        return true;
    }
    void user(const char* what, IClientUserItem* u, bool lookon) {
        add(std::string(what) + ":" + std::to_string(u->GetUserID()) + (lookon ? ":lookon" : ""));
    }
};

// The room scene's part of the room connection.
class SceneSink : public IServerItemSink {
public:
    void onGRRequestFailure(const char* text) override { add(std::string("requestfailure:") + text); }
    void OnGRLogonSuccess() override { add("logonsuccess"); }
    void OnGRLogonFailure(long code, const char* text) override {
        add("logonfailure:" + std::to_string(code) + ":" + text);
    }
    void OnGRLogonFinish() override {
        add("logonfinish");
        if (autoJoin) {
            if (IServerItem* item = IServerItem::get()) item->PerformAutoJoin();
        }
    }
    void OnGRConfigColumn() override { add("configcolumn"); }
    void OnGRConfigServer() override { add("configserver"); }
    void OnGRConfigProperty() override { add("configproperty"); }
    void OnGRConfigUserRight() override { add("configright"); }
    void OnGRConfigFinish() override { add("configfinish"); }
    void OnGRUserEnter(IClientUserItem* u) override { add("userenter:" + std::to_string(u->GetUserID())); }
    void OnGRUserUpdate(IClientUserItem* u) override { add("userupdate:" + std::to_string(u->GetUserID())); }
    void OnGRUserDelete(IClientUserItem* u) override { add("userdelete:" + std::to_string(u->GetUserID())); }
    void OnGFServerClose(const char* text) override { add(std::string("serverclose:") + text); }
    bool CreateKernel() override {
        add("createkernel");
        IClientKernel* kernel = IClientKernel::create();
        kernel->SetClientKernelSink(&game);
        return kernel->Init();
    }

    size_t count(const std::string& call) const { return static_cast<size_t>(std::count(calls.begin(), calls.end(), call)); }
    bool has(const std::string& call) const { return count(call) > 0; }
    size_t countPrefix(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    std::string joined() const {
        std::string text;
        for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
        return text;
    }

    bool autoJoin = true;
    std::vector<std::string> calls;
    TestGameClient game;

private:
    void add(const std::string& call) { calls.push_back(call); }
};

class TextSink : public IStringMessageSink {
public:
    void OnAlertText(const char* text) override { calls.push_back(std::string("alert:") + text); }
    int OnPromptText(const char* text, int style) override {
        calls.push_back("prompt:" + std::to_string(style) + ":" + text);
        return 0;
    }
    std::vector<std::string> calls;
};

// A player speaking the room protocol over the client's packet engine.
class ScriptedPlayer : public ISocketEngineSink {
public:
    struct Read {
        int main;
        int sub;
        Bytes body;
    };

    explicit ScriptedPlayer(uint32_t userID) : m_dwUserID(userID) { m_engine.setSocketEngineSink(this); }
    ~ScriptedPlayer() override {
        m_engine.setSocketEngineSink(nullptr);
        m_engine.disconnect();
    }
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    uint32_t userID() const { return m_dwUserID; }

    bool logon(int port, const std::string& password = "123456") {
        if (!m_engine.connect("127.0.0.1", port)) return false;
        CMD_GR_LogonUserID logon{};
        logon.dwPlazaVersion = GR_LOGON_PLAZA_VERSION;
        logon.dwUserID = m_dwUserID;
        const std::string secret = digest(password);
        std::memcpy(logon.szPassword, secret.c_str(), std::min(secret.size(), sizeof logon.szPassword - 1));
        logon.MachineDescribe.wDataSize = LEN_MACHINE_ID;
        logon.MachineDescribe.wDataDescribe = DTP_GR_MACHINE_ID;
        const std::string machine = digest("scripted-" + std::to_string(m_dwUserID));
        std::memcpy(logon.szMachineID, machine.c_str(), std::min(machine.size(), sizeof logon.szMachineID - 1));
        return send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof logon) &&
               pumpUntil([this] { return has(MDM_GR_LOGON, SUB_GR_LOGON_FINISH) || shuts > 0; }) &&
               has(MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
    }
    bool send(int main, int sub, const void* data = nullptr, int size = 0) { return m_engine.send(main, sub, data, size); }
    void disconnect() { m_engine.disconnect(); }

    bool has(int main, int sub) const {
        return std::any_of(reads.begin(), reads.end(), [&](const Read& r) { return r.main == main && r.sub == sub; });
    }
    // The player's last reported seat (from the status messages about itself).
    tagUserStatus seat() const {
        tagUserStatus last{INVALID_TABLE, INVALID_CHAIR, US_FREE};
        for (const Read& r : reads) {
            if (r.main != MDM_GR_USER || r.sub != SUB_GR_USER_STATUS) continue;
            const auto status = recordOf<CMD_GR_UserStatus>(r.body);
            if (status.dwUserID == m_dwUserID) last = status.UserStatus;
        }
        return last;
    }
    // Plays every deal not played yet; call while pumping.
    void playDeals() {
        for (; m_nDealsSeen < reads.size(); ++m_nDealsSeen) {
            const Read& r = reads[m_nDealsSeen];
            if (r.main != MDM_GF_GAME || r.sub != SUB_S_TEST_DEAL) continue;
            const auto deal = recordOf<CMD_S_TestDeal>(r.body);
            CMD_C_TestPlay move{};
            move.dwNumber = deal.dwNumber;
            send(MDM_GF_GAME, SUB_C_TEST_PLAY, &move, sizeof move);
        }
    }
    std::vector<TestResult> results() const {
        std::vector<TestResult> out;
        for (const Read& r : reads) {
            TestResult result;
            if (r.main == MDM_GF_GAME && r.sub == SUB_S_TEST_RESULT &&
                parseResult(r.body.data(), static_cast<int>(r.body.size()), result)) {
                out.push_back(result);
            }
        }
        return out;
    }

    std::vector<Read> reads;
    int shuts = 0;

    // ISocketEngineSink
    void onEventTCPSocketLink() override {}
    void onEventTCPSocketShut() override { ++shuts; }
    void onEventTCPSocketError(int) override {}
    bool onEventTCPSocketRead(int main, int sub, void* data, int size) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        reads.push_back({main, sub, Bytes(bytes, bytes + size)});
        return true;
    }
    bool isDisconnectWhenPackageIsWrong() override { return false; }

private:
    const uint32_t m_dwUserID;
    size_t m_nDealsSeen = 0;
    CSocketEngine m_engine;
};

inline const char* roomDeviceID() { return "room-integration-device"; }

inline tagGlobalUserData& globalUser() { return *CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }

// Gives back every reference of the kernel and the room connection.
inline void destroySingletons() { testsupport::destroyRoomSingletons(); }

// Clean globals, a fresh hall context, and the logged-on user demo01 (as the hall's logon
// leaves the global user data: user ID, password digest, score).
class RoomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        char pattern[] = "/tmp/plaza_roominteg_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        plat::SettingsStore::getInstance()->setFilePath(m_directory + "/settings.plist");
        plat::SettingsStore::getInstance()->clear();
        m_previousDeviceIDSource = CGPMachineID::GetDeviceIDSource();
        CGPMachineID::SetDeviceIDSource(&roomDeviceID);
        destroySingletons();
        resetGlobals();

        context.options.configPath = PLAZA_DEVHALL_CONFIG;
        context.options.databasePath = ":memory:";
        context.options.fastPasswordHash = true;
        std::string error;
        ASSERT_TRUE(context.prepare(error)) << error;

        settings.botDelayMs = 5;
        settings.turnTimeoutMs = 20000;  // the test plays; a round never times out by itself
        settings.seed = 11;
        logOnAs(kDemo01, "123456", kDemo01Score);
    }

    void TearDown() override {
        destroySingletons();
        host.reset();
        pumpUntil([] { return CSocket::receiveThreadCount() == 0; });
        context.store.close();
        CGPMachineID::SetDeviceIDSource(m_previousDeviceIDSource);
        resetGlobals();
        UserDefault::destroyInstance();
        ::unlink((m_directory + "/settings.plist").c_str());
        ::rmdir(m_directory.c_str());
        plat::setLogEcho(true);
    }

    static void resetGlobals() {
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        globalUser().lUserScore = 0;
        globalUser().lUserInsure = 0;
        CServerListData::purge();
        CParameterGlobal::purge();
    }

    static void logOnAs(uint32_t userID, const std::string& password, int64_t score) {
        tagGlobalUserData& me = globalUser();
        me.dwUserID = userID;
        const std::string secret = digest(password);
        std::memset(me.szPassword, 0, sizeof me.szPassword);
        std::memcpy(me.szPassword, secret.c_str(), std::min(secret.size(), sizeof me.szPassword - 1));
        me.lUserScore = score;
    }

    // Serves the room and enters it into the game list with the port it got.
    CGameServerItem* startRoom(uint16_t serverID) {
        const devhall::HallRoom* found = context.config.findRoom(serverID);
        EXPECT_NE(found, nullptr);
        if (!found) return nullptr;
        host = std::make_unique<RoomHost>(context, *found, settings);
        EXPECT_TRUE(host->start());
        return listRoom(found->record, host->port());
    }
    static CGameServerItem* listRoom(const tagGameServer& configured, int port) {
        tagGameServer record = configured;
        record.wServerPort = static_cast<uint16_t>(port);
        std::memset(record.szServerAddr, 0, sizeof record.szServerAddr);
        std::strcpy(record.szServerAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&record);
        return CServerListData::shared()->SearchGameServer(record.wServerID);
    }

    // Connects as the room scene does: a reference, the sink, ConnectServer.
    CServerItem* enter(CGameServerItem* room) {
        IServerItem* item = IServerItem::create();
        item->SetServerItemSink(&scene);
        EXPECT_TRUE(item->ConnectServer(room, 0, 0));
        return static_cast<CServerItem*>(item);
    }
    // Until the kernel's game client has the scene of the player's table.
    bool seated() {
        return pumpUntil([this] { return scene.game.countPrefix("scene:") > 0; });
    }
    int64_t storedScore(uint32_t userID) {
        devhall::StoreUser stored;
        return context.store.findUser(userID, stored) ? stored.score : -1;
    }

    devhall::HallContext context;
    devhall::RoomSettings settings;
    std::unique_ptr<RoomHost> host;
    SceneSink scene;

private:
    std::string m_directory;
    CGPMachineID::DeviceIDSource m_previousDeviceIDSource = nullptr;
};

}  // namespace roominteg
