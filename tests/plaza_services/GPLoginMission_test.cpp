// The logon mission against a scripted logon server on loopback: every request byte for byte,
// the answers it accepts and refuses, and what they write into the user record, the game
// list and the parameters.
#include "plaza_services/GPLoginMission.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GPLoginServerPeer.h"
#include "engine/base/Log.h"
#include "net/SocketEngine.h"
#include "plaza_services/GPMachineID.h"
#include "util/UserDefault.h"

using namespace gptest;

namespace {

// The tests give the mission plain texts and expect these digests on the wire and in the user
// record. Each is 32 hex digits, which with the zero fills a 33-byte field.
const char kSecretMD5[] = "5eb65d433a752f20d1da4eb86c784c8a";     // "secret"
const char kDeviceMD5[] = "5932e079f3593f6d5039b95ed5524a41";     // "device-0001"
const char kBankPassMD5[] = "006262cf1343aa40ab11a9dfbf23ca0b";   // "bank-pass"
const char kStoredUdidMD5[] = "5e1f146535e5351fdd50382836900939"; // "stored-udid"

// Records every sink call ("success", "error:4097", ...) with the thread it came on.
class RecordingSink : public IGPLoginMissionSink {
public:
    void onGPLoginSuccess() override { add("success"); }
    void onGPLoginComplete() override { add("complete"); }
    bool onGPUpdateNotify(unsigned char mustUpdate, const char* text) override {
        // add() takes m_mutex itself and the mutex is not recursive, so the lock below may only be
        // taken after add() has returned. The other way round the thread would block on itself.
        add("update:" + std::to_string(mustUpdate));
        std::lock_guard<std::mutex> lock(m_mutex);
        updateText = text ? text : "";
        // False lets the mission carry on, true makes it refuse the notice; UpdateNoticeRules
        // checks both answers.
        return updateAnswer;
    }
    void onGPLoginFailure(const char* text) override { add(std::string("failure:") + text); }
    void onGPRegisterSuccess() override { add("registered"); }
    void onGPError(int code) override {
        add("error:" + std::to_string(code));
        std::lock_guard<std::mutex> lock(m_mutex);
        // The thread is kept because an error can come from the thread that calls the mission or
        // from the connect thread, and the score refresh tests tell the two apart.
        errorThreads.push_back(std::this_thread::get_id());
    }
    void onScoreRefresh(long long score, long long bankScore) override {
        add("score:" + std::to_string(score) + "," + std::to_string(bankScore));
        std::lock_guard<std::mutex> lock(m_mutex);
        scoreThread = std::this_thread::get_id();
    }
    void onGetServerListFinish() override { add("listfinish"); }

    // Hands out a copy made under the lock, so a test can walk through it while the connect thread
    // adds further calls.
    std::vector<std::string> calls() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Joins the calls with single spaces, in the order they came, so one comparison checks names,
    // order and number together. It works on the copy from calls() and takes no lock of its own.
    std::string joined() const {
        std::string text;
        for (const std::string& call : calls()) text += (text.empty() ? "" : " ") + call;
        return text;
    }
    size_t count() const { return calls().size(); }

    bool updateAnswer = false;
    std::string updateText;
    std::vector<std::thread::id> errorThreads;
    std::thread::id scoreThread;

private:
    void add(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(call);
    }
    // Mutable because the const readers must lock it too.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// strcpy writes only the text and its zero, so the rest of each field keeps the 0xAB bytes. A
// request that copied whole fields would carry them and fail the byte comparison.
CMD_GP_LogonByAccounts logonRecord() {
    CMD_GP_LogonByAccounts record;
    // What the caller leaves in the fields the request does not read must not go out.
    std::memset(&record, 0xAB, sizeof record);
    std::strcpy(record.szAccounts, "alice");
    std::strcpy(record.szPassword, "secret");
    std::strcpy(record.szMachineName, "Pixel Maker");
    return record;
}

// The fields add up to 4 + 32 + 33 + 36 + 32 + 2 + 2 + 33 = 174 bytes. The 33 before the 1000
// equals the width of the digest field that closes the request.
Bytes expectedLogonRequest(const char* machineDigest) {
    return Body()
        .u32(0x00020001)
        .text("alice", 32)
        .text(kSecretMD5, 33)
        .zeros(36)
        .text("Pixel Maker", 32)
        .u16(33)
        .u16(1000)
        .text(machineDigest, 33);
}

// A logon success body: the fixed 153 bytes, then optional describe data.
Body logonSuccess(uint32_t userID, uint32_t score, uint32_t bankScore) {
    // The widths are 2 + 1 + 1 + 4 + 4 + 4 + 4 + 1 + 4 + 128 = 153. The single byte before the
    // second logon value puts that value at offset 21, off any 4-byte boundary. The 0xEE bytes
    // would show up in the user record if a field were read from the wrong place.
    return Body()
        .u16(7)          // face id
        .u8(1)           // gender
        .u8(0xEE)        // not read
        .u32(userID)
        .u32(0x11223344)  // first logon value
        .u32(score)
        .u32(bankScore)
        .u8(0xEE)
        .u32(0x55667788)  // second logon value
        .fill(128, 0xEE);
}

// Three 16-bit numbers and 32 UTF-16 units: 6 + 64 = 70 bytes, the unit by which a type list is
// measured.
Bytes typeRecord(uint16_t typeID, const std::u16string& name) {
    return Body().u16(0).u16(typeID * 10).u16(typeID).utf16(name, 32);
}

// Five 16-bit and two 32-bit numbers, then two names of 64 bytes each: 10 + 8 + 128 = 146 bytes
// per kind.
Bytes kindRecord(uint16_t typeID, uint16_t kindID, const std::u16string& name, const std::u16string& process) {
    return Body().u16(typeID).u16(0).u16(1).u16(kindID).u16(0).u32(0).u32(0).utf16(name, 32).utf16(process, 32);
}

// The numbers take 25 bytes and the two texts 96, so a record is 121 bytes. The port is derived
// from the ID, which lets a test tell rooms apart: server 31 gets port 9031.
Bytes serverRecord(uint16_t kindID, uint16_t serverID, const std::string& name) {
    return Body()
        .u16(serverID)  // sort
        .u16(kindID)
        .u16(serverID)
        .u16(0)
        .u16(9000 + serverID)
        .u32(3)
        .u32(100)
        .u32(5)
        .u16(0)
        .u8(0)
        .text(name, 32)
        .text("127.0.0.1", 64);
}

class GPLoginMissionTest : public LogonServerTest {
protected:
    void SetUp() override {
        LogonServerTest::SetUp();
        // The base set-up must have run first, because the mission needs the port the server
        // listens on.
        mission = std::make_unique<CGPLoginMission>("127.0.0.1", server.port());
        mission->setMissionSink(&sink);
    }
    void TearDown() override {
        // The mission is destroyed before the base class tears down, and while the sink it points
        // to still exists.
        mission.reset();
        LogonServerTest::TearDown();
    }
    // Waits until the sink heard n calls.
    bool waitCalls(size_t n, int timeoutMs = 3000) {
        // Returns once at least n calls are in, so it does not notice extra ones; the tests
        // compare joined() afterwards to catch those.
        return pumpUntil([&] { return sink.count() >= n; }, timeoutMs);
    }
    // Feeds one answer straight to the mission, from a buffer of exactly its size (so that a
    // read past the body is caught by the address sanitizer).
    bool feed(int main, int sub, const Bytes& body) {
        std::unique_ptr<uint8_t[]> copy(new uint8_t[body.size() + 1]);
        if (!body.empty()) std::memcpy(copy.get(), body.data(), body.size());
        // Returns the mission's verdict: true for accepted, false for refused. An empty body goes
        // in as a null pointer with size 0, so the handler may not touch the data before it has
        // checked the size.
        return mission->onEventTCPSocketRead(main, sub, body.empty() ? nullptr : copy.get(),
                                             static_cast<int>(body.size()));
    }

    RecordingSink sink;
    std::unique_ptr<CGPLoginMission> mission;
};

}  // namespace

TEST_F(GPLoginMissionTest, LogonByAccountSendsTheExact174ByteRequestAndTheAnswersFillTheRecords) {
    // The full conversation: success with describe data, billboard, list records, online
    // counts, the list configuration, the finish.
    server.setScript([](IConnection& c, const Received& r) {
        // Any other request gets no answer, so a wrong command number shows up as a timeout in
        // waitCalls.
        if (r.main != 1 || r.sub != 5) return;
        // Both scores travel as unsigned 32-bit values but are signed: 0xFFFFFFFE must end up as
        // -2 and 0x80000000 as -2147483648 in the wider fields of the user record.
        Bytes success = logonSuccess(4242, 0xFFFFFFFE, 0x80000000);
        Body describe;
        // Appends 12 bytes to the 153: an entry with size 4, number 77 and four data bytes, then
        // an entry of zeros. The logon must succeed with this tail present.
        describe.bytes(success).u16(4).u16(77).u32(0xDEADBEEF).u16(0).u16(0);
        c.send(1, 100, describe.get().data(), static_cast<int>(describe.size()));
        Body billboard;
        // The fixed part is 150 + 2 + 4 = 156 bytes. The text follows behind its size 5 and the
        // number 108, without a terminating zero, so the mission has to end the string itself.
        billboard.fill(150, 'x').u16(0x0102).u32(0x03040506).u16(5).u16(108).text("Hello", 5);
        c.send(1, 108, billboard.get().data(), static_cast<int>(billboard.size()));
        Body types;
        // Two records in one packet, 140 bytes. Finding type 2 later shows that the reading goes
        // on past the first record.
        types.bytes(typeRecord(1, u"Cards")).bytes(typeRecord(2, u"Tiles"));
        c.send(2, 100, types.get().data(), static_cast<int>(types.size()));
        Bytes kinds = kindRecord(1, 2000, u"Landlord", u"fightll.exe");
        c.send(2, 101, kinds.data(), static_cast<int>(kinds.size()));
        Bytes servers = serverRecord(2000, 31, "Room A");
        c.send(2, 103, servers.data(), static_cast<int>(servers.size()));
        // One counted entry: kind 2000 has 77 players. The kind must already be in the list for
        // the count to have a place, so this goes out after the kind record.
        Bytes online = Body().u16(1).u16(2000).u32(77);
        c.send(2, 300, online.data(), static_cast<int>(online.size()));
        Bytes serverOnline = Body().u16(1).u16(31).u32(12);
        c.send(2, 301, serverOnline.data(), static_cast<int>(serverOnline.size()));
        // The second byte is the one checked later, as the radix point 2.
        Bytes config = Body().u8(9).u8(2);
        c.send(2, 105, config.data(), static_cast<int>(config.size()));
        c.send(1, 102);
    });

    mission->loginAccount(logonRecord());
    // Only the logon success and the finish reach the sink. Because the finish is sent last, its
    // arrival also means that the billboard and the list packets have been handled.
    ASSERT_TRUE(waitCalls(2));
    EXPECT_EQ(sink.joined(), "success complete");

    const std::vector<Received> requests = server.received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].main, 1);
    EXPECT_EQ(requests[0].sub, 5);
    ASSERT_EQ(requests[0].body.size(), 174u);
    EXPECT_EQ(hex(requests[0].body), hex(expectedLogonRequest(kDeviceMD5)));

    // The user record: the request's account (also as nickname) and digest, the answer's facts.
    EXPECT_STREQ(user().szAccounts, "alice");
    EXPECT_STREQ(user().szNickName, "alice");
    EXPECT_STREQ(user().szPassword, kSecretMD5);
    // The matcher takes its arguments by reference. The unary plus makes a temporary value, so no
    // reference is bound to a field inside the record, and small integers print as numbers.
    EXPECT_EQ(+user().wFaceID, 7);
    EXPECT_EQ(+user().cbGender, 1);
    EXPECT_EQ(+user().dwUserID, 4242u);
    EXPECT_EQ(+user().dwFirstLogonValue, 0x11223344u);
    EXPECT_EQ(+user().dwSecondLogonValue, 0x55667788u);
    EXPECT_EQ(+user().lUserScore, -2);
    EXPECT_EQ(+user().lUserInsure, -2147483648LL);

    // The billboard, the game list and the radix point.
    CParameterGlobal* parameters = CParameterGlobal::shared();
    ASSERT_EQ(parameters->GetPlazaDillCount(), 1u);
    CMD_GP_PlazaDillboard board;
    ASSERT_TRUE(parameters->GetPlazaDillboard(0, board));
    EXPECT_STREQ(board.szDillboard, "Hello");
    EXPECT_EQ(+board.wValue, 0x0102);
    EXPECT_EQ(+board.dwValue, 0x03040506u);
    EXPECT_EQ(parameters->GetRadixPoint(), 2);

    CServerListData* list = CServerListData::shared();
    ASSERT_NE(list->SearchGameType(2), nullptr);
    EXPECT_STREQ(list->SearchGameType(2)->m_GameType.szTypeName, "Tiles");
    CGameKindItem* kind = list->SearchGameKind(2000);
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->m_GameKind.szKindName, "Landlord");
    EXPECT_STREQ(kind->m_GameKind.szProcessName, "fightll.exe");
    EXPECT_EQ(+kind->m_GameKind.dwOnLineCount, 77u);
    CGameServerItem* room = list->SearchGameServer(31);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->m_GameServer.szServerName, "Room A");
    EXPECT_EQ(+room->m_GameServer.wServerPort, 9031);
    EXPECT_EQ(+room->m_GameServer.dwOnLineCount, 12u);

    // The finish closed the connection; its shut is no error.
    EXPECT_FALSE(mission->isAlive());
    ASSERT_TRUE(pumpUntil([&] { return server.closed() == 1; }));
    // Gives a late event time to arrive after the server has seen the close; the comparison below
    // would then show an extra error.
    pumpFor(50);
    EXPECT_EQ(sink.joined(), "success complete");
}

TEST_F(GPLoginMissionTest, LogonRequestCutsLongTextsToTheirFields) {
    CMD_GP_LogonByAccounts record = logonRecord();
    std::memset(record.szAccounts, 'a', sizeof record.szAccounts);      // no terminator
    std::memset(record.szMachineName, 'm', sizeof record.szMachineName);
    // The password is hashed rather than copied, so all 33 bytes count and the expected digest is
    // that of 33 characters. The account and machine name lose their last byte to the terminating
    // zero.
    std::memset(record.szPassword, 'x', sizeof record.szPassword);       // 33 bytes, no terminator
    mission->loginAccount(record);
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1; }));
    const Bytes body = server.received()[0].body;
    ASSERT_EQ(body.size(), 174u);
    const Bytes expected = Body()
                               .u32(0x00020001)
                               .text(std::string(31, 'a'), 32)
                               .text("b7b82191a246d3563ed060e298add91d", 33)  // md5 of 33 'x'
                               .zeros(36)
                               .text(std::string(31, 'm'), 32)
                               .u16(33)
                               .u16(1000)
                               .text(kDeviceMD5, 33);
    EXPECT_EQ(hex(body), hex(expected));
    // The shortened account also goes into the user record, the same 31 characters as on the wire.
    EXPECT_EQ(std::string(user().szAccounts), std::string(31, 'a'));
}

TEST_F(GPLoginMissionTest, MachineDigestFallsBackToTheStoredUdidThenToANewStoredOne) {
    // With an empty host ID the mission must turn to the stored one, so the request below carries
    // the digest of "stored-udid".
    CGPMachineID::SetDeviceIDSource(&emptyDeviceID);
    UserDefault::getInstance()->setStringForKey("udid", "udid", "stored-udid");
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1; }));
    EXPECT_EQ(hex(server.received()[0].body), hex(expectedLogonRequest(kStoredUdidMD5)));
    mission->stop();

    // Nothing stored: a new id of digits is made, stored, and used again next time.
    UserDefault::getInstance()->setStringForKey("udid", "udid", "");
    // Here there is no host source at all, and the stored text is empty as well, so GetMachineID
    // has to make an ID.
    CGPMachineID::SetDeviceIDSource(nullptr);
    const std::string made = CGPMachineID::GetMachineID();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.find_first_not_of("0123456789"), std::string::npos) << made;
    EXPECT_EQ(UserDefault::getInstance()->getStringForKey("udid", "udid"), made);
    EXPECT_EQ(CGPMachineID::GetMachineID(), made);

    // A host id is cut to 39 characters and wins over the stored one.
    CGPMachineID::SetDeviceIDSource([] { return "0123456789012345678901234567890123456789ABC"; });
    EXPECT_EQ(CGPMachineID::GetMachineID(), "012345678901234567890123456789012345678");
}

TEST_F(GPLoginMissionTest, RegistrationSendsThe238ByteRequestWithDigestsAndTheHallsSpreader) {
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main == 1 && r.sub == 7) c.send(1, 103);
    });
    CMD_GP_RegisterAccounts record;
    std::memset(&record, 0, sizeof record);
    record.wFaceID = 0x0102;
    record.cbGender = 1;
    record.dwPlazaVersion = 0x00020001;
    // This name must not go out: the expected request has the spreader name from the global
    // parameters in its place.
    std::strcpy(record.szSpreader, "someone-else");
    std::strcpy(record.szAccounts, "bob");
    std::strcpy(record.szLogonPass, "secret");
    std::strcpy(record.szInsurePass, "bank-pass");
    std::strcpy(record.szReserved1, "r1");
    std::strcpy(record.szQQ, "123456");
    std::memset(record.szReserved2, 'z', sizeof record.szReserved2);  // cut to 31
    mission->registerServer(record);
    ASSERT_TRUE(waitCalls(1));
    EXPECT_EQ(sink.joined(), "registered");

    const std::vector<Received> requests = server.received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].main, 1);
    EXPECT_EQ(requests[0].sub, 7);
    // The widths are 2 + 1 + 4, then 32 + 32, two digests of 33, 16 + 16 + 32, 2 + 2 and a last
    // digest of 33: 238 bytes. The logon and the bank password each go out as their own digest.
    const Bytes expected = Body()
                               .u16(0x0102)
                               .u8(1)
                               .u32(0x00020001)
                               .text(CParameterGlobal::shared()->GetSpreaderName(), 32)
                               .text("bob", 32)
                               .text(kSecretMD5, 33)
                               .text(kBankPassMD5, 33)
                               .text("r1", 16)
                               .text("123456", 16)
                               .text(std::string(31, 'z'), 32)
                               .u16(33)
                               .u16(1000)
                               .text(kDeviceMD5, 33);
    ASSERT_EQ(requests[0].body.size(), 238u);
    EXPECT_EQ(hex(requests[0].body), hex(expected));
    // The expected request above takes the name from the same getter, so this line pins down the
    // text itself.
    EXPECT_STREQ(CParameterGlobal::shared()->GetSpreaderName(), "guanwang");
    EXPECT_STREQ(user().szAccounts, "bob");
    EXPECT_STREQ(user().szPassword, kSecretMD5);
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPLoginMissionTest, LogonByGameIDSendsThe168ByteRequest) {
    tagGPLoginGameID record;
    std::memset(&record, 0, sizeof record);
    record.dwGameID = 900001;
    std::strcpy(record.szPassword, "secret");
    record.cbFlag = 1;
    mission->loginGameID(record);
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1; }));
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 1);
    EXPECT_EQ(request.sub, 2);
    // Widens the 32 digest characters to UTF-16, since this request sends the digest as 33
    // two-byte units. That is why it takes 66 bytes here and 33 in the account logon.
    std::u16string digest(kSecretMD5, kSecretMD5 + 32);
    const Bytes expected = Body()
                               .u8(0)
                               .u16(0)
                               .u32(0x06060003)
                               .utf16(u"", 33)
                               .utf16(u"", 12)
                               .u32(900001)
                               .utf16(digest, 33)
                               .u8(1);
    ASSERT_EQ(request.body.size(), 168u);
    EXPECT_EQ(hex(request.body), hex(expected));
    EXPECT_STREQ(user().szPassword, kSecretMD5);
}

TEST_F(GPLoginMissionTest, LogonFailureStopsAndPassesTheServersText) {
    server.setScript([](IConnection& c, const Received&) {
        // The four text bytes and the zero fill the five-byte field. They reach the sink as they
        // are, without conversion from GBK.
        const Bytes failure = Body().u32(3).text("\xD5\xCA\xBA\xC5", 5);  // GBK text with its zero
        c.send(1, 101, failure.data(), static_cast<int>(failure.size()));
    });
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(1));
    EXPECT_EQ(sink.joined(), "failure:\xD5\xCA\xBA\xC5");
    EXPECT_FALSE(mission->isAlive());

    // A text without its zero ends at the end of the body.
    EXPECT_TRUE(feed(1, 101, Body().u32(0).text("abc", 3)));
    EXPECT_EQ(sink.calls().back(), "failure:abc");
}

TEST_F(GPLoginMissionTest, AnswersShorterThanTheirMinimumOrOfTheWrongMultipleAreRefused) {
    struct Case {
        int main;
        int sub;
        size_t size;
        bool accepted;
    };
    // The pairs sit on the limits. Type, kind and server lists must be whole multiples of 70, 146
    // and 121 bytes, so 140 passes and 141 does not. 2/105 must be exactly 2 bytes, while 1/100,
    // 1/101, 1/108 and 4/111 have minimums of 153, 4, 156 and 10. Unlisted sub commands are
    // refused under main 1 and 2 but accepted under main 4.
    const Case cases[] = {
        {1, 100, 152, false}, {1, 100, 153, true},  {1, 101, 3, false},   {1, 101, 4, true},
        {1, 108, 155, false}, {1, 108, 156, true},  {1, 200, 5, false},   {2, 100, 140, true},
        {2, 100, 141, false}, {2, 100, 69, false},  {2, 101, 146, true},  {2, 101, 145, false},
        {2, 103, 242, true},  {2, 103, 120, false}, {2, 105, 2, true},    {2, 105, 1, false},
        {2, 105, 3, false},   {2, 201, 3, false},   {2, 201, 4, true},    {2, 300, 1, false},
        {4, 111, 9, false},   {4, 111, 10, true},   {4, 5, 0, true},      {4, 112, 1, true},
        {1, 104, 0, false},   {2, 102, 0, false},   {2, 106, 0, false},   {3, 100, 0, false},
        {0, 1, 0, false},     {7, 100, 200, false}, {1, 102, 0, true},    {2, 104, 0, true},
        {2, 302, 0, true},    {1, 103, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("main " + std::to_string(c.main) + " sub " + std::to_string(c.sub) + " size " +
                     std::to_string(c.size));
        // The bodies hold only zeros, so the verdict depends on command and size, not on values in
        // the records.
        EXPECT_EQ(feed(c.main, c.sub, Bytes(c.size, 0)), c.accepted);
    }
}

TEST_F(GPLoginMissionTest, OnlineCountsNeedSixBytesPerCountedEntry) {
    CServerListData* list = CServerListData::shared();
    tagGameServer room;
    std::memset(&room, 0, sizeof room);
    room.wServerID = 5;
    list->InsertGameServer(&room);
    // A count of 2 with room for one entry only is refused and changes nothing.
    EXPECT_FALSE(feed(2, 301, Body().u16(2).u16(5).u32(99)));
    EXPECT_EQ(+list->SearchGameServer(5)->m_GameServer.dwOnLineCount, 0u);
    // Fourteen bytes are needed and 16 are given: the two spare bytes are ignored. Server 6 is not
    // in the list, which does not make the answer invalid.
    EXPECT_TRUE(feed(2, 301, Body().u16(2).u16(5).u32(99).u16(6).u32(1).u16(0xFFFF)));
    EXPECT_EQ(+list->SearchGameServer(5)->m_GameServer.dwOnLineCount, 99u);
}

TEST_F(GPLoginMissionTest, ARefusedAnswerReachesTheSinkAsError0x1001AndDisconnects) {
    server.setScript([](IConnection& c, const Received&) {
        // One byte below the minimum of 153.
        const Bytes shortSuccess(152, 0);
        c.send(1, 100, shortSuccess.data(), static_cast<int>(shortSuccess.size()));
    });
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(1));
    ASSERT_TRUE(pumpUntil([&] { return server.closed() == 1; }));
    pumpFor(50);
    // 4097 is 0x1001. The refusal makes the client close the connection, and that close must not
    // add a second error.
    EXPECT_EQ(sink.joined(), "error:4097");
    EXPECT_FALSE(mission->isAlive());
    EXPECT_EQ(+user().dwUserID, 0u);
}

TEST_F(GPLoginMissionTest, AServerThatClosesMidConversationIsReportedAsAnError) {
    server.setScript([](IConnection& c, const Received&) {
        const Bytes success = logonSuccess(1, 0, 0);
        c.send(1, 100, success.data(), static_cast<int>(success.size()));
        // The server closes without having sent the finish, so the mission still expects data. The
        // success already reported stands, and the error follows it.
        c.close();
    });
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(2));
    pumpFor(50);
    EXPECT_EQ(sink.joined(), "success error:" + std::to_string(CGPLoginMission::kErrorConnectionClosed));
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPLoginMissionTest, ARefusingHostIsReportedThroughOnGPError) {
    // The port stays known to the mission but nobody listens on it any more, so the connection
    // attempt is refused.
    server.stop();
    mission->loginAccount(logonRecord());
    // No event loop runs between the call and this check: the refusal is reported before
    // loginAccount returns.
    ASSERT_GE(sink.count(), 1u);
    EXPECT_EQ(sink.calls()[0], "error:" + std::to_string(ECONNREFUSED));
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPLoginMissionTest, UpdateNoticeRules) {
    struct Case {
        const char* name;
        uint8_t must;
        uint8_t advise;
        bool withSink;
        bool sinkAnswer;
        bool accepted;
        const char* calls;
    };
    // The row with both flags set shows that the must flag wins, as the sink hears update:1.
    // Without a sink nobody can agree to carry on, so the notice is refused. The advised update
    // that the sink lets pass opens a new connection and is checked in the next test.
    const Case cases[] = {
        {"neither flag", 0, 0, true, false, false, "error:4097"},
        {"must, sink false", 1, 0, true, false, true, "update:1"},
        {"must, sink true", 1, 1, true, true, false, "update:1 error:4097"},
        {"must, no sink", 1, 0, false, false, false, ""},
        {"advise, sink true", 0, 1, true, true, false, "update:0 error:4097"},
        {"advise, no sink", 0, 1, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each row starts with no calls, so joined() shows this row alone.
        RecordingSink local;
        local.updateAnswer = c.sinkAnswer;
        mission->setMissionSink(c.withSink ? &local : nullptr);
        EXPECT_EQ(feed(1, 200, Body().u8(c.must).u8(c.advise).u32(7).u16(0).u16(0)), c.accepted);
        EXPECT_EQ(local.joined(), c.calls);
        if (c.withSink && c.must == 1) {
            EXPECT_EQ(local.updateText, CGPLoginMission::kMustUpdateText);
        }
        if (c.withSink && c.must != 1 && c.advise == 1) {
            EXPECT_EQ(local.updateText, CGPLoginMission::kAdviseUpdateText);
        }
    }
    // The sinks of the loop no longer exist, so the mission must not keep a pointer to the last
    // one when it is destroyed.
    mission->setMissionSink(nullptr);
}

TEST_F(GPLoginMissionTest, AdvisedUpdateWithASinkThatCarriesOnSendsTheLogonAgainOnANewConnection) {
    std::atomic<int> logons{0};
    server.setScript([&logons](IConnection& c, const Received& r) {
        if (r.main != 1 || r.sub != 5) return;
        // The first logon gets an update notice with only the advise flag, in the minimum six
        // bytes. The second gets the finish, so the exchange does not go round again.
        if (++logons == 1) {
            const Bytes notice = Body().u8(0).u8(1).u32(9);
            c.send(1, 200, notice.data(), static_cast<int>(notice.size()));
        } else {
            c.send(1, 102);
        }
    });
    sink.updateAnswer = false;
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(2));
    EXPECT_EQ(sink.joined(), "update:0 complete");
    EXPECT_EQ(sink.updateText, CGPLoginMission::kAdviseUpdateText);
    const std::vector<Received> requests = server.received();
    ASSERT_EQ(requests.size(), 2u);
    // Carrying on means a fresh connection with the same bytes: the mission has to keep the
    // request after sending it, and must not hash the password digest a second time.
    EXPECT_NE(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[1].sub, 5);
}

TEST_F(GPLoginMissionTest, AnUpdateNoticeWithoutFlagsIsReportedOnceAndCloses) {
    server.setScript([](IConnection& c, const Received&) {
        const Bytes notice = Body().u8(0).u8(0).u32(9);
        c.send(1, 200, notice.data(), static_cast<int>(notice.size()));
        c.send(1, 102);  // never read: the client closed first
    });
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(1));
    ASSERT_TRUE(pumpUntil([&] { return server.closed() == 1; }));
    pumpFor(50);
    EXPECT_EQ(sink.joined(), "error:4097");
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPLoginMissionTest, ServerUpdateOfKindsSendsEachKindOnceUntilItIsFinished) {
    CServerListData* list = CServerListData::shared();
    std::vector<uint16_t> finished;
    // Notes the kinds that the shared game list reports as finished. The mission passes them on
    // through that list, not through its own sink.
    struct FinishSink : IServerListDataSink {
        std::vector<uint16_t>* out;
        void OnGameKindFinish(uint16_t kind) override { out->push_back(kind); }
    } listSink;
    listSink.out = &finished;
    list->SetServerListDataSink(&listSink);

    mission->updateServerInfo(2000);
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1; }));
    // Requested and not finished: asking again sends nothing.
    mission->updateServerInfo(2000);
    pumpFor(50);
    EXPECT_EQ(server.receivedCount(), 1u);
    // The list of requested kinds is what holds back the second request for 2000; an entry stays
    // in it until the server reports that kind as finished.
    EXPECT_EQ(mission->requestedKinds(), std::list<uint16_t>{2000});
    // Another kind goes out on the open connection.
    mission->updateServerInfo(2001);
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 2; }));

    const std::vector<Received> requests = server.received();
    EXPECT_EQ(requests[0].main, 2);
    EXPECT_EQ(requests[0].sub, 2);
    EXPECT_EQ(requests[0].body, Bytes(Body().u16(2000)));
    EXPECT_EQ(requests[1].body, Bytes(Body().u16(2001)));
    EXPECT_EQ(requests[1].connection, requests[0].connection);

    // The answer is a plain row of 16-bit kind IDs. Both outstanding kinds are named, so the list
    // empties and the connection has no further use and is closed.
    EXPECT_TRUE(feed(2, 201, Body().u16(2000).u16(2001)));
    EXPECT_EQ(finished, (std::vector<uint16_t>{2000, 2001}));
    EXPECT_TRUE(mission->requestedKinds().empty());
    EXPECT_FALSE(mission->isAlive());
    // The game list is shared and outlives this test, while the sink is a local variable, so it
    // has to be taken out before the function ends.
    list->SetServerListDataSink(nullptr);

    // Finished kinds may be asked for again.
    mission->updateServerInfo(2000);
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 3; }));
}

TEST_F(GPLoginMissionTest, OnlineUpdateListsTheServersOfTheGameListUpToOneBody) {
    CServerListData* list = CServerListData::shared();
    // Inserted out of order on purpose of the check below: the request lists the IDs in ascending
    // order, behind a 16-bit count.
    for (uint16_t id : {30, 10, 20}) {
        tagGameServer room;
        std::memset(&room, 0, sizeof room);
        room.wServerID = id;
        list->InsertGameServer(&room);
    }
    mission->updateOnlineInfo();
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1; }));
    Received request = server.received()[0];
    EXPECT_EQ(request.main, 2);
    EXPECT_EQ(request.sub, 3);
    EXPECT_EQ(request.body, Bytes(Body().u16(3).u16(10).u16(20).u16(30)));
    // The limit applies to the first packet of a connection, so the open one has to go before the
    // second request.
    mission->stop();

    // 600 servers: as many as fit in the first packet of a connection (505).
    for (uint16_t id = 100; id < 700; ++id) {
        tagGameServer room;
        std::memset(&room, 0, sizeof room);
        room.wServerID = id;
        list->InsertGameServer(&room);
    }
    mission->updateOnlineInfo();
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 2; }));
    request = server.received()[1];
    // The list now has 603 servers, of which 505 are sent: 2 bytes for the count and 1010 for the
    // IDs, 1012 in all.
    ASSERT_EQ(request.body.size(), 2u + 2u * 505u);
    // The count is little-endian and must state what was sent, not the size of the list: 505
    // arrives as 0xF9 0x01, and 249 + 256 gives 505.
    EXPECT_EQ(request.body[0] | request.body[1] << 8, 505);
}

TEST_F(GPLoginMissionTest, ServerListOfAKindEndsWithTheListFinish) {
    user().dwUserID = 0x01020304;
    server.setScript([](IConnection& c, const Received& r) {
        // Request and answer use the same command pair 2/103; they differ only in direction and
        // body.
        if (r.main != 2 || r.sub != 103) return;
        Body servers;
        servers.bytes(serverRecord(2003, 1, "One")).bytes(serverRecord(2003, 2, "Two"));
        c.send(2, 103, servers.get().data(), static_cast<int>(servers.size()));
        // The records alone make no sink call. This empty packet ends the list, brings the one
        // listfinish and closes the connection.
        c.send(2, 104);
    });
    mission->GetServerList(2003);
    ASSERT_TRUE(waitCalls(1));
    EXPECT_EQ(sink.joined(), "listfinish");
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 2);
    EXPECT_EQ(request.sub, 103);
    EXPECT_EQ(request.body, Bytes(Body().u16(2003).u32(0x01020304)));
    EXPECT_EQ(CServerListData::shared()->GetGameServerCount(), 2u);
    EXPECT_FALSE(mission->isAlive());
}

TEST_F(GPLoginMissionTest, LogonRewardSendsTheUserIDAndEndsWhenTheServerCloses) {
    user().dwUserID = 77;
    server.setScript([](IConnection& c, const Received&) {
        c.send(4, 401);  // accepted and ignored
        c.close();
    });
    mission->GetLoginReward();
    // Waits for both the request and the end of the connection, because isAlive() alone could also
    // be false before the connection is up.
    ASSERT_TRUE(pumpUntil([&] { return server.receivedCount() == 1 && !mission->isAlive(); }));
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 4);
    EXPECT_EQ(request.sub, 400);
    EXPECT_EQ(request.body, Bytes(Body().u32(77)));
    pumpFor(30);
    // Here the server's close is the normal end. It brings no error, unlike a close in the middle
    // of a logon.
    EXPECT_EQ(sink.joined(), "");
}

TEST_F(GPLoginMissionTest, ScoreRefreshSendsFromTheConnectThreadAndTheSignedResultArrivesOnTheMainLoop) {
    user().dwUserID = 31337;
    server.setScript([](IConnection& c, const Received& r) {
        if (r.main != 4 || r.sub != 110) return;
        // Ten bytes, the minimum for this answer. The two values are signed, so 0xFFFFFFFF reads
        // as -1 and 0x80000000 as -2147483648; the last two bytes are not passed on.
        const Bytes result = Body().u32(0xFFFFFFFF).u32(0x80000000).u16(0xEEEE);
        c.send(4, 111, result.data(), static_cast<int>(result.size()));
    });
    mission->userScoreRefresh();
    ASSERT_TRUE(waitCalls(1));
    EXPECT_EQ(sink.joined(), "score:-1,-2147483648");
    // The request is sent from the connect thread, but the result comes on the thread that pumps
    // the events, which is the one running this test.
    EXPECT_EQ(sink.scoreThread, std::this_thread::get_id());
    const Received request = server.received()[0];
    EXPECT_EQ(request.main, 4);
    EXPECT_EQ(request.sub, 110);
    EXPECT_EQ(request.body, Bytes(Body().u32(31337)));
    // Both the connection and the connect thread must have ended before the next refresh is asked
    // for.
    ASSERT_TRUE(pumpUntil([&] { return !mission->isAlive() && !mission->isAsynStartRunning(); }));

    // Again: the refresh may be asked for many times; each is one connection.
    mission->userScoreRefresh();
    ASSERT_TRUE(waitCalls(2));
    // Two refreshes, two closed connections: the second one did not reuse the first.
    ASSERT_TRUE(pumpUntil([&] { return server.closed() == 2; }));
}

TEST_F(GPLoginMissionTest, ScoreRefreshAgainstARefusingHostReportsFromTheConnectThreadAndEndsWithTheMission) {
    server.stop();
    mission->userScoreRefresh();
    ASSERT_TRUE(pumpUntil([&] { return sink.count() >= 1; }));
    EXPECT_EQ(sink.calls()[0], "error:" + std::to_string(ECONNREFUSED));
    ASSERT_FALSE(sink.errorThreads.empty());
    // A failed connect is reported on the connect thread itself, so a sink must expect onGPError
    // from a thread other than its own.
    EXPECT_NE(sink.errorThreads[0], std::this_thread::get_id());
    // A refused attempt does not end the thread; it stays to try again.
    EXPECT_TRUE(mission->isAsynStartRunning());
    // The loop waits 5 s before its next attempt; destroying the mission ends it at once,
    // and a sink cleared first hears nothing more.
    const auto begin = std::chrono::steady_clock::now();
    mission->setMissionSink(nullptr);
    mission.reset();
    // The limit of 2 s lies well below the 5 s pause, so a destructor that sat out the pause would
    // fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(2));
}

TEST_F(GPLoginMissionTest, PasswordsAndTheirDigestsNeverReachTheLog) {
    plat::LogCapture capture;
    // Answers each request with the finish, the registration too, so both conversations end with
    // one "complete" call and waitCalls can count them.
    server.setScript([](IConnection& c, const Received&) { c.send(1, 102); });
    mission->loginAccount(logonRecord());
    ASSERT_TRUE(waitCalls(1));
    CMD_GP_RegisterAccounts record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.szAccounts, "bob");
    std::strcpy(record.szLogonPass, "secret");
    std::strcpy(record.szInsurePass, "bank-pass");
    mission->registerServer(record);
    ASSERT_TRUE(waitCalls(2));
    // Shows that the capture does receive the mission's log lines; without it the search below
    // would also pass on an empty log.
    EXPECT_TRUE(capture.contains("CGPLoginMission::onEventTCPSocketLink id = 1"));
    for (const std::string& line : capture.lines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find(kSecretMD5), std::string::npos) << line;
        EXPECT_EQ(line.find("bank-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find(kBankPassMD5), std::string::npos) << line;
    }
}
