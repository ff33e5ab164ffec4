/*
 * Loads sprite sheets written as property lists into a SpriteFrameCache and checks the rectangles,
 * offsets, sizes and texture keys of the resulting frames. The fixture places two sheets and one
 * image in a temporary resource root, and single tests add more sheets of their own. The frame
 * cache belongs to the test, but textures and animations live in shared caches, which teardown has
 * to empty as well. The later tests follow reference counts from animation to frame to texture to
 * show who keeps what alive.
 */
#include "engine/services/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/services/AnimationCache.h"
#include "engine/services/FileUtils.h"
#include "engine/services/TextureCache.h"
#include "ImageBytes.h"
#include "tests/support/TempDir.h"

namespace plat {
namespace {

using plat::testing::pngHeader;
using plat::testing::TempDir;

// Supplies the XML prologue and the root dictionary, so callers write only the top-level keys and
// their values. The body is inserted as it is, without escaping.
std::string plistXml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>\n";
}

// Format 2 with a texture shipped as an image beside the frame file.
const std::string kLogonScene = plistXml(R"(
<key>frames</key><dict>
  <key>btn_login_quick01.png</key><dict>
    <key>frame</key><string>{{2,4},{120,60}}</string>
    <key>offset</key><string>{1,-2}</string>
    <key>rotated</key><true/>
    <key>sourceSize</key><string>{124,66}</string>
  </dict>
  <key>btn_login_quick02.png</key><dict>
    <key>frame</key><string>{{130,4},{120,60}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/>
    <key>sourceSize</key><string>{120,60}</string>
  </dict>
  <key>broken.png</key><dict><key>nothing</key><string>here</string></dict>
</dict>
<key>metadata</key><dict>
  <key>format</key><integer>2</integer>
  <key>textureFileName</key><string>logonscene.png</string>
  <key>size</key><string>{256,128}</string>
</dict>)");

// Format 3 whose texture is not shipped: a virtual texture of the declared size.
const std::string kTable = plistXml(R"(
<key>frames</key><dict>
  <key>chip1.png</key><dict>
    <key>textureRect</key><string>{{10,20},{30,40}}</string>
    <key>spriteSize</key><string>{30,40}</string>
    <key>spriteOffset</key><string>{3,4}</string>
    <key>spriteSourceSize</key><string>{36,48}</string>
    <key>textureRotated</key><false/>
    <key>aliases</key><array><string>chip_one.png</string></array>
  </dict>
  <key>btn_login_quick02.png</key><dict>
    <key>textureRect</key><string>{{0,0},{1,1}}</string>
  </dict>
</dict>
<key>metadata</key><dict>
  <key>format</key><integer>3</integer>
  <key>realTextureFileName</key><string>plist_table.pvr.ccz</string>
  <key>textureFileName</key><string>ignored.pvr.ccz</string>
  <key>size</key><string>{512,1024}</string>
</dict>)");

// Gives each test a fresh resource root and an empty frame cache. The table sheet gets no image
// file on purpose, which makes its texture a virtual one.
class SpriteFrameCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        // FileUtils is shared by the whole process, so settings from an earlier test are dropped
        // before the root is pointed at this test's directory.
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot(dir.path());
        dir.write("vm_plaza/plist/logonscene.plist", kLogonScene);
        dir.write("vm_plaza/plist/logonscene.png", pngHeader(256, 128));
        dir.write("vm_baccarat/plist_table.plist", kTable);
    }
    void TearDown() override {
        // Frames hold textures and animations hold frames, so both are released before the texture
        // cache is reset.
        frames.purge();
        AnimationCache::getInstance()->purge();
        TextureCache::getInstance()->reset();
        FileUtils::getInstance()->reset();
    }
    TempDir dir;
    SpriteFrameCache frames;
};

TEST_F(SpriteFrameCacheTest, ReadsFramesAndTheirTextureRelativeToTheFrameFile) {
    // The complaint about the malformed frame is written during the load, so the capture has to
    // exist by then.
    LogCapture capture;
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    // A frame without a usable description is skipped with a log line and does not fail the sheet:
    // the load returns true and two of the three frames are cached.
    EXPECT_TRUE(capture.contains("\"broken.png\" of \"vm_plaza/plist/logonscene.plist\" is malformed"));
    SpriteFrame* quick = frames.spriteFrameByName("btn_login_quick01.png");
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->name(), "btn_login_quick01.png");
    // The text {{2,4},{120,60}} is origin first, then size. Width and height stay as written even
    // though the frame is marked as rotated.
    EXPECT_EQ(quick->rect(), Rect(2, 4, 120, 60));
    EXPECT_TRUE(quick->rotated());
    EXPECT_EQ(quick->offset(), Vec2(1, -2));
    EXPECT_EQ(quick->originalSize(), Size(124, 66));
    // The sheet names only "logonscene.png"; the sheet's own directory is put in front to form the
    // key.
    EXPECT_EQ(quick->textureKey(), "vm_plaza/plist/logonscene.png");
    ASSERT_NE(quick->texture(), nullptr);
    EXPECT_FALSE(quick->texture()->isVirtual());
    EXPECT_EQ(quick->texture()->pixelsWide(), 256);
    EXPECT_FALSE(frames.spriteFrameByName("btn_login_quick02.png")->rotated());
    EXPECT_EQ(frames.frameCount(), 2u);
    EXPECT_EQ(frames.loadedPlists(), (std::set<std::string>{"vm_plaza/plist/logonscene.plist"}));
}

TEST_F(SpriteFrameCacheTest, Format3WithAVirtualTextureAliasesAndFirstFrameOfANameKept) {
    // The order of these two loads matters: both sheets define btn_login_quick02.png, and the
    // sheet loaded first keeps the name.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_baccarat/plist_table.plist"));
    SpriteFrame* chip = frames.spriteFrameByName("chip1.png");
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->rect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(chip->offset(), Vec2(3, 4));
    EXPECT_EQ(chip->originalSize(), Size(36, 48));
    // realTextureFileName wins over textureFileName when a sheet has both, and it too is taken
    // relative to the sheet.
    EXPECT_EQ(chip->textureKey(), "vm_baccarat/plist_table.pvr.ccz");
    EXPECT_TRUE(chip->texture()->isVirtual());
    // There is no image to measure, so the size comes from the sheet's metadata, {512,1024}.
    EXPECT_EQ(chip->texture()->contentSize(), Size(512, 1024));
    // An alias leads to the very same frame object, not to a copy, hence the comparison of
    // pointers.
    EXPECT_EQ(frames.spriteFrameByName("chip_one.png"), chip);
    // Already cached from the logon sheet: that frame stays.
    EXPECT_EQ(frames.spriteFrameByName("btn_login_quick02.png")->textureKey(), "vm_plaza/plist/logonscene.png");

    // Removing the table sheet leaves the logon sheet's frame of the shared name.
    frames.removeSpriteFramesFromFile("vm_baccarat/plist_table.plist");
    EXPECT_EQ(frames.spriteFrameByName("chip1.png"), nullptr);
    // Removing a sheet must take its aliases along, or the old name would still find a frame.
    EXPECT_EQ(frames.spriteFrameByName("chip_one.png"), nullptr);
    EXPECT_NE(frames.spriteFrameByName("btn_login_quick02.png"), nullptr);
    EXPECT_FALSE(frames.isPlistLoaded("vm_baccarat/plist_table.plist"));
}

TEST_F(SpriteFrameCacheTest, SheetsWithoutADeclaredFormatAndFormatZeroAreRead) {
    // The project's stand-in sheets: no "format", descriptions with "frame".
    dir.write("vm_public/pub_plaza.plist", plistXml(R"(
<key>frames</key><dict>
  <key>bg_plaza.jpg</key><dict><key>frame</key><string>{{0,0},{100,50}}</string><key>rotated</key><true/></dict>
  <key>old.png</key><dict><key>x</key><real>5</real><key>y</key><integer>6</integer>
    <key>width</key><integer>7</integer><key>height</key><integer>8</integer>
    <key>offsetX</key><real>1.5</real><key>offsetY</key><real>-1</real>
    <key>originalWidth</key><integer>-9</integer><key>originalHeight</key><integer>10</integer></dict>
</dict>
<key>metadata</key><dict><key>textureFileName</key><string>pub_plaza.pvr.ccz</string><key>size</key><string>{64,32}</string></dict>)"));
    // With no format declared, each description is read by the keys it has: bg_plaza.jpg gives its
    // rectangle as one "frame" string, old.png as separate numbers.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_public/pub_plaza.plist"));
    SpriteFrame* bg = frames.spriteFrameByName("bg_plaza.jpg");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->rect(), Rect(0, 0, 100, 50));
    EXPECT_TRUE(bg->rotated());
    EXPECT_EQ(bg->originalSize(), Size(100, 50));  // none given: the rectangle's size
    EXPECT_EQ(bg->textureKey(), "vm_public/pub_plaza.pvr.ccz");
    SpriteFrame* old = frames.spriteFrameByName("old.png");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->rect(), Rect(5, 6, 7, 8));
    EXPECT_EQ(old->offset(), Vec2(1.5f, -1));
    // The sheet says -9 for the width; the sign is dropped, so the size is 9 by 10.
    EXPECT_EQ(old->originalSize(), Size(9, 10));

    // Format 0 declared, texture named by the caller (a resource name, not beside the sheet).
    dir.write("vm_x/sheet.plist", plistXml(R"(
<key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>2</integer>
  <key>width</key><integer>3</integer><key>height</key><integer>4</integer></dict></dict>
<key>metadata</key><dict><key>format</key><integer>0</integer></dict>)"));
    // The second argument replaces the texture name of the sheet and is used as given: vm_x/ is
    // not put in front of it. The load succeeds although neither that image nor a size in the
    // metadata exists.
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_x/sheet.plist", "vm_public/size_poker.png"));
    EXPECT_EQ(frames.spriteFrameByName("a.png")->rect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(frames.spriteFrameByName("a.png")->textureKey(), "vm_public/size_poker.png");

    dir.write("vm_x/future.plist", plistXml("<key>frames</key><dict/><key>metadata</key><dict><key>format</key><integer>9</integer></dict>"));
    LogCapture capture;
    // An unknown format number makes the load fail, and the log line names the number.
    EXPECT_FALSE(frames.addSpriteFramesWithFile("vm_x/future.plist"));
    EXPECT_TRUE(capture.contains("unknown format 9"));
}

TEST_F(SpriteFrameCacheTest, MissingFramesAndFilesGiveNone) {
    EXPECT_EQ(frames.spriteFrameByName("self_countdown_1.png"), nullptr);
    LogCapture capture;
    EXPECT_FALSE(frames.addSpriteFramesWithFile("vm_plaza/plist/absent.plist"));
    EXPECT_TRUE(capture.contains("not found"));
    // Well-formed XML, but without a "frames" dictionary; the next file is not a property list at
    // all. Both must be refused.
    dir.write("not_frames.plist", plistXml("<key>a</key><string>b</string>"));
    EXPECT_FALSE(frames.addSpriteFramesWithFile("not_frames.plist"));
    dir.write("garbage.plist", "\x01\x02 not xml");
    EXPECT_FALSE(frames.addSpriteFramesWithFile("garbage.plist"));
    // A failed load is not recorded as loaded, so a later attempt with the same name is not
    // mistaken for a repeat.
    EXPECT_TRUE(frames.loadedPlists().empty());
    EXPECT_EQ(frames.frameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, FramesHoldTheirTextureUntilTheirSheetIsRemoved) {
    TextureCache* textures = TextureCache::getInstance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    // Nothing is unused yet, because the two cached frames hold the texture.
    EXPECT_EQ(textures->removeUnusedTextures(), 0);
    frames.removeSpriteFramesFromFile("vm_plaza/plist/logonscene.plist");
    EXPECT_EQ(frames.frameCount(), 0u);
    // With the sheet's frames gone, only the texture cache still holds the texture, so it is now
    // dropped.
    EXPECT_EQ(textures->removeUnusedTextures(), 1);
    EXPECT_EQ(textures->removalLog(), (std::vector<std::string>{"vm_plaza/plist/logonscene.png"}));
    // Loadable again after its removal.
    EXPECT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    // The count shows that the sheet was really read again. Had removal left it marked as loaded,
    // the call above would also return true but add nothing.
    EXPECT_EQ(frames.frameCount(), 2u);
}

TEST_F(SpriteFrameCacheTest, ASecondLoadOfTheSameFileDoesNothing) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    SpriteFrame* first = frames.spriteFrameByName("btn_login_quick01.png");
    // The file now holds no frames, so the load below succeeds only as a repeat that leaves the
    // cached frames as they were.
    dir.write("vm_plaza/plist/logonscene.plist", plistXml("<key>frames</key><dict/>"));
    EXPECT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    EXPECT_EQ(frames.spriteFrameByName("btn_login_quick01.png"), first);
}

TEST_F(SpriteFrameCacheTest, AddedFramesReplaceByNameAndPurgeForgetsEverything) {
    Texture2D* texture = TextureCache::getInstance()->registerVirtual("cards.png", 130, 50);
    SpriteFrame* a = SpriteFrame::create(texture, Rect(0, 0, 10, 10));
    SpriteFrame* b = SpriteFrame::create(texture, Rect(10, 0, 10, 10));
    frames.addSpriteFrame(a, "card.png");
    // Adding a frame directly replaces the one of the same name, whereas loading a sheet keeps the
    // existing one.
    frames.addSpriteFrame(b, "card.png");
    EXPECT_EQ(frames.spriteFrameByName("card.png"), b);
    // No original size was passed, so the frame takes that of its rectangle.
    EXPECT_EQ(b->originalSize(), Size(10, 10));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    // create leaves a reference with the pool. Draining it makes refCount show lasting owners
    // only, and it also ends the life of a, which must not be used from here on.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(b->refCount(), 1u);  // only the cache holds it now (the replaced frame is gone)
    frames.purge();
    EXPECT_EQ(frames.frameCount(), 0u);
    EXPECT_TRUE(frames.loadedPlists().empty());
    EXPECT_EQ(frames.spriteFrameByName("btn_login_quick01.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, AnimationsRetainTheirFramesAndTheCacheRetainsAnimations) {
    ASSERT_TRUE(frames.addSpriteFramesWithFile("vm_plaza/plist/logonscene.plist"));
    SpriteFrame* f1 = frames.spriteFrameByName("btn_login_quick01.png");
    SpriteFrame* f2 = frames.spriteFrameByName("btn_login_quick02.png");
    // The null entry is left out, so two frames remain and the duration is 2 * 0.1 = 0.2 seconds.
    // That is one pass; the three loops are not multiplied in.
    Animation* animation = Animation::create({f1, nullptr, f2}, 0.1f, 3);
    EXPECT_EQ(animation->frames().size(), 2u);
    EXPECT_FLOAT_EQ(animation->duration(), 0.2f);
    EXPECT_EQ(animation->loops(), 3);
    AnimationCache* cache = AnimationCache::getInstance();
    cache->addAnimation(animation, "velmora_login");
    // After this the animation cache is the only owner of the animation, so the lookup below
    // proves that it retains what it is given.
    AutoreleasePool::instance().drain();
    EXPECT_EQ(cache->animationByName("velmora_login"), animation);
    EXPECT_EQ(cache->animationByName("absent"), nullptr);

    frames.purge();  // the animation still holds its frames
    // Two owners held f1, the frame cache and the animation; the purge leaves one.
    EXPECT_EQ(f1->refCount(), 1u);
    EXPECT_EQ(animation->frames()[0]->name(), "btn_login_quick01.png");
    // This releases the last reference to the animation and through it the frames, so animation,
    // f1 and f2 are not to be used afterwards.
    cache->removeAnimationByName("velmora_login");
    EXPECT_EQ(cache->animationCount(), 0u);
}

}  // namespace
}  // namespace plat
