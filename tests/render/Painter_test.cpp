/*
 * Paints hand-built draw lists into a small picture and checks single pixels or counts of them,
 * without a stage or scene. Most tests fill a DrawList, pass it to paint, which starts from opaque
 * black, and read the result with pixel and near from the fixture header. Two tests drive the
 * Painter themselves, one to paint two lists in a row and one to start from a transparent ground.
 * World coordinates have their origin at the bottom left.
 */
#include <vector>

#include "RenderFixture.h"
#include "engine/core/DrawList.h"
#include "render/Painter.h"

namespace plat::rendertest {
namespace {

constexpr int kW = 40, kH = 40;

// Sets the translation alone; the rest of the transform and the colour keep their defaults.
DrawState at(float x, float y) {
    DrawState state;
    state.toWorld.tx = x;
    state.toWorld.ty = y;
    return state;
}

// The tolerance is 0, so blended edge pixels do not count and the sums can be compared exactly
// with areas.
int countColoured(const render::Picture& picture, const Rgba& colour) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) count += near(pixel(picture, x, y), colour, 0);
    return count;
}

render::Picture paint(const DrawList& list) {
    render::Painter painter(kW, kH);
    painter.clear(Color4B(0, 0, 0, 255));
    painter.paint(list);
    return painter.picture();
}

TEST(PainterTest, ClipsNestIntersectAndEndWithTheirPop) {
    DrawList list;
    list.pushClip(at(0, 0), Rect(0, 0, 20, 20));
    list.pushClip(at(10, 10), Rect(0, 0, 20, 20));  // intersected: [10, 20) x [10, 20)
    // The red fill covers the whole picture, but the two clips leave 10 x 10 of it, hence the 100
    // pixels expected below.
    list.solidRect(at(0, 0), Rect(0, 0, kW, kH), Color4B(255, 0, 0, 255));
    list.popClip();
    // After one pop the outer clip still holds, so the strip 5 wide is cut from 40 to 20 in
    // height.
    list.solidRect(at(0, 0), Rect(0, 0, 5, kH), Color4B(0, 255, 0, 255));  // the outer clip only
    list.popClip();
    list.popClip();  // one too many: ignored
    list.solidRect(at(30, 30), Rect(0, 0, 10, 10), Color4B(0, 0, 255, 255));  // unclipped
    const render::Picture picture = paint(list);
    EXPECT_EQ(countColoured(picture, kRed), 100);
    EXPECT_PRED3(near, pixel(picture, 15, 15), kRed, 0);
    EXPECT_PRED3(near, pixel(picture, 25, 15), kBlack, 0);
    EXPECT_EQ(countColoured(picture, kGreen), 5 * 20);
    EXPECT_EQ(countColoured(picture, kBlue), 100);
}

TEST(PainterTest, AClipLeftOpenEndsWithTheList) {
    DrawList first;
    first.pushClip(at(0, 0), Rect(0, 0, 10, 10));
    render::Painter painter(kW, kH);
    painter.clear(Color4B(0, 0, 0, 255));
    painter.paint(first);
    DrawList second;
    second.solidRect(at(0, 0), Rect(0, 0, kW, kH), Color4B(255, 0, 0, 255));
    // The same painter goes on without a clear. If the open clip of the first list survived, just
    // 10 x 10 pixels would be red instead of all 1600.
    painter.paint(second);
    EXPECT_EQ(countColoured(painter.picture(), kRed), kW * kH);
}

TEST(PainterTest, ARotatedClipClipsToTheRotatedRectangle) {
    DrawState turned = at(20, 20);
    turned.toWorld.a = turned.toWorld.d = 0.70710678f;  // 45 degrees
    turned.toWorld.b = 0.70710678f;
    turned.toWorld.c = -0.70710678f;
    DrawList list;
    // The square of half side 10 becomes a diamond reaching 14.1 from (20, 20) along the axes.
    // Pixel (20, 31) is inside although the unturned square ends at 30; (28, 28) was inside the
    // square, but 8 + 8 = 16 is beyond 14.1.
    list.pushClip(turned, Rect(-10, -10, 20, 20));
    list.solidRect(at(0, 0), Rect(0, 0, kW, kH), Color4B(255, 255, 255, 255));
    list.popClip();
    const render::Picture picture = paint(list);
    EXPECT_PRED3(near, pixel(picture, 20, 31), kWhite, 0) << "a tip of the diamond";
    EXPECT_PRED3(near, pixel(picture, 28, 28), kBlack, 0) << "an old corner";
}

TEST(PainterTest, HalfTransparentFillsBlendAndTheResultIsStraightAlpha) {
    DrawList list;
    list.solidRect(at(0, 0), Rect(0, 0, kW, kH), Color4B(0, 0, 255, 128));
    render::Painter painter(kW, kH);
    // The ground is fully transparent here, so the result keeps the fill's own alpha: blue stays
    // 255 beside alpha 128. Premultiplied output would give 128 for both.
    painter.clear(Color4B(0, 0, 0, 0));
    painter.paint(list);
    EXPECT_PRED3(near, pixel(painter.picture(), 5, 5), (Rgba{0, 0, 255, 128}), 1)
        << pixel(painter.picture(), 5, 5);
}

TEST(PainterTest, TextCommandsDrawInTheirColourInsideTheirBox) {
    DrawList list;
    TextStyle style;
    style.fontSize = 16;
    DrawState red = at(0, 0);
    red.color = Color3B(255, 0, 0);
    list.text(red, Rect(4, 4, 32, 32), "\xE6\xB5\x8B", style);  // 测
    const render::Picture picture = paint(list);
    int reddish = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgba p = pixel(picture, x, y);
            EXPECT_EQ(p.g, 0);
            // Faint edge pixels are passed over; the clearly red ones must lie in the 32 x 32 box.
            if (p.r > 100) {
                ++reddish;
                EXPECT_TRUE(x >= 4 && x < 36 && y >= 4 && y < 36) << x << "," << y;
            }
        }
    // Without this count the test would also pass if no glyph were drawn.
    EXPECT_GT(reddish, 20);
}

TEST(PainterTest, ALabelOfSetDimensionsShowsNoTextBeyondThem) {
    DrawList list;
    TextStyle style;
    style.fontSize = 16;
    style.dimensions = Size(12, 20);  // one character wide
    style.hAlignment = TextHAlignment::Left;
    // Three characters are given to a box one character wide, so the text needs more room than it
    // may use.
    list.text(at(0, 0), Rect(4, 4, 12, 20), "\xE6\xB5\x8B\xE6\xB5\x8B\xE6\xB5\x8B", style);
    const render::Picture picture = paint(list);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (pixel(picture, x, y).r > 0) {
                // The limit is stricter than in the test above: any trace of red outside columns 4
                // to 15 or rows 4 to 23 fails.
                EXPECT_TRUE(x >= 4 && x < 16 && y >= 4 && y < 24) << x << "," << y;
            }
}

}  // namespace
}  // namespace plat::rendertest
