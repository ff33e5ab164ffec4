/*
 * Checks how a nine-slice sprite is created, sized and cut into textured quads. The drawing tests
 * give a sprite a frame and usually a preferred size, then compare the draw commands it emits with
 * rectangles worked out by hand. quads() reduces those commands to pairs of destination and
 * source, and has() searches for one pair, so the order in which the slices are emitted does not
 * matter. The rotated-frame case reads the raw commands instead, because a Quad does not carry the
 * rotation flag.
 */
#include "engine/ui/Scale9Sprite.h"

#include "WidgetStage.h"

namespace plat::uitest {
namespace {

using Scale9SpriteTest = WidgetStage;

// dst is in node space, where y grows upwards; src is in sheet pixels, where y grows downwards.
// The top image row therefore has the smallest src y and the largest dst y.
struct Quad {
    Rect dst, src;
};

// The checks inside are non-fatal: a command of the wrong kind or texture fails the test but is
// still collected, so it also counts in the callers' size checks.
std::vector<Quad> quads(const Scale9Sprite* sprite) {
    std::vector<Quad> found;
    for (const DrawCommand& c : ownCommands(sprite)) {
        EXPECT_EQ(c.kind, DrawCommand::Kind::TexturedQuad);
        EXPECT_EQ(c.texture, sprite->texture());
        found.push_back({c.rect, c.source});
    }
    return found;
}

bool has(const std::vector<Quad>& found, const Quad& want) {
    for (const Quad& q : found)
        if (q.dst == want.dst && q.src == want.src) return true;
    return false;
}

TEST_F(Scale9SpriteTest, MadeFromAFrameAFrameNameOrAnImageFileAndEmptyWhenMissing) {
    SpriteFrame* frame = addFrame("panel.png", Rect(100, 50, 60, 40));
    TextureCache::getInstance()->registerVirtual("vm_plaza/bg_dialog.png", 300, 200);

    // The insets name the stretchable middle, not the borders: x 10 plus width 40 in a 60 wide
    // frame leaves 10 on each side, and y 8 plus height 24 in 40 leaves 8 above and below.
    Scale9Sprite* byFrame = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 8, 40, 24));
    Scale9Sprite* byName = Scale9Sprite::createWithSpriteFrameName("panel.png", Rect(10, 8, 40, 24));
    // The first rectangle selects a part of the 300 x 200 image, so the original size is 120 x 80
    // and not that of the whole file.
    Scale9Sprite* byFile = Scale9Sprite::create("vm_plaza/bg_dialog.png", Rect(0, 0, 120, 80), Rect(20, 20, 80, 40));
    for (Scale9Sprite* sprite : {byFrame, byName}) {
        EXPECT_EQ(sprite->spriteFrame(), frame);
        EXPECT_EQ(sprite->getContentSize(), Size(60, 40));
        EXPECT_EQ(sprite->capInsets(), Rect(10, 8, 40, 24));
    }
    EXPECT_EQ(byFile->spriteFrameName(), "vm_plaza/bg_dialog.png");
    EXPECT_EQ(byFile->originalSize(), Size(120, 80));
    byName->setTag(3);
    EXPECT_EQ(stage().dump(byName), "Scale9Sprite tag=3 z=0 pos=(0,0) size=60x40 frame=\"panel.png\"\n");

    Scale9Sprite* empty = Scale9Sprite::create();
    Scale9Sprite* missing = Scale9Sprite::createWithSpriteFrameName("no_such.png", Rect(1, 1, 1, 1));
    for (Scale9Sprite* sprite : {empty, missing}) {
        // A missing name still yields a sprite, just without a picture, so callers can use the
        // result without a null check.
        ASSERT_NE(sprite, nullptr);
        EXPECT_TRUE(sprite->isEmpty());
        EXPECT_EQ(sprite->getContentSize(), Size());
        EXPECT_TRUE(ownCommands(sprite).empty());
    }
    EXPECT_TRUE(stage().log().contains("no_such.png"));
    // An empty one still takes a size (an edit box's background).
    empty->setPreferredSize(Size(250, 56));
    EXPECT_EQ(empty->getContentSize(), Size(250, 56));
}

TEST_F(Scale9SpriteTest, CornersKeepTheirSizeEdgesAndMiddleStretch) {
    SpriteFrame* frame = addFrame("panel.png", Rect(100, 50, 60, 40));
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 8, 40, 24));
    sprite->setPreferredSize(Size(200, 100));
    EXPECT_EQ(sprite->preferredSize(), Size(200, 100));

    const std::vector<Quad> found = quads(sprite);
    ASSERT_EQ(found.size(), 9u);
    // Image columns 10 | 40 | 10 and rows 8 | 24 | 8 (top to bottom) over 200 x 100 (node
    // space, bottom-left origin): the top image row is drawn at y 92.
    const float srcX[3] = {100, 110, 150}, srcW[3] = {10, 40, 10};
    const float srcY[3] = {50, 58, 82}, srcH[3] = {8, 24, 8};
    // The caps keep their 10 points, so the middle gets 200 - 10 - 10 = 180 and the right cap
    // starts at 190.
    const float dstX[3] = {0, 10, 190}, dstW[3] = {10, 180, 10};
    // Rows are listed in image order, top first, so y runs downwards: 100 - 8 = 92 for the top
    // caps, then the 84 high middle from 8, then 0.
    const float dstY[3] = {92, 8, 0}, dstH[3] = {8, 84, 8};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            EXPECT_TRUE(has(found, {Rect(dstX[col], dstY[row], dstW[col], dstH[row]),
                                    Rect(srcX[col], srcY[row], srcW[col], srcH[row])}))
                << "row " << row << " col " << col;
}

TEST_F(Scale9SpriteTest, SmallerThanItsCapsTheCapsShrinkAndTheMiddleGoes) {
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(addFrame("panel.png", 60, 40), Rect(10, 8, 40, 24));
    // The side caps want 10 + 10 = 20 points but get 10, so they shrink to 5 each. The height of
    // 100 still exceeds 8 + 8, so all three rows stay and 2 columns x 3 rows give 6 quads.
    sprite->setPreferredSize(Size(10, 100));
    const std::vector<Quad> found = quads(sprite);
    ASSERT_EQ(found.size(), 6u);  // no middle column
    for (const Quad& q : found) {
        EXPECT_GE(q.dst.minX(), 0);
        EXPECT_LE(q.dst.maxX(), 10);
        EXPECT_EQ(q.dst.size.width, 5);
    }
}

TEST_F(Scale9SpriteTest, NoInsetsTakeTheMiddleThirdAndRotatedFramesAreCutInTheirSheet) {
    Scale9Sprite* plain = Scale9Sprite::createWithSpriteFrame(addFrame("square.png", 90, 30));
    plain->setPreferredSize(Size(300, 30));
    // Thirds of 90 x 30 are 30 and 10. At 300 wide the middle column is 300 - 60 = 240, and the
    // bottom row at y 0 comes from image rows 20 to 30.
    EXPECT_TRUE(has(quads(plain), {Rect(30, 0, 240, 10), Rect(30, 20, 30, 10)}));

    // Stored turned clockwise: the 60 x 40 image occupies 40 x 60 of the sheet at (200, 0);
    // its top-left corner slice lies at the region's top-right.
    Scale9Sprite* turned = Scale9Sprite::createWithSpriteFrame(addFrame("turned.png", Rect(200, 0, 60, 40), true),
                                                               Rect(10, 8, 40, 24));
    const std::vector<DrawCommand> commands = ownCommands(turned);
    ASSERT_EQ(commands.size(), 9u);
    // Starts as false so that the test also fails when no slice is drawn in the top-left corner.
    bool corner = false;
    for (const DrawCommand& c : commands) {
        EXPECT_TRUE(c.sourceRotated);
        // The corner is drawn at y 40 - 8 = 32. In the sheet it starts at x 200 + 40 - 8 = 232;
        // the source keeps the unturned size 10 x 8 although, turned, it covers 8 x 10 sheet
        // pixels.
        if (c.rect == Rect(0, 32, 10, 8)) corner = c.source == Rect(232, 0, 10, 8);
    }
    EXPECT_TRUE(corner);
}

}  // namespace
}  // namespace plat::uitest
