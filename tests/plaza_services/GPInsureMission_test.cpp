// The bank mission against a scripted logon server: the four requests byte for byte and the
// answers it passes on or refuses.
#include "plaza_services/GPInsureMission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GPLoginServerPeer.h"

using namespace gptest;

namespace {

// The user record already holds this digest in place of the password, and the bank requests send
// it as it stands, without hashing it again. Its 32 hex digits and a zero fill the 33-byte text
// field.
const char kLogonMD5[] = "5eb65d433a752f20d1da4eb86c784c8a";  // "secret"
const char kBankMD5[] = "006262cf1343aa40ab11a9dfbf23ca0b";   // "bank-pass"

// Keeps the name and a copy of the body of a call at the same index, so calls[0] belongs to
// bodies[0] as long as neither vector is cleared alone.
class RecordingSink : public IGPInsureMissionSink {
public:
    void onInsureSaveSuccess(void* data, int size) override { add("saved", data, size); }
    void onInsureSaveError(void* data, int size) override { add("saveerror", data, size); }
    void onInsureCashSuccess(void* data, int size) override { add("taken", data, size); }
    void onInsureCashError(void* data, int size) override { add("takeerror", data, size); }

    std::vector<std::string> calls;
    std::vector<Bytes> bodies;

private:
    void add(const char* name, void* data, int size) {
        calls.push_back(name);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        bodies.emplace_back(bytes, bytes + size);
    }
};

// Three 32-bit numbers (12 bytes) and a 128-byte text field make 140 bytes, so the text starts at
// offset 12.
Bytes insureResult(int32_t bank, int32_t score, const std::string& text) {
    return Body().u32(0).u32(static_cast<uint32_t>(bank)).u32(static_cast<uint32_t>(score)).text(text, 128);
}

class GPInsureMissionTest : public LogonServerTest {
protected:
    void SetUp() override {
        LogonServerTest::SetUp();
        user().dwUserID = 0x0A0B0C0D;
        std::strcpy(user().szPassword, kLogonMD5);
        mission = std::make_unique<CGPInsureMission>("127.0.0.1", server.port());
        mission->setMissionSink(&sink);
    }
    void TearDown() override {
        mission.reset();
        LogonServerTest::TearDown();
    }
    // Waits for the nth request, counted from 1. On a timeout the test is marked as failed but
    // runs on, with a default Received instead of an index past the end.
    Received waitRequest(size_t n = 1) {
        EXPECT_TRUE(pumpUntil([&] { return server.receivedCount() >= n; }));
        const std::vector<Received> requests = server.received();
        return requests.size() >= n ? requests[n - 1] : Received();
    }

    RecordingSink sink;
    std::unique_ptr<CGPInsureMission> mission;
};

}  // namespace

TEST_F(GPInsureMissionTest, DepositSendsTheLogonDigestAndTheLow32BitsAndPassesTheAnswerOn) {
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main != 5 || r.sub != 100) return;
        const Bytes answer = insureResult(500, 100, "");
        c.send(5, 103, answer.data(), static_cast<int>(answer.size()));
    });
    mission->save(0x100000005LL);  // 2^32 + 5: only the low 32 bits go out
    const Received request = waitRequest();
    EXPECT_EQ(request.main, 5);
    EXPECT_EQ(request.sub, 100);
    EXPECT_EQ(hex(request.body), hex(Body().u32(0x0A0B0C0D).text(kLogonMD5, 33).u32(5)));
    ASSERT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"saved"});
    EXPECT_EQ(sink.bodies[0], insureResult(500, 100, ""));
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPInsureMissionTest, WithdrawalCarriesBothDigestsAndARefusalReachesTheSink) {
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main != 5 || r.sub != 101) return;
        const Bytes answer = insureResult(0, 0, "\xC3\xDC\xC2\xEB");  // a GBK refusal text
        c.send(5, 107, answer.data(), static_cast<int>(answer.size()));
    });
    // The plain bank password goes in and its digest goes out. The body is 4 + 33 + 33 + 4 = 74
    // bytes: user ID, logon digest, bank digest, amount.
    mission->take(250, "bank-pass");
    const Received request = waitRequest();
    EXPECT_EQ(request.main, 5);
    EXPECT_EQ(request.sub, 101);
    EXPECT_EQ(hex(request.body), hex(Body().u32(0x0A0B0C0D).text(kLogonMD5, 33).text(kBankMD5, 33).u32(250)));
    ASSERT_TRUE(pumpUntil([&] { return !sink.calls.empty(); }));
    EXPECT_EQ(sink.calls, std::vector<std::string>{"takeerror"});
    // The sink gets the whole 140-byte body, padding included. The size must hold before the text
    // at offset 12 is read.
    ASSERT_EQ(sink.bodies[0].size(), 140u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sink.bodies[0].data()) + 12), "\xC3\xDC\xC2\xEB");
}

TEST_F(GPInsureMissionTest, TransferAndQueryRequests) {
    mission->transfer(999, "bank-pass", "friend\xE4\xB8\xAD", 1);
    Received request = waitRequest(1);
    EXPECT_EQ(request.main, 3);
    EXPECT_EQ(request.sub, 407);
    // One byte for the last argument and 32 UTF-16 units for the name, 65 bytes in all. The name
    // goes in as UTF-8, so its last three bytes become the single unit 4E2D.
    EXPECT_EQ(hex(request.body), hex(Body().u8(1).utf16(u"friend\u4E2D", 32)));
    mission->query();  // on the open connection
    request = waitRequest(2);
    EXPECT_EQ(request.main, 3);
    EXPECT_EQ(request.sub, 404);
    EXPECT_EQ(request.body, Bytes(Body().u32(0x0A0B0C0D)));
    EXPECT_EQ(server.opened(), 1);
}

TEST_F(GPInsureMissionTest, AnswersOutsideTheFourBankAnswersCloseTheConnectionWithoutASinkCall) {
    struct Case {
        int main;
        int sub;
    };
    // 5/105 lies between the known bank answers, 3/404 and 5/100 are request numbers coming back,
    // and 4/103 has a known sub command under the wrong main command.
    for (const Case c : {Case{5, 105}, Case{3, 404}, Case{5, 100}, Case{4, 103}}) {
        SCOPED_TRACE(std::to_string(c.main) + "/" + std::to_string(c.sub));
        // The server's count of closed connections runs on through the loop, so each round
        // compares with its own starting value.
        const int closedBefore = server.closed();
        server.setScript([c](IConnection& connection, const Received&) {
            const Bytes answer = insureResult(1, 2, "x");
            connection.send(c.main, c.sub, answer.data(), static_cast<int>(answer.size()));
        });
        mission->save(1);
        ASSERT_TRUE(pumpUntil([&] { return server.closed() == closedBefore + 1; }));
        EXPECT_FALSE(mission->isAlive());
    }
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(GPInsureMissionTest, EachAnswerReachesItsOwnSinkOperationWhateverItsSize) {
    struct Case {
        int sub;
        const char* call;
    };
    for (const Case c : {Case{103, "saved"}, Case{104, "taken"}, Case{106, "saveerror"}, Case{107, "takeerror"}}) {
        sink.calls.clear();
        uint8_t body[3] = {1, 2, 3};
        // Calls the handler directly, without a connection. Three bytes are far below the 140 of a
        // full answer, yet the call is accepted: the mission leaves the size to the sink.
        EXPECT_TRUE(mission->onEventTCPSocketRead(5, c.sub, body, 3));
        EXPECT_EQ(sink.calls, std::vector<std::string>{c.call});
    }
    // Without a sink the answer still counts as accepted, even with a null body of size 0.
    mission->setMissionSink(nullptr);
    EXPECT_TRUE(mission->onEventTCPSocketRead(5, 103, nullptr, 0));
}
