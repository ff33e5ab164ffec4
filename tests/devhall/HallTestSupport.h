#pragma once
// Helpers of the hall's server tests: a context over the repository's configuration with a
// private in-memory store (lowest hash limits), digests as the client makes them, and a
// scripted client (the client's packet engine) that records what the server answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "DevhallTestSupport.h"
#include "apps/devhall/hall/HallContext.h"
#include "net/Socket.h"
#include "net/SocketEngine.h"
#include "util/MD5Encrypt.h"

namespace halltest {

using devhalltest::Bytes;

inline std::string digest(const std::string& text) {
    char out[CMD5Encrypt::kDigestTextSize];
    CMD5Encrypt::EncryptData(text.c_str(), out);
    return out;
}

// demo01 (password 123456, bank 123456), demo02 (123456, bank 654321), rich01 of hall.json.
constexpr uint32_t kDemo01 = 1001;
constexpr uint32_t kDemo02 = 1002;
constexpr uint32_t kRich01 = 1003;

// Fills the context from the repository's hall.json, rooms from base port 9200, and opens a
// private in-memory store. Answers after failed password checks are held only briefly (tests
// of the slowdown set their own delays before the first check). Call with
// ASSERT_NO_FATAL_FAILURE.
inline void prepareContext(devhall::HallContext& context) {
    context.options.configPath = PLAZA_DEVHALL_CONFIG;
    context.options.databasePath = ":memory:";
    context.options.fastPasswordHash = true;
    context.options.throttle.first = std::chrono::milliseconds(20);
    context.options.throttle.accountCap = std::chrono::milliseconds(40);
    context.options.throttle.addressCap = std::chrono::milliseconds(80);
    std::string error;
    ASSERT_TRUE(context.prepare(error)) << error;
}

// The client's packet engine on one connection, with what it received.
class ScriptedClient {
public:
    ScriptedClient() { m_engine.setSocketEngineSink(&m_sink); }
    ~ScriptedClient() {
        m_engine.setSocketEngineSink(nullptr);
        m_engine.disconnect();
    }

    bool connect(int port) { return m_engine.connect("127.0.0.1", port); }
    bool send(int main, int sub, const void* body, int size) { return m_engine.send(main, sub, body, size); }
    template <class T>
    bool send(int main, int sub, const T& record) {
        return send(main, sub, &record, static_cast<int>(sizeof record));
    }

    // Waits for an answer (main, sub) and returns its index in reads(); -1 on time-out.
    int waitFor(int main, int sub, int timeoutMs = 3000) {
        int found = -1;
        devhalltest::pumpUntil(
            [&] {
                for (size_t i = 0; i < m_sink.reads.size(); ++i) {
                    if (m_sink.reads[i].main == main && m_sink.reads[i].sub == sub) {
                        found = static_cast<int>(i);
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // True when the server closed the connection within the time.
    bool waitShut(int timeoutMs = 3000) {
        return devhalltest::pumpUntil([&] { return m_sink.shuts > 0; }, timeoutMs);
    }

    const std::vector<devhalltest::ClientSink::Read>& reads() const { return m_sink.reads; }
    const devhalltest::ClientSink::Read& read(int index) const { return m_sink.reads.at(static_cast<size_t>(index)); }
    void clear() { m_sink.reads.clear(); }
    int shuts() const { return m_sink.shuts; }

private:
    devhalltest::ClientSink m_sink;
    CSocketEngine m_engine;
};

// The text of a failure or bank answer: 8-bit, from offset to its zero.
inline std::string textAt(const Bytes& body, size_t offset) {
    if (body.size() <= offset) return {};
    const char* begin = reinterpret_cast<const char*>(body.data()) + offset;
    return std::string(begin, strnlen(begin, body.size() - offset));
}

template <class T>
T recordOf(const Bytes& body, size_t offset = 0) {
    T out{};
    if (body.size() >= offset + sizeof(T)) std::memcpy(&out, body.data() + offset, sizeof(T));
    return out;
}

}  // namespace halltest
