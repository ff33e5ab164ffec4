/*
 * Follows a touch from a pixel on the surface to the point a delegate sees. The first test checks
 * the view's mapping alone, on views of its own. The others send finger events to SurfaceTouches,
 * which converts them with the shared view and passes them on through the dispatcher to a logging
 * delegate. Fingers are told apart by id, and an id has to go down before its later events count.
 */
#include "engine/core/SurfaceTouches.h"

#include <string>
#include <vector>

#include "CoreFixture.h"
#include "engine/services/Touch.h"
#include "engine/services/TouchDispatcher.h"

namespace plat::coretest {
namespace {

// One mapping case: a pixel on a surface of size frame, and the point expected under the given
// design size and policy.
struct PolicyCase {
    const char* name;
    Size frame;
    Size design;  // zero: no design resolution
    ResolutionPolicy policy;
    Vec2 framePoint;
    Vec2 designPoint;
};

// Frame pixels have their origin top-left, the engine's points bottom-left.
const PolicyCase kPolicyCases[] = {
    {"exact fit, top-left corner", {720, 450}, {1440, 900}, ResolutionPolicy::ExactFit, {0, 0}, {0, 900}},
    {"exact fit, bottom-right corner", {720, 450}, {1440, 900}, ResolutionPolicy::ExactFit, {720, 450}, {1440, 0}},
    {"exact fit, scales differ", {720, 640}, {960, 640}, ResolutionPolicy::ExactFit, {180, 160}, {240, 480}},
    {"show all, left border edge", {1600, 900}, {1440, 900}, ResolutionPolicy::ShowAll, {80, 0}, {0, 900}},
    {"show all, on the border", {1600, 900}, {1440, 900}, ResolutionPolicy::ShowAll, {40, 450}, {-40, 450}},
    {"show all, right edge", {1600, 900}, {1440, 900}, ResolutionPolicy::ShowAll, {1520, 900}, {1440, 0}},
    // 1.111 scale: the design area is 1000 pixels high, 50 cut off at the top and the bottom.
    {"no border, cropped top", {1600, 900}, {1440, 900}, ResolutionPolicy::NoBorder, {0, 0}, {0, 855}},
    {"no border, centre", {1600, 900}, {1440, 900}, ResolutionPolicy::NoBorder, {800, 450}, {720, 450}},
    {"no design resolution", {800, 600}, {0, 0}, ResolutionPolicy::ExactFit, {10, 20}, {10, 580}},
};

TEST(GLViewFramePointTest, FramePixelsMapToTheDesignAreaThroughThePolicy) {
    for (const PolicyCase& c : kPolicyCases) {
        SCOPED_TRACE(c.name);
        // A new view for each row, so no design size carries over. Without one, only y is flipped:
        // 600 - 20 = 580.
        GLView view;
        view.setFrameSize(c.frame.width, c.frame.height);
        if (c.design.width > 0) view.setDesignResolutionSize(c.design.width, c.design.height, c.policy);
        // With ShowAll at scale 1 the borders are (1600 - 1440) / 2 = 80 wide, so pixel 40 gives
        // -40: points on a border are not clamped. With NoBorder the 50 cropped pixels are 45
        // design units, so the top edge is at 855.
        const Vec2 got = view.framePointToDesign(c.framePoint);
        EXPECT_NEAR(got.x, c.designPoint.x, 0.01);
        EXPECT_NEAR(got.y, c.designPoint.y, 0.01);
    }
}

// Claims every touch and writes down what it saw, as "<phase> <id> <x>,<y>".
class TouchLog : public TouchDelegate {
public:
    bool onTouchBegan(Touch* t) override { return note("began", t); }
    void onTouchMoved(Touch* t) override { note("moved", t); }
    void onTouchEnded(Touch* t) override { note("ended", t); }
    void onTouchCancelled(Touch* t) override { note("cancelled", t); }
    std::vector<std::string> lines;
    Vec2 lastPrevious;
    Vec2 lastStart;

private:
    // The result matters for onTouchBegan, where true claims the touch; the other call-backs
    // ignore it.
    bool note(const char* phase, Touch* t) {
        // The casts cut off fractions, so the tests use pixels that map to whole design units.
        lines.push_back(std::string(phase) + " " + std::to_string(t->id()) + " " +
                        std::to_string(static_cast<int>(t->location().x)) + "," +
                        std::to_string(static_cast<int>(t->location().y)));
        lastPrevious = t->previousLocation();
        lastStart = t->startLocation();
        return true;
    }
};

class SurfaceTouchesTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // A half-size surface: every frame pixel is two design units.
        GLView::getInstance()->setFrameSize(720, 450);
        TouchDispatcher::getInstance()->addTargetedDelegate(&log, 0, true);
    }
    void TearDown() override {
        // The dispatcher was given the address of a member of this fixture, so the delegate has to
        // be taken out before the fixture is destroyed.
        TouchDispatcher::getInstance()->removeDelegate(&log);
        CoreTest::TearDown();
    }
    static SurfaceTouches& touches() { return *SurfaceTouches::getInstance(); }
    TouchLog log;
};

TEST_F(SurfaceTouchesTest, AFingerReachesTheDelegatesInDesignCoordinatesFromDownToUp) {
    // x doubles to 200, and y is flipped after doubling: 900 - 100 = 800.
    touches().began(3, {100, 50});
    touches().moved(3, {110, 60});
    // After a single move, both the previous and the start location are still the point where the
    // finger went down.
    EXPECT_EQ(log.lastPrevious, Vec2(200, 800));
    EXPECT_EQ(log.lastStart, Vec2(200, 800));
    touches().ended(3, {120, 60});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 3 200,800", "moved 3 220,780", "ended 3 240,780"}));
    EXPECT_EQ(touches().downCount(), 0u);
}

TEST_F(SurfaceTouchesTest, FingersAreKeptApartAndStrayEventsAreDropped) {
    touches().moved(1, {10, 10});  // never went down
    touches().ended(1, {10, 10});
    EXPECT_TRUE(log.lines.empty());

    touches().began(1, {0, 0});
    touches().began(2, {720, 450});
    touches().ended(1, {0, 0});
    touches().began(2, {360, 225});  // down again without an up: the first one is cancelled
    EXPECT_EQ(touches().downCount(), 1u);
    // No position is passed, so the delegate gets the last known one, (720, 450). The second
    // cancel finds no finger and is dropped.
    touches().cancelled(2);
    touches().cancelled(2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 1 0,900", "began 2 1440,0", "ended 1 0,900",
                                                   "cancelled 2 1440,0", "began 2 720,450", "cancelled 2 720,450"}));
    EXPECT_EQ(touches().downCount(), 0u);
}

TEST_F(SurfaceTouchesTest, TheDesignResolutionInForceAtEachEventIsTheOneUsed) {
    touches().began(1, {360, 225});
    // The game tables switch to 960 x 640 at run time.
    GLView::getInstance()->setDesignResolutionSize(960, 640, ResolutionPolicy::ExactFit);
    // The same pixel gives another point, as each event is converted when it arrives: 360 * 960 /
    // 720 = 480 and 640 - 225 * 640 / 450 = 320.
    touches().ended(1, {360, 225});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"began 1 720,450", "ended 1 480,320"}));
}

}  // namespace
}  // namespace plat::coretest
