// The hall's logon server driven by the client's packet engine over loopback: logon,
// registration, game list, online counts, scores, bank and profile, every refusal with its
// text, and malformed or unknown packets closing only their own connection.
#include "apps/devhall/logon/LogonServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "HallTestSupport.h"
#include "apps/devhall/logon/LogonTexts.h"
#include "engine/base/Log.h"
#include "net/TextConvert.h"
#include "plaza_services/CMD_LogonServer.h"
#include "tests/support/LoopbackSocket.h"
#include "tests/support/PacketPeer.h"

using namespace devhall;
using namespace halltest;

namespace {

// Clears the whole field, then copies at most width - 1 bytes, so the text ends in a zero and
// longer text is cut without notice. The width must be at least 1, since width - 1 would wrap
// round at zero.
void copyText(char* field, size_t width, const std::string& text) {
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// The field sits inside a packed record: written byte by byte, never through a uint16_t*.
void copyUTF16(void* field, size_t units, const std::string& ascii) {
    auto* bytes = static_cast<uint8_t*>(field);
    std::memset(bytes, 0, units * 2);
    // Only the low byte of each little-endian unit is written; the high byte keeps the zero from
    // the memset, so '1' becomes 31 00. This holds for ASCII text only. The bound i + 1 < units
    // leaves the last unit zero as the terminator.
    for (size_t i = 0; i < ascii.size() && i + 1 < units; ++i) bytes[2 * i] = static_cast<uint8_t>(ascii[i]);
}

// Callers pass the password as plain text and the record carries its digest. The record is zeroed
// first, so fields not set here go out as zeros.
CMD_GP_LogonAccountsRequest logonRequest(const std::string& account, const std::string& password) {
    CMD_GP_LogonAccountsRequest r{};
    r.dwPlazaVersion = GP_LOGON_TAG;
    copyText(r.szAccounts, sizeof r.szAccounts, account);
    copyText(r.szPassword, sizeof r.szPassword, digest(password));
    // The head of the machine item gives its length and then its type, the same pair that stands
    // before the items of the profile messages further down.
    r.MachineItem.Describe = {static_cast<uint16_t>(LEN_GP_MD5), DTP_GP_MACHINE_ID};
    copyText(r.MachineItem.szMachineMD5, sizeof r.MachineItem.szMachineMD5, digest("machine"));
    return r;
}

// The one password given here serves as both logon and bank password. The machine item has its
// head but keeps a zeroed digest, unlike the one in logonRequest. Tests that need a bad field
// overwrite it in the returned record.
CMD_GP_RegisterAccountsRequest registerRequest(const std::string& account, const std::string& password) {
    CMD_GP_RegisterAccountsRequest r{};
    r.Register.cbGender = 1;
    r.Register.dwPlazaVersion = GP_LOGON_TAG;
    copyText(r.Register.szSpreader, sizeof r.Register.szSpreader, "guanwang");
    copyText(r.Register.szAccounts, sizeof r.Register.szAccounts, account);
    copyText(r.Register.szLogonPass, sizeof r.Register.szLogonPass, digest(password));
    copyText(r.Register.szInsurePass, sizeof r.Register.szInsurePass, digest(password));
    r.MachineItem.Describe = {static_cast<uint16_t>(LEN_GP_MD5), DTP_GP_MACHINE_ID};
    return r;
}

std::string utf16Name(const Bytes& body, size_t offset) {
    // One unit longer than the field, so a name that fills the field to its last unit still ends
    // in a zero. The copy by memcpy also lets the offset, counted in bytes, fall on an odd
    // address. The caller must have checked that the body reaches that far.
    std::vector<unsigned short> units(LEN_GAME_LIST_NAME + 1, 0);
    std::memcpy(units.data(), body.data() + offset, 2 * LEN_GAME_LIST_NAME);
    return ucs2_utf8(units);
}

using testsupport::closedByPeer;
using testsupport::rawConnect;

class LogonServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // An ASSERT that fails inside a helper returns from that helper only. The wrapper ends
        // SetUp as well, so no server is started on a context that was only half prepared.
        ASSERT_NO_FATAL_FAILURE(prepareContext(m_context));
        startServer(16, std::chrono::milliseconds(30000));
    }
    // Stops the server while the context it was given still exists.
    void TearDown() override { m_server.reset(); }

    // Can be called again within a test to replace the running server by one with other limits.
    // The context is kept, so accounts and online counts carry over to the new server.
    void startServer(int maxConnections, std::chrono::milliseconds idle) {
        m_server.reset();
        CLogonServer::Options options;
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // Clients must therefore ask port() for the real one, which start also publishes in the
        // context, as the last check here confirms.
        options.port = 0;
        options.maxConnections = maxConnections;
        options.idle = idle;
        m_server = std::make_unique<CLogonServer>(m_context, options);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
        ASSERT_GT(m_server->port(), 0);
        ASSERT_EQ(m_context.logonPort.load(), m_server->port());
    }

    // Connects a client and sends one request.
    template <class T>
    void ask(ScriptedClient& client, int main, int sub, const T& body) {
        // A failed ASSERT leaves only this helper and the calling test runs on; it then fails at
        // its next wait, since no answer can come. The connection stays open afterwards, so
        // further requests can be sent on the same client.
        ASSERT_TRUE(client.connect(m_server->port()));
        ASSERT_TRUE(client.send(main, sub, body));
    }

    // The text of the logon failure the client received.
    std::string failureText(ScriptedClient& client) {
        // waitFor gives the position of the first matching packet among the client's reads, or a
        // negative number when none came. The text starts right behind the fixed failure record
        // and is GBK on the wire, so it is converted before it is compared with the UTF-8
        // constants.
        const int at = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE);
        if (at < 0) return "(no failure answer)";
        return gbk_utf8(textAt(client.read(at).body, sizeof(CMD_GP_LogonFailure)));
    }

    // Shared with the running server: online counts and throttle times that a test sets after
    // SetUp take effect without a restart. It is declared before m_server so that it is also
    // destroyed after it.
    HallContext m_context;
    std::unique_ptr<CLogonServer> m_server;
};

TEST_F(LogonServerTest, LogonByAccountSendsTheUserTheGameListAndTheFinish) {
    // Both rooms belong to one kind, so the kind list further down must report the sum, 5 + 3 = 8,
    // and not the count of a single room.
    m_context.online.set(1, 5);
    m_context.online.set(2, 3);
    ScriptedClient client;
    ask(client, MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("demo01", "123456"));
    // Waiting for the closing packet first means the whole answer has arrived, so the lookups and
    // the loop below work on a complete list of reads.
    ASSERT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH), 0);
    const auto& reads = client.reads();
    EXPECT_EQ(reads.back().main, MDM_GP_LOGON);
    EXPECT_EQ(reads.back().sub, SUB_GP_LOGON_FINISH);  // the finish comes last

    const int success = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS);
    // Position 0: the user record must come before the list packets.
    ASSERT_EQ(success, 0);
    ASSERT_GE(reads[0].body.size(), sizeof(CMD_GP_LogonSuccess));
    const auto user = recordOf<CMD_GP_LogonSuccess>(reads[0].body);
    // The unary plus hands gtest a copy of the value. Its macros take references, and a reference
    // must not be bound to a field inside a packed record.
    EXPECT_EQ(+user.dwUserID, kDemo01);
    EXPECT_EQ(+user.lUserScore, 500000);
    EXPECT_EQ(+user.lUserInsure, 200000);
    EXPECT_EQ(+user.dwFirstLogonValue, 11001u);  // the game id

    const int config = client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_LIST_CONFIG);
    ASSERT_GE(config, 0);
    ASSERT_EQ(reads[config].body.size(), 2u);
    EXPECT_EQ(reads[config].body[1], 2);  // radix point of hall.json

    // Names and kinds are gathered over all packets, so the test does not depend on how a list is
    // split into packets or on the order of its entries.
    std::set<std::string> typeNames;
    std::set<uint16_t> kinds;
    uint32_t baccaratOnline = 0;
    bool onlineSeen = false;
    for (const auto& read : reads) {
        if (read.main != MDM_GP_SERVER_LIST) continue;
        ASSERT_LE(read.body.size(), 1016u);
        if (read.sub == SUB_GP_LIST_TYPE) {
            // A list packet holds whole records only. Without this check the loop below could read
            // a name past the end of the body.
            ASSERT_EQ(read.body.size() % tagGameType::kWireSize, 0u);
            for (size_t at = 0; at < read.body.size(); at += tagGameType::kWireSize) typeNames.insert(utf16Name(read.body, at + 6));
        }
        if (read.sub == SUB_GP_LIST_KIND) {
            ASSERT_EQ(read.body.size() % tagGameKind::kWireSize, 0u);
            for (size_t at = 0; at < read.body.size(); at += tagGameKind::kWireSize) {
                // Offsets are counted from the start of one wire record: the kind at byte 6, its
                // online count at 10, its name at 18 and the program name 64 bytes after that.
                const uint16_t kind = recordOf<uint16_t>(read.body, at + 6);
                kinds.insert(kind);
                if (kind == 1000) {
                    baccaratOnline = recordOf<uint32_t>(read.body, at + 10);
                    EXPECT_EQ(utf16Name(read.body, at + 18), "Baccarat");
                    EXPECT_EQ(utf16Name(read.body, at + 18 + 64), "JWBaccarat.exe");
                }
            }
        }
        if (read.sub == SUB_GP_KIND_ONLINE) {
            // The count comes first and each entry takes 6 bytes, so eight entries would make a
            // body of 2 + 6 x 8 = 50 bytes. A count that does not match the length fails here.
            const uint16_t count = recordOf<uint16_t>(read.body);
            ASSERT_EQ(read.body.size(), 2u + 6u * count);
            onlineSeen = true;
        }
    }
    EXPECT_EQ(typeNames, (std::set<std::string>{"Hundred-player games", "Table games"}));
    EXPECT_EQ(kinds, (std::set<uint16_t>{1000, 1003, 2000, 2001, 2002, 2003, 2004, 2005}));
    EXPECT_EQ(baccaratOnline, 8u);  // rooms 1 and 2 are Baccarat rooms
    EXPECT_TRUE(onlineSeen);
    // No list finish or online finish during the logon: those end the client's mission.
    EXPECT_LT(client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH, 0), 0);
}

TEST_F(LogonServerTest, LogonRefusalsCarryTheirText) {
    struct Case {
        const char* account;
        const char* password;
    };
    // A wrong password, an unknown account and a bot's account are answered with one and the same
    // text, so the refusal does not tell a caller which of the names exist.
    for (const Case& c : {Case{"demo01", "wrong1"}, Case{"nobody", "123456"}, Case{"bot01", ""}}) {
        ScriptedClient client;
        ask(client, MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest(c.account, c.password));
        EXPECT_EQ(failureText(client), logontext::kBadCredentials) << c.account;
        // With a wait of 0 only packets already received are searched. That is enough here,
        // because failureText has waited for the answer to this request.
        EXPECT_LT(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, 0), 0);
    }
}

// After a failure the next logon's answers (right or wrong) are held back; the connection's
// later commands wait behind them, and other connections do not.
TEST_F(LogonServerTest, AnswersAfterAFailedLogonAreHeldAndLaterCommandsWaitBehindThem) {
    // Both times are set to the same 300 ms before the first request, so the hold to expect after
    // one failure is known. The measurement below relies on that number.
    m_context.options.throttle.first = std::chrono::milliseconds(300);
    m_context.options.throttle.accountCap = std::chrono::milliseconds(300);
    ScriptedClient client;
    ask(client, MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("demo01", "wrong1"));
    EXPECT_EQ(failureText(client), logontext::kBadCredentials);
    // Drops the refusal just read. Otherwise the check that nothing has arrived yet would see that
    // old packet, and the positions compared later would count from it.
    client.clear();

    // Taken before the send, so the measured time covers the whole hold. Only a lower bound is
    // checked at the end, which keeps a slow machine from failing the test.
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("demo01", "123456")));
    ASSERT_TRUE(client.send(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{kDemo02}));
    ScriptedClient other;  // another account, answered meanwhile
    ask(other, MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{kDemo02});
    ASSERT_GE(other.waitFor(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE_RESULT), 0);
    // The other connection already has its answer while this one has none: neither the right logon
    // nor the score query queued behind it has been let through.
    EXPECT_TRUE(client.reads().empty());

    const int finish = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    ASSERT_GE(finish, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
    const int score = client.waitFor(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE_RESULT);
    // Positions show the order of arrival. The query was sent right after the logon, so its result
    // must come after the last packet of the logon answer, not between its parts.
    EXPECT_GT(score, finish);
    EXPECT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS), 0);
}

TEST_F(LogonServerTest, LogonByGameID) {
    CMD_GP_LogonByGameID request{};
    // The game id is a number of its own: 11002 leads to the user whose user id is kDemo02, and
    // that user id is what the success record carries.
    request.dwGameID = 11002;
    // This request carries the digest as 16-bit units, where the logon by account uses single
    // bytes, so copyText would build a field the server could not match.
    copyUTF16(request.szPassword, LEN_GP_MD5, digest("123456"));
    {
        ScriptedClient client;
        ask(client, MDM_GP_LOGON, SUB_GP_LOGON_GAMEID, request);
        const int at = client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS);
        ASSERT_GE(at, 0);
        EXPECT_EQ(+recordOf<CMD_GP_LogonSuccess>(client.read(at).body).dwUserID, kDemo02);
        EXPECT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH), 0);
    }
    copyUTF16(request.szPassword, LEN_GP_MD5, digest("654321"));  // the bank password, not the logon one
    ScriptedClient client;
    ask(client, MDM_GP_LOGON, SUB_GP_LOGON_GAMEID, request);
    EXPECT_EQ(failureText(client), logontext::kBadCredentials);
}

TEST_F(LogonServerTest, RegistrationThenLogonAndItsRefusals) {
    {
        ScriptedClient client;
        ask(client, MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, registerRequest("player7", "pass777"));
        // The account made here stays in the store for the rest of the test: the next block logs
        // on with it, and the first refusal below needs it as the duplicate.
        ASSERT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_REGISTER_SUCCESS), 0);
    }
    {
        ScriptedClient client;
        ask(client, MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("player7", "pass777"));
        ASSERT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH), 0);
    }
    struct Case {
        const char* account;
        const char* text;
    };
    // The password is well formed in each case, so the name alone causes the refusal. DEMO01 shows
    // that names are compared without regard to case; the others fail on their form: five letters,
    // a space, and punctuation.
    for (const Case& c : {Case{"player7", logontext::kDuplicateAccount}, Case{"DEMO01", logontext::kDuplicateAccount},
                          Case{"short", logontext::kAccountForm}, Case{"with space", logontext::kAccountForm},
                          Case{"x'--drop", logontext::kAccountForm}}) {
        ScriptedClient client;
        ask(client, MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, registerRequest(c.account, "pass777"));
        EXPECT_EQ(failureText(client), c.text) << c.account;
    }
    // The name is new and well formed and the bank password stays a digest, so only the logon
    // password can be the reason for the refusal.
    CMD_GP_RegisterAccountsRequest plain = registerRequest("player8", "pass888");
    copyText(plain.Register.szLogonPass, sizeof plain.Register.szLogonPass, "pass888");  // not a digest
    ScriptedClient client;
    ask(client, MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, plain);
    EXPECT_EQ(failureText(client), logontext::kPasswordForm);
}

TEST_F(LogonServerTest, ServerListOfAKindWithOnlineCountsAndFinish) {
    // Room 7 is one of the rooms of kind 2000 asked for below, so its count has to appear in the
    // online packet sent along with the server list.
    m_context.online.set(7, 12);
    ScriptedClient client;
    ask(client, MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER_LIST, CMD_GP_GetServerList{2000, kDemo01});
    ASSERT_GE(client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH), 0);
    std::vector<tagGameServer> servers;
    bool online = false;
    for (const auto& read : client.reads()) {
        if (read.sub == SUB_GP_LIST_SERVER) {
            ASSERT_EQ(read.body.size() % sizeof(tagGameServer), 0u);
            for (size_t at = 0; at < read.body.size(); at += sizeof(tagGameServer)) {
                servers.push_back(recordOf<tagGameServer>(read.body, at));
            }
        }
        if (read.sub == SUB_GP_SERVER_ONLINE) {
            const uint16_t count = recordOf<uint16_t>(read.body);
            for (uint16_t i = 0; i < count; ++i) {
                // Entry i starts behind the 2-byte count and i entries of 6 bytes: the first at
                // byte 2, the second at byte 8.
                const auto entry = recordOf<tagOnLineInfoServer>(read.body, 2 + 6u * i);
                if (entry.wServerID == 7) {
                    const uint32_t onLine = entry.dwOnLineCount;  // packed: read by value
                    EXPECT_EQ(onLine, 12u);
                    online = true;
                }
            }
        }
    }
    ASSERT_EQ(servers.size(), 4u);  // trial, novice, expert, match
    std::set<int> ports;
    for (const tagGameServer& s : servers) {
        EXPECT_EQ(+s.wKindID, 2000);
        EXPECT_STREQ(s.szServerAddr, "127.0.0.1");
        // Each room has a port of its own, the base 9200 plus the offset from the configuration.
        // The server id in the answer must belong to a configured room, because the result of
        // findRoom is used directly.
        EXPECT_EQ(+s.wServerPort, 9200 + m_context.config.findRoom(+s.wServerID)->portOffset);
        ports.insert(s.wServerPort);
    }
    // Duplicates collapse in the set, so four entries mean that no two rooms share a port.
    EXPECT_EQ(ports.size(), 4u);
    EXPECT_TRUE(std::any_of(servers.begin(), servers.end(), [](const tagGameServer& s) { return s.cbRoomClass == ROOM_CLASS_MATCH; }));
    EXPECT_TRUE(online);
    EXPECT_EQ(client.reads().back().sub, SUB_GP_LIST_FINISH);

    ScriptedClient unknown;
    ask(unknown, MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER_LIST, CMD_GP_GetServerList{4242, kDemo01});
    ASSERT_GE(unknown.waitFor(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH), 0);
    // An unknown kind is not an error: the answer is the finish alone, with no empty server list
    // before it, and the client's wait still ends.
    EXPECT_EQ(unknown.reads().size(), 1u);
}

TEST_F(LogonServerTest, OnlineUpdateAndServerUpdateOfKinds) {
    m_context.online.set(1, 7);
    {
        const uint16_t body[] = {3, 1, 999, 2};  // count 3: rooms 1, 999 (unknown), 2
        ScriptedClient client;
        ask(client, MDM_GP_SERVER_LIST, SUB_GP_GET_ONLINE, body);
        ASSERT_GE(client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_ONLINE_FINISH), 0);
        const int at = client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_SERVER_ONLINE);
        ASSERT_GE(at, 0);
        const Bytes& b = client.read(at).body;
        // The unknown room 999 is left out and not reported as zero: two entries give 2 + 2 x 6 =
        // 14 bytes. Room 2 therefore moves up to byte 8, although it was third in the request.
        ASSERT_EQ(b.size(), 2u + 2 * 6u);
        EXPECT_EQ(+recordOf<tagOnLineInfoServer>(b, 2).wServerID, 1);
        EXPECT_EQ(+recordOf<tagOnLineInfoServer>(b, 2).dwOnLineCount, 7u);
        EXPECT_EQ(+recordOf<tagOnLineInfoServer>(b, 8).wServerID, 2);
    }
    // Unlike the online request, this one has no count in front; the number of kinds follows from
    // the length of the body, here 4 bytes for two.
    const uint16_t kinds[] = {1003, 4242};
    ScriptedClient client;
    ask(client, MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER, kinds);
    const int finish = client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_SERVER_FINISH);
    ASSERT_GE(finish, 0);
    // The finish repeats the request byte for byte, including the kind nobody knows, while the
    // server packet holds only the three rooms of kind 1003.
    EXPECT_EQ(client.read(finish).body, Bytes(reinterpret_cast<const uint8_t*>(kinds), reinterpret_cast<const uint8_t*>(kinds) + 4));
    const int servers = client.waitFor(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER);
    ASSERT_GE(servers, 0);
    EXPECT_EQ(client.read(servers).body.size(), 3 * sizeof(tagGameServer));
}

TEST_F(LogonServerTest, ScoreRefresh) {
    ScriptedClient client;
    ask(client, MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{kRich01});
    const int at = client.waitFor(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE_RESULT);
    ASSERT_GE(at, 0);
    ASSERT_EQ(client.read(at).body.size(), 10u);
    const auto result = recordOf<CMD_GP_ScoreResult>(client.read(at).body);
    EXPECT_EQ(+result.lUserScore, 50000000);
    EXPECT_EQ(+result.lUserInsure, 100000000);

    ScriptedClient unknown;  // no answer exists for an unknown user: the connection closes
    ask(unknown, MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{4242});
    EXPECT_TRUE(unknown.waitShut());
}

TEST_F(LogonServerTest, BankMovesAndEveryRefusalWithItsText) {
    const std::string logon = digest("123456");
    const auto save = [&](uint32_t user, const std::string& password, uint32_t amount) {
        CMD_GP_UserSaveScore r{};
        r.dwUserID = user;
        copyText(r.szPassword, sizeof r.szPassword, password);
        r.lSaveScore = amount;
        return r;
    };
    // Taking money out needs both passwords, putting it in only the logon password. The fields are
    // filled apart so that a case can get just one of them wrong.
    const auto take = [&](uint32_t user, const std::string& password, const std::string& bank, uint32_t amount) {
        CMD_GP_UserTakeScore r{};
        r.dwUserID = user;
        copyText(r.szPassword, sizeof r.szPassword, password);
        copyText(r.szInsurePass, sizeof r.szInsurePass, bank);
        r.lTakeScore = amount;
        return r;
    };
    struct Case {
        const char* name;
        bool isTake;
        CMD_GP_UserSaveScore saveBody;
        CMD_GP_UserTakeScore takeBody;
        int sub;
        const char* text;
        // The bank and hand balances after the case, for refusals and successes alike. They are
        // checked against the answer and then against the store.
        int32_t insure;
        int32_t score;
    };
    // The rows run in order on one account, and each starts from the balances the row before left.
    // 100000 in hand becomes 60000 with 40000 in the bank after the save, then 75000 and 25000
    // after the take. A row moved or added in the middle changes the numbers of those after it.
    // The refused amounts of 100001 and 40001 are one more than is there, and -50 wraps to a huge
    // unsigned number that must be refused as invalid, not as too much.
    const Case cases[] = {
        {"save zero", false, save(kDemo02, logon, 0), {}, SUB_GP_SAVE_SCORE_FAILURE, logontext::kInvalidAmount, 0, 100000},
        {"save negative", false, save(kDemo02, logon, static_cast<uint32_t>(-50)), {}, SUB_GP_SAVE_SCORE_FAILURE,
         logontext::kInvalidAmount, 0, 100000},
        {"save too much", false, save(kDemo02, logon, 100001), {}, SUB_GP_SAVE_SCORE_FAILURE, logontext::kNotEnoughScore, 0,
         100000},
        {"save wrong logon", false, save(kDemo02, digest("x"), 10), {}, SUB_GP_SAVE_SCORE_FAILURE, logontext::kBankLogon, 0,
         100000},
        {"save", false, save(kDemo02, logon, 40000), {}, SUB_GP_SAVE_SCORE_SUCCESS, logontext::kSaveDone, 40000, 60000},
        {"take wrong bank password", true, {}, take(kDemo02, logon, digest("123456"), 10), SUB_GP_TAKE_SCORE_FAILURE,
         logontext::kWrongBankPassword, 40000, 60000},
        {"take too much", true, {}, take(kDemo02, logon, digest("654321"), 40001), SUB_GP_TAKE_SCORE_FAILURE,
         logontext::kNotEnoughInsure, 40000, 60000},
        {"take zero", true, {}, take(kDemo02, logon, digest("654321"), 0), SUB_GP_TAKE_SCORE_FAILURE,
         logontext::kInvalidAmount, 40000, 60000},
        {"take", true, {}, take(kDemo02, logon, digest("654321"), 15000), SUB_GP_TAKE_SCORE_SUCCESS, logontext::kTakeDone,
         25000, 75000},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        if (c.isTake) {
            ask(client, MDM_GP_INSURE, SUB_GP_USER_TAKE_SCORE, c.takeBody);
        } else {
            ask(client, MDM_GP_INSURE, SUB_GP_USER_SAVE_SCORE, c.saveBody);
        }
        const int at = client.waitFor(MDM_GP_INSURE, c.sub);
        ASSERT_GE(at, 0) << c.name;
        const Bytes& body = client.read(at).body;
        // Success and failure use one record of fixed size, so the length is checked exactly
        // before the fields and the text at byte 12 are read.
        ASSERT_EQ(body.size(), sizeof(CMD_GP_UserInsureResult)) << c.name;
        const auto result = recordOf<CMD_GP_UserInsureResult>(body);
        // A refusal for a wrong logon password tells nothing about the account.
        const bool anonymous = c.text == logontext::kBankLogon;
        EXPECT_EQ(+result.lUserInsure, anonymous ? 0 : c.insure) << c.name;
        EXPECT_EQ(+result.lUserScore, anonymous ? 0 : c.score) << c.name;
        EXPECT_EQ(gbk_utf8(textAt(body, 12)), c.text) << c.name;
        // The store is read as well as the answer: a refusal must have moved nothing, and a
        // success must have been written and not merely reported. This also covers the wrong
        // logon, whose answer shows zeros.
        StoreUser stored;
        ASSERT_TRUE(m_context.store.findUser(kDemo02, stored));
        EXPECT_EQ(stored.insure, c.insure) << c.name;
        EXPECT_EQ(stored.score, c.score) << c.name;
    }
}

// Bank password guesses count like logon failures: after a wrong one the next bank answer of
// that account waits.
TEST_F(LogonServerTest, AWrongBankPasswordHoldsTheNextBankAnswer) {
    m_context.options.throttle.first = std::chrono::milliseconds(300);
    m_context.options.throttle.accountCap = std::chrono::milliseconds(300);
    // Logon password and amount are right in both requests, so the bank password is the only thing
    // that can turn the first one down.
    const auto take = [](const std::string& bank) {
        CMD_GP_UserTakeScore r{};
        r.dwUserID = kDemo01;  // bank password 123456
        copyText(r.szPassword, sizeof r.szPassword, digest("123456"));
        copyText(r.szInsurePass, sizeof r.szInsurePass, bank);
        r.lTakeScore = 1;
        return r;
    };
    ScriptedClient client;
    ask(client, MDM_GP_INSURE, SUB_GP_USER_TAKE_SCORE, take(digest("654321")));
    ASSERT_GE(client.waitFor(MDM_GP_INSURE, SUB_GP_TAKE_SCORE_FAILURE), 0);
    client.clear();
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.send(MDM_GP_INSURE, SUB_GP_USER_TAKE_SCORE, take(digest("123456"))));
    ASSERT_GE(client.waitFor(MDM_GP_INSURE, SUB_GP_TAKE_SCORE_SUCCESS), 0);
    // The second password is correct and its answer still waits: the hold depends on the earlier
    // failure, not on whether the new attempt is right.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
}

TEST_F(LogonServerTest, ProfileChangeAndQuery) {
    // Appends one item: a 4-byte head with the size and the type, then the text in 16-bit units.
    // The size counts bytes, not characters, and the reading loop at the end of this test relies
    // on that.
    const auto item = [](Bytes& body, uint16_t type, const std::string& text) {
        const std::string units = u2l(text.c_str());
        const uint16_t head[2] = {static_cast<uint16_t>(units.size()), type};
        const auto* h = reinterpret_cast<const uint8_t*>(head);
        body.insert(body.end(), h, h + 4);
        body.insert(body.end(), units.begin(), units.end());
    };
    const auto change = [&](const std::string& password) {
        CMD_GP_ModifyIndividual head{};
        head.cbGender = 2;
        head.dwUserID = kDemo01;
        copyUTF16(head.szPassword, LEN_GP_MD5, digest(password));
        Bytes body(reinterpret_cast<const uint8_t*>(&head), reinterpret_cast<const uint8_t*>(&head) + sizeof head);
        item(body, DTP_GP_UI_NICKNAME, "Lucky Player");
        item(body, DTP_GP_UI_UNDER_WRITE, "\xe4\xbd\xa0\xe5\xa5\xbd");  // two Chinese characters
        return body;
    };
    {
        ScriptedClient client;
        const Bytes body = change("wrong1");
        // Connected and sent by hand, because ask sends one record of fixed size and this body
        // varies in length with its items.
        ASSERT_TRUE(client.connect(m_server->port()));
        ASSERT_TRUE(client.send(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, body.data(), static_cast<int>(body.size())));
        const int at = client.waitFor(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE);
        ASSERT_GE(at, 0);
        // The text follows the first 4 bytes of the failure body. The extra unit stays zero and
        // ends the string even if the packet carries no terminator.
        std::vector<unsigned short> units((client.read(at).body.size() - 4) / 2 + 1, 0);
        std::memcpy(units.data(), client.read(at).body.data() + 4, client.read(at).body.size() - 4);
        EXPECT_EQ(ucs2_utf8(units), logontext::kBankLogon);
    }
    {
        ScriptedClient client;
        const Bytes body = change("123456");
        ASSERT_TRUE(client.connect(m_server->port()));
        ASSERT_TRUE(client.send(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, body.data(), static_cast<int>(body.size())));
        ASSERT_GE(client.waitFor(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_SUCCESS), 0);
    }
    ScriptedClient client;
    // A new connection asks for the profile, so the texts must come from what was stored and not
    // from anything kept with the connection that changed them.
    ask(client, MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, CMD_GP_UserIDRequest{kDemo01});
    const int at = client.waitFor(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL);
    ASSERT_GE(at, 0);
    const Bytes& body = client.read(at).body;
    EXPECT_EQ(recordOf<uint32_t>(body), kDemo01);
    std::map<int, std::string> texts;
    bool closed = false;
    // Walks the items behind the 4-byte user id. The condition asks for a complete head before
    // reading it, and each round moves on by 4 bytes plus the item's size, so the walk moves
    // forward even past an empty text. Type 0 is the end mark.
    for (size_t pos = 4; pos + 4 <= body.size();) {
        const uint16_t size = recordOf<uint16_t>(body, pos);
        const uint16_t type = recordOf<uint16_t>(body, pos + 2);
        pos += 4;
        if (type == 0) {
            closed = true;
            break;
        }
        // Must come before the copy: the size comes from the packet, and a wrong one would make
        // memcpy read past the body.
        ASSERT_LE(pos + size, body.size());
        std::vector<unsigned short> units(size / 2 + 1, 0);
        std::memcpy(units.data(), body.data() + pos, size);
        texts[type] = ucs2_utf8(units);
        pos += size;
    }
    // The loop also ends when the bytes run out, so this tells a list closed by its end mark from
    // one that was merely cut off.
    EXPECT_TRUE(closed);
    EXPECT_EQ(texts[DTP_GP_UI_NICKNAME], "Lucky Player");
    EXPECT_EQ(texts[DTP_GP_UI_UNDER_WRITE], "\xe4\xbd\xa0\xe5\xa5\xbd");
}

TEST_F(LogonServerTest, MalformedOrUnknownPacketsCloseOnlyTheirConnection) {
    // Opened before the bad packets are sent and left idle, so that its logon at the end shows
    // whether closing the others touched it.
    ScriptedClient bystander;
    ASSERT_TRUE(bystander.connect(m_server->port()));

    struct Case {
        const char* name;
        int main;
        int sub;
        Bytes body;
    };
    // Each body breaks one rule. The 174 letters contain no zero byte, so no text field ends. The
    // online request claims nine rooms but brings one id, and three bytes cannot be a list of
    // 2-byte kinds. The unknown commands show that a number outside the protocol is treated like a
    // bad size.
    const std::vector<Case> cases = {
        {"unknown main", 77, 1, Bytes(4, 0)},
        {"unknown sub", MDM_GP_LOGON, 99, Bytes(4, 0)},
        {"short logon", MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, Bytes(100, 'a')},
        {"logon without terminators", MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, Bytes(174, 'a')},
        {"deposit of 40 bytes", MDM_GP_INSURE, SUB_GP_USER_SAVE_SCORE, Bytes(40, 0)},
        {"online count that lies", MDM_GP_SERVER_LIST, SUB_GP_GET_ONLINE, Bytes{9, 0, 1, 0}},
        {"odd kind list", MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER, Bytes{1, 2, 3}},
        {"score refresh of 3 bytes", MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, Bytes{1, 2, 3}},
    };
    for (const Case& c : cases) {
        ScriptedClient client;
        ASSERT_TRUE(client.connect(m_server->port()));
        ASSERT_TRUE(client.send(c.main, c.sub, c.body.data(), static_cast<int>(c.body.size())));
        EXPECT_TRUE(client.waitShut()) << c.name;
        // The connection is closed without a word: no failure packet goes out first, unlike a
        // well-formed request that is refused.
        EXPECT_TRUE(client.reads().empty()) << c.name;
    }
    // Bytes that are no packet at all.
    const int raw = rawConnect(m_server->port());
    // A plain socket is needed here, since the scripted client would wrap the bytes in a proper
    // packet.
    ASSERT_GE(raw, 0);
    const uint8_t garbage[16] = {0xff, 0xff, 0xff, 0xff, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(::send(raw, garbage, sizeof garbage, 0), static_cast<ssize_t>(sizeof garbage));
    EXPECT_TRUE(closedByPeer(raw));
    ::close(raw);

    // The connection opened before all this still works, and so does the store.
    ASSERT_TRUE(bystander.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("demo01", "123456")));
    EXPECT_GE(bystander.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH), 0);
    EXPECT_EQ(bystander.shuts(), 0);
}

TEST_F(LogonServerTest, ConnectionsAreBoundedAndIdleOnesClosed) {
    // An idle time long enough that a loaded machine sees both places taken before it ends.
    ASSERT_NO_FATAL_FAILURE(startServer(2, std::chrono::milliseconds(2000)));
    const int first = rawConnect(m_server->port());
    const int second = rawConnect(m_server->port());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // connect can succeed before the server has taken the connection in. The third must wait until
    // both are counted, or it would not be over the bound and the first would not be closed early.
    ASSERT_TRUE(devhalltest::pumpUntil([&] { return m_server->connectionCount() == 2; }));
    const int third = rawConnect(m_server->port());
    ASSERT_GE(third, 0);
    // Over the bound: the oldest connection not logged on makes room at once, not after the
    // idle time.
    EXPECT_TRUE(closedByPeer(first, 1000));
    // Silent connections are closed after the idle time, freeing their slots.
    EXPECT_TRUE(closedByPeer(second, 5000));
    // The third got the place of the first and is now closed for its own silence. The 5000 ms
    // allowed leave room above the idle time of 2000 ms, which starts later for this one.
    EXPECT_TRUE(closedByPeer(third, 5000));
    ::close(first);
    ::close(second);
    ::close(third);
    // Both places are free again, so an ordinary logon must go through under the same small bound.
    ScriptedClient client;
    ask(client, MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("demo01", "123456"));
    EXPECT_GE(client.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH), 0);
}

TEST(LogonServerPool, ASlowPasswordCheckDoesNotHoldUpOtherConnections) {
    plat::setLogEcho(false);
    // One account hashed with the interactive limits, as the running hall hashes them.
    HallContext context;
    std::string error;
    ASSERT_TRUE(loadHallConfigFile(PLAZA_DEVHALL_CONFIG, context.config, error)) << error;
    ASSERT_TRUE(context.config.placeRooms("127.0.0.1", 9200, error)) << error;
    CHallStore::Options options;
    options.path = ":memory:";
    // The cost of hashing is what makes the logon slow. With cheaper limits it could finish before
    // the other answer, and the check that it is still at work would fail.
    options.limits = PasswordHashLimits::Interactive;
    options.demoAccounts = {{"slow01", "123456", "123456", 1000, 0}};
    ASSERT_TRUE(context.store.open(options, error)) << error;
    CLogonServer::Options serverOptions;
    serverOptions.port = 0;
    CLogonServer server(context, serverOptions);
    ASSERT_TRUE(server.start(error)) << error;

    ScriptedClient slow, quick;
    ASSERT_TRUE(slow.connect(server.port()));
    ASSERT_TRUE(quick.connect(server.port()));
    ASSERT_TRUE(slow.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, logonRequest("slow01", "123456")));
    // Sent after the logon and carrying only a user id, so there is no password to hash. Its
    // answer can come first only if the check runs without blocking the other connection.
    ASSERT_TRUE(quick.send(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{1001}));
    ASSERT_GE(quick.waitFor(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE_RESULT), 0);
    EXPECT_TRUE(slow.reads().empty());  // still hashing when the other answer came
    EXPECT_GE(slow.waitFor(MDM_GP_LOGON, SUB_GP_LOGON_FINISH, 5000), 0);
}

TEST_F(LogonServerTest, CommandsOfOneConnectionAreAnsweredInOrder) {
    ScriptedClient client;
    ASSERT_TRUE(client.connect(m_server->port()));
    // All ten requests go out without waiting for an answer, so they pile up at the server. Two
    // different commands alternate, which makes a swapped pair visible in the result.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(client.send(MDM_GP_USER_SCORE, SUB_GP_QUERY_SCORE, CMD_GP_UserIDRequest{kDemo01}));
        ASSERT_TRUE(client.send(MDM_GP_SERVER_LIST, SUB_GP_GET_SERVER_LIST, CMD_GP_GetServerList{2005, kDemo01}));
    }
    // The fifth finish belongs to the last request, so nothing is still on its way once it has
    // arrived.
    ASSERT_TRUE(devhalltest::pumpUntil([&] {
        return std::count_if(client.reads().begin(), client.reads().end(),
                             [](const auto& r) { return r.sub == SUB_GP_LIST_FINISH; }) == 5;
    }));
    std::vector<int> subs;
    for (const auto& read : client.reads()) {
        // Keeps one packet per request, the one that completes its answer; the server lists sent
        // before a finish would only blur the order.
        if (read.sub == SUB_GP_QUERY_SCORE_RESULT || read.sub == SUB_GP_LIST_FINISH) subs.push_back(read.sub);
    }
    // 111 is the score result and 104 the list finish, five pairs in the order of the requests.
    const std::vector<int> expected = {111, 104, 111, 104, 111, 104, 111, 104, 111, 104};
    EXPECT_EQ(subs, expected);
}

}  // namespace

TEST_F(LogonServerTest, OneAddressTakingEveryPlaceDoesNotStopALogonFromAnother) {
    const struct {
        const char* name;
        // With 8, the other 56 of the 64 connections find no place and the table never fills. With
        // 64 the bound equals the size of the table, so one address can fill it and an old
        // connection has to give way.
        int maxPerAddress;
        int held;  // places the hoarder keeps
    } cases[] = {
        {"its bound per address keeps it to a few places", 8, 8},
        {"it holds every place: one not logged on makes room", 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built here and not by startServer, which has no parameter for the bound per address.
        // Each case starts with a new server, so no places are left over from the one before.
        m_server.reset();
        CLogonServer::Options options;
        options.port = 0;
        options.maxConnections = 64;
        options.maxPerAddress = c.maxPerAddress;
        m_server = std::make_unique<CLogonServer>(m_context, options);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
        std::vector<int> hoard;
        for (int i = 0; i < 64; ++i) hoard.push_back(rawConnect(m_server->port()));
        // The connections are silent and not logged on. The player must come only after the server
        // has settled at the expected number, or he might simply find a free place and the case
        // would prove nothing.
        ASSERT_TRUE(devhalltest::pumpUntil([&] { return m_server->connectionCount() == c.held; }));

        testsupport::PacketPeer player;  // from another address of the loopback
        ASSERT_TRUE(player.connect(m_server->port(), "127.0.0.2"));
        const CMD_GP_LogonAccountsRequest request = logonRequest("demo01", "123456");
        ASSERT_TRUE(player.send(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, &request, sizeof request));
        std::vector<testsupport::PacketPeer::Packet> got;
        // The finish has to be the last packet read, so the player got the complete logon answer
        // and not just a connection that was accepted and then dropped.
        EXPECT_TRUE(player.readUntil(5000, got, [](const auto& packets) {
            return !packets.empty() && packets.back().main == MDM_GP_LOGON && packets.back().sub == SUB_GP_LOGON_FINISH;
        }));
        for (const int fd : hoard) ::close(fd);
    }
}
