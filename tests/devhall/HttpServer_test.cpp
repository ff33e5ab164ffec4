// The hall's HTTP server: the update configuration, the announcement text, the match
// ranking, and what it answers to requests it does not serve.
#include "apps/devhall/http/HallHttpServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <string>

#include "HallTestSupport.h"
#include "engine/base/Log.h"

using namespace devhall;
using namespace halltest;

namespace {

// Runs a real server on a port the system picks and talks to it with an HTTP client over loopback.
// The context outlives both, since the server works on it by reference.
class HttpServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_NO_FATAL_FAILURE(prepareContext(m_context));
        m_context.logonPort = 4321;  // as a running logon server would have set it
        m_server = std::make_unique<CHallHttpServer>(m_context, "127.0.0.1", 0);
        std::string error;
        ASSERT_TRUE(m_server->start(error)) << error;
        ASSERT_GT(m_server->port(), 0);
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_server->port());
        m_client->set_connection_timeout(3, 0);
        m_client->set_read_timeout(3, 0);
    }
    void TearDown() override {
        // The client goes first, so its connection is gone when the server is destroyed.
        m_client.reset();
        m_server.reset();
    }

    // Body of a GET that must answer with the given status.
    std::string get(const std::string& path, int status = 200) {
        const auto result = m_client->Get(path.c_str());
        // An empty result means that no HTTP answer came at all, which is different from an answer
        // with an error status. The caller then gets an empty body, so its own checks fail as
        // well.
        if (!result) {
            ADD_FAILURE() << path << ": no answer";
            return {};
        }
        EXPECT_EQ(result->status, status) << path;
        return result->body;
    }

    HallContext m_context;
    std::unique_ptr<CHallHttpServer> m_server;
    std::unique_ptr<httplib::Client> m_client;
};

TEST_F(HttpServerTest, UpdateConfigurationNamesTheHallsServers) {
    rapidjson::Document doc;
    doc.Parse(get("/download/update.html").c_str());
    ASSERT_TRUE(doc.IsObject());
    ASSERT_TRUE(doc.HasMember("Status"));
    ASSERT_TRUE(doc.HasMember("Data") && doc["Data"].IsArray() && doc["Data"].Size() == 1);
    const auto& data = doc["Data"][0];
    // The web addresses are expected to carry the port really bound, which is known only after the
    // start.
    const std::string web = "http://127.0.0.1:" + std::to_string(m_server->port());
    EXPECT_STREQ(data["logonAddr"].GetString(), "127.0.0.1");
    EXPECT_EQ(data["logonPort"].GetInt(), 4321);
    EXPECT_STREQ(data["messageAddr"].GetString(), "127.0.0.1");
    EXPECT_EQ(data["msgPort"].GetInt(), 9183);  // no message server bound: the configured port
    // Comparing with a std::string compares the characters; two plain C strings would need
    // EXPECT_STREQ.
    EXPECT_EQ(data["msgAddr"].GetString(), web);
    EXPECT_EQ(data["urlAddr"].GetString(), web);
    EXPECT_EQ(data["versionAndroid"].GetInt(), 3);  // not above the client's: no update popup
    EXPECT_EQ(data["versionIOS"].GetInt(), 4);
    EXPECT_EQ(data["downloadUrlAndroid"].GetString(), web + "/download/android.html");
    EXPECT_EQ(data["downloadUrlIOS"].GetString(), web + "/download/ios.html");
    EXPECT_NE(get("/download/android.html").find("<html>"), std::string::npos);
}

TEST_F(HttpServerTest, AnnouncementIsTheConfiguredTextInPieces) {
    const std::string text = get("/Home/TopNotice");
    EXPECT_EQ(text, m_context.config.announcement);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');  // every piece is ended by a line break
}

TEST_F(HttpServerTest, MatchRankingOfTheBestTenThenTheUsersOwnEntry) {
    // The room is looked up in the configuration, so the test does not depend on its number. With
    // several match rooms the last one is used, and 0 means that none was found.
    uint16_t matchRoom = 0;
    for (const HallRoom& room : m_context.config.rooms) {
        if (room.record.cbRoomClass == ROOM_CLASS_MATCH) matchRoom = room.record.wServerID;
    }
    ASSERT_NE(matchRoom, 0);
    const std::string path = "/Client/Json/RankInfoResult.aspx?iServerId=" + std::to_string(matchRoom) + "&userid=";

    rapidjson::Document doc;
    doc.Parse(get(path + std::to_string(kDemo01)).c_str());
    ASSERT_TRUE(doc.IsArray());
    // Ten leading entries plus the user's own one.
    ASSERT_EQ(doc.Size(), 11u);
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        const auto& e = doc[i];
        ASSERT_TRUE(e["id"].IsInt() && e["userNumber"].IsString() && e["Amount"].IsNumber() && e["BatchID"].IsInt());
        // The first ten are numbered 1 to 10 in order. The eleventh is left out here, because it
        // carries the user's real place, 13, and not its position in the list.
        if (i < 10) {
            EXPECT_EQ(e["id"].GetInt(), static_cast<int>(i) + 1);
        }
    }
    EXPECT_STREQ(doc[10]["userNumber"].GetString(), "11001");  // demo01's game id
    EXPECT_EQ(doc[10]["id"].GetInt(), 13);

    // A user without an entry gets the ten; a room that runs no match gets none.
    doc.Parse(get(path + "4242").c_str());
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(doc.Size(), 10u);
    // A room without a match is answered with status 200 and an empty array, unlike the number
    // 99999 in the next test, which gets 400.
    doc.Parse(get("/Client/Json/RankInfoResult.aspx?iServerId=1&userid=1001").c_str());
    ASSERT_TRUE(doc.IsArray());
    EXPECT_EQ(doc.Size(), 0u);
}

TEST_F(HttpServerTest, BadParametersAndUnknownPaths) {
    // In turn: no number, a missing user, a negative user, a room above the 65535 that a 16-bit id
    // can hold, and a number followed by other text once decoded. The last one shows that a
    // leading number is not enough.
    for (const char* query : {"iServerId=x&userid=1", "iServerId=25", "iServerId=25&userid=-1",
                              "iServerId=99999&userid=1", "iServerId=25&userid=1%27%20OR%20true"}) {
        get(std::string("/Client/Json/RankInfoResult.aspx?") + query, 400);
    }
    get("/nothing/here", 404);
    get("/../../etc/passwd", 404);
}

TEST(HttpServer, StopsWithoutServingAndAfterServing) {
    plat::setLogEcho(false);
    HallContext context;
    ASSERT_NO_FATAL_FAILURE(prepareContext(context));
    // Rounds 0 and 2 stop a server that got no request, round 1 one that has answered. Each round
    // starts a new server on the same context, so stopping must leave the context fit for another
    // start.
    for (int round = 0; round < 3; ++round) {
        CHallHttpServer server(context, "127.0.0.1", 0);
        std::string error;
        ASSERT_TRUE(server.start(error)) << error;
        // start() also publishes the port in the context, where the other parts of the hall can
        // read it.
        EXPECT_EQ(context.httpPort.load(), server.port());
        if (round == 1) {
            httplib::Client client("127.0.0.1", server.port());
            EXPECT_TRUE(client.Get("/Home/TopNotice"));
        }
        server.stop();
        // After stop() the port is 0 again, so an old number cannot be taken for a running server.
        EXPECT_EQ(server.port(), 0);
    }
}

}  // namespace
