// The engine's HTTP client against a loopback server: an answer, a 404, a refused connection,
// a server that never answers (read time-out), a 1 MiB body, and a client destroyed while
// its transfer runs. Completions arrive on the main loop in a later frame.
#include "engine/network/HttpClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/MainThread.h"
#include "engine/services/EngineServices.h"
#include "tests/util/HttpTestSupport.h"

using namespace plat;
using namespace std::chrono_literals;

namespace {

// The completion target: records each response as it came, with the frame and thread.
class Receiver : public Ref {
public:
    struct Got {
        std::string tag;
        bool succeed;
        long code;
        std::string error;
        std::string header;
        std::string body;
        unsigned long long frame;
        std::thread::id thread;
        HttpClient* client;
    };
    void onResponse(HttpClient* client, HttpResponse* response) {
        const std::vector<char>& header = *response->getResponseHeader();
        const std::vector<char>& body = *response->getResponseData();
        got.push_back(Got{response->getHttpRequest()->getTag(), response->isSucceed(), response->getResponseCode(),
                          response->getErrorBuffer(), std::string(header.begin(), header.end()),
                          std::string(body.begin(), body.end()), Director::getInstance()->frameCount(),
                          std::this_thread::get_id(), client});
    }
    std::vector<Got> got;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        adoptMainThread();
        resetEngineCore();
        resetEngineServices();
        m_receiver = new Receiver();
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        m_receiver->release();
        resetEngineCore();
    }

    void send(const std::string& url, const std::string& tag, std::vector<std::string> headers = {}) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(HttpRequest::Type::GET);
        request->setHeaders(headers);
        request->setTag(tag);
        request->setResponseCallback(m_receiver, httpResponseSel(&Receiver::onResponse));
        m_sentFrame = Director::getInstance()->frameCount();
        HttpClient::getInstance()->send(request);
        request->release();  // the client holds it now
    }
    // Runs frames until `count` responses came (bounded in time).
    bool frameUntil(size_t count, std::chrono::milliseconds limit = 8000ms) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_receiver->got.size() < count) {
            if (std::chrono::steady_clock::now() > end) return false;
            Director::getInstance()->mainLoop(1.0f / 60);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Outlives the client (TearDown ends it first), so that no kept-alive connection holds
    // the server's stop.
    httptest::LocalHttpServer server;
    Receiver* m_receiver = nullptr;
    unsigned long long m_sentFrame = 0;
};

TEST_F(HttpClientTest, AnswerArrivesOnTheMainLoopInALaterFrameWithItsHeadersAndBody) {
    ASSERT_GT(server.port(), 0);
    // No scheme: plain HTTP.
    send("127.0.0.1:" + std::to_string(server.port()) + "/text", "update",
         {"User-Agent:Mozilla/5.0 (test)"});
    EXPECT_TRUE(m_receiver->got.empty());  // never inside send
    ASSERT_TRUE(frameUntil(1));
    const Receiver::Got& got = m_receiver->got[0];
    EXPECT_EQ("update", got.tag);
    EXPECT_TRUE(got.succeed);
    EXPECT_EQ(200, got.code);
    EXPECT_EQ("", got.error);
    EXPECT_EQ("hello", got.body);
    EXPECT_NE(std::string::npos, got.header.find("Content-Type: text/plain"));
    EXPECT_GT(got.frame, m_sentFrame);
    EXPECT_EQ(std::this_thread::get_id(), got.thread);
    EXPECT_EQ(HttpClient::getInstance(), got.client);
    EXPECT_EQ(0u, HttpClient::getInstance()->pendingCount());
}

TEST_F(HttpClientTest, FailuresCarryTheirStatusAndErrorText) {
    ASSERT_GT(server.port(), 0);
    // A port nobody listens on: bind one and close it.
    int closedPort = 0;
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
        socklen_t length = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        closedPort = ntohs(addr.sin_port);
        close(fd);
    }
    HttpClient::getInstance()->setTimeouts(2000ms, 300ms);
    struct Case {
        std::string tag;
        std::string url;
        long code;
        std::string body;
        std::string errorPart;
    };
    const Case cases[] = {
        {"missing", server.url("/missing"), 404, "not here", "404"},
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/", 0, "", "onnect"},
        {"silent", server.url("/hold"), 0, "", "read time-out"},
        {"not http", "file:///etc/hostname", 0, "", "rotocol"},
    };
    for (const Case& c : cases) send(c.url, c.tag);
    ASSERT_TRUE(frameUntil(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto it = std::find_if(m_receiver->got.begin(), m_receiver->got.end(),
                                     [&](const Receiver::Got& g) { return g.tag == c.tag; });
        ASSERT_NE(m_receiver->got.end(), it);
        EXPECT_FALSE(it->succeed);
        EXPECT_EQ(c.code, it->code);
        EXPECT_EQ(c.body, it->body);
        EXPECT_NE(std::string::npos, it->error.find(c.errorPart)) << it->error;
    }
    server.release();
}

TEST_F(HttpClientTest, AMebibyteBodyArrivesWhole) {
    ASSERT_GT(server.port(), 0);
    const std::string big = httptest::LocalHttpServer::mebibyte();
    send(server.url("/mebibyte"), "big");
    ASSERT_TRUE(frameUntil(1));
    EXPECT_TRUE(m_receiver->got[0].succeed);
    EXPECT_EQ(big.size(), m_receiver->got[0].body.size());
    EXPECT_TRUE(m_receiver->got[0].body == big);
}

TEST_F(HttpClientTest, AClientDestroyedWhileItsTransferRunsNeverCallsBack) {
    ASSERT_GT(server.port(), 0);
    send(server.url("/hold"), "held");  // the server holds it (up to 10 s)
    for (int i = 0; i < 10; ++i) {
        Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(1u, HttpClient::getInstance()->pendingCount());
    const auto start = std::chrono::steady_clock::now();
    resetEngineServices();  // destroys the client with the other services
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);  // no time-out waited out
    EXPECT_EQ(1, m_receiver->refCount());  // the request let go of the target
    server.release();
    for (int i = 0; i < 20; ++i) {
        Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_TRUE(m_receiver->got.empty());
    // A new client after the reset works as before.
    send(server.url("/text"), "again");
    ASSERT_TRUE(frameUntil(1));
    EXPECT_EQ("again", m_receiver->got[0].tag);
}

}  // namespace
