#pragma once
// Test peer of the logon server missions: a scripted logon server on loopback (the hall's
// packet server with a handler that records every request and answers by a script), a body
// builder for answers and expected requests, and the reset of the global data the missions
// fill.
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
#include "util/UserDefault.h"
#include "tests/support/SocketPump.h"

namespace gptest {

using Bytes = std::vector<uint8_t>;
using devhall::IConnection;

// Little-endian body builder.
class Body {
public:
    Body& u8(unsigned v) {
        m_bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Body& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Body& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // A fixed 8-bit text field of n bytes (zero-filled, not cut).
    Body& text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
        return *this;
    }
    // A fixed UTF-16 field of n units from an ASCII or UTF-16 text.
    Body& utf16(const std::u16string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u16(i < s.size() ? s[i] : 0);
        return *this;
    }
    // UTF-16 units, no terminator.
    Body& units(const std::u16string& s) {
        for (char16_t c : s) u16(c);
        return *this;
    }
    Body& zeros(size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    Body& fill(size_t n, uint8_t value) {
        m_bytes.insert(m_bytes.end(), n, value);
        return *this;
    }
    Body& bytes(const Bytes& b) {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    // A describe item of UTF-16 units.
    Body& item(unsigned type, const std::u16string& s) { return u16(2 * s.size()).u16(type).units(s); }
    size_t size() const { return m_bytes.size(); }
    const Bytes& get() const { return m_bytes; }
    operator Bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

inline std::string hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 16 == 0) out += '\n';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += ' ';
    }
    return out;
}

// One request as the server received it.
struct Received {
    int connection = 0;
    int main = 0;
    int sub = 0;
    Bytes body;
};

// A logon server on 127.0.0.1. Each request is recorded, then the script answers it (on the
// server's thread, through the connection). The script may also close the connection.
class ScriptedLogonServer {
public:
    using Script = std::function<void(IConnection&, const Received&)>;

    ScriptedLogonServer() = default;
    ~ScriptedLogonServer() { stop(); }

    bool start() {
        return m_server.start({}, [this] { return std::make_unique<Handler>(*this); });
    }
    void stop() { m_server.stop(); }
    int port() const { return m_server.port(); }

    void setScript(Script script) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_script = std::move(script);
    }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    size_t receivedCount() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received.size();
    }
    int opened() const { return m_opened.load(); }
    int closed() const { return m_closed.load(); }

private:
    class Handler : public devhall::IConnectionHandler {
    public:
        explicit Handler(ScriptedLogonServer& owner) : m_owner(owner) {}
        void onOpen(IConnection&) override { ++m_owner.m_opened; }
        bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
            Received request{connection.id(), main, sub, Bytes(body, body + size)};
            Script script;
            {
                std::lock_guard<std::mutex> lock(m_owner.m_mutex);
                m_owner.m_received.push_back(request);
                script = m_owner.m_script;
            }
            if (script) script(connection, request);
            return true;
        }
        void onClose(IConnection&) override { ++m_owner.m_closed; }

    private:
        ScriptedLogonServer& m_owner;
    };

    devhall::CPacketServer m_server;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    Script m_script;
    std::atomic<int> m_opened{0};
    std::atomic<int> m_closed{0};
};

inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    return testsupport::pumpUntil(done, timeoutMs);
}

using testsupport::pumpFor;

inline tagGlobalUserData& user() { return *CGlobalUserInfo::GetInstance()->GetGlobalUserData(); }

inline const char* testDeviceID() { return "device-0001"; }
inline const char* emptyDeviceID() { return ""; }

// Resets what the missions read and fill: the user record, the game list, the parameters,
// the stored settings (in a file of its own) and the device id (testDeviceID).
class LogonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        char pattern[] = "/tmp/gp_mission_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        plat::SettingsStore::getInstance()->setFilePath(m_directory + "/settings.plist");
        plat::SettingsStore::getInstance()->clear();
        resetGlobals();
        m_previousDeviceIDSource = CGPMachineID::GetDeviceIDSource();
        CGPMachineID::SetDeviceIDSource(&testDeviceID);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        server.stop();
        // Receive threads are detached; let them end before the next test.
        pumpUntil([] { return CSocket::receiveThreadCount() == 0; });
        CGPMachineID::SetDeviceIDSource(m_previousDeviceIDSource);
        resetGlobals();
        UserDefault::destroyInstance();
        ::unlink((m_directory + "/settings.plist").c_str());
        ::rmdir(m_directory.c_str());
        plat::setLogEcho(true);
    }
    static void resetGlobals() {
        CGlobalUserInfo::GetInstance()->ResetUserInfoData();
        user().lUserScore = 0;
        user().lUserInsure = 0;
        CServerListData::purge();
        CParameterGlobal::purge();
    }

    ScriptedLogonServer server;
    std::string m_directory;
    CGPMachineID::DeviceIDSource m_previousDeviceIDSource = nullptr;
};

}  // namespace gptest
