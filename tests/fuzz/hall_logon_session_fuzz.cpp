// The hall's logon session fed arbitrary commands, as a client connection would send them.
//
// Input: records of main (2 bytes), sub (2 bytes), body size (2 bytes, cut to what is left)
// and the body (GPMissionFuzzInput.h), each handed to CLogonSession::onCommand in a heap
// buffer of exactly its size, so that the address sanitizer sees any read past the body.
// The session runs over the repository's configuration and a fresh in-memory store with
// the demo accounts (lowest hash limits) for every input; the connection only records.
// A command the session refuses, or a close it asks for, ends that connection, as the
// packet server does: the next command goes to a new session on a new connection.
//
// Checked: no answer larger than a packet body, bank answers whose amounts add up to what
// the demo account had, and after the input every demo account still holds all its coins
// (carried plus bank), neither amount below zero.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GPMissionFuzzInput.h"
#include "apps/devhall/hall/HallContext.h"
#include "apps/devhall/logon/LogonSession.h"
#include "apps/devhall/net/ServerPacketCodec.h"
#include "engine/base/Log.h"
#include "plaza_services/CMD_LogonServer.h"

namespace {

using devhall::CLogonSession;
using devhall::HallContext;
using devhall::StoreUser;

class RecordingConnection : public devhall::IConnection {
public:
    struct Answer {
        int main;
        int sub;
        std::vector<uint8_t> body;
    };

    explicit RecordingConnection(int id) : m_nId(id) {}

    bool send(int main, int sub, const void* data, int size) override {
        // An answer that cannot go out would be lost without a word: a fault of the server.
        if (size < 0 || size > devhall::CServerPacketCodec::kMaxBody || (size > 0 && data == nullptr)) __builtin_trap();
        if (m_bClosed) return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        answers.push_back({main, sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    void close() override { m_bClosed = true; }
    int id() const override { return m_nId; }
    bool closed() const { return m_bClosed; }

    std::vector<Answer> answers;

private:
    int m_nId;
    bool m_bClosed = false;
};

// Carried plus bank of each demo account as hall.json seeds them (user ids 1001..1003).
struct DemoTotal {
    uint32_t userID;
    int64_t total;
};
constexpr DemoTotal kDemoTotals[] = {{1001, 500000 + 200000}, {1002, 100000}, {1003, 50000000 + 100000000}};

int64_t demoTotal(uint32_t userID) {
    for (const DemoTotal& demo : kDemoTotals) {
        if (demo.userID == userID) return demo.total;
    }
    return -1;
}

HallContext& context() {
    static HallContext* shared = [] {
        auto* made = new HallContext;
        made->options.configPath = PLAZA_DEVHALL_CONFIG;
        made->options.databasePath = ":memory:";
        made->options.fastPasswordHash = true;
        made->options.throttle.first = std::chrono::milliseconds(0);  // answers never held back
        std::string error;
        if (!made->prepare(error)) {
            std::fprintf(stderr, "hall context: %s\n", error.c_str());
            std::abort();
        }
        return made;
    }();
    return *shared;
}

// A new private store with the demo accounts.
void reopenStore(HallContext& hall) {
    hall.store.close();
    devhall::CHallStore::Options options;
    options.path = ":memory:";
    options.limits = devhall::PasswordHashLimits::Minimum;
    options.demoAccounts = hall.config.demoAccounts;
    std::string error;
    if (!hall.store.open(options, error)) {
        std::fprintf(stderr, "store: %s\n", error.c_str());
        std::abort();
    }
}

void checkAnswers(const RecordingConnection& connection) {
    for (const RecordingConnection::Answer& answer : connection.answers) {
        if (answer.main != MDM_GP_INSURE) continue;
        if (answer.body.size() != sizeof(CMD_GP_UserInsureResult)) __builtin_trap();
        CMD_GP_UserInsureResult result;
        std::memcpy(&result, answer.body.data(), sizeof result);
        if (!gpfuzz::terminated(result.szDescribeString, sizeof result.szDescribeString)) __builtin_trap();
        if (answer.sub == SUB_GP_SAVE_SCORE_SUCCESS || answer.sub == SUB_GP_TAKE_SCORE_SUCCESS) {
            if (result.lUserScore < 0 || result.lUserInsure < 0) __builtin_trap();
        }
    }
}

void checkStore(HallContext& hall) {
    for (const DemoTotal& demo : kDemoTotals) {
        StoreUser user;
        if (!hall.store.findUser(demo.userID, user)) __builtin_trap();
        if (user.score < 0 || user.insure < 0 || user.score + user.insure != demoTotal(demo.userID)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    HallContext& hall = context();
    reopenStore(hall);

    int nextId = 1;
    auto connection = std::make_unique<RecordingConnection>(nextId++);
    auto session = std::make_unique<CLogonSession>(hall);
    gpfuzz::forEachAnswer(data, size, [&](int main, int sub, uint8_t* body, int length) {
        // The packet server hands every command a body pointer, also an empty one.
        std::unique_ptr<uint8_t[]> empty;
        if (body == nullptr) {
            empty.reset(new uint8_t[0]);
            body = empty.get();
        }
        const bool accepted = session->onCommand(*connection, main, sub, body, length);
        checkAnswers(*connection);
        if (!accepted || connection->closed()) {
            connection = std::make_unique<RecordingConnection>(nextId++);
            session = std::make_unique<CLogonSession>(hall);
        }
    });
    checkAnswers(*connection);
    checkStore(hall);
    return 0;
}
