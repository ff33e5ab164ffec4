// Request and Response: result codes of a transfer, the write callback and the byte buffer.
#include "util/Request.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "HttpTestSupport.h"
#include "engine/base/Log.h"
#include "util/Response.h"

namespace {

// A response without data gives a null pointer, which std::string must not be built from. Passing
// the size keeps zero bytes inside the data.
std::string textOf(const Response& response) {
    return response.getRawData() ? std::string(response.getRawData(), response.getRawDataSize()) : std::string();
}

TEST(HttpResponse, AddSetAndClearKeepExactlyTheBytesGiven) {
    Response response;
    EXPECT_EQ(nullptr, response.getRawData());
    // The explicit length of 3 counts the zero byte, so the next append must land after it.
    response.addRawData("ab\0", 3);
    response.addRawData("cd", 2);
    EXPECT_EQ(std::string("ab\0cd", 5), textOf(response));
    response.setRawData("xyz", 0);  // nothing given: the content stays
    EXPECT_EQ(5u, response.getRawDataSize());
    response.setRawData("xyz", 3);
    EXPECT_EQ("xyz", textOf(response));
    response.clearRawData();
    EXPECT_EQ(nullptr, response.getRawData());
    EXPECT_EQ(0u, response.getRawDataSize());
}

TEST(HttpResponse, TheWriteCallbackKeepsEveryByteItReportsTaken) {
    Response response;
    const char items[] = "0123456789AB";
    // Size 4 times count 3 makes 12 bytes, and the callback must return that product to report
    // that it took them all.
    EXPECT_EQ(12u, Request::_receive(const_cast<char*>(items), 4, 3, &response));
    EXPECT_EQ("0123456789AB", textOf(response));
}

class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        // The port stays -1 or lower than 1 when binding failed; a fatal failure here keeps the
        // test body from running.
        ASSERT_GT(m_server.port(), 0);
    }
    httptest::LocalHttpServer m_server;
};

TEST_F(HttpRequestTest, ResultCodesOfSuccessStatusErrorAndMissingResponse) {
    Request request;
    Response ok;
    EXPECT_EQ(0, request.syncRequest(m_server.url("/text"), Request::GET, &ok));
    EXPECT_EQ("hello", textOf(ok));
    // The same handle serves a second transfer.
    Response missing;
    // An HTTP error status becomes the result itself, while a successful transfer gives 0.
    EXPECT_EQ(404, request.syncRequest(m_server.url("/missing"), Request::GET, &missing));
    EXPECT_EQ(Request::kErrorNoResponse, request.syncRequest(m_server.url("/text"), Request::GET, nullptr));

    // The inner server takes a free port and is destroyed at the end of the block, so the number
    // is known but the server behind it is gone and the connection is refused.
    int closedPort = 0;
    {
        httptest::LocalHttpServer gone;
        closedPort = gone.port();
    }
    Response refused;
    EXPECT_EQ(7, request.syncRequest("http://127.0.0.1:" + std::to_string(closedPort) + "/", Request::GET, &refused));
}

TEST_F(HttpRequestTest, PostSendsTheWholeFormBody) {
    Request request;
    Response response;
    const std::string params = "a=1&b=" + std::string(3000, 'x');  // longer than any fixed buffer
    EXPECT_EQ(0, request.syncRequestS(m_server.url("/post"), Request::POST, params.c_str(), &response));
    EXPECT_EQ(params, textOf(response));
    Response empty;
    // A null parameter string still makes a POST, with an empty body that the server echoes as
    // zero bytes.
    EXPECT_EQ(0, request.syncRequestS(m_server.url("/post"), Request::POST, nullptr, &empty));
    EXPECT_EQ(0u, empty.getRawDataSize());
}

TEST_F(HttpRequestTest, AServerThatStallsIsGivenUpAfterTheTransferTimeLimit) {
    Request request;
    Response response;
    const auto begin = std::chrono::steady_clock::now();
    // The handler holds its answer for up to 10 s, so a result before 8 s shows that the client's
    // own limit ended the transfer.
    EXPECT_EQ(28, request.syncRequest(m_server.url("/hold"), Request::GET, &response));  // time-out
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    EXPECT_GE(elapsed, std::chrono::milliseconds(4500));
    EXPECT_LT(elapsed, std::chrono::milliseconds(8000));
    // Wakes the handler now, so it need not sit out the rest of its 10 s.
    m_server.release();
}

}  // namespace
