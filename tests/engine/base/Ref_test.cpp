/*
 * Checks deferred release through the autorelease pool, the parsing of points, sizes and
 * rectangles from text, and the capture of log lines. Each Tracked object adds one to a counter
 * owned by the test when it is destroyed, so the counter has to outlive the object.
 */
#include "engine/base/Ref.h"
#include "engine/base/Log.h"
#include "engine/base/Types.h"

#include <gtest/gtest.h>

namespace {

struct Tracked : plat::Ref {
    explicit Tracked(int* deaths) : m_deaths(deaths) {}
    ~Tracked() override { ++*m_deaths; }
    int* m_deaths;
};

TEST(Ref, AutoreleasedObjectDiesAtDrainUnlessRetained) {
    int deaths = 0;
    auto* kept = new Tracked(&deaths);
    kept->autorelease();
    kept->retain();
    auto* dropped = new Tracked(&deaths);
    dropped->autorelease();
    plat::AutoreleasePool::instance().drain();
    // Retain took kept from 1 to 2 and the drain brought it back to 1; dropped went from 1 to 0.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(kept->refCount(), 1u);
    kept->release();
    EXPECT_EQ(deaths, 2);
}

TEST(Types, TextFormsParseAndMalformedGiveZero) {
    EXPECT_EQ(plat::pointFromString("{12.5, -3}"), plat::Vec2(12.5f, -3));
    EXPECT_EQ(plat::sizeFromString("{100,40}"), plat::Size(100, 40));
    EXPECT_EQ(plat::rectFromString("{{1,2},{3,4}}"), plat::Rect(1, 2, 3, 4));
    EXPECT_EQ(plat::pointFromString("12,3"), plat::Vec2());
    EXPECT_EQ(plat::rectFromString("{{1,2},{3}}"), plat::Rect());
}

TEST(Log, CaptureSeesFormattedLinesAndFailedAssertions) {
    plat::setLogEcho(false);
    plat::LogCapture capture;
    plat::log("CSocketEngine::send mainid = %d subid = %d", 1, 3);
    EXPECT_TRUE(plat::assertLog(true, "src", "fn", "never logged"));
    EXPECT_FALSE(plat::assertLog(false, "plazz/MTNotifcation", "LOGON", "null object"));
    // The passing assertion logs nothing, so the two lines are the log call and the failed
    // assertion.
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], "CSocketEngine::send mainid = 1 subid = 3");
    EXPECT_TRUE(capture.contains("plazz/MTNotifcation"));
    plat::setLogEcho(true);
}

}  // namespace
