// JScppManager::getJsonFromURL against a local server, the fetch threads that hand their
// text to the main loop, and HTTPS with a certificate that does not verify.
#include "util/JScppManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HttpTestSupport.h"
#include "engine/base/Log.h"
#include "util/Request.h"
#include "util/Response.h"

#include <curl/curl.h>

namespace {

class JScppManagerTest : public ::testing::Test {
protected:
    // The server member exists before this runs. A fatal failure in SetUp skips the test body, so
    // without a listening port no request is sent at all.
    void SetUp() override {
        plat::setLogEcho(false);
        ASSERT_GT(m_server.port(), 0);
    }
    // Sends a GET without parameters through the shared manager. The temporary string from url()
    // lives until the call returns, which keeps its c_str() valid.
    std::string get(const std::string& path) {
        return JScppManager::sharedJScpp()->getJsonFromURL(m_server.url(path).c_str(), true, nullptr);
    }
    httptest::LocalHttpServer m_server;
};

TEST_F(JScppManagerTest, BodiesOfSuccessfulRequestsOnlyAndRedirectsFollowed) {
    // The expected text is a std::string because some bodies contain zero bytes, and comparing C
    // strings would stop at the first one.
    const struct {
        const char* path;
        std::string text;
    } cases[] = {
        {"/text", "hello"},
        {"/missing", ""},                            // a 404 gives an empty text, not its body
        {"/redirect", "hello"},                      // 302
        {"/moved", httptest::LocalHttpServer::zeros()},  // 301, to a body with zero bytes in it
        {"/zeros", httptest::LocalHttpServer::zeros()},
        {"/loop", ""},                               // endless redirects end
        {"/file", ""},                               // redirects leave HTTP(S) never
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string text = get(c.path);
        EXPECT_EQ(c.text.size(), text.size());
        EXPECT_EQ(c.text, text);
    }
    EXPECT_EQ("", JScppManager::sharedJScpp()->getJsonFromURL(nullptr, true, nullptr));
}

// Passing false as the second argument selects POST and makes the third argument the request body.
// The answer equals that body, so lost or altered parameters would show.
TEST_F(JScppManagerTest, PostCarriesTheParameters) {
    EXPECT_EQ("id=7&x=y", JScppManager::sharedJScpp()->getJsonFromURL(m_server.url("/post").c_str(), false, "id=7&x=y"));
}

TEST(JScppManagerTls, AnHttpsServerWhoseCertificateDoesNotVerifyGivesAnEmptyText) {
    plat::setLogEcho(false);
    httptest::LocalHttpServer tls(true);
    ASSERT_TRUE(tls.certificateOk());
    ASSERT_GT(tls.port(), 0);
    // An empty text alone proves little, since a 404 gives one too. The direct Request below
    // therefore checks the curl code as well.
    EXPECT_EQ("", JScppManager::sharedJScpp()->getJsonFromURL(tls.url("/text").c_str(), true, nullptr));
    // Refused for the certificate itself (the handshake got that far), not for anything else.
    Request request;
    Response response;
    EXPECT_EQ(CURLE_PEER_FAILED_VERIFICATION, request.syncRequest(tls.url("/text"), Request::GET, &response));
    EXPECT_EQ(0u, response.getRawDataSize());
}

TEST_F(JScppManagerTest, ThreadsShareOneManagerAndFetchIndependently) {
    constexpr int kThreads = 6;
    // Both vectors get their full size before a thread starts and are never resized. Each thread
    // writes only its own slot, so they need no lock.
    std::vector<JScppManager*> managers(kThreads, nullptr);
    std::vector<std::string> texts(kThreads);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            managers[i] = JScppManager::sharedJScpp();
            texts[i] = managers[i]->getJsonFromURL(m_server.url(i % 2 ? "/zeros" : "/redirect").c_str(), true, nullptr);
        });
    }
    // The threads spin until this is set, so their calls overlap instead of running one by one as
    // each is created.
    go = true;
    // Joining comes before the reads below, as it makes the writes of each thread visible here.
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(managers[0], managers[i]);
        EXPECT_EQ(i % 2 ? httptest::LocalHttpServer::zeros() : "hello", texts[i]);
    }
}

// Polls until a text is taken or the time is up. A true result has already consumed the text, so a
// second call finds none unless another fetch was started. The steady clock keeps the limit
// independent of changes to the system time.
bool takeWithin(CJScppFetch& fetch, std::string& text, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (fetch.takeText(text)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST_F(JScppManagerTest, AFetchThreadHandsItsTextOverOnce) {
    CJScppFetch fetch;
    std::string text = "unchanged";
    EXPECT_FALSE(fetch.takeText(text));
    ASSERT_TRUE(fetch.start(m_server.url("/zeros")));
    ASSERT_TRUE(takeWithin(fetch, text, 3000));
    EXPECT_EQ(httptest::LocalHttpServer::zeros(), text);
    EXPECT_FALSE(fetch.isRunning());
    EXPECT_FALSE(fetch.takeText(text));

    // A failed fetch is finished too, with an empty text.
    ASSERT_TRUE(fetch.start(m_server.url("/missing")));
    // text still holds the zeros of the first fetch, so reading "" afterwards shows that takeText
    // overwrote it.
    ASSERT_TRUE(takeWithin(fetch, text, 3000));
    EXPECT_EQ("", text);
}

TEST_F(JScppManagerTest, AnAbandonedFetchNeverDeliversAndAFollowingOneDoes) {
    CJScppFetch fetch;
    // The server keeps this request open until release(), so the fetch is certain to be running
    // when the next start() replaces it.
    ASSERT_TRUE(fetch.start(m_server.url("/hold")));
    EXPECT_TRUE(fetch.isRunning());
    ASSERT_TRUE(fetch.start(m_server.url("/text")));  // the held one is dropped
    std::string text;
    ASSERT_TRUE(takeWithin(fetch, text, 3000));
    EXPECT_EQ("hello", text);
    fetch.abandon();
    m_server.release();  // the dropped fetch finishes now, into nothing
    // Gives the released request 100 ms to deliver by mistake. A late "hold" answer would appear
    // here as a taken text.
    EXPECT_FALSE(takeWithin(fetch, text, 100));
    EXPECT_FALSE(fetch.isRunning());
}

TEST_F(JScppManagerTest, DestroyingAScreensFetchDoesNotWaitForTheServer) {
    const auto begin = std::chrono::steady_clock::now();
    {
        CJScppFetch fetch;
        ASSERT_TRUE(fetch.start(m_server.url("/hold")));
    }
    // The destructor ran at the brace above while the server was still holding the request. One
    // that joined its thread would wait for an answer, so release() must stay after this check.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2000));
    m_server.release();
}

}  // namespace
