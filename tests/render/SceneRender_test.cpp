/*
 * Renders whole scenes of sprites, labels, menus and transitions and compares chosen pixels with
 * values worked out by hand. A test writes small images into the fixture's resource folder, builds
 * nodes under the running scene, calls renderRunningScene and reads the picture. The window is 100
 * x 100 with the design resolution equal to it, so node positions are pixel positions unless a
 * test changes the view. Image functions count y from the top, while pixel counts it from the
 * bottom.
 */
#include <fstream>
#include <iterator>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Transition.h"
#include "engine/services/ImageDecode.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace plat::rendertest {
namespace {

using SceneRenderTest = RenderFixture;

Rgba solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Rgba{r, g, b, a}; }

// Left half red, right half blue; top row band green (rows 0..3) to tell up from down.
Rgba quarters(int x, int y, int w) {
    if (y < 4) return kGreen;
    return x < w / 2 ? kRed : kBlue;
}

TEST_F(SceneRenderTest, HalfTransparentWhiteSpriteOverARedLayerBlends) {
    // At alpha 128 white adds about 128 to green and blue, while red stays at 255, which gives the
    // (255, 128, 128) expected below.
    addPng("white.png", 20, 20, [](int, int) { return solid(255, 255, 255, 128); });
    scene()->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Sprite* sprite = Sprite::create("white.png");
    sprite->setPosition(50, 50);
    scene()->addChild(sprite);
    const render::Picture picture = render::renderRunningScene();
    ASSERT_EQ(picture.width, kSide);
    EXPECT_PRED3(near, pixel(picture, 50, 50), solid(255, 128, 128), 3) << pixel(picture, 50, 50);
    EXPECT_PRED3(near, pixel(picture, 10, 10), kRed, 0) << "outside the sprite";
}

TEST_F(SceneRenderTest, ARotatedSpriteCoversTheRotatedCorners) {
    addPng("white.png", 40, 40, [](int, int) { return kWhite; });
    Sprite* sprite = Sprite::create("white.png");
    sprite->setPosition(50, 50);
    sprite->setRotation(45);
    scene()->addChild(sprite);
    const render::Picture picture = render::renderRunningScene();
    // The diamond reaches 28 units from the centre on the axes but not into the old corners.
    for (const auto& p : std::vector<std::pair<int, int>>{{50, 76}, {50, 24}, {24, 50}, {76, 50}})
        EXPECT_PRED3(near, pixel(picture, p.first, p.second), kWhite, 10) << p.first << "," << p.second;
    // These points lie 18 from the centre on both axes: inside the unturned square, which reaches
    // 20, but outside the diamond, because 18 + 18 = 36 is more than 28.
    for (const auto& p : std::vector<std::pair<int, int>>{{68, 68}, {32, 32}, {68, 32}, {32, 68}})
        EXPECT_PRED3(near, pixel(picture, p.first, p.second), kBlack, 10) << p.first << "," << p.second;
}

TEST_F(SceneRenderTest, AFrameStoredRotatedInItsSheetDrawsUpright) {
    // A 20 x 10 frame stored turned clockwise as a 10 x 20 region at (5, 3) of the sheet.
    const int fw = 20, fh = 10, rx = 5, ry = 3;
    addPng("sheet.png", 32, 32, [&](int x, int y) {
        const int sx = x - rx, sy = y - ry;
        // The stored region is 10 wide and 20 high, the frame's sides exchanged. Everything around
        // it is yellow, so a sample taken from outside is easy to see.
        if (sx < 0 || sy < 0 || sx >= fh || sy >= fw) return solid(255, 255, 0);  // neighbours
        // For example, stored (9, 0) holds the frame's (0, 0), its top left corner, and stored (0,
        // 0) holds (0, 9), its bottom left: the frame's top edge runs down the right side of the
        // region.
        return quarters(sy, fh - 1 - sx, fw);  // stored (sx, sy) holds the frame's (sy, fh-1-sx)
    });
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    // The rectangle takes the upright size 20 x 10 although the region is stored as 10 x 20; the
    // flag says that it is turned.
    auto* frame = new SpriteFrame(sheet, Rect(rx, ry, fw, fh), true);
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    // new leaves the test with a reference of its own, which it gives up once the sprite has been
    // made from the frame.
    frame->release();
    sprite->setScale(2);
    sprite->setPosition(50, 50);
    scene()->addChild(sprite);
    // The content size is that of the upright frame, before the scale of 2.
    ASSERT_EQ(sprite->getContentSize(), Size(20, 10));
    const render::Picture picture = render::renderRunningScene();
    // Drawn 40 x 20 from (30, 40): red left, blue right, green along the top.
    EXPECT_PRED3(near, pixel(picture, 34, 44), kRed, 10) << pixel(picture, 34, 44);
    // At scale 2, pixel 65 is about 17 frame columns from the left edge at 30, in the blue half,
    // and row 44 is far enough below the top at 60 to miss the green band.
    EXPECT_PRED3(near, pixel(picture, 65, 44), kBlue, 10) << pixel(picture, 65, 44);
    EXPECT_PRED3(near, pixel(picture, 50, 58), kGreen, 10) << pixel(picture, 50, 58);
    // The yellow neighbours in the sheet do not bleed into the edges.
    EXPECT_LT(pixel(picture, 34, 40).g, 20) << pixel(picture, 34, 40);
    EXPECT_LT(pixel(picture, 65, 40).g, 20) << pixel(picture, 65, 40);
    EXPECT_LT(pixel(picture, 50, 59).r, 20) << pixel(picture, 50, 59);
    EXPECT_PRED3(near, pixel(picture, 50, 62), kBlack, 0) << "nothing outside";
}

TEST_F(SceneRenderTest, ATrimmedFrameDrawsAtItsOffsetInsideItsOriginalSize) {
    addPng("red.png", 20, 20, [](int, int) { return kRed; });
    Texture2D* texture = TextureCache::getInstance()->addImage("red.png");
    // The image is 20 x 20 and its centre is moved by (5, 5) from that of the 40 x 40 box, so with
    // the box centred on 50 the image is centred on 55.
    auto* frame = new SpriteFrame(texture, Rect(0, 0, 20, 20), false, Vec2(5, 5), Size(40, 40));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    frame->release();
    sprite->setPosition(50, 50);  // the 40 x 40 box spans 30..70; the image 45..65
    scene()->addChild(sprite);
    const render::Picture picture = render::renderRunningScene();
    EXPECT_PRED3(near, pixel(picture, 46, 46), kRed, 0);
    EXPECT_PRED3(near, pixel(picture, 64, 64), kRed, 0);
    // Pixels 43 and 66 are inside the box but on either side of the image, so a picture stretched
    // to the box or centred in it would fail here.
    EXPECT_PRED3(near, pixel(picture, 43, 50), kBlack, 0);
    EXPECT_PRED3(near, pixel(picture, 66, 50), kBlack, 0);
}

TEST_F(SceneRenderTest, FlipsMirrorTheImageInsideItsBox) {
    addPng("q.png", 20, 20, [](int x, int y) { return quarters(x, y, 20); });
    struct Case {
        bool flipX, flipY;
        Rgba left, topMiddle;
    };
    // The last column is read at x 44, left of the middle. Flipped vertically, the green band
    // moves to the bottom and the top shows the half that is now on the left: red, or blue when x
    // is flipped as well.
    for (const Case& c : std::vector<Case>{{false, false, kRed, kGreen},
                                           {true, false, kBlue, kGreen},
                                           {false, true, kRed, kRed},
                                           {true, true, kBlue, kBlue}}) {
        SCOPED_TRACE(::testing::Message() << c.flipX << c.flipY);
        scene()->removeAllChildren();
        Sprite* sprite = Sprite::create("q.png");
        sprite->setFlipX(c.flipX);
        sprite->setFlipY(c.flipY);
        sprite->setPosition(50, 50);
        scene()->addChild(sprite);
        const render::Picture picture = render::renderRunningScene();
        // This row is near the middle of the image, outside the green band whichever way it is
        // flipped, so it tests the horizontal flip alone.
        EXPECT_PRED3(near, pixel(picture, 42, 50), c.left, 10) << pixel(picture, 42, 50);
        // 3 rows below the top edge (59): inside the green band unless flipped vertically.
        EXPECT_PRED3(near, pixel(picture, 44, 58), c.topMiddle, 10) << pixel(picture, 44, 58);
    }
}

TEST_F(SceneRenderTest, ChildrenBelowZeroDrawUnderTheirParent) {
    addPng("white.png", 20, 20, [](int, int) { return kWhite; });
    addPng("red.png", 20, 20, [](int, int) { return kRed; });
    for (int z : {-1, 1}) {
        SCOPED_TRACE(z);
        scene()->removeAllChildren();
        Sprite* parent = Sprite::create("white.png");
        parent->setPosition(50, 50);
        Sprite* child = Sprite::create("red.png");
        // The position counts from the parent's lower left corner at (40, 40), so the child is
        // centred on (60, 50) and spans 50 to 70 across, while the parent ends at 60.
        child->setPosition(20, 10);  // covers the parent's right half and beyond
        parent->addChild(child, z);
        scene()->addChild(parent);
        const render::Picture picture = render::renderRunningScene();
        // Pixel 55 lies in both sprites, so the order of z decides its colour; pixel 65 belongs to
        // the child alone and is red in both cases.
        EXPECT_PRED3(near, pixel(picture, 55, 50), z < 0 ? kWhite : kRed, 0) << "where they overlap";
        EXPECT_PRED3(near, pixel(picture, 65, 50), kRed, 0) << "the child beside its parent";
    }
}

TEST_F(SceneRenderTest, OpacityAndColourCascadeOnlyThroughNodesThatCascade) {
    addPng("white.png", 20, 20, [](int, int) { return kWhite; });
    struct Case {
        bool cascade;
        Rgba expected;
    };
    // With cascading, white times the group's blue gives (0, 0, 255), and opacity 128 over black
    // halves that to 128. Without it the group's settings stop at the group and the sprite stays
    // white.
    for (const Case& c : std::vector<Case>{{true, solid(0, 0, 128)}, {false, kWhite}}) {
        SCOPED_TRACE(c.cascade);
        scene()->removeAllChildren();
        Node* group = Node::create();
        group->setOpacity(128);
        group->setColor(Color3B(0, 0, 255));
        group->setCascadeOpacityEnabled(c.cascade);
        group->setCascadeColorEnabled(c.cascade);
        Sprite* sprite = Sprite::create("white.png");
        sprite->setPosition(50, 50);
        group->addChild(sprite);
        scene()->addChild(group);
        const render::Picture picture = render::renderRunningScene();
        EXPECT_PRED3(near, pixel(picture, 50, 50), c.expected, 2) << pixel(picture, 50, 50);
    }
}

TEST_F(SceneRenderTest, AFadingMenuFadesItsLabelItems) {
    scene()->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    LabelTTF* label = LabelTTF::create("\xE7\xA1\xAE", "", 40);
    label->setColor(Color3B(0, 0, 0));
    // The null pointer ends the variable list of items.
    Menu* menu = Menu::create(MenuItemLabel::create(label), nullptr);
    menu->setPosition(50, 50);
    // The opacity is set on the menu alone, so it has to pass through the item to the label. Black
    // text on white would otherwise leave a dark pixel somewhere.
    menu->setOpacity(0);
    scene()->addChild(menu);
    const render::Picture picture = render::renderRunningScene();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) ASSERT_PRED3(near, pixel(picture, x, y), kWhite, 0) << x << "," << y;
}

// The box of a label in world cells: [x0, x1) x [y0, y1).
struct Box {
    int x0, y0, x1, y1;
    // A positive margin widens the box by that many cells on each side; the upper bounds stay
    // exclusive.
    bool contains(int x, int y, int margin) const {
        return x >= x0 - margin && x < x1 + margin && y >= y0 - margin && y < y1 + margin;
    }
};

TEST_F(SceneRenderTest, ACjkLabelDrawsDarkPixelsInsideItsBoxAndNoneOutside) {
    scene()->addChild(LayerColor::create(Color4B(255, 255, 255, 255)));
    LabelTTF* label = LabelTTF::create("\xE7\x99\xBB\xE5\xBD\x95", "", 20);  // 登录
    label->setColor(Color3B(0, 0, 0));
    label->setPosition(50, 50);
    scene()->addChild(label);
    const Rect r = label->worldBoundingBox();
    // The lower bounds are cut down and the upper ones raised, so cells that the label touches in
    // part count as inside: 30.4 to 69.6 becomes 30 to 70.
    const Box box{int(r.origin.x), int(r.origin.y), int(r.origin.x + r.size.width + 0.999f),
                  int(r.origin.y + r.size.height + 0.999f)};
    const render::Picture picture = render::renderRunningScene();
    int darkInside = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const bool dark = pixel(picture, x, y).r < 100;
            if (box.contains(x, y, 0)) {
                darkInside += dark;
            } else if (!box.contains(x, y, 1)) {
                // Cells in the one-wide ring around the box are tested neither way, which leaves
                // room for soft glyph edges.
                EXPECT_FALSE(dark) << "dark outside the box at " << x << "," << y;
            }
        }
    // Proves that the text was drawn at all; an empty label would pass the check for outside
    // pixels.
    EXPECT_GT(darkInside, 40);
}

TEST_F(SceneRenderTest, NumberLabelsDrawOneGlyphPerCharacter) {
    // Ten 4 x 6 glyphs from '0' in one row; glyph k is grey level 20 * k + 10.
    addPng("digits.png", 40, 6, [](int x, int) {
        const auto v = static_cast<uint8_t>(20 * (x / 4) + 10);
        return solid(v, v, v);
    });
    // Characters are counted from '0', so '9' takes the glyph starting at image column 36, with
    // grey 20 * 9 + 10 = 190.
    LabelAtlas* label = LabelAtlas::create("905", "digits.png", 4, 6, '0');
    label->setPosition(10, 10);
    scene()->addChild(label);
    const render::Picture picture = render::renderRunningScene();
    // Glyphs are 4 wide from x 10, so 11, 15 and 19 each fall in the second column of the
    // characters 9, 0 and 5, with greys 190, 10 and 110.
    EXPECT_PRED3(near, pixel(picture, 11, 12), solid(190, 190, 190), 2);
    EXPECT_PRED3(near, pixel(picture, 15, 12), solid(10, 10, 10), 2);
    EXPECT_PRED3(near, pixel(picture, 19, 12), solid(110, 110, 110), 2);
}

TEST_F(SceneRenderTest, ATextureWithoutPixelsShowsAGreyPlaceholder) {
    // Registers a size without image data, so the sprite can be laid out but has nothing to
    // decode.
    Texture2D* texture = TextureCache::getInstance()->registerVirtual("missing.png", 20, 20);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(50, 50);
    scene()->addChild(sprite);
    const render::Picture picture = render::renderRunningScene();
    EXPECT_PRED3(near, pixel(picture, 50, 50), solid(150, 150, 150), 2);
    // The sprite spans 40 to 60, so x 40 is its left edge. The wide tolerance still tells the dark
    // outline from the fill of 150.
    EXPECT_PRED3(near, pixel(picture, 40, 50), solid(70, 70, 70), 40) << "the outline: " << pixel(picture, 40, 50);
}

TEST_F(SceneRenderTest, TexturesDecodeOnlyWhenFirstDrawn) {
    addFile("sheet.pvr.ccz", testsupport::pvrCczBytes(8, 8, [](int, int) { return solid(0, 200, 0); }));
    Sprite* sprite = Sprite::create("sheet.pvr.ccz");
    ASSERT_EQ(sprite->getContentSize(), Size(8, 8)) << "the size comes from the container's header";
    // Creating the sprite and asking its size must not decode; the render below is what does it.
    EXPECT_FALSE(sprite->getTexture()->hasDecodedPixels());
    sprite->setPosition(50, 50);
    scene()->addChild(sprite);
    const render::Picture picture = render::renderRunningScene();
    EXPECT_TRUE(sprite->getTexture()->hasDecodedPixels());
    EXPECT_PRED3(near, pixel(picture, 50, 50), solid(0, 200, 0), 1);

    stage().glRestart(kSide, kSide);
    EXPECT_FALSE(sprite->getTexture()->hasDecodedPixels()) << "a new GL context reloads the textures";
    // The same sprite draws correctly again without being rebuilt, so the pixels are decoded a
    // second time from the file.
    EXPECT_PRED3(near, pixel(render::renderRunningScene(), 50, 50), solid(0, 200, 0), 1);
}

TEST_F(SceneRenderTest, EncipheredContainersAreRefusedWithALogLine) {
    std::vector<uint8_t> bytes = testsupport::pvrCczBytes(8, 8, [](int, int) { return kRed; });
    // The fourth byte ends the container's signature, which turns CCZ! into CCZp.
    bytes[3] = 'p';
    addFile("secret.pvr.ccz", bytes);
    Sprite* sprite = Sprite::create("secret.pvr.ccz");
    // The refusal still yields a sprite, marked as a placeholder, not a null pointer.
    EXPECT_TRUE(sprite->isPlaceholder());
    EXPECT_EQ(stage().log().count("enciphered container (CCZp)"), 1u);
}

TEST_F(SceneRenderTest, TheDesignResolutionIsScaledToTheFrame) {
    GLView* view = Director::getInstance()->openGLView();
    view->setFrameSize(200, 100);
    // ExactFit scales each axis by itself, here by 2 across and 1 up, so the 50 x 50 corner covers
    // 100 x 50 pixels: 99 is red and 101 is not.
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::ExactFit);
    LayerColor* corner = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
    scene()->addChild(corner);
    render::Picture picture = render::renderRunningScene();
    ASSERT_EQ(picture.width, 200);
    EXPECT_PRED3(near, pixel(picture, 99, 49), kRed, 0);
    EXPECT_PRED3(near, pixel(picture, 101, 49), kBlack, 0);

    // ShowAll uses the smaller factor, 1, for both axes. The 100 wide design is centred in 200,
    // leaving 50 on each side, so the corner starts at pixel 50.
    view->setDesignResolutionSize(100, 100, ResolutionPolicy::ShowAll);  // borders left and right
    picture = render::renderRunningScene();
    EXPECT_PRED3(near, pixel(picture, 51, 10), kRed, 0);
    EXPECT_PRED3(near, pixel(picture, 49, 10), kBlack, 0);
}

TEST_F(SceneRenderTest, TransitionsShowBothScenes) {
    scene()->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    Scene* next = Scene::create();
    next->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));

    Director::getInstance()->replaceScene(TransitionSlideInR::create(1.0f, next));
    // Halfway through the slide the scenes meet near the middle, so x 10 still shows the old one
    // and x 90 already the new one.
    stage().advance(0.5);
    render::Picture picture = render::renderRunningScene();
    EXPECT_PRED3(near, pixel(picture, 10, 50), kRed, 0) << "the outgoing scene slides out on the left";
    EXPECT_PRED3(near, pixel(picture, 90, 50), kBlue, 0) << "the incoming scene slides in from the right";
    // The first transition has to finish before the next replacement, so that the fade starts from
    // the plain blue scene.
    stage().advance(1.0);

    Scene* third = Scene::create();
    third->addChild(LayerColor::create(Color4B(0, 255, 0, 255)));
    Director::getInstance()->replaceScene(TransitionFade::create(1.0f, third));
    // The first half of the fade darkens the old scene. A quarter of the whole time is halfway to
    // black, so blue should be near 128; the wide limits allow for frame steps.
    stage().advance(0.25);
    picture = render::renderRunningScene();
    const Rgba veiled = pixel(picture, 50, 50);
    EXPECT_GT(veiled.b, 40) << veiled;
    EXPECT_LT(veiled.b, 215) << "half under the black veil: " << veiled;
    stage().advance(1.0);
    picture = render::renderRunningScene();
    EXPECT_PRED3(near, pixel(picture, 50, 50), kGreen, 0);
}

TEST_F(SceneRenderTest, StageSnapshotsWriteThePictureAsPng) {
    // The layer covers the left 50 columns over the full height, so the first row of the image is
    // enough to check both halves.
    scene()->addChild(LayerColor::create(Color4B(10, 200, 30, 255), 50, 100));
    testing::TempDir out;
    ASSERT_TRUE(stage().snapshot(out.file("shot.png")));
    std::ifstream file(out.file("shot.png"), std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of reading the file.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto bitmap = decodePng(bytes.data(), bytes.size());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, kSide);
    // The value is alpha, red, green, blue: ff, 0a = 10, c8 = 200, 1e = 30, the colour of the
    // layer.
    EXPECT_EQ(bitmap->argb[0], 0xff0ac81eu) << "left half green";
    EXPECT_EQ(bitmap->argb[kSide - 1], 0xff000000u) << "right half black";
    // A missing folder is reported as false, not created on the way.
    EXPECT_FALSE(stage().snapshot(out.file("no/such/folder/shot.png")));
}

}  // namespace
}  // namespace plat::rendertest
