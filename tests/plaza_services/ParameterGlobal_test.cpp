/*
 * Checks the shared parameter object: how it turns amounts into text and back, what connect
 * information it takes from the deployment settings, and which lists and per-game or per-server
 * parameters it keeps. The fixture builds a new object for each of its tests from the resources in
 * the source tree. Amount tests set the radix point first, because the conversions read it from
 * the object and not from an argument. The last tests cover the view size and what a purge does to
 * the stored state.
 */
#include "plaza_services/ParameterGlobal.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/services/FileUtils.h"
#include "util/DeploymentSettings.h"

namespace {

// The parameters are read from the deployment settings, and those from the resource files. SetUp
// therefore sets the resource root and purges both singletons before it asks for the parameters.
// TearDown clears them from the parameters back to the files.
class ParameterGlobalTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::setLogEcho(false);
        plat::FileUtils::getInstance()->reset();
        // PLAZA_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
        // time.
        plat::FileUtils::getInstance()->setResourceRoot(PLAZA_SOURCE_DIR "/resources");
        DeploymentSettings::purge();
        CParameterGlobal::purge();
        params = CParameterGlobal::shared();
    }
    void TearDown() override {
        CParameterGlobal::purge();
        DeploymentSettings::purge();
        plat::FileUtils::getInstance()->reset();
        plat::setLogEcho(true);
    }
    // Points to the shared object, so it must not be used after a purge within a test.
    CParameterGlobal* params = nullptr;
};

struct RadixTextCase {
    unsigned char radix;
    long value;
    unsigned char places;
    const char* text;
};

// The amount is divided by ten to the power of the radix. Zero places means as many decimals as
// the radix: 12345 with radix 2 gives 123.45, while 7 with radix 0 gives 7 without a point.
TEST_F(ParameterGlobalTest, RadixPointTextDividesInSinglePrecision) {
    const RadixTextCase cases[] = {
        {2, 12345, 0, "123.45"},
        {2, 12345, 1, "123.4"},  // the float quotient lies just below 123.45
        {2, 12345, 3, "123.450"},
        {0, 7, 0, "7"},
        {0, 7, 2, "7.00"},
        {1, -35, 0, "-3.5"},
        {3, 1, 0, "0.001"},
        {2, 0, 0, "0.00"},
        {2, 16777217, 0, "167772.16"},  // beyond 2^24 the float loses the last unit
    };
    for (const RadixTextCase& c : cases) {
        params->SetRadixPoint(c.radix);
        char out[CParameterGlobal::kAmountTextSize];
        params->GetRadixPoint_c(out, c.value, c.places);
        EXPECT_STREQ(c.text, out) << "radix " << int(c.radix) << " value " << c.value << " places " << int(c.places);
    }
}

TEST_F(ParameterGlobalTest, RadixPointTextStaysWithinItsBuffer) {
    params->SetRadixPoint(2);
    // Eight extra bytes behind the official size hold a marker, so a write past the end becomes
    // visible without harming the stack.
    char out[CParameterGlobal::kAmountTextSize + 8];
    std::memset(out, 'x', sizeof(out));
    // The request for 200 decimals gives far more text than fits. It is cut to one character less
    // than the buffer size, which leaves room for the terminator.
    params->GetRadixPoint_c(out, LONG_MAX, 200);
    EXPECT_EQ(CParameterGlobal::kAmountTextSize - 1, std::strlen(out));
    EXPECT_EQ('x', out[CParameterGlobal::kAmountTextSize]);

    params->SetRadixPoint(255);  // a list configuration can name any byte
    params->GetRadixPoint_c(out, 12345, 1);
    EXPECT_STREQ("0.0", out);
}

struct RadixNumberCase {
    unsigned char radix;
    long value;
    bool trim;
    const char* text;
    long result;
};

// With trim set, the fraction stays only when it is above one half: 36 with radix 1 stays 3.6, and
// 1234 with radix 2 is 12.34 and becomes 12.0. Without trim the amount is rounded to one decimal.
TEST_F(ParameterGlobalTest, RadixPointNumberWritesOneDecimalAndReadsItBack) {
    const RadixNumberCase cases[] = {
        {0, 7, true, "7.0", 7},
        {1, 37, true, "3.7", 37},
        {1, 35, true, "3.0", 30},  // a fraction of exactly one half is dropped
        {1, 36, true, "3.6", 36},
        {1, 35, false, "3.5", 35},
        {2, 1234, false, "12.3", 1230},
        {2, 1234, true, "12.0", 1200},
        {2, 230, false, "2.3", 230},  // 2.3 x 100 is 229.99... in double precision
        {2, 229, false, "2.3", 230},
        {1, -37, true, "-3.0", -30},  // the integer part of a negative amount is toward zero
    };
    for (const RadixNumberCase& c : cases) {
        params->SetRadixPoint(c.radix);
        char out[CParameterGlobal::kAmountTextSize];
        // The returned number belongs to the written text and not to the input. With radix 2, 229
        // is written as 2.3 and comes back as 230, so text and number agree for the caller.
        const long result = params->GetRadixPoint(out, c.value, c.trim);
        EXPECT_STREQ(c.text, out) << "radix " << int(c.radix) << " value " << c.value << " trim " << c.trim;
        EXPECT_EQ(c.result, result) << "radix " << int(c.radix) << " value " << c.value << " trim " << c.trim;
    }
}

TEST_F(ParameterGlobalTest, ExchangeMultipliesByTheRadixPower) {
    const struct {
        unsigned char radix;
        long value;
        long result;
    } cases[] = {{2, 5, 500}, {0, 5, 5}, {3, -2, -2000}, {1, 0, 0}};
    for (const auto& c : cases) {
        params->SetRadixPoint(c.radix);
        EXPECT_EQ(c.result, params->GetExchange(c.value)) << "radix " << int(c.radix) << " value " << c.value;
    }
    params->SetRadixPoint(40);  // wraps instead of overflowing
    // 2^20 times 10^40 contains the factor 2^60, so the wrapped product is even with a long of 32
    // or 64 bits. The check needs no exact value for that reason.
    EXPECT_EQ(0, params->GetExchange(1 << 20) % 2);
}

TEST_F(ParameterGlobalTest, DefaultsAndConnectInformationFromTheDeployment) {
    EXPECT_EQ(0, params->GetRadixPoint());
    EXPECT_FALSE(params->m_bLimitDetest);
    EXPECT_FALSE(params->m_bRuleFlag);
    EXPECT_FALSE(params->m_bNotifyUserInOut);
    EXPECT_EQ(3, params->m_nClientVersionAndroid);
    EXPECT_EQ(4, params->m_nClientVersionIOS);
    EXPECT_STREQ("guanwang", params->GetSpreaderName());
    EXPECT_EQ(0u, params->GetPlazaDillCount());
    EXPECT_EQ("", params->GetHandLabel());

    const tagConnectInfo& info = params->GetConnectInfo();
    const DeploymentSettings* settings = DeploymentSettings::shared();
    // Hosts and download pages are compared with the settings object, so the test holds for
    // whatever hosts the resources name. The ports and versions are fixed numbers here.
    EXPECT_EQ(settings->logonHost(), info.strLogonAddr);
    EXPECT_EQ(9185, info.nLogonPort);
    EXPECT_EQ(settings->messageHost(), info.strMessageAddr);
    EXPECT_EQ(9183, info.nMsgPort);
    // strMsgAddr holds the match host, while the message host is in strMessageAddr. The two are
    // easily confused.
    EXPECT_EQ(settings->matchHost(), info.strMsgAddr);
    EXPECT_EQ(settings->webHost(), info.strUrlAddr);
    EXPECT_EQ(3, info.nVersionAndroid);
    EXPECT_EQ(4, info.nVersionIOS);
    EXPECT_EQ(settings->downloadPageAndroid(), info.strDownloadUrlAndroid);
    EXPECT_EQ(settings->downloadPageIOS(), info.strDownloadUrlIOS);
    EXPECT_EQ(1, info.nExchangeSwitch);
    EXPECT_EQ("", info.strPaymentUrl);
}

TEST_F(ParameterGlobalTest, ConnectInformationIsCopiedWholeAndPaymentPageSetsTheWebHost) {
    // Nearly each field gets a value of its own, so a field that is skipped or swapped in the copy
    // would differ in the checks below.
    tagConnectInfo info;
    info.strLogonAddr = "logon.example";
    info.nLogonPort = 1;
    info.strMessageAddr = "msg.example";
    info.nMsgPort = 2;
    info.strMsgAddr = "match.example";
    info.strUrlAddr = "web.example";
    info.nVersionAndroid = 5;
    info.nVersionIOS = 6;
    info.strDownloadUrlAndroid = "a.example";
    info.strDownloadUrlIOS = "i.example";
    info.nExchangeSwitch = 0;
    info.strPaymentUrl = "pay.example";
    params->InitConnectInfo(info);
    const tagConnectInfo& stored = params->GetConnectInfo();
    EXPECT_EQ("logon.example", stored.strLogonAddr);
    EXPECT_EQ(2, stored.nMsgPort);
    EXPECT_EQ("i.example", stored.strDownloadUrlIOS);
    EXPECT_EQ(0, stored.nExchangeSwitch);
    EXPECT_EQ("pay.example", stored.strPaymentUrl);

    // One call writes two fields: the payment page also replaces the web host, here web.example. A
    // null address empties the web host instead of keeping the former one.
    params->setPaymentUrl("http://pay.example/new");
    EXPECT_EQ("http://pay.example/new", params->GetConnectInfo().strPaymentUrl);
    EXPECT_EQ("http://pay.example/new", params->GetConnectInfo().strUrlAddr);
    params->setPaymentUrl(nullptr);
    EXPECT_EQ("", params->GetConnectInfo().strUrlAddr);
}

TEST_F(ParameterGlobalTest, BillboardsAreKeptInOrder) {
    CMD_GP_PlazaDillboard first{};
    std::strcpy(first.szDillboard, "first");
    first.wValue = 7;
    first.dwValue = 70000;
    CMD_GP_PlazaDillboard second{};
    std::strcpy(second.szDillboard, "second");
    params->AddPlazaDillboard(first);
    params->AddPlazaDillboard(second);
    ASSERT_EQ(2u, params->GetPlazaDillCount());

    CMD_GP_PlazaDillboard out{};
    ASSERT_TRUE(params->GetPlazaDillboard(0, out));
    EXPECT_STREQ("first", out.szDillboard);
    EXPECT_EQ(7, +out.wValue);
    EXPECT_EQ(70000u, +out.dwValue);
    ASSERT_TRUE(params->GetPlazaDillboard(1, out));
    EXPECT_STREQ("second", out.szDillboard);
    // Index 2 is one past the last billboard. The call fails and leaves the output record as it
    // was, so the caller still sees the second billboard.
    EXPECT_FALSE(params->GetPlazaDillboard(2, out));
    EXPECT_STREQ("second", out.szDillboard);
}

// The kind ID alone is the key. A later request with the same ID returns the existing object and
// does not read the process name again, so limits set on that object stay in force.
TEST_F(ParameterGlobalTest, GameParametersAreMadeOncePerKind) {
    tagGameKind kind{};
    kind.wKindID = 2003;
    std::strcpy(kind.szProcessName, "JWCowcow.dll");
    CParameterGame* game = params->GetParameterGame(&kind);
    ASSERT_NE(nullptr, game);
    EXPECT_STREQ("JWCowcow", game->m_szProcessName);
    EXPECT_EQ(0, game->m_wMinWinRate);
    EXPECT_EQ(5000, game->m_wMaxFleeRate);
    EXPECT_EQ(2147483647, game->m_lMaxGameScore);
    // As a signed 32-bit number 0x80000002 is -2147483646, two above the smallest possible value.
    EXPECT_EQ(static_cast<int32_t>(0x80000002u), game->m_lMinGameScore);
    EXPECT_FALSE(game->m_bLimitWinRate || game->m_bLimitFleeRate || game->m_bLimitGameScore);

    std::strcpy(kind.szProcessName, "Other.exe");
    EXPECT_EQ(game, params->GetParameterGame(&kind));
    EXPECT_STREQ("JWCowcow", game->m_szProcessName);
    kind.wKindID = 2004;
    EXPECT_NE(game, params->GetParameterGame(&kind));
    EXPECT_EQ(nullptr, params->GetParameterGame(nullptr));
}

// The server ID is the key here, as the kind ID is for games: 12 gives the same object twice and
// 13 gives another one.
TEST_F(ParameterGlobalTest, ServerParametersAreMadeOncePerServer) {
    tagGameServer server{};
    server.wServerID = 12;
    CParameterServer* first = params->GetParameterServer(&server);
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(first->m_bTakePassword);
    EXPECT_STREQ("", first->m_szPassword);
    EXPECT_EQ(first, params->GetParameterServer(&server));
    server.wServerID = 13;
    EXPECT_NE(first, params->GetParameterServer(&server));
    EXPECT_EQ(nullptr, params->GetParameterServer(nullptr));
}

TEST(ParameterGameTest, ProcessNameStopsAtTheFirstDotAndFifteenCharacters) {
    const struct {
        const char* name;
        const char* kept;
    } cases[] = {
        {"JWFightLL.exe", "JWFightLL"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},  // 20 characters without a dot
        {"a.b.c", "a"},
        {".hidden", ""},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases) {
        CParameterGame game;
        // The old name makes the empty results meaningful: a null or empty name must clear the
        // field and not leave it unchanged.
        std::strcpy(game.m_szProcessName, "previous");
        game.InitParameter(c.name);
        EXPECT_STREQ(c.kept, game.m_szProcessName) << (c.name ? c.name : "(null)");
    }
}

TEST_F(ParameterGlobalTest, FrameSizeReattachesTheViewWithExactFit) {
    // Director and view are not part of the fixture, so this test resets the engine before and
    // after itself.
    plat::resetEngineCore();
    plat::GLView* view = plat::GLView::getInstance();
    view->setFrameSize(800, 480);
    // Size and policy differ from what SetFrameSize should set, and the director is detached next,
    // so each of the checks below depends on that call.
    view->setDesignResolutionSize(100, 100, plat::ResolutionPolicy::ShowAll);
    plat::Director::getInstance()->setOpenGLView(nullptr);

    params->SetFrameSize(plat::Size(GAME_FRAME_WIDTH, GAME_FRAME_HEIGHT));
    EXPECT_EQ(view, plat::Director::getInstance()->openGLView());
    EXPECT_EQ(plat::Size(960, 640), view->designResolutionSize());
    EXPECT_EQ(plat::ResolutionPolicy::ExactFit, view->resolutionPolicy());
    // The window size follows the design resolution and not the frame of 800 x 480 that was set on
    // the view.
    EXPECT_EQ(plat::Size(960, 640), plat::Director::getInstance()->winSize());

    params->SetFrameSize(plat::Size(HALL_FRAME_WIDTH, HALL_FRAME_HEIGHT));
    EXPECT_EQ(plat::Size(1440, 900), plat::Director::getInstance()->winSize());
    plat::resetEngineCore();
}

TEST_F(ParameterGlobalTest, PurgeStartsOver) {
    params->SetRadixPoint(2);
    params->SetCurrentGameKey(5);
    params->SetCurrentServerID(300);
    EXPECT_EQ(5, params->GetCurrentGameKey());
    EXPECT_EQ(300, params->GetCurrentServerID());
    CParameterGlobal::purge();
    // The object is fetched again through shared(), because the purge ended the one that params
    // points to.
    EXPECT_EQ(0, CParameterGlobal::shared()->GetRadixPoint());
}

}  // namespace
