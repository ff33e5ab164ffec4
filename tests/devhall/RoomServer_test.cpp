// The hall's room servers on loopback against the client's packet engine: logon accepted and
// refused, configuration and users, the queue request seating the player with bots, game
// option -> status and scene, a round of the test game, a Landlord hand and its scores, a second player joining the table
// and leaving, the room closing with its system message, malformed packets and bounds.
#include "apps/devhall/room/RoomServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HallTestSupport.h"
#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "apps/devhall/room/RoomTexts.h"
#include "apps/devhall/room/TestTableGame.h"
#include "Game/JWFightLL/CMD_FightLL.h"
#include "engine/base/Log.h"
#include "net/TextConvert.h"
#include "room/CMD_GameServer.h"

using namespace devhall;
using namespace halltest;
using devhalltest::ClientSink;

namespace {

constexpr uint16_t kTrialLandlord = 7;   // kind 2000, trial, cell 1: three chairs
constexpr uint16_t kNoviceLandlord = 8;  // kind 2000, cell 100, enter from 1000
constexpr uint16_t kTrialBaccarat = 1;   // kind 1000: one table of 100 chairs
constexpr uint16_t kTrialNiuNiu = 16;    // kind 2003 (the test game), trial: four chairs
constexpr uint16_t kNoviceNiuNiu = 17;   // kind 2003 (the test game), cell 100, enter from 1000
constexpr uint16_t kTrialMahjong = 22;   // kind 2005, trial, cell 1: two chairs
constexpr uint16_t kNoviceMahjong = 23;  // kind 2005, cell 100, enter from 1000

CMD_GR_LogonUserID logonRecord(uint32_t userID, const std::string& digestText) {
    CMD_GR_LogonUserID logon{};
    logon.dwPlazaVersion = GR_LOGON_PLAZA_VERSION;
    logon.dwUserID = userID;
    std::strncpy(logon.szPassword, digestText.c_str(), sizeof logon.szPassword - 1);
    logon.MachineDescribe.wDataSize = LEN_MACHINE_ID;
    logon.MachineDescribe.wDataDescribe = DTP_GR_MACHINE_ID;
    const std::string machine = digest("machine");
    std::memcpy(logon.szMachineID, machine.c_str(), machine.size());
    return logon;
}

std::string utf16Text(const Bytes& body, size_t offset) {
    std::vector<unsigned short> units;
    for (size_t i = offset; i + 1 < body.size(); i += 2) {
        const unsigned short unit = static_cast<unsigned short>(body[i] | (body[i + 1] << 8));
        if (unit == 0) break;
        units.push_back(unit);
    }
    units.push_back(0);
    return ucs2_utf8(units);
}

// A system or table message body (main 1000 sub 1, main 101 sub 200) is its head, the text's
// UTF-16 units and one zero unit, and the head's length counts those units.
void expectSystemMessageText(const Bytes& body, const std::string& text) {
    const std::vector<unsigned short> wide = utf8_ucs2(text);
    const size_t expected = static_cast<size_t>(ucs2_len(wide.data())) + 1;
    EXPECT_EQ(sizeof(CMD_CM_SystemMessage) + 2 * expected, body.size());
    EXPECT_EQ(expected, +recordOf<CMD_CM_SystemMessage>(body).wLength);
    EXPECT_EQ(text, utf16Text(body, sizeof(CMD_CM_SystemMessage)));
}

// The nick name item of a user-enter record.
std::string nickOf(const Bytes& body) {
    size_t at = sizeof(tagUserInfoHead);
    while (at + sizeof(tagDataDescribe) <= body.size()) {
        const auto item = recordOf<tagDataDescribe>(body, at);
        at += sizeof item;
        if (item.wDataDescribe == 0 || at + item.wDataSize > body.size()) break;
        if (item.wDataDescribe == DTP_GR_NICK_NAME) return textAt(Bytes(body.begin() + at, body.begin() + at + item.wDataSize), 0);
        at += item.wDataSize;
    }
    return {};
}

class RoomClient : public ScriptedClient {
public:
    bool logon(int port, uint32_t userID, const std::string& password = "123456") {
        return connect(port) && send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, logonRecord(userID, digest(password)));
    }
    bool logonAndWait(int port, uint32_t userID) {
        return logon(port, userID) && waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH) >= 0;
    }
    bool send(int main, int sub) { return ScriptedClient::send(main, sub, nullptr, 0); }
    using ScriptedClient::send;

    std::vector<const ClientSink::Read*> all(int main, int sub) const {
        std::vector<const ClientSink::Read*> out;
        for (const auto& read : reads()) {
            if (read.main == main && read.sub == sub) out.push_back(&read);
        }
        return out;
    }
    // Waits until a read (main, sub) satisfies the test; the first such read, or none.
    const ClientSink::Read* waitRead(int main, int sub, const std::function<bool(const Bytes&)>& test,
                                     int timeoutMs = 3000) {
        const ClientSink::Read* found = nullptr;
        devhalltest::pumpUntil(
            [&] {
                for (const auto& read : reads()) {
                    if (read.main == main && read.sub == sub && test(read.body)) {
                        found = &read;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // Waits for a user status message of this user with this status.
    bool waitStatus(uint32_t userID, uint8_t status, CMD_GR_UserStatus* out = nullptr) {
        const ClientSink::Read* read = waitRead(MDM_GR_USER, SUB_GR_USER_STATUS, [&](const Bytes& body) {
            const auto record = recordOf<CMD_GR_UserStatus>(body);
            return record.dwUserID == userID && record.UserStatus.cbUserStatus == status;
        });
        if (read && out) *out = recordOf<CMD_GR_UserStatus>(read->body);
        return read != nullptr;
    }
    // How many status messages of this user with this status arrived.
    size_t countStatus(uint32_t userID, uint8_t status) const {
        size_t n = 0;
        for (const auto* read : all(MDM_GR_USER, SUB_GR_USER_STATUS)) {
            const auto record = recordOf<CMD_GR_UserStatus>(read->body);
            n += record.dwUserID == userID && record.UserStatus.cbUserStatus == status;
        }
        return n;
    }
    bool waitStatusCount(uint32_t userID, uint8_t status, size_t count) {
        return devhalltest::pumpUntil([&] { return countStatus(userID, status) >= count; });
    }
    // The ids of the users that sat down at the table (status messages), in order.
    std::vector<uint32_t> seatedAt(uint16_t table) const {
        std::vector<uint32_t> ids;
        for (const auto* read : all(MDM_GR_USER, SUB_GR_USER_STATUS)) {
            const auto record = recordOf<CMD_GR_UserStatus>(read->body);
            if (record.UserStatus.wTableID == table && record.UserStatus.cbUserStatus == US_SIT &&
                std::find(ids.begin(), ids.end(), record.dwUserID) == ids.end()) {
                ids.push_back(record.dwUserID);
            }
        }
        return ids;
    }
    // Plays the number of the latest deal to this client.
    bool playDealt() {
        const auto deals = all(MDM_GF_GAME, SUB_S_TEST_DEAL);
        if (deals.empty()) return false;
        const auto deal = recordOf<CMD_S_TestDeal>(deals.back()->body);
        return send(MDM_GF_GAME, SUB_C_TEST_PLAY, CMD_C_TestPlay{deal.dwNumber});
    }
};

// A raw TCP connection for bytes the packet engine would never send.
class RawSocket {
public:
    explicit RawSocket(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bConnected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawSocket() { ::close(m_fd); }
    bool connected() const { return m_bConnected; }
    void write(const Bytes& bytes) { (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // True when the server closes the connection within the time.
    bool waitClosed(int timeoutMs = 3000) {
        timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        uint8_t buffer[256];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n == 0) return true;
            if (n < 0) return errno == ECONNRESET;
        }
    }

private:
    int m_fd = -1;
    bool m_bConnected = false;
};

class RoomServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_NO_FATAL_FAILURE(prepareContext(m_context));
    }
    void TearDown() override {
        m_servers.clear();
        EXPECT_TRUE(devhalltest::waitForReceiveThreads());
    }

    // Starts the room server of a room of hall.json on a free port; adjust may change the
    // room's record or the options first.
    CRoomServer& startRoom(uint16_t serverID,
                           const std::function<void(HallRoom&, CRoomServer::Options&)>& adjust = nullptr) {
        const HallRoom* found = m_context.config.findRoom(serverID);
        EXPECT_NE(nullptr, found);
        HallRoom room = found ? *found : HallRoom{};
        CRoomServer::Options options;
        options.room.botDelayMs = 2;
        options.room.seed = 7;
        if (adjust) adjust(room, options);
        m_servers.push_back(std::make_unique<CRoomServer>(m_context, room, options));
        std::string error;
        EXPECT_TRUE(m_servers.back()->start(error)) << error;
        return *m_servers.back();
    }

    int64_t storedScore(uint32_t userID) {
        StoreUser user;
        EXPECT_TRUE(m_context.store.findUser(userID, user));
        return user.score;
    }

    HallContext m_context;
    std::vector<std::unique_ptr<CRoomServer>> m_servers;
};

TEST_F(RoomServerTest, LogonAnswersConfigurationUsersTablesAndFinishInOrder) {
    CRoomServer& room = startRoom(kTrialLandlord);
    RoomClient first;
    ASSERT_TRUE(first.logonAndWait(room.port(), kDemo02));

    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
    std::vector<std::pair<int, int>> order;
    for (const auto& read : client.reads()) order.push_back({read.main, read.sub});
    const std::vector<std::pair<int, int>> expected = {
        {MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS},    {MDM_GR_CONFIG, SUB_GR_CONFIG_COLUMN},
        {MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER},   {MDM_GR_CONFIG, SUB_GR_CONFIG_PROPERTY},
        {MDM_GR_CONFIG, SUB_GR_CONFIG_USER_RIGHT}, {MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH},
        {MDM_GR_USER, SUB_GR_USER_ENTER},        {MDM_GR_USER, SUB_GR_USER_ENTER},
        {MDM_GR_STATUS, SUB_GR_TABLE_INFO},      {MDM_GR_LOGON, SUB_GR_LOGON_FINISH}};
    EXPECT_EQ(expected, order);

    const auto config = recordOf<CMD_GR_ConfigServer>(client.read(2).body);
    EXPECT_EQ(sizeof(CMD_GR_ConfigServer), client.read(2).body.size());
    EXPECT_EQ(20, +config.wTableCount);
    EXPECT_EQ(3, +config.wChairCount);
    EXPECT_EQ(0u, config.dwServerRule & (SR_HIDE_USER_INFO | SR_LEAVE_ROOM_ON_STAND));
    EXPECT_EQ(0u, +(recordOf<CMD_GR_ConfigUserRight>(client.read(4).body).dwUserRight));

    // The player's own record first, complete; then the one already in the room.
    const auto mine = recordOf<tagUserInfoHead>(client.read(6).body);
    EXPECT_EQ(kDemo01, +mine.dwUserID);
    EXPECT_EQ(kDemo01 + 10000, +mine.dwGameID);
    EXPECT_EQ(500000, +mine.lScore);
    EXPECT_EQ(INVALID_TABLE, +mine.wTableID);
    EXPECT_EQ(US_FREE, +mine.cbUserStatus);
    EXPECT_FALSE(nickOf(client.read(6).body).empty());
    EXPECT_EQ(kDemo02, +(recordOf<tagUserInfoHead>(client.read(7).body).dwUserID));

    const Bytes& tables = client.read(8).body;
    ASSERT_EQ(sizeof(CMD_GR_TableInfo) + 20 * sizeof(tagTableStatus), tables.size());
    EXPECT_EQ(20, +(recordOf<CMD_GR_TableInfo>(tables).wTableCount));

    // The one already there hears of the newcomer; the hall counts both.
    EXPECT_NE(nullptr, first.waitRead(MDM_GR_USER, SUB_GR_USER_ENTER, [](const Bytes& body) {
        return recordOf<tagUserInfoHead>(body).dwUserID == kDemo01;
    }));
    EXPECT_EQ(2u, m_context.online.get(kTrialLandlord));
}

TEST_F(RoomServerTest, RefusedLogonsGetTheirTextAndTheConnectionEnds) {
    CRoomServer& room = startRoom(kNoviceLandlord, [](HallRoom& r, CRoomServer::Options&) {
        r.record.dwMinEnterScore = 200000;  // demo02 carries 100000
    });
    RoomClient inside;
    ASSERT_TRUE(inside.logonAndWait(room.port(), kDemo01));

    struct Case {
        const char* what;
        uint32_t userID;
        std::string digestText;
        std::string text;
    };
    const Case cases[] = {
        {"wrong password", kDemo01 + 1, digest("wrong"), roomtext::kBadCredentials},
        {"unknown user", 4242, digest("123456"), roomtext::kBadCredentials},
        {"not a digest", kDemo02, "123456", roomtext::kBadCredentials},
        {"already in the room", kDemo01, digest("123456"), roomtext::kAlreadyInRoom},
        {"not enough coins", kDemo02, digest("123456"), "You need at least 2000.00 coins to enter this room."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomClient client;
        ASSERT_TRUE(client.connect(room.port()));
        ASSERT_TRUE(client.send(MDM_GR_LOGON, SUB_GR_LOGON_USERID, logonRecord(c.userID, c.digestText)));
        const int failure = client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE);
        ASSERT_GE(failure, 0);
        EXPECT_EQ(c.text, textAt(client.read(failure).body, sizeof(CMD_GR_LogonFailure)));
        EXPECT_NE(0, +(recordOf<CMD_GR_LogonFailure>(client.read(failure).body).lErrorCode));
        EXPECT_TRUE(client.waitShut());
        EXPECT_EQ(-1, client.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, 0));
    }
    EXPECT_EQ(1u, room.userCount());
}

// The password hash runs on the hall's password workers: a connection flooding wrong
// passwords (at the real hash cost, with no throttle to slow it) leaves a seated player's
// round trip near what it is without the flood.
TEST_F(RoomServerTest, ASeatedPlayersRoundTripStaysShortWhileWrongPasswordsFlood) {
    m_context.options.throttle.first = std::chrono::milliseconds(0);
    m_context.store.close();
    CHallStore::Options store;
    store.path = ":memory:";
    store.limits = PasswordHashLimits::Interactive;
    store.demoAccounts = m_context.config.demoAccounts;
    std::string error;
    ASSERT_TRUE(m_context.store.open(store, error)) << error;

    CRoomServer& room = startRoom(kTrialLandlord);
    RoomClient player;
    ASSERT_TRUE(player.logon(room.port(), kDemo01));
    ASSERT_GE(player.waitFor(MDM_GR_LOGON, SUB_GR_LOGON_FINISH, 10000), 0);
    ASSERT_TRUE(player.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(player.waitStatus(kDemo01, US_SIT));

    // Flooders log on with a wrong password and come back once refused.
    std::vector<std::unique_ptr<RoomClient>> flooders(3);
    int refused = 0;
    const auto feed = [&] {
        for (auto& flooder : flooders) {
            if (flooder && flooder->shuts() == 0) continue;
            if (flooder && !flooder->all(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE).empty()) ++refused;
            flooder = std::make_unique<RoomClient>();
            flooder->logon(room.port(), kDemo02, "wrong");
        }
    };
    // A lookon request is refused at once with a request failure: one round trip.
    const auto medianRoundTrip = [&](bool flood) {
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            const size_t before = player.all(MDM_GR_USER, SUB_GR_REQUEST_FAILURE).size();
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(player.send(MDM_GR_USER, SUB_GR_USER_LOOKON_REQ, CMD_GR_UserLookon{0, 1}));
            EXPECT_TRUE(devhalltest::pumpUntil(
                [&] {
                    if (flood) feed();
                    return player.all(MDM_GR_USER, SUB_GR_REQUEST_FAILURE).size() > before;
                },
                5000));
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (flood) testsupport::pumpFor(20);  // let the flood run between the samples
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double quiet = medianRoundTrip(false);
    feed();
    testsupport::pumpFor(100);
    const double flooded = medianRoundTrip(true);
    // The hash ran meanwhile (a refusal costs one interactive hash, about 100 ms here); on the
    // network thread it would have put that into most round trips.
    EXPECT_GE(refused, 3);
    EXPECT_LT(flooded, 4 * quiet + 25) << "refused " << refused << " quiet " << quiet << " ms, flooded " << flooded << " ms";
    flooders.clear();
}

TEST_F(RoomServerTest, QueueRequestSeatsThePlayerWithBotsAnnouncedLikeAnyone) {
    CRoomServer& room = startRoom(kTrialLandlord);
    RoomClient watcher;  // another player of the room sees the same
    ASSERT_TRUE(watcher.logonAndWait(room.port(), kDemo02));
    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
    client.clear();
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));

    CMD_GR_UserStatus mine{};
    ASSERT_TRUE(client.waitStatus(kDemo01, US_SIT, &mine));
    EXPECT_EQ(0, +mine.UserStatus.wTableID);
    EXPECT_EQ(0, +mine.UserStatus.wChairID);
    // Two bots enter the room as free users, sit down at the player's table and get ready.
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.seatedAt(0).size() == 3; }));
    const std::vector<uint32_t> seated = client.seatedAt(0);
    EXPECT_EQ(kDemo01, seated[0]);
    for (uint32_t bot : {seated[1], seated[2]}) {
        EXPECT_NE(nullptr, client.waitRead(MDM_GR_USER, SUB_GR_USER_ENTER, [bot](const Bytes& body) {
            const auto head = recordOf<tagUserInfoHead>(body);
            return head.dwUserID == bot && head.cbUserStatus == US_FREE && !nickOf(body).empty();
        }));
        EXPECT_TRUE(client.waitStatus(bot, US_READY));
        EXPECT_TRUE(watcher.waitStatus(bot, US_READY));
    }
    EXPECT_TRUE(watcher.waitStatus(kDemo01, US_SIT));
    EXPECT_EQ(4u, room.userCount());
    EXPECT_EQ(4u, m_context.online.get(kTrialLandlord));

    // The game option gets the game status and the Landlord table's free scene.
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_GAME_OPTION, CMD_GF_GameOption{0}));
    const int status = client.waitFor(MDM_GF_FRAME, SUB_GF_GAME_STATUS);
    const int scene = client.waitFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE);
    ASSERT_GE(status, 0);
    ASSERT_GT(scene, status);
    ASSERT_EQ(sizeof(CMD_GF_GameStatus), client.read(status).body.size());
    EXPECT_EQ(GAME_STATUS_FREE, +(recordOf<CMD_GF_GameStatus>(client.read(status).body).cbGameStatus));
    ASSERT_EQ(sizeof(fightll::CMD_S_StatusFree), client.read(scene).body.size());
    const auto record = recordOf<fightll::CMD_S_StatusFree>(client.read(scene).body);
    EXPECT_EQ(1u, +record.dwBaseScore);
    EXPECT_EQ(1, +record.cbTrial);  // the trial room

    // A second queue request while seated changes nothing.
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_GAME_OPTION, CMD_GF_GameOption{0}));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.all(MDM_GF_FRAME, SUB_GF_GAME_SCENE).size() == 2; }));
    EXPECT_EQ(3u, client.seatedAt(0).size());
    // Only what the seating said: the player sat, two bots sat and got ready.
    EXPECT_EQ(5u, client.all(MDM_GR_USER, SUB_GR_USER_STATUS).size());
}

TEST_F(RoomServerTest, ARoundOfTheTestGameChangesTheStoredScore) {
    CRoomServer& room = startRoom(kNoviceNiuNiu);
    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.seatedAt(0).size() == 4; }));
    const std::vector<uint32_t> seated = client.seatedAt(0);
    for (uint32_t bot : {seated[1], seated[2], seated[3]}) ASSERT_TRUE(client.waitStatus(bot, US_READY));

    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    for (uint32_t user : seated) ASSERT_TRUE(client.waitStatus(user, US_PLAYING));
    EXPECT_NE(nullptr, client.waitRead(MDM_GR_STATUS, SUB_GR_TABLE_INFO, [](const Bytes& body) {
        return body.size() > 3 && body[3] == 1;  // table 0 playing
    }));
    const int deal = client.waitFor(MDM_GF_GAME, SUB_S_TEST_DEAL);
    ASSERT_GE(deal, 0);
    const auto dealt = recordOf<CMD_S_TestDeal>(client.read(deal).body);
    EXPECT_EQ(0, +dealt.wChairID);
    EXPECT_GE(+dealt.dwNumber, 1u);
    EXPECT_LE(+dealt.dwNumber, 100u);
    EXPECT_EQ(1u, client.all(MDM_GF_GAME, SUB_S_TEST_DEAL).size());  // only my own deal

    // The scene during the round tells the number dealt.
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_GAME_OPTION, CMD_GF_GameOption{0}));
    const ClientSink::Read* scene = client.waitRead(MDM_GF_FRAME, SUB_GF_GAME_SCENE, [](const Bytes&) { return true; });
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(GAME_STATUS_PLAY, +(recordOf<CMD_S_TestScene>(scene->body).cbGameStatus));
    EXPECT_EQ(+dealt.dwNumber, +(recordOf<CMD_S_TestScene>(scene->body).dwNumber));

    ASSERT_TRUE(client.playDealt());
    const ClientSink::Read* result = client.waitRead(MDM_GF_GAME, SUB_S_TEST_RESULT, [](const Bytes&) { return true; });
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(4u, client.all(MDM_GF_GAME, SUB_S_TEST_PLAYED).size());
    ASSERT_EQ(sizeof(CMD_S_TestResult) + 4 * sizeof(tagTestResultEntry), result->body.size());
    int64_t sum = 0;
    int64_t mine = 0;
    for (int i = 0; i < 4; ++i) {
        const auto entry = recordOf<tagTestResultEntry>(result->body, sizeof(CMD_S_TestResult) + i * sizeof(tagTestResultEntry));
        sum += entry.lScoreChange;
        if (entry.wChairID == 0) mine = entry.lScoreChange;
    }
    EXPECT_EQ(0, sum);
    EXPECT_TRUE(mine == -100 || mine == 300) << mine;

    // Scores go to everyone, the chairs are seated again, the store holds the new score.
    const ClientSink::Read* score = client.waitRead(MDM_GR_USER, SUB_GR_USER_SCORE, [](const Bytes& body) {
        return recordOf<CMD_GR_UserScore>(body).dwUserID == kDemo01;
    });
    ASSERT_NE(nullptr, score);
    const auto myScore = recordOf<CMD_GR_UserScore>(score->body).UserScore;
    EXPECT_EQ(500000 + mine, +myScore.lScore);
    EXPECT_EQ(mine > 0 ? 1u : 0u, +myScore.dwWinCount);
    EXPECT_EQ(mine < 0 ? 1u : 0u, +myScore.dwLostCount);
    EXPECT_EQ(500000 + mine, storedScore(kDemo01));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.all(MDM_GR_USER, SUB_GR_USER_SCORE).size() == 4; }));
    EXPECT_TRUE(client.waitStatusCount(kDemo01, US_SIT, 2));
    // The bots are ready for the next round; it starts when the player is.
    for (uint32_t bot : {seated[1], seated[2], seated[3]}) ASSERT_TRUE(client.waitStatusCount(bot, US_READY, 2));
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.all(MDM_GF_GAME, SUB_S_TEST_DEAL).size() == 2; }));
}

TEST_F(RoomServerTest, TrialRoomsLeaveTheStoreAlone) {
    CRoomServer& room = startRoom(kTrialNiuNiu);
    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return client.seatedAt(0).size() == 4; }));
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(client.waitFor(MDM_GF_GAME, SUB_S_TEST_DEAL), 0);
    ASSERT_TRUE(client.playDealt());
    ASSERT_GE(client.waitFor(MDM_GF_GAME, SUB_S_TEST_RESULT), 0);
    ASSERT_GE(client.waitFor(MDM_GR_USER, SUB_GR_USER_SCORE), 0);
    EXPECT_EQ(500000, storedScore(kDemo01));
}

// A whole Landlord hand with two bots; the player's turns time out and are played for him.
// His score of the game end is what the room reports and, outside trial rooms, what the
// store keeps.
TEST_F(RoomServerTest, ALandlordHandsScoresReachTheStoreOnlyInNormalRooms) {
    struct Case {
        const char* name;
        uint16_t serverID;
        bool stored;
    } cases[] = {{"novice", kNoviceLandlord, true}, {"trial", kTrialLandlord, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoomServer& room = startRoom(c.serverID, [](HallRoom&, CRoomServer::Options& options) {
            options.room.turnTimeoutMs = 30;
        });
        RoomClient client;
        ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
        const int64_t before = storedScore(kDemo01);
        ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
        ASSERT_GE(client.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
        const int end = client.waitFor(MDM_GF_GAME, fightll::SUB_S_GAME_END, 10000);
        ASSERT_GE(end, 0);
        ASSERT_EQ(sizeof(fightll::CMD_S_GameEnd), client.read(end).body.size());
        const auto result = recordOf<fightll::CMD_S_GameEnd>(client.read(end).body);
        EXPECT_EQ(0, result.lGameScore[0] + result.lGameScore[1] + result.lGameScore[2]);
        const int32_t mine = result.lGameScore[0];
        EXPECT_NE(0, mine);
        const ClientSink::Read* score = client.waitRead(MDM_GR_USER, SUB_GR_USER_SCORE, [](const Bytes& body) {
            return recordOf<CMD_GR_UserScore>(body).dwUserID == kDemo01;
        });
        ASSERT_NE(nullptr, score);
        EXPECT_EQ(before + mine, +recordOf<CMD_GR_UserScore>(score->body).UserScore.lScore);
        EXPECT_EQ(c.stored ? before + mine : before, storedScore(kDemo01));
        m_servers.clear();
    }
}

TEST_F(RoomServerTest, APlayerWhoDoesNotPlayIsPlayedForAfterTheTurnTime) {
    CRoomServer& room = startRoom(kTrialNiuNiu, [](HallRoom&, CRoomServer::Options& options) {
        options.room.turnTimeoutMs = 50;
    });
    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(client.waitFor(MDM_GF_GAME, SUB_S_TEST_DEAL), 0);
    ASSERT_GE(client.waitFor(MDM_GF_GAME, SUB_S_TEST_RESULT), 0);
    EXPECT_NE(nullptr, client.waitRead(MDM_GF_GAME, SUB_S_TEST_PLAYED, [](const Bytes& body) {
        return recordOf<CMD_S_TestPlayed>(body).wChairID == 0;
    }));
    EXPECT_TRUE(client.waitStatusCount(kDemo01, US_SIT, 2));
}

TEST_F(RoomServerTest, SecondPlayerTakesABotsChairAndLeavingFreesIt) {
    CRoomServer& room = startRoom(kTrialLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.room.turnTimeoutMs = 40;
    });
    RoomClient first;
    ASSERT_TRUE(first.logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(first.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return first.seatedAt(0).size() == 3; }));
    const std::vector<uint32_t> bots = {first.seatedAt(0)[1], first.seatedAt(0)[2]};

    // The second player sees the first and the bots at table 0 when entering the room.
    auto secondClient = std::make_unique<RoomClient>();
    RoomClient& second = *secondClient;
    ASSERT_TRUE(second.logonAndWait(room.port(), kDemo02));
    int atTable = 0;
    for (const auto* read : second.all(MDM_GR_USER, SUB_GR_USER_ENTER)) {
        atTable += recordOf<tagUserInfoHead>(read->body).wTableID == 0;
    }
    EXPECT_EQ(3, atTable);

    ASSERT_TRUE(second.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    CMD_GR_UserStatus sat{};
    ASSERT_TRUE(second.waitStatus(kDemo02, US_SIT, &sat));
    EXPECT_EQ(0, +sat.UserStatus.wTableID);
    EXPECT_EQ(1, +sat.UserStatus.wChairID);  // the first bot's chair
    EXPECT_TRUE(first.waitStatus(bots[0], US_NULL));  // the bot left the room
    EXPECT_TRUE(first.waitStatus(kDemo02, US_SIT));
    EXPECT_EQ(3u, room.userCount());

    // A round with both players; the second drops before playing: the hand goes on with
    // the second offline, played for, and at its end the chair is free and announced.
    ASSERT_TRUE(first.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_TRUE(second.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(first.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    ASSERT_GE(second.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    secondClient.reset();  // the connection drops
    EXPECT_TRUE(first.waitStatus(kDemo02, US_OFFLINE));
    EXPECT_GE(first.waitFor(MDM_GF_GAME, fightll::SUB_S_GAME_END, 20000), 0);
    EXPECT_TRUE(first.waitStatus(kDemo02, US_NULL));
    EXPECT_TRUE(first.waitStatusCount(kDemo01, US_SIT, 2));
    EXPECT_EQ(-1, first.waitFor(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, 50)) << "the hand ended normally";
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.userCount() == 2; }));

    // The first player stands up: the table closes, its bot leaves the room.
    ASSERT_TRUE(first.send(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ));
    EXPECT_TRUE(first.waitStatus(kDemo01, US_FREE));
    EXPECT_TRUE(first.waitStatus(bots[1], US_NULL));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.userCount() == 1; }));
    EXPECT_EQ(1u, m_context.online.get(kTrialLandlord));
}

TEST_F(RoomServerTest, HundredPlayerRoomSeatsAnySeatRequestsAtItsOneTable) {
    CRoomServer& room = startRoom(kTrialBaccarat);
    RoomClient first;
    ASSERT_TRUE(first.logonAndWait(room.port(), kDemo01));
    EXPECT_EQ(1, +(recordOf<CMD_GR_ConfigServer>(first.read(first.waitFor(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER)).body).wTableCount));
    EXPECT_NE(0u, recordOf<CMD_GR_ConfigServer>(first.read(first.waitFor(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER)).body).dwServerRule &
                      SR_ALLOW_DYNAMIC_JOIN);
    const CMD_GR_UserSitDown any{INVALID_TABLE, INVALID_CHAIR, {0}};
    ASSERT_TRUE(first.send(MDM_GR_USER, SUB_GR_USER_SIT_REQ, any));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return first.seatedAt(0).size() == 5; }));  // with 4 bots
    ASSERT_TRUE(first.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(first.waitFor(MDM_GF_GAME, SUB_S_TEST_DEAL), 0);

    // A player joins the running round's table on a free chair and waits for the next.
    RoomClient second;
    ASSERT_TRUE(second.logonAndWait(room.port(), kDemo02));
    ASSERT_TRUE(second.send(MDM_GR_USER, SUB_GR_USER_SIT_REQ, any));
    CMD_GR_UserStatus sat{};
    ASSERT_TRUE(second.waitStatus(kDemo02, US_SIT, &sat));
    EXPECT_EQ(0, +sat.UserStatus.wTableID);
    EXPECT_EQ(5, +sat.UserStatus.wChairID);
    EXPECT_EQ(-1, second.waitFor(MDM_GF_GAME, SUB_S_TEST_DEAL, 50));

    // A seat someone holds is refused with its text.
    const CMD_GR_UserSitDown taken{0, 0, {0}};
    RoomClient third;
    ASSERT_TRUE(third.logonAndWait(room.port(), kRich01));
    ASSERT_TRUE(third.send(MDM_GR_USER, SUB_GR_USER_SIT_REQ, taken));
    const int failure = third.waitFor(MDM_GR_USER, SUB_GR_REQUEST_FAILURE);
    ASSERT_GE(failure, 0);
    EXPECT_EQ(roomtext::kSeatTaken, textAt(third.read(failure).body, 0));
}

TEST_F(RoomServerTest, ClosingTheRoomSendsTheTableAndSystemMessagesThenCloses) {
    CRoomServer& room = startRoom(kTrialLandlord);
    RoomClient seated;
    ASSERT_TRUE(seated.logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(seated.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return seated.seatedAt(0).size() == 3; }));
    ASSERT_TRUE(seated.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(seated.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    RoomClient free;
    ASSERT_TRUE(free.logonAndWait(room.port(), kDemo02));
    RoomClient silent;  // connected, never logged on: gets nothing, is closed
    ASSERT_TRUE(silent.connect(room.port()));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.connectionCount() == 3; }));

    room.stop();
    EXPECT_EQ(0, room.port());
    const int table = seated.waitFor(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE);
    const int system = seated.waitFor(MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE);
    ASSERT_GE(table, 0);
    ASSERT_GT(system, table);
    expectSystemMessageText(seated.read(table).body, roomtext::kTableClosed);
    for (RoomClient* client : {&seated, &free}) {
        const int at = client->waitFor(MDM_CM_SYSTEM, SUB_CM_SYSTEM_MESSAGE);
        ASSERT_GE(at, 0);
        const Bytes& body = client->read(at).body;
        EXPECT_EQ(SMT_CLOSE_ROOM | SMT_PROMPT, +(recordOf<CMD_CM_SystemMessage>(body).wType));
        expectSystemMessageText(body, roomtext::kRoomClosed);
        EXPECT_TRUE(client->waitShut());
    }
    EXPECT_EQ(-1, free.waitFor(MDM_GF_FRAME, SUB_GF_SYSTEM_MESSAGE, 0));  // no table, no table message
    EXPECT_TRUE(silent.waitShut());
    EXPECT_TRUE(silent.reads().empty());
    EXPECT_EQ(0u, m_context.online.get(kTrialLandlord));
}

TEST_F(RoomServerTest, MalformedOrUnknownPacketsCloseOnlyTheirConnection) {
    CRoomServer& room = startRoom(kTrialLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.room.turnTimeoutMs = 30;  // the bystander's hand is played for him
    });
    RoomClient bystander;
    ASSERT_TRUE(bystander.logonAndWait(room.port(), kDemo02));
    ASSERT_TRUE(bystander.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return bystander.seatedAt(0).size() == 3; }));

    struct Case {
        const char* what;
        bool logOnFirst;
        int main;
        int sub;
        Bytes body;
    };
    const Bytes logon81(sizeof(CMD_GR_LogonUserID) - 1, 0);
    const Case cases[] = {
        {"short logon", false, MDM_GR_LOGON, SUB_GR_LOGON_USERID, logon81},
        {"anything before the logon", false, MDM_GR_USER, SUB_GR_USER_QUEUE_REQ, {}},
        {"a second logon", true, MDM_GR_LOGON, SUB_GR_LOGON_USERID, Bytes(sizeof(CMD_GR_LogonUserID), 0)},
        {"unknown main", true, 77, 1, {}},
        {"unknown user sub", true, MDM_GR_USER, 250, {}},
        {"short sit request", true, MDM_GR_USER, SUB_GR_USER_SIT_REQ, Bytes(4, 0xff)},
        {"long game option", true, MDM_GF_FRAME, SUB_GF_GAME_OPTION, Bytes(2, 0)},
        {"unknown frame sub", true, MDM_GF_FRAME, 99, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoomClient client;
        if (c.logOnFirst) {
            ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
        } else {
            ASSERT_TRUE(client.connect(room.port()));
        }
        ASSERT_TRUE(client.send(c.main, c.sub, c.body.data(), static_cast<int>(c.body.size())));
        EXPECT_TRUE(client.waitShut());
        ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.playerCount() == 1; }));
    }
    {
        SCOPED_TRACE("a game message of the wrong size from a seated player");
        RoomClient client;
        ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
        ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        ASSERT_TRUE(client.waitStatus(kDemo01, US_SIT));
        const uint8_t threeBytes[3] = {1, 2, 3};
        const size_t left = bystander.countStatus(kDemo01, US_NULL);
        ASSERT_TRUE(client.send(MDM_GF_GAME, SUB_C_TEST_PLAY, threeBytes, sizeof threeBytes));
        EXPECT_TRUE(client.waitShut());
        EXPECT_TRUE(bystander.waitStatusCount(kDemo01, US_NULL, left + 1));
    }
    {
        SCOPED_TRACE("bytes that are no packet");
        RawSocket raw(room.port());
        ASSERT_TRUE(raw.connected());
        raw.write(Bytes{0x05, 0x00, 0x03, 0x00, 0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4});
        EXPECT_TRUE(raw.waitClosed());
    }
    // The bystander still plays. The player who came and went took a bot's chair, and a hand
    // needs three: the bystander stands up and queues again for a table with two bots.
    EXPECT_EQ(0, bystander.shuts());
    ASSERT_TRUE(bystander.send(MDM_GR_USER, SUB_GR_USER_STANDUP_REQ));
    ASSERT_TRUE(bystander.waitStatus(kDemo02, US_FREE));
    ASSERT_TRUE(bystander.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(bystander.waitStatusCount(kDemo02, US_SIT, 2));
    ASSERT_TRUE(bystander.send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(bystander.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    EXPECT_GE(bystander.waitFor(MDM_GF_GAME, fightll::SUB_S_GAME_END, 10000), 0);
}

TEST_F(RoomServerTest, ConnectionsAreBoundedAndSilentOnesClosed) {
    CRoomServer& room = startRoom(kTrialLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.maxConnections = 2;
        // Long enough that a loaded machine sees both places taken before the silent one goes.
        options.room.logonTimeoutMs = 2000;
    });
    RoomClient player;
    ASSERT_TRUE(player.logonAndWait(room.port(), kDemo01));
    RoomClient silent;
    ASSERT_TRUE(silent.connect(room.port()));
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.connectionCount() == 2; }));
    RawSocket third(room.port());
    // Over the bound: the one not logged on makes room at once, not after the logon time.
    EXPECT_TRUE(silent.waitShut(1000));
    EXPECT_TRUE(third.waitClosed(5000));  // never logged on
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.connectionCount() == 1; }));
    EXPECT_EQ(0, player.shuts());  // a logged-on player stays, however quiet
    RoomClient next;
    EXPECT_TRUE(next.logonAndWait(room.port(), kDemo02));
}

TEST_F(RoomServerTest, EveryRoomOfTheConfigurationGetsItsServer) {
    CHallServerRegistry registry;
    addRoomServers(registry, m_context);
    ASSERT_EQ(m_context.config.rooms.size(), registry.servers().size());
    for (size_t i = 0; i < registry.servers().size(); ++i) {
        EXPECT_EQ("room " + std::to_string(m_context.config.rooms[i].record.wServerID), registry.servers()[i]->name());
    }
}

TEST_F(RoomServerTest, EveryKindCanBeEnteredSeatedAndGivenAScene) {
    std::vector<uint16_t> kinds;
    for (const HallRoom& r : m_context.config.rooms) {
        if (std::find(kinds.begin(), kinds.end(), r.record.wKindID) != kinds.end()) continue;
        kinds.push_back(r.record.wKindID);
        SCOPED_TRACE(r.record.wKindID);
        CRoomServer& room = startRoom(r.record.wServerID);
        RoomClient client;
        ASSERT_TRUE(client.logonAndWait(room.port(), kRich01));
        ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        ASSERT_TRUE(client.waitStatus(kRich01, US_SIT));
        ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_GAME_OPTION, CMD_GF_GameOption{0}));
        EXPECT_GE(client.waitFor(MDM_GF_FRAME, SUB_GF_GAME_STATUS), 0);
        EXPECT_GE(client.waitFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE), 0);
    }
    EXPECT_EQ(8u, kinds.size());
}

// Mahjong hands at a real room: the player never moves (its turns time out and are played
// for it) against the bot. What the settlement tells the player is what the store keeps in a
// normal room; a trial room leaves the store alone.
TEST_F(RoomServerTest, MahjongHandsReachTheStoreInNormalRoomsOnly) {
    for (const uint16_t serverID : {kNoviceMahjong, kTrialMahjong}) {
        SCOPED_TRACE(serverID);
        CRoomServer& room = startRoom(serverID, [](HallRoom&, CRoomServer::Options& options) {
            options.room.turnTimeoutMs = 5;
        });
        RoomClient client;
        ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
        ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        CMD_GR_UserStatus seated{};
        ASSERT_TRUE(client.waitStatus(kDemo01, US_SIT, &seated));
        const uint16_t chair = seated.UserStatus.wChairID;
        ASSERT_LT(chair, twomj::GAME_PLAYER);
        const int64_t before = storedScore(kDemo01);
        int64_t told = 0;
        bool someoneWon = false;
        for (size_t hand = 1; hand <= 8 && !someoneWon; ++hand) {
            ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
            ASSERT_TRUE(devhalltest::pumpUntil(
                [&] { return client.all(MDM_GF_GAME, twomj::SUB_S_GAME_END).size() == hand; }, 10000));
            const auto end = recordOf<twomj::CMD_S_GameEnd>(client.all(MDM_GF_GAME, twomj::SUB_S_GAME_END).back()->body);
            EXPECT_EQ(0, end.lGameScore[0] + end.lGameScore[1]);
            told += end.lGameScore[chair];
            someoneWon = end.lGameScore[0] != 0;
            ASSERT_TRUE(client.waitStatusCount(kDemo01, US_SIT, hand + 1));
        }
        EXPECT_TRUE(someoneWon);  // the bot wins against a player who only throws what it draws
        EXPECT_EQ(serverID == kNoviceMahjong ? before + told : before, storedScore(kDemo01));
        m_servers.clear();
    }
}

}  // namespace

// A player whose link drops during a hand keeps the chair: offline for the others, played
// for by the game's turn time, and back in the hand (own record playing, the scene of the
// running status) after logging on again; the hand's score reaches the store and the player
// stays in the room afterwards.
TEST_F(RoomServerTest, ADroppedPlayerLogsOnAgainIntoTheRunningHand) {
    CRoomServer& room = startRoom(kNoviceLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.room.turnTimeoutMs = 300;
    });
    const int64_t before = storedScore(kDemo01);
    auto first = std::make_unique<RoomClient>();
    ASSERT_TRUE(first->logonAndWait(room.port(), kDemo01));
    ASSERT_TRUE(first->send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    ASSERT_TRUE(first->send(MDM_GF_FRAME, SUB_GF_USER_READY));
    ASSERT_GE(first->waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    first.reset();  // the link drops
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.connectionCount() == 0; }));
    EXPECT_EQ(3u, room.userCount()) << "the dropped player keeps the chair beside the bots";

    RoomClient again;
    ASSERT_TRUE(again.logonAndWait(room.port(), kDemo01));
    EXPECT_EQ(0u, again.all(MDM_GR_LOGON, SUB_GR_LOGON_FAILURE).size());
    const ClientSink::Read* own = again.waitRead(MDM_GR_USER, SUB_GR_USER_ENTER, [](const Bytes& body) {
        return recordOf<tagUserInfoHead>(body).dwUserID == kDemo01;
    });
    ASSERT_NE(nullptr, own);
    const auto mine = recordOf<tagUserInfoHead>(own->body);
    EXPECT_EQ(US_PLAYING, +mine.cbUserStatus);
    EXPECT_NE(INVALID_TABLE, +mine.wTableID);
    // Bots and the player himself are announced once each; nobody is announced twice.
    EXPECT_EQ(3u, again.all(MDM_GR_USER, SUB_GR_USER_ENTER).size());

    ASSERT_TRUE(again.send(MDM_GF_FRAME, SUB_GF_GAME_OPTION, CMD_GF_GameOption{}));
    const int status = again.waitFor(MDM_GF_FRAME, SUB_GF_GAME_STATUS);
    ASSERT_GE(status, 0);
    const uint8_t phase = recordOf<CMD_GF_GameStatus>(again.read(status).body).cbGameStatus;
    EXPECT_TRUE(phase == fightll::GS_CALLING || phase == fightll::GS_DOUBLING || phase == fightll::GS_PLAYING)
        << "status " << +phase;
    EXPECT_GE(again.waitFor(MDM_GF_FRAME, SUB_GF_GAME_SCENE), 0);

    const int end = again.waitFor(MDM_GF_GAME, fightll::SUB_S_GAME_END, 30000);
    ASSERT_GE(end, 0);
    const int32_t change = recordOf<fightll::CMD_S_GameEnd>(again.read(end).body).lGameScore[mine.wChairID];
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return storedScore(kDemo01) == before + change; }));
    EXPECT_TRUE(again.waitStatus(kDemo01, US_SIT)) << "back online, the player stays seated for the next hand";
}

// A dropped player who does not come back is played for to the end of the hand, pays or
// gets its score, and then leaves the room (the table closes and its bots go).
TEST_F(RoomServerTest, ADroppedPlayerWhoStaysAwayIsSettledAndLeavesAtTheHandsEnd) {
    CRoomServer& room = startRoom(kNoviceLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.room.turnTimeoutMs = 40;
    });
    const int64_t before = storedScore(kDemo01);
    {
        RoomClient client;
        ASSERT_TRUE(client.logonAndWait(room.port(), kDemo01));
        ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
        ASSERT_TRUE(client.send(MDM_GF_FRAME, SUB_GF_USER_READY));
        ASSERT_GE(client.waitFor(MDM_GF_GAME, fightll::SUB_S_SEND_CARD), 0);
    }
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return room.userCount() == 0; }, 20000));
    EXPECT_NE(before, storedScore(kDemo01)) << "the hand was played out and settled";

    // Logging on after the hand is a fresh entry.
    RoomClient later;
    ASSERT_TRUE(later.logonAndWait(room.port(), kDemo01));
    const auto mine = recordOf<tagUserInfoHead>(later.read(6).body);
    EXPECT_EQ(US_FREE, +mine.cbUserStatus);
}

// Visiting bots come and go while a player sits at a table: the room's online count moves
// (what the room list shows), the visitors stay within their bound and never take a chair,
// and the seated player keeps his seat.
TEST_F(RoomServerTest, VisitorsComeAndGoWhileASeatedPlayerKeepsHisChair) {
    CRoomServer& room = startRoom(kNoviceLandlord, [](HallRoom&, CRoomServer::Options& options) {
        options.room.visitorIntervalMs = 3;
        options.room.maxVisitors = 3;
    });
    RoomClient client;
    ASSERT_TRUE(client.logonAndWait(room.port(), kRich01));
    ASSERT_TRUE(client.send(MDM_GR_USER, SUB_GR_USER_QUEUE_REQ));
    CMD_GR_UserStatus seated{};
    ASSERT_TRUE(client.waitStatus(kRich01, US_SIT, &seated));

    std::vector<uint32_t> counts;
    bool withinBound = true;
    ASSERT_TRUE(devhalltest::pumpUntil([&] {
        const size_t visitors = room.visitorCount();
        withinBound = withinBound && visitors <= 3;
        const uint32_t online = m_context.online.get(kNoviceLandlord);
        if (std::find(counts.begin(), counts.end(), online) == counts.end()) counts.push_back(online);
        return counts.size() >= 3;
    }));
    EXPECT_TRUE(withinBound);
    // The player and the table's two bots are always in the room besides the visitors.
    EXPECT_GE(*std::min_element(counts.begin(), counts.end()), 3u);

    for (const ClientSink::Read* read : client.all(MDM_GR_USER, SUB_GR_USER_STATUS)) {
        const auto status = recordOf<CMD_GR_UserStatus>(read->body);
        if (status.dwUserID == kRich01) {
            EXPECT_EQ(seated.UserStatus.wTableID, +status.UserStatus.wTableID);
        }
    }
}
