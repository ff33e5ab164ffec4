/*
 * Lets a test play the server and the user interface around a room session and compare what
 * happened as text. Bytes made with Body leave through the script or push, the client's commands
 * pile up in the server's list, and the sinks turn callbacks into short strings. The server runs
 * on its own thread, so its shared state sits behind one mutex; the sinks have no lock and must be
 * called on the thread that reads them. The scene sink ties the kernel to its game client in
 * CreateKernel. The fixture clears process-wide state both before and after a test, so that no
 * test sees what another left behind.
 */
#pragma once
// Test peer of the room connection and the kernel: a body builder, the user-enter and status
// records, a scripted room server on loopback (the hall's packet server with a handler that
// records every command and answers by a script), recording sinks (room scene, game client,
// text sink) and a fixture that resets the singletons and the global data they read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apps/devhall/net/PacketServer.h"
#include "engine/base/Log.h"
#include "engine/services/SettingsStore.h"
#include "net/Socket.h"
#include "plaza_services/GPMachineID.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"
#include "room/ClientKernel.h"
#include "room/ServerItem.h"
#include "util/UserDefault.h"
#include "tests/support/LoopbackRoom.h"
#include "tests/support/SocketPump.h"

namespace roomtest {

using Bytes = std::vector<uint8_t>;
using devhall::IConnection;

constexpr uint32_t kMyUserID = 5001;
constexpr char kMyPasswordMD5[] = "5eb65d433a752f20d1da4eb86c784c8a";

// Appends fields low byte first and without padding, whatever the host's byte order or struct
// layout. The appending calls return the object, so a packet reads as one chain: u32(0x0100007F)
// adds 7F 00 00 01.
class Body {
public:
    // Keeps the low eight bits and drops the rest without an error: u8(0x1FF) stores FF.
    Body& u8(unsigned v) {
        m_bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Body& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Body& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Writes a field of exactly n bytes: text("abc", 5) gives 61 62 63 00 00. A string of n or
    // more bytes is cut and gets no terminator.
    Body& text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    // Adds neither a length nor a terminator; the caller writes those if the packet needs them.
    Body& raw(const std::string& s) {
        for (char c : s) u8(static_cast<uint8_t>(c));
        return *this;
    }
    // Writes two bytes per UTF-16 unit, so a character outside the basic plane takes four.
    Body& units(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    Body& bytes(const Bytes& b) {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    Body& zeros(size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    // A describe item of raw bytes.
    Body& item(unsigned type, const std::string& s) { return u16(static_cast<unsigned>(s.size())).u16(type).raw(s); }
    size_t size() const { return m_bytes.size(); }
    const Bytes& get() const { return m_bytes; }
    // Lets a function that returns Bytes end in a Body chain, as UserStatus does. The bytes are
    // copied, so the builder can be used further.
    operator Bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// A user of the room as the server announces it.
struct UserSpec {
    uint32_t userID = 0;
    std::string nick;
    uint16_t table = INVALID_TABLE;
    uint16_t chair = INVALID_CHAIR;
    uint8_t status = US_FREE;
    int32_t score = 0;
    uint32_t masterOrder = 0;
    uint32_t wordA = 0;
    uint32_t wordB = 0;
    // 0 makes UserEnter send userID + 100000, which is 105001 for user 5001. A game ID of 0 can
    // therefore not be announced through this struct.
    uint32_t gameID = 0;
};

// Builds a fixed part of 60 bytes followed by describe items, each with a length, a type and its
// bytes. The fixed fields carry no tags, so their order and widths are the format: moving one
// shifts all that follow.
inline Bytes UserEnter(const UserSpec& u) {
    Body body;
    body.u16(3)  // face
        .u32(u.userID)
        .u32(u.wordA)
        .u32(u.wordB)
        .u8(1)  // gender
        .u32(2)  // member order
        .u32(u.masterOrder)
        .u16(u.table)
        .u16(u.chair)
        .u8(u.status)
        .u32(0x0100007F)
        .u32(static_cast<uint32_t>(u.score))
        .u32(10)
        .u32(5)
        .u32(1)
        .u32(2)
        .u32(77)
        .u32(u.gameID ? u.gameID : u.userID + 100000);
    // An empty nick leaves the item out instead of sending one of length 0, which gives a test a
    // user announced without a nick.
    if (!u.nick.empty()) body.item(DTP_GR_NICK_NAME, u.nick);
    body.item(DTP_GR_UNDER_WRITE, "hello");
    return body;
}

inline Bytes UserStatus(uint32_t userID, uint16_t table, uint16_t chair, uint8_t status) {
    return Body().u32(userID).u16(table).u16(chair).u8(status);
}

// A negative score travels as two's complement: -5 becomes FB FF FF FF. The fixed 11, 6 and 80
// differ from the 10, 5 and 77 that UserEnter sends, so a test can tell an applied update from the
// first announcement.
inline Bytes UserScore(uint32_t userID, int32_t score) {
    return Body().u32(userID).u32(static_cast<uint32_t>(score)).u32(11).u32(6).u32(1).u32(2).u32(80);
}

inline Bytes ConfigServer(uint16_t tables, uint16_t chairs, uint16_t type, uint32_t rule) {
    return Body().u16(tables).u16(chairs).u16(type).u32(rule);
}

// The length counts UTF-16 units, not bytes, and no terminator is sent: u"Hi" gives a length of 2
// and then four bytes.
inline Bytes SystemMessage(uint16_t type, const std::u16string& text) {
    return Body().u16(type).u16(static_cast<unsigned>(text.size())).units(text);
}

// One command as the server received it.
struct Received {
    int main = 0;
    int sub = 0;
    // A copy of the bytes, so it stays valid after the handler call has returned.
    Bytes body;
};

// A room server on 127.0.0.1: records every command, then lets the script answer it (on the
// server's thread). The last connection is kept for pushes from the test.
class ScriptedRoomServer {
public:
    using Script = std::function<void(IConnection&, const Received&)>;

    // The server has to stop here, in the destructor body. m_server is declared first and so
    // destroyed last, when the mutex, the list and the script its handlers use are already gone.
    ~ScriptedRoomServer() { stop(); }
    bool start() {
        // Each handler refers back to this object, so it must stay at the same address while the
        // server runs.
        return m_server.start({}, [this] { return std::make_unique<Handler>(*this); });
    }
    void stop() { m_server.stop(); }
    int port() const { return m_server.port(); }
    // Counts from the next command on; one being answered at this moment goes on with its own copy
    // of the old script.
    void setScript(Script script) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script = std::move(script);
    }
    // Returns a copy made under the lock, so a test can walk through it while the server's thread
    // adds more.
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Takes no lock of its own, because received() does and std::mutex can't be locked twice by
    // one thread.
    size_t count(int main, int sub) const {
        size_t n = 0;
        for (const Received& r : received()) n += (r.main == main && r.sub == sub) ? 1 : 0;
        return n;
    }
    // Sends on the open connection; false without one.
    bool push(int main, int sub, const Bytes& body = Bytes()) {
        // Held until send returns, so onClose on the server's thread can't clear the pointer
        // between the check and its use.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_connection) return false;
        return m_connection->send(main, sub, body.data(), static_cast<int>(body.size()));
    }
    void closeConnection() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connection) m_connection->close();
    }
    // Both counters cover the server's whole life, not what is open now, and are atomic so a test
    // can poll them without the mutex.
    int opened() const { return m_opened.load(); }
    int closed() const { return m_closed.load(); }

private:
    class Handler : public devhall::IConnectionHandler {
    public:
        explicit Handler(ScriptedRoomServer& owner) : m_owner(owner) {}
        void onOpen(IConnection& connection) override {
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            // A later connection replaces an earlier one, so push reaches the newest.
            m_owner.m_connection = &connection;
            ++m_owner.m_opened;
        }
        bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
            Received request{main, sub, Bytes(body, body + size)};
            Script script;
            {
                // The command is recorded before the script runs, so a test that sees the answer
                // also finds the command in the list. The script is copied out and called after
                // the lock is released; under the lock, a script that calls push, count or
                // setScript would hang on the same mutex.
                std::lock_guard<std::mutex> lock(m_owner.m_mutex);
                m_owner.m_received.push_back(request);
                script = m_owner.m_script;
            }
            if (script) script(connection, request);
            return true;
        }
        void onClose(IConnection& connection) override {
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            // On a reconnect the new connection may open before the old one reports its close.
            // Without this comparison the late close would wipe the pointer to the new one.
            if (m_owner.m_connection == &connection) m_owner.m_connection = nullptr;
            ++m_owner.m_closed;
        }

    private:
        ScriptedRoomServer& m_owner;
    };

    devhall::CPacketServer m_server;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    Script m_script;
    // Not owned; set from onOpen until the matching onClose, and used under m_mutex.
    IConnection* m_connection = nullptr;
    std::atomic<int> m_opened{0};
    std::atomic<int> m_closed{0};
};

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    return testsupport::pumpUntil(done, timeoutMs);
}

using testsupport::pumpFor;

// Records the game client's calls ("setup", "enter:5001:0", "scene:3:0:4", ...).
class RecordingGameClient : public IClientKernelSink {
public:
    bool SetupGameClient() override { return add("setup"); }
    void ResetGameClient() override { add("reset"); }
    void CloseGameClient() override {
        // The call is recorded before the hook runs, so onClose already finds "close" in the list.
        add("close");
        if (onClose) onClose();
    }
    bool OnGFTableMessage(const char* text) override { return add(std::string("table:") + text); }
    bool OnGFWaitTips(bool wait) override { return add(wait ? "wait:1" : "wait:0"); }
    bool OnGFMatchInfo(tagMatchInfo* info) override { return add(std::string("matchinfo:") + info->szTitle[0]); }
    bool OnGFMatchWaitTips(tagMatchWaitTip* tip) override {
        // A null tip is a valid call here and is recorded as "waittip:none".
        return add(tip ? "waittip:" + std::to_string(tip->wRank) + ":" + tip->szMatchName : "waittip:none");
    }
    bool OnGFMatchResult(tagMatchResult* result) override { return add(std::string("result:") + result->szDescribe); }
    bool OnEventLookonMode(void* data, int size) override {
        (void)data;
        return add("lookonmode:" + std::to_string(size));
    }
    bool OnEventSceneMessage(unsigned char status, bool lookon, void* data, int size) override {
        (void)data;
        add("scene:" + std::to_string(status) + ":" + (lookon ? "1" : "0") + ":" + std::to_string(size));
        return sceneAnswer;
    }
    bool OnEventGameMessage(int sub, void* data, int size) override {
        // Holds the bytes of the latest game message alone and is filled before onGame runs, so
        // the hook can read them.
        last.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        add("game:" + std::to_string(sub) + ":" + std::to_string(size));
        if (onGame) onGame(sub);
        return gameAnswer;
    }
    void OnEventUserEnter(IClientUserItem* u, bool lookon) override { user("enter", u, lookon); }
    void OnEventUserLeave(IClientUserItem* u, bool lookon) override { user("leave", u, lookon); }
    void OnEventUserScore(IClientUserItem* u, bool lookon) override { user("score", u, lookon); }
    void OnEventUserStatus(IClientUserItem* u, bool lookon) override { user("status", u, lookon); }
    void OnEventUserAttrib(IClientUserItem* u, bool lookon) override { user("attrib", u, lookon); }
    void OnEventCustomFace(IClientUserItem* u, bool lookon) override { user("face", u, lookon); }

    // Compares the whole string, arguments included: "scene" does not count "scene:3:0:4".
    size_t count(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    // Gives the calls in order with single spaces between them, such as "setup enter:5001:0", so
    // one comparison checks both content and sequence.
    std::string joined() const {
        std::string text;
        for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
        return text;
    }

    std::vector<std::string> calls;
    Bytes last;
    // What the scene and game message handlers return. A test sets one to false to act as a game
    // client that refuses the message, which is recorded all the same.
    bool sceneAnswer = true;
    bool gameAnswer = true;
    std::function<void(int)> onGame;
    std::function<void()> onClose;

private:
    // Returns true so that a handler can record and accept a call in one statement.
    bool add(const std::string& call) {
        calls.push_back(call);
        return true;
    }
    // Takes the user ID during the call and does not keep the pointer, so the record stays
    // readable after the user item is gone.
    void user(const char* what, IClientUserItem* u, bool lookon) {
        add(std::string(what) + ":" + std::to_string(u->GetUserID()) + ":" + (lookon ? "1" : "0"));
    }
};

// The room scene: records its calls and makes the kernel with a game client on CreateKernel.
class RecordingSceneSink : public IServerItemSink {
public:
    void onGRRequestFailure(const char* text) override { add(std::string("requestfailure:") + text); }
    void OnGRLogonSuccess() override { add("logonsuccess"); }
    void OnGRLogonFailure(long code, const char* text) override {
        add("logonfailure:" + std::to_string(code) + ":" + text);
    }
    void OnGRLogonFinish() override {
        add("logonfinish");
        if (onLogonFinish) onLogonFinish();
    }
    void OnGRUpdateNotify(unsigned char mustUpdate, const char* text) override {
        add("update:" + std::to_string(mustUpdate) + ":" + text);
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
    // With kernelAllowed false the attempt is recorded but no kernel is made, which plays a failed
    // start. The sink is set before Init so that the game client is in place for calls made during
    // it. As game is a member, this object must live as long as the kernel may call it.
    bool CreateKernel() override {
        add("createkernel");
        if (!kernelAllowed) return false;
        IClientKernel* kernel = IClientKernel::create();
        kernel->SetClientKernelSink(&game);
        return kernel->Init();
    }

    size_t count(const std::string& call) const {
        size_t n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    bool has(const std::string& call) const { return count(call) > 0; }
    std::string joined() const {
        std::string text;
        for (const std::string& c : calls) text += (text.empty() ? "" : " ") + c;
        return text;
    }

    std::vector<std::string> calls;
    bool kernelAllowed = true;
    RecordingGameClient game;
    std::function<void()> onLogonFinish;

private:
    void add(const std::string& call) { calls.push_back(call); }
};

class RecordingTextSink : public IStringMessageSink {
public:
    void OnUserEnterText(const char* nick) override { calls.push_back(std::string("enter:") + nick); }
    void OnUserLeaveText(const char* nick) override { calls.push_back(std::string("leave:") + nick); }
    void OnLookonText(const char* text) override { calls.push_back(std::string("lookon:") + text); }
    void OnAlertText(const char* text) override { calls.push_back(std::string("alert:") + text); }
    int OnPromptText(const char* text, int style) override {
        calls.push_back("prompt:" + std::to_string(style) + ":" + text);
        return promptAnswer;
    }
    std::vector<std::string> calls;
    // Returned for every prompt; a test sets it beforehand to choose the user's answer.
    int promptAnswer = 0;
};

// Gives back every reference of the kernel and the room connection.
inline void DestroySingletons() {
    while (IClientKernel::get()) IClientKernel::destory();
    while (IServerItem::get()) IServerItem::destory();
}

// Stands in for the machine's own ID, so what is sent does not depend on the computer the tests
// run on.
inline const char* TestDeviceID() { return "device-0001"; }

// Resets the singletons, the logged-on user (kMyUserID), the game list, the parameters and
// the stored settings (in a file of its own).
class RoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/room_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        // The path is switched before clear(), so the clearing applies to the temporary file and
        // not to settings stored elsewhere.
        plat::SettingsStore::getInstance()->setFilePath(m_directory + "/settings.plist");
        plat::SettingsStore::getInstance()->clear();
        // The singletons go before the globals they read. The user is filled in last, since
        // ResetGlobals would wipe it again.
        DestroySingletons();
        ResetGlobals();
        tagGlobalUserData& me = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        me.dwUserID = kMyUserID;
        std::strcpy(me.szPassword, kMyPasswordMD5);
        me.lUserScore = 1000;
        m_previousSource = CGPMachineID::GetDeviceIDSource();
        CGPMachineID::SetDeviceIDSource(&TestDeviceID);
    }
    void TearDown() override {
        DestroySingletons();
        // Receive threads may outlast the connection, so this waits for them to end before the
        // globals are reset. The result is not checked: after the default 3000 ms the cleanup goes
        // on anyway.
        pumpUntil([] { return CSocket::receiveThreadCount() == 0; });
        CGPMachineID::SetDeviceIDSource(m_previousSource);
        ResetGlobals();
        // Drops the instance so the next test starts with a new one. The rmdir below works on an
        // empty directory alone, so any further file a test puts there must be removed first.
        UserDefault::destroyInstance();
        ::unlink((m_directory + "/settings.plist").c_str());
        ::rmdir(m_directory.c_str());
        plat::setLogEcho(true);
    }
    static void ResetGlobals() {
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        // Set separately, so the score is 0 whether or not ResetUserInfoData touches it.
        CGlobalUserInfo::GetInstance()->GetGlobalUserData()->lUserScore = 0;
        CServerListData::purge();
        CParameterGlobal::purge();
    }
    // A room of the game list (the first one the queue request looks at).
    static CGameServerItem* AddRoom(uint16_t kindID, uint16_t serverID, int port) {
        // The port is usually that of a ScriptedRoomServer, which must be started first for its
        // port to be known.
        return testsupport::listLoopbackRoom(kindID, serverID, port, "Test room");
    }

    std::string m_directory;
    CGPMachineID::DeviceIDSource m_previousSource = nullptr;
};

}  // namespace roomtest
