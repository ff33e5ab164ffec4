// The hall's message server on loopback, against the client's own missions
// (CGRoomMission, CGPAnnouncementMission) and raw packet engines; and the missions against
// scripted servers that answer what the message server never would.
#include "apps/devhall/message/MessageServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DevhallTestSupport.h"
#include "apps/devhall/message/MessageHallServer.h"
#include "engine/base/Log.h"
#include "plaza_services/GPAnnouncementMission.h"
#include "plaza_services/GPRoomMission.h"
#include "plaza_services/GlobalUserInfo.h"
#include "tests/support/PacketPeer.h"

using namespace devhall;
using namespace devhalltest;

namespace {

// Holds 32 lower-case hex characters and a terminator, 33 bytes in all. Tests that copy only 32
// bytes rely on the target already being zeroed; the hall test copies 33 to bring the terminator
// along.
const char kDigest[] = "00112233445566778899aabbccddeeff";

// Copies the bytes out during each callback, one entry per call, so the size of a vector is also
// the number of pieces the mission handed over, and the contents can be compared after the mission
// has moved on.
struct RoomSink : IGPRoomMissionSink {
    void onGPRoomList(void* data, int size) override {
        lists.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    void onMatchRoomInfo(void* data, int size) override {
        matches.emplace_back(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    std::vector<Bytes> lists;
    std::vector<Bytes> matches;
};

// Both callbacks feed one vector, so the order between normal and urgent announcements is kept.
// The size is the one the mission reports, which is not the length of the text.
struct AnnouncementSink : IGPAnnouncementMissionSink {
    void onGPAnnouncementNormal(const char* text, int size) override { got.push_back({"normal", text, size}); }
    void onGPAnnouncementUrgent(const char* text, int size) override { got.push_back({"urgent", text, size}); }
    struct Item {
        std::string kind;
        std::string text;
        int size;
    };
    std::vector<Item> got;
};

// Builds rooms whose records all differ: three online rooms get the IDs 100, 101, 102 and the
// counts 7, 1007, 2007. A lost, repeated or swapped record therefore breaks the byte comparison.
// Match rooms number from 100 as well, independently of the online ones.
MessageRooms someRooms(int onlineCount, int matchCount) {
    MessageRooms rooms;
    for (int i = 0; i < onlineCount; ++i) {
        rooms.online.push_back({static_cast<uint16_t>(100 + i), static_cast<uint32_t>(1000 * i + 7)});
    }
    for (int i = 0; i < matchCount; ++i) {
        tagMsgMatchRoomRecord match{};
        match.wServerID = static_cast<uint16_t>(100 + i);
        // Marks a byte far into the 46-byte record, so one that was cut or shifted on the way does
        // not compare equal.
        match.cbMatchData[43] = static_cast<uint8_t>(i);
        rooms.matches.push_back(match);
    }
    return rooms;
}

// Views the records as they lie in memory, which equals the wire form only for plain records
// without padding; the tests count on 6 bytes for an online record and 46 for a match record. An
// empty vector gives empty bytes.
template <class Record>
Bytes bytesOf(const std::vector<Record>& records) {
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(records.data());
    return Bytes(begin, begin + records.size() * sizeof(Record));
}

// Joins the pieces in arrival order, so a list split over packets can be compared with the whole.
Bytes concat(const std::vector<Bytes>& pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

// Value-initialising the record supplies the digest's terminator and the zero reserved bytes, both
// of which the server insists on; only 32 digest characters are copied over them. A test that
// wants a refusal changes one field of the result, or passes user 13, whom the fixture's verifier
// turns down.
CMD_MS_Verify goodVerify(uint32_t userID = 42) {
    CMD_MS_Verify verify{};
    verify.dwTag = MS_VERIFY_TAG;
    verify.dwUserID = userID;
    std::memcpy(verify.szPassword, kDigest, 32);
    return verify;
}

// Owns one server per test, which each test starts itself after setting rooms, options or another
// verifier. The logged-on user is process-wide state that the missions take their identity from,
// so it is saved before a test and put back after it.
class MessageServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        m_savedUser = *user;
        user->dwUserID = 42;
        std::memset(user->szPassword, 0, sizeof(user->szPassword));
        std::memcpy(user->szPassword, kDigest, 32);
        // The verifier runs on the server's verify thread, hence the lock around the record of
        // calls. It accepts everyone but user 13 and does not look at the digest, so refusals for
        // a malformed record come from the server's own checks.
        m_server.setVerifier([this](uint32_t userID, const std::string& digest) {
            std::lock_guard<std::mutex> lock(m_verifyMutex);
            m_verified.push_back({userID, digest});
            return userID != 13;
        });
    }
    void TearDown() override {
        // The verifier uses m_verifyMutex and m_verified, which are declared after m_server and so
        // destroyed before it. Stopping here ends the server while they still exist.
        m_server.stop();
        *CGlobalUserInfo::GetInstance()->GetGlobalUserData() = m_savedUser;
        // Receive threads left over from this test would otherwise run on into the next one, so a
        // test that leaves one behind fails.
        EXPECT_TRUE(waitForReceiveThreads());
    }
    // The first start passes port 0 and keeps the port that was bound; a later start in the same
    // test asks for that same port. The reconnect test depends on this, because its mission goes
    // on dialling the port it was built with.
    bool startServer(CMessageServer::Options options = {}) {
        options.port = m_port;
        const bool started = m_server.start(options);
        if (started) m_port = m_server.port();
        return started;
    }
    // Takes the same lock as the verifier, since a check may be adding an entry on the other
    // thread.
    size_t verifyCalls() {
        std::lock_guard<std::mutex> lock(m_verifyMutex);
        return m_verified.size();
    }

    CMessageServer m_server;
    int m_port = 0;
    std::mutex m_verifyMutex;
    std::vector<std::pair<uint32_t, std::string>> m_verified;
    tagGlobalUserData m_savedUser{};
};

TEST_F(MessageServerTest, RoomListIsAskedTwiceOnOneConnection) {
    const MessageRooms rooms = someRooms(3, 2);
    m_server.setRooms(rooms);
    ASSERT_TRUE(startServer());
    CGRoomMission mission("127.0.0.1", m_server.port());
    RoomSink sink;
    mission.setMissionSink(&sink);
    mission.SendServerList();
    // Waits for both lists, because one request is answered with online rooms and match rooms as
    // separate callbacks.
    ASSERT_TRUE(pumpUntil([&] { return sink.lists.size() == 1 && sink.matches.size() == 1; }));
    mission.SendServerList();
    ASSERT_TRUE(pumpUntil([&] { return sink.lists.size() == 2 && sink.matches.size() == 2; }));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(bytesOf(rooms.online), sink.lists[i]);
        EXPECT_EQ(bytesOf(rooms.matches), sink.matches[i]);
    }
    EXPECT_TRUE(mission.isAlive());
    // The second request did not open a second connection: the mission reused the one it had.
    EXPECT_EQ(1, m_server.connectionCount());
    EXPECT_EQ(0, m_server.verifiedCount());  // the room list needs no verify record
}

TEST_F(MessageServerTest, ManyRoomsArriveAsWholeRecordsOverSeveralPackets) {
    const MessageRooms rooms = someRooms(400, 50);
    m_server.setRooms(rooms);
    ASSERT_TRUE(startServer());
    CGRoomMission mission("127.0.0.1", m_server.port());
    RoomSink sink;
    mission.setMissionSink(&sink);
    mission.SendServerList();
    // 400 online rooms of 6 bytes make 2400, and 50 match rooms of 46 bytes make 2300. The wait
    // goes by total bytes because the number of packets is left open.
    ASSERT_TRUE(pumpUntil([&] { return concat(sink.lists).size() == 2400 && concat(sink.matches).size() == 2300; }));
    EXPECT_GT(sink.lists.size(), 1u);
    // A remainder would mean that a record was split between two packets, which a client reading
    // each packet by itself could not put together.
    for (const Bytes& piece : sink.lists) EXPECT_EQ(0u, piece.size() % 6);
    for (const Bytes& piece : sink.matches) EXPECT_EQ(0u, piece.size() % 46);
    EXPECT_EQ(bytesOf(rooms.online), concat(sink.lists));
    EXPECT_EQ(bytesOf(rooms.matches), concat(sink.matches));
}

TEST_F(MessageServerTest, VerifiedAnnouncementMissionGetsNormalAndUrgentAnnouncements) {
    ASSERT_TRUE(startServer());
    CGPAnnouncementMission mission("127.0.0.1", m_server.port());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(pumpUntil([&] { return m_server.verifiedCount() == 1; }));
    {
        // The scope releases the lock before the pushes, so the verify thread is not held up for
        // the rest of the test.
        std::lock_guard<std::mutex> lock(m_verifyMutex);
        ASSERT_EQ(1u, m_verified.size());
        EXPECT_EQ(42u, m_verified[0].first);
        EXPECT_EQ(kDigest, m_verified[0].second);
    }
    const std::string gbk = "\xd0\xc2\xc4\xea\xbf\xec\xc0\xd6";  // GBK text, passed on as it is
    // The return value is the number of connections the announcement went to: 1 for the single
    // verified mission, and 0 for kind 3, which is not sent at all. That is why two texts, not
    // three, are awaited below.
    EXPECT_EQ(1, m_server.pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, gbk));
    EXPECT_EQ(1, m_server.pushAnnouncement(MS_ANNOUNCEMENT_URGENT, "urgent"));
    EXPECT_EQ(0, m_server.pushAnnouncement(3, "no such kind"));
    ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 2; }));
    EXPECT_EQ("normal", sink.got[0].kind);
    EXPECT_EQ(gbk, sink.got[0].text);
    // The whole fixed text field is reported, 512 bytes, although the text itself has only 8.
    EXPECT_EQ(512, sink.got[0].size);
    EXPECT_EQ("urgent", sink.got[1].kind);
    EXPECT_EQ("urgent", sink.got[1].text);
}

TEST_F(MessageServerTest, TheTimerPushesTheConfiguredAnnouncementsInTurn) {
    CMessageServer::Options options;
    options.announcementIntervalMs = 20;
    options.announcements = {"first", "second"};
    ASSERT_TRUE(startServer(options));
    CGPAnnouncementMission mission("127.0.0.1", m_server.port());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(pumpUntil([&] { return sink.got.size() >= 3; }));
    // Which text comes first is left open, so each one is compared with its neighbour only. Three
    // arrivals from two texts are enough to show the list starting again from its beginning.
    for (size_t i = 1; i < sink.got.size(); ++i) {
        EXPECT_EQ("normal", sink.got[i].kind);
        EXPECT_NE(sink.got[i - 1].text, sink.got[i].text);  // they alternate
    }
}

TEST_F(MessageServerTest, AnnouncementMissionReconnectsAfterTheHallDropsItAndVerifiesAgain) {
    ASSERT_TRUE(startServer());
    CGPAnnouncementMission mission("127.0.0.1", m_server.port());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    ASSERT_TRUE(pumpUntil([&] { return m_server.verifiedCount() == 1; }));
    // Capturing must begin before the stop, or the retry line could be logged before anyone looks
    // for it.
    plat::LogCapture log;
    m_server.stop();  // every connection dropped
    // The reconnect loop finds the hall away and waits its 5 s before the next attempt.
    ASSERT_TRUE(pumpUntil([&] { return log.contains("asynStartThread is retry!"); }));
    EXPECT_FALSE(mission.isAlive());
    ASSERT_TRUE(startServer());
    // The limit of 8000 ms has to exceed the mission's 5 s pause between attempts. The server is
    // back on the same port, so the next attempt finds it.
    ASSERT_TRUE(pumpUntil([&] { return m_server.verifiedCount() == 1; }, 8000));
    // One check for each connection: the earlier success is not carried over to the new
    // connection.
    EXPECT_EQ(2u, verifyCalls());
    EXPECT_EQ(1, m_server.pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "back"));
    ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 1; }));
    EXPECT_EQ("back", sink.got[0].text);
}

// A raw client: connects, sends one command, and records what comes back.
struct RawClient {
    RawClient() { engine.setSocketEngineSink(&sink); }
    // The sink is declared after the engine and so is destroyed first. Detaching it here keeps the
    // engine from calling a dead object while it shuts down.
    ~RawClient() { engine.setSocketEngineSink(nullptr); }
    // Looks through everything received so far, so an answer still counts after the connection has
    // closed. It does not tell one arrival from several.
    bool gotSub(int main, int sub) const {
        for (const auto& read : sink.reads) {
            if (read.main == main && read.sub == sub) return true;
        }
        return false;
    }
    CSocketEngine engine;
    ClientSink sink;
};

TEST_F(MessageServerTest, ConnectionsThatDoNotOpenWithAValidVerifyRecordOrTheRoomRequestAreClosed) {
    ASSERT_TRUE(startServer());
    // Starts from a good record and changes a single field, so a case can be refused for that
    // field alone. The parameter is a plain function pointer, so the lambdas passed in cannot
    // capture.
    auto with = [](void (*change)(CMD_MS_Verify&)) {
        CMD_MS_Verify verify = goodVerify();
        change(verify);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&verify);
        return Bytes(bytes, bytes + sizeof(verify));
    };
    // The verify record is 74 bytes, which makes 73 and 75 the nearest wrong sizes. Index 32 of
    // the password is the place of its terminator. The cases that are not a verify command are
    // closed without an answer; those that are get the refusal first.
    struct Case {
        const char* name;
        int main;
        int sub;
        Bytes body;
        bool refusalAnswer;  // main 1 sub 101 before the close
    } const cases[] = {
        {"other command first", 3, 1, {}, false},
        {"announcement sub first", 1, 201, {}, false},
        {"room request with a body", 20, 200, Bytes(4, 0), false},
        {"short verify", 1, 1, Bytes(73, 0), true},
        {"long verify", 1, 1, Bytes(75, 0), true},
        {"wrong tag", 1, 1, with([](CMD_MS_Verify& v) { v.dwTag = 0x00020001; }), true},
        {"user zero", 1, 1, with([](CMD_MS_Verify& v) { v.dwUserID = 0; }), true},
        {"upper-case digest", 1, 1, with([](CMD_MS_Verify& v) { v.szPassword[3] = 'A'; }), true},
        {"unterminated digest", 1, 1, with([](CMD_MS_Verify& v) { v.szPassword[32] = 'a'; }), true},
        {"reserved not zero", 1, 1, with([](CMD_MS_Verify& v) { v.szReserved[32] = 1; }), true},
        {"verifier refuses", 1, 1, with([](CMD_MS_Verify& v) { v.dwUserID = 13; }), true},
    };
    // Each case needs its own client, as the server closes the connection at the end of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client;
        ASSERT_TRUE(client.engine.connect("127.0.0.1", m_server.port()));
        ASSERT_TRUE(client.engine.send(c.main, c.sub, c.body.data(), static_cast<int>(c.body.size())));
        ASSERT_TRUE(pumpUntil([&] { return client.sink.shuts == 1; }));
        // The refusal is sent ahead of the close, so once the shut has been seen the answer is
        // either already recorded or was never sent.
        EXPECT_EQ(c.refusalAnswer, client.gotSub(1, 101));
        EXPECT_FALSE(client.gotSub(1, 100));
    }
    EXPECT_EQ(0, m_server.verifiedCount());
    // Polled rather than checked once: the client can notice the close before the server has taken
    // the connection off its count.
    ASSERT_TRUE(pumpUntil([&] { return m_server.connectionCount() == 0; }));
}

TEST_F(MessageServerTest, AnUnknownCommandOnAVerifiedConnectionClosesOnlyThatConnection) {
    ASSERT_TRUE(startServer());
    RawClient first;
    RawClient second;
    const CMD_MS_Verify verify = goodVerify();
    for (RawClient* client : {&first, &second}) {
        ASSERT_TRUE(client->engine.connect("127.0.0.1", m_server.port()));
        ASSERT_TRUE(client->engine.send(1, 1, &verify, sizeof(verify)));
    }
    ASSERT_TRUE(pumpUntil([&] { return first.gotSub(1, 100) && second.gotSub(1, 100); }));
    // A connection joins the announcement set before its success goes out: a client that has
    // read the success is counted, and an announcement pushed now reaches it.
    EXPECT_EQ(2, m_server.verifiedCount());
    EXPECT_EQ(2, m_server.pushAnnouncement(MS_ANNOUNCEMENT_URGENT, "right after the success"));
    ASSERT_TRUE(pumpUntil([&] { return first.gotSub(1, 201) && second.gotSub(1, 201); }));
    // A verified connection may still ask for the room list.
    ASSERT_TRUE(second.engine.send(20, 200, nullptr, 0));
    ASSERT_TRUE(pumpUntil([&] { return second.gotSub(20, 200); }));
    // No handler exists for main 7 sub 7. Having verified does not protect the first connection
    // from being closed for it, while the second must stay untouched.
    ASSERT_TRUE(first.engine.send(7, 7, nullptr, 0));
    // Client and server learn of the close at different moments, so both sides are awaited before
    // the next push is counted.
    ASSERT_TRUE(pumpUntil([&] { return first.sink.shuts == 1 && m_server.verifiedCount() == 1; }));
    EXPECT_EQ(1, m_server.pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "still here"));
    ASSERT_TRUE(pumpUntil([&] { return second.gotSub(1, 201); }));
    EXPECT_EQ(0, second.sink.shuts);
    // A close from the client's side must leave the announcement set too, or later pushes would
    // count a connection that is gone.
    second.engine.disconnect();
    ASSERT_TRUE(pumpUntil([&] { return m_server.verifiedCount() == 0; }));
}

TEST_F(MessageServerTest, AnnouncementsAfterVerifyFollowTheSuccessOnEachConnection) {
    CMessageServer::Options options;
    // Kind 7 is not a known announcement and is skipped without disturbing the two around it,
    // which arrive in the order given.
    options.afterVerify = {{MS_ANNOUNCEMENT_URGENT, "maintenance tonight"}, {7, "no such kind"},
                           {MS_ANNOUNCEMENT_NORMAL, "welcome"}};
    ASSERT_TRUE(startServer(options));
    const CMD_MS_Verify verify = goodVerify();
    // The second round shows that the configured texts are sent again to a new connection and are
    // not used up by the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        RawClient client;
        ASSERT_TRUE(client.engine.connect("127.0.0.1", m_server.port()));
        ASSERT_TRUE(client.engine.send(1, 1, &verify, sizeof(verify)));
        ASSERT_TRUE(pumpUntil([&] { return client.sink.reads.size() >= 3; }));
        // Exactly three: the verify success, then the two known kinds. This also guards the
        // indexing below, where announcement i sits at read i + 1.
        ASSERT_EQ(3u, client.sink.reads.size());
        EXPECT_EQ(100, client.sink.reads[0].sub);
        const std::pair<uint8_t, const char*> expected[] = {{MS_ANNOUNCEMENT_URGENT, "maintenance tonight"},
                                                            {MS_ANNOUNCEMENT_NORMAL, "welcome"}};
        for (size_t i = 0; i < 2; ++i) {
            const auto& read = client.sink.reads[i + 1];
            EXPECT_EQ(1, read.main);
            EXPECT_EQ(201, read.sub);
            ASSERT_EQ(sizeof(CMD_MSG_GONGGAO), read.body.size());
            CMD_MSG_GONGGAO record;
            // Copied out after the size check rather than cast in place, since the byte buffer
            // promises no alignment for the record.
            std::memcpy(&record, read.body.data(), sizeof record);
            EXPECT_EQ(expected[i].first, record.cbType);
            EXPECT_STREQ(expected[i].second, record.szText);
        }
    }
    // A refused record gets none of them.
    RawClient refused;
    CMD_MS_Verify wrong = goodVerify(13);
    ASSERT_TRUE(refused.engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(refused.engine.send(1, 1, &wrong, sizeof(wrong)));
    ASSERT_TRUE(pumpUntil([&] { return refused.sink.shuts == 1; }));
    EXPECT_FALSE(refused.gotSub(1, 201));
}

TEST_F(MessageServerTest, ASlowVerifyHoldsUpNoOtherConnectionAndASecondRecordMeanwhileCloses) {
    // The verify thread may still be checking a queued record when the test body ends: the
    // gate it waits at is shared with it, not left on the test's stack.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    auto gate = std::make_shared<Gate>();
    // Replaces the fixture's verifier before the start. The wait returns the value of open: true
    // once the gate opens, false if 5 s pass first, so a test that fails early does not leave the
    // verify thread waiting for good.
    m_server.setVerifier([gate](uint32_t, const std::string&) {
        std::unique_lock<std::mutex> lock(gate->mutex);
        return gate->opened.wait_for(lock, std::chrono::seconds(5), [&] { return gate->open; });
    });
    m_server.setRooms(someRooms(2, 0));
    ASSERT_TRUE(startServer());
    const CMD_MS_Verify verify = goodVerify();
    RawClient waiting;
    RawClient impatient;
    for (RawClient* client : {&waiting, &impatient}) {
        ASSERT_TRUE(client->engine.connect("127.0.0.1", m_server.port()));
        ASSERT_TRUE(client->engine.send(1, 1, &verify, sizeof(verify)));
    }
    // The first record is still held at the gate, so this one arrives while a verify is pending.
    // That closes the connection instead of queueing a second check.
    ASSERT_TRUE(impatient.engine.send(1, 1, &verify, sizeof(verify)));  // before its answer
    ASSERT_TRUE(pumpUntil([&] { return impatient.sink.shuts == 1; }));

    CGRoomMission rooms("127.0.0.1", m_server.port());
    RoomSink sink;
    rooms.setMissionSink(&sink);
    rooms.SendServerList();
    // The list arrives while a check is still blocked, so checks do not run where commands of
    // other connections are served.
    ASSERT_TRUE(pumpUntil([&] { return sink.lists.size() == 1; }));
    EXPECT_FALSE(waiting.gotSub(1, 100));
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        // Set under the mutex: otherwise the verifier could test the flag, miss the notification
        // and sleep on until its time limit.
        gate->open = true;
    }
    gate->opened.notify_all();
    // The verifier now says yes to the impatient client's first record as well, but that
    // connection is gone and must not be counted, hence 1 and not 2.
    ASSERT_TRUE(pumpUntil([&] { return waiting.gotSub(1, 100) && m_server.verifiedCount() == 1; }));
    EXPECT_EQ(0, waiting.sink.shuts);
}

TEST_F(MessageServerTest, ConnectionsBeyondTheBoundAreRefusedOnceEveryPlaceIsVerified) {
    CMessageServer::Options options;
    options.maxConnections = 2;
    ASSERT_TRUE(startServer(options));
    RawClient clients[4];
    const CMD_MS_Verify verify = goodVerify();
    ASSERT_TRUE(clients[0].engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(clients[0].engine.send(1, 1, &verify, sizeof(verify)));
    ASSERT_TRUE(pumpUntil([&] { return clients[0].gotSub(1, 100); }));
    ASSERT_TRUE(clients[1].engine.connect("127.0.0.1", m_server.port()));
    // The second client must hold its place before the third connects. Otherwise the third could
    // take the free place and nobody would have to give way.
    ASSERT_TRUE(pumpUntil([&] { return m_server.connectionCount() == 2; }));
    // Every place taken: the one that has not verified makes room.
    ASSERT_TRUE(clients[2].engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(pumpUntil([&] { return clients[1].sink.shuts == 1; }));
    ASSERT_TRUE(clients[2].engine.send(1, 1, &verify, sizeof(verify)));
    ASSERT_TRUE(pumpUntil([&] { return clients[2].gotSub(1, 100); }));
    // Both verified: a new connection is refused.
    ASSERT_TRUE(clients[3].engine.connect("127.0.0.1", m_server.port()));
    // The connect above succeeds even though the server has no place for it, so the refusal shows
    // only in the server's counter and in the close that follows.
    ASSERT_TRUE(pumpUntil([&] { return m_server.refusedCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return clients[3].sink.shuts == 1; }));
    EXPECT_EQ(2, m_server.connectionCount());
    // Verified connections are not pushed out by a newcomer; only one that has not verified is.
    EXPECT_EQ(0, clients[0].sink.shuts);
    EXPECT_EQ(0, clients[2].sink.shuts);
}

TEST_F(MessageServerTest, ConnectionsThatSayNothingAreClosedAndFreeTheirPlace) {
    CMessageServer::Options options;
    options.maxConnections = 3;
    options.silentTimeoutMs = 1000;  // long enough that a loaded machine reads the first commands in time
    ASSERT_TRUE(startServer(options));
    RawClient announcements;  // verified, then silent for good: stays
    const CMD_MS_Verify verify = goodVerify();
    ASSERT_TRUE(announcements.engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(announcements.engine.send(1, 1, &verify, sizeof(verify)));
    RawClient rooms;  // asked for the room list once: stays
    ASSERT_TRUE(rooms.engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(rooms.engine.send(20, 200, nullptr, 0));
    // Both must have been served before the silent client connects. That makes them the older
    // connections, so once the silent one runs out of time, theirs has passed as well.
    ASSERT_TRUE(pumpUntil([&] { return announcements.gotSub(1, 100) && rooms.gotSub(20, 200); }));
    RawClient silent;  // connected, never speaks: holds the last place until it is closed
    ASSERT_TRUE(silent.engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(pumpUntil([&] { return silent.sink.shuts == 1; }));
    // The two that spoke came first: their time is up too, and they are kept.
    testsupport::pumpFor(200);
    EXPECT_EQ(0, announcements.sink.shuts);
    EXPECT_EQ(0, rooms.sink.shuts);
    // The freed place shows in the count, so the next connection fits under the bound of 3 without
    // displacing anyone.
    ASSERT_TRUE(pumpUntil([&] { return m_server.connectionCount() == 2; }));
    RawClient next;  // the place is free again
    ASSERT_TRUE(next.engine.connect("127.0.0.1", m_server.port()));
    ASSERT_TRUE(next.engine.send(20, 200, nullptr, 0));
    ASSERT_TRUE(pumpUntil([&] { return next.gotSub(20, 200); }));
    EXPECT_EQ(1, m_server.pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "still verified"));
    ASSERT_TRUE(pumpUntil([&] { return announcements.gotSub(1, 201); }));
}

TEST(MessageAnnouncementRecord, LongTextsAreCutAtACharacterBoundary) {
    std::string text(509, 'a');
    text += "\xd6\xd0\xce\xc4";  // two GBK characters: 509 + 4 bytes, one more than fits
    const CMD_MSG_GONGGAO record = CMessageServer::makeAnnouncement(MS_ANNOUNCEMENT_URGENT, text);
    EXPECT_EQ(MS_ANNOUNCEMENT_URGENT, record.cbType);
    // The first character takes bytes 509 and 510, giving 511 bytes, and the terminator fills the
    // 512-byte field. The second character would end at 513 and is dropped whole.
    EXPECT_EQ(511u, std::strlen(record.szText));
    EXPECT_EQ(text.substr(0, 511), std::string(record.szText));
    const CMD_MSG_GONGGAO odd = CMessageServer::makeAnnouncement(1, std::string(510, 'a') + "\xd6\xd0");
    EXPECT_EQ(510u, std::strlen(odd.szText));  // the character would end at 512: left out whole
}

// --- the missions against scripted servers ------------------------------------------------------

// Answers the room request with a command the room-list mission does not know.
class WrongRoomAnswer : public IConnectionHandler {
public:
    // Answers any command with main 20 sub 202, where the mission expects sub 200. It returns the
    // result of the send, so on success the close is left to the mission.
    bool onCommand(IConnection& connection, int, int, const uint8_t*, int) override {
        return connection.send(20, 202, "x", 1);
    }
};

TEST_F(MessageServerTest, RoomMissionStopsOnAnUnknownAnswerAndConnectsAgainOnTheNextRequest) {
    CPacketServer scripted;
    // Atomic because the handlers count closes on the server's side while the test body polls the
    // value.
    std::atomic<int> closed{0};
    struct Counting : WrongRoomAnswer {
        explicit Counting(std::atomic<int>& c) : closed(c) {}
        void onClose(IConnection&) override { ++closed; }
        std::atomic<int>& closed;
    };
    ASSERT_TRUE(scripted.start({}, [&] { return std::make_unique<Counting>(closed); }));
    CGRoomMission mission("127.0.0.1", scripted.port());
    RoomSink sink;
    mission.setMissionSink(&sink);
    for (int round = 1; round <= 2; ++round) {
        mission.SendServerList();
        // The count goes up by one per round, so reaching the round number means this round's
        // connection has closed, not an earlier one.
        ASSERT_TRUE(pumpUntil([&] { return closed.load() == round; }));
        EXPECT_FALSE(mission.isAlive());
    }
    // Two accepted connections for two requests: the stopped mission dialled again and did not try
    // to reuse the dead connection.
    EXPECT_EQ(2, scripted.acceptedCount());
    EXPECT_TRUE(sink.lists.empty());
    // The handlers hold a reference to closed, which is declared after the server and destroyed
    // before it, so the server has to stop while the counter still exists.
    scripted.stop();
}

// After the verify record: a refused command, a short announcement, then a good one.
class ScriptedAnnouncements : public IConnectionHandler {
public:
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t*, int size) override {
        // Only a verify record of exactly 74 bytes gets the script; this makes the test fail if
        // the mission opens with anything else.
        if (main != 1 || sub != 1 || size != 74) return false;
        CMD_MSG_GONGGAO record{};
        record.cbType = MS_ANNOUNCEMENT_NORMAL;
        std::strcpy(record.szText, "after");
        // The second packet carries only the first 100 bytes of the record, too few for a whole
        // one. The sends are chained, so a failed one ends the script and is reported as failure.
        return connection.send(1, 202, nullptr, 0) && connection.send(1, 201, &record, 100) &&
               connection.send(1, 201, &record, sizeof(record));
    }
};

TEST_F(MessageServerTest, AnnouncementMissionKeepsItsConnectionThroughRefusedAndShortAnswers) {
    CPacketServer scripted;
    ASSERT_TRUE(scripted.start({}, [] { return std::make_unique<ScriptedAnnouncements>(); }));
    CGPAnnouncementMission mission("127.0.0.1", scripted.port());
    AnnouncementSink sink;
    mission.setMissionSink(&sink);
    mission.asynStart();
    // The good announcement is sent last on the same connection, so by the time it is delivered
    // the refused and the short one have been handled. A size of 1 means neither reached the sink.
    ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 1; }));
    EXPECT_EQ("after", sink.got[0].text);
    EXPECT_TRUE(mission.isAlive());
    EXPECT_EQ(1, scripted.acceptedCount());
    EXPECT_EQ(1, scripted.connectionCount());
    // The sink is declared after the mission and goes first at the end of the scope, so the
    // mission must no longer point to it.
    mission.setMissionSink(nullptr);
    scripted.stop();
}

// --- the hall's adapter ---------------------------------------------------------------------------

TEST(MessageHallServer, VerifyChecksTheStoredLogonDigestAndRoomsComeFromTheConfiguration) {
    HallContext context;
    CHallStore::Options storeOptions;
    storeOptions.path = ":memory:";
    storeOptions.limits = PasswordHashLimits::Minimum;
    std::string error;
    ASSERT_TRUE(context.store.open(storeOptions, error)) << error;
    NewAccount account;
    account.account = "msgtester";
    account.logonDigest = kDigest;
    // Differs from the logon digest, so that a check against the wrong one of the two stored
    // digests would show below.
    account.insureDigest = "ffeeddccbbaa99887766554433221100";
    StoreUser created;
    ASSERT_EQ(StoreResult::Ok, context.store.registerAccount(account, &created));

    EXPECT_TRUE(CMessageHallServer::checkUser(context, created.userID, kDigest));
    EXPECT_FALSE(CMessageHallServer::checkUser(context, created.userID, "ffeeddccbbaa99887766554433221100"));
    EXPECT_FALSE(CMessageHallServer::checkUser(context, created.userID + 1000, kDigest));
    EXPECT_FALSE(CMessageHallServer::checkUser(context, created.userID, "not a digest"));

    HallRoom normal;
    normal.record.wServerID = 5;
    HallRoom match;
    match.record.wServerID = 6;
    match.record.cbRoomClass = ROOM_CLASS_MATCH;
    context.config.rooms = {normal, match};
    // Only room 6 is given a count. Room 5 has no entry and is still listed, with 0 players; room
    // 6 appears in both lists because of its class.
    context.online.set(6, 33);
    const MessageRooms rooms = CMessageHallServer::roomsOf(context);
    ASSERT_EQ(2u, rooms.online.size());
    // The unary plus makes a temporary copy of the field. The comparison macros take references,
    // and a reference cannot be bound to a field of a packed record.
    EXPECT_EQ(5, +rooms.online[0].wServerID);
    EXPECT_EQ(0u, +rooms.online[0].dwOnLineCount);
    EXPECT_EQ(33u, +rooms.online[1].dwOnLineCount);
    ASSERT_EQ(1u, +rooms.matches.size());
    EXPECT_EQ(6, +rooms.matches[0].wServerID);

    // Registered with the process: the logged-on user's mission is verified by the store,
    // one with a wrong digest is turned away.
    plat::setLogEcho(false);
    context.options.messagePort = 0;
    context.config.urgentAnnouncement = "\xe4\xb8\xad";  // UTF-8 in the configuration, GBK on the wire
    CMessageHallServer hall(context, 0);
    ASSERT_TRUE(hall.start(error)) << error;
    // Starting publishes the bound port in the shared context, which matters with port 0, where
    // nobody knows it beforehand. Stopping sets it back to 0, as checked at the end.
    EXPECT_EQ(hall.port(), context.messagePort.load());
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    const tagGlobalUserData saved = *user;
    user->dwUserID = created.userID;
    // Copies 33 bytes, terminator included, because the field is not cleared first as it is in the
    // fixture.
    std::memcpy(user->szPassword, kDigest, 33);
    {
        CGPAnnouncementMission mission("127.0.0.1", hall.port());
        AnnouncementSink sink;
        mission.setMissionSink(&sink);
        mission.asynStart();
        ASSERT_TRUE(pumpUntil([&] { return hall.server().verifiedCount() == 1; }));
        ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 1; }));  // the configured urgent one
        EXPECT_EQ("urgent", sink.got[0].kind);
        // The UTF-8 bytes e4 b8 ad and the GBK bytes d6 d0 are the same character. The adapter
        // converts both configured and pushed texts, while the message server itself passes bytes
        // on unchanged.
        EXPECT_EQ("\xd6\xd0", sink.got[0].text);
        EXPECT_EQ(1, hall.pushAnnouncement(MS_ANNOUNCEMENT_NORMAL, "\xe4\xb8\xad"));  // UTF-8 in, GBK out
        ASSERT_TRUE(pumpUntil([&] { return sink.got.size() == 2; }));
        EXPECT_EQ("normal", sink.got[1].kind);
        EXPECT_EQ("\xd6\xd0", sink.got[1].text);
    }
    // The mission was destroyed at the end of the block, which closes its connection; the count
    // must fall to 0 without any help from the server's side.
    ASSERT_TRUE(pumpUntil([&] { return hall.server().verifiedCount() == 0; }));
    RawClient wrong;
    CMD_MS_Verify verify = goodVerify(created.userID);
    // The digest begins with 0, so this is another well-formed digest. It passes the format checks
    // and is refused by the comparison with the stored one.
    verify.szPassword[0] = 'f';
    ASSERT_TRUE(wrong.engine.connect("127.0.0.1", hall.port()));
    ASSERT_TRUE(wrong.engine.send(1, 1, &verify, sizeof(verify)));
    ASSERT_TRUE(pumpUntil([&] { return wrong.sink.shuts == 1; }));
    EXPECT_TRUE(wrong.gotSub(1, 101));
    *user = saved;
    hall.stop();
    EXPECT_EQ(0, context.messagePort.load());
    EXPECT_TRUE(waitForReceiveThreads());
}

}  // namespace

TEST_F(MessageServerTest, AClientThatAsksForRoomListsAndNeverReadsIsClosedAndItsQueueFreed) {
    m_server.setRooms(someRooms(40, 4));
    CMessageServer::Options options;
    // The cap is 32768 bytes, and one answer here holds 40 × 6 + 4 × 46 = 424 bytes of records, so
    // under a hundred unread answers are enough to pass it.
    options.maxQueuedBytes = 32 * 1024;
    options.stallMs = 300;
    ASSERT_TRUE(startServer(options));
    testsupport::PacketPeer hog;
    ASSERT_TRUE(hog.connect(m_server.port(), "127.0.0.1", 4096));
    ASSERT_TRUE(pumpUntil([&] { return m_server.connectionCount() == 1; }));
    size_t peak = 0;
    // The first function supplies a batch of 256 requests at a time, the second is asked whether
    // to stop, and 10000 ms bounds the whole attempt. Sampling the queue in the stop check catches
    // its size while it grows.
    const auto end = hog.flood(
        [&] {
            Bytes requests;
            for (int i = 0; i < 256; ++i) {
                const Bytes one = hog.encode(MDM_MS_ROOM, SUB_MS_ROOM_LIST);
                requests.insert(requests.end(), one.begin(), one.end());
            }
            return requests;
        },
        [&] {
            peak = std::max(peak, m_server.queuedBytes());
            return m_server.connectionCount() == 0;
        },
        10000);
    // The other ways to end are all accepted, since the close may be noticed through the stop
    // check or through the connection itself.
    ASSERT_NE(end, testsupport::PacketPeer::FloodEnd::TimedOut) << "the client that never reads is closed";
    // The peak has to lie above 32768 and at most at 36864: the queue really filled, and the
    // server stopped adding to it soon after the cap.
    EXPECT_GT(peak, options.maxQueuedBytes);
    EXPECT_LE(peak, options.maxQueuedBytes + 4096) << "one room list past the cap at most";
    EXPECT_TRUE(pumpUntil([&] { return m_server.queuedBytes() == 0; })) << "its queue went back";

    CGRoomMission mission("127.0.0.1", m_server.port());  // a client that reads is answered
    RoomSink sink;
    mission.setMissionSink(&sink);
    mission.SendServerList();
    // One stalled client must not cost the others their service, so the server still answers after
    // it has closed the hog.
    EXPECT_TRUE(pumpUntil([&] { return sink.lists.size() == 1; }));
}

TEST_F(MessageServerTest, AVerifiedClientThatStaysSilentGetsTheKeepAliveAndStays) {
    CMessageServer::Options options;
    options.keepAliveMs = 100;
    // Reading for 1000 ms covers five of these timeouts, so a verified connection that was wrongly
    // subject to the silence rule would be closed well within the test.
    options.silentTimeoutMs = 200;
    ASSERT_TRUE(startServer(options));
    testsupport::PacketPeer quiet;
    ASSERT_TRUE(quiet.connect(m_server.port()));
    const CMD_MS_Verify verify = goodVerify();
    ASSERT_TRUE(quiet.send(MDM_MS_VERIFY, SUB_MS_VERIFY, &verify, sizeof verify));
    std::vector<testsupport::PacketPeer::Packet> got;
    ASSERT_TRUE(quiet.readFor(1000, got)) << "not closed for its silence";
    const auto counted = [&](int main, int sub) {
        return std::count_if(got.begin(), got.end(), [&](const auto& p) { return p.main == main && p.sub == sub; });
    };
    EXPECT_EQ(counted(MDM_MS_VERIFY, SUB_MS_VERIFY_SUCCESS), 1);
    // About ten would fit into the 1000 ms; asking for only 4 leaves room for a slow machine.
    EXPECT_GE(counted(0, 1), 4) << "a keep-alive about every 100 ms";
    EXPECT_EQ(1, m_server.verifiedCount());
}
namespace {

// The hall's verify goes through the password throttle: after a wrong digest the next answer
// for that user waits, right or wrong.
TEST(MessageHallServer, AVerifyAfterAWrongOneIsAnsweredLater) {
    plat::setLogEcho(false);
    HallContext context;
    context.options.messagePort = 0;
    context.options.throttle.first = std::chrono::milliseconds(300);
    // With the first wait and the cap for an account both at 300 ms, the wait after one failure is
    // 300 ms and cannot grow past that.
    context.options.throttle.accountCap = std::chrono::milliseconds(300);
    CHallStore::Options storeOptions;
    storeOptions.path = ":memory:";
    storeOptions.limits = PasswordHashLimits::Minimum;
    std::string error;
    ASSERT_TRUE(context.store.open(storeOptions, error)) << error;
    NewAccount account;
    account.account = "msgtester";
    account.logonDigest = kDigest;
    account.insureDigest = kDigest;
    StoreUser created;
    ASSERT_EQ(StoreResult::Ok, context.store.registerAccount(account, &created));
    CMessageHallServer hall(context, 0);
    ASSERT_TRUE(hall.start(error)) << error;
    {
        RawClient wrong;
        CMD_MS_Verify verify = goodVerify(created.userID);
        verify.szPassword[0] = 'f';
        ASSERT_TRUE(wrong.engine.connect("127.0.0.1", hall.port()));
        ASSERT_TRUE(wrong.engine.send(MDM_MS_VERIFY, SUB_MS_VERIFY, &verify, sizeof(verify)));
        // Waiting for the refusal makes sure the wrong digest has been dealt with before the right
        // one is sent; otherwise the two could be checked without any delay between them.
        ASSERT_TRUE(pumpUntil([&] { return wrong.gotSub(MDM_MS_VERIFY, SUB_MS_VERIFY_FAILURE); }));
    }
    {
        RawClient right;
        const CMD_MS_Verify verify = goodVerify(created.userID);
        ASSERT_TRUE(right.engine.connect("127.0.0.1", hall.port()));
        // Taken before the send, so the measured span contains the server's whole wait for this
        // record.
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(right.engine.send(MDM_MS_VERIFY, SUB_MS_VERIFY, &verify, sizeof(verify)));
        ASSERT_TRUE(pumpUntil([&] { return right.gotSub(MDM_MS_VERIFY, SUB_MS_VERIFY_SUCCESS); }));
        // A correct digest is held back as well, so a quick answer cannot give away that it was
        // right.
        EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
    }
    hall.stop();
    EXPECT_TRUE(waitForReceiveThreads());
}

}  // namespace
