/*
 * Checks that TextureCache takes a texture's pixel size from the image header, keeps textures
 * under exact keys and drops those that nobody else holds. Helpers build the image bytes, which
 * are added to FileUtils as virtual files under resource names. Each fixture test has its own
 * cache, but FileUtils is shared, so it is reset before and after. The closing test needs no cache
 * and hands malformed bytes straight to imageSizeFromHeader.
 */
#include "engine/services/TextureCache.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"
#include "ImageBytes.h"

namespace plat {
namespace {

using plat::testing::cczContainer;
using plat::testing::jpegHeader;
using plat::testing::pngHeader;

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogEcho(false);
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setResourceRoot("/virtual-res");
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }
    // The name is the resource name later passed to addImage, not a path below the root set above.
    void addFile(const std::string& name, const std::string& bytes) {
        FileUtils::getInstance()->addVirtualFile(name, bytes);
    }
    TextureCache cache;
};

TEST_F(TextureCacheTest, SizeComesFromThePngOrJpegHeader) {
    addFile("vm_public/size_poker.png", pngHeader(1170, 640));
    addFile("vm_plaza/plist/bg_login.jpg", jpegHeader(1440, 900));
    Texture2D* png = cache.addImage("vm_public/size_poker.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->pixelsWide(), 1170);
    EXPECT_EQ(png->pixelsHigh(), 640);
    EXPECT_EQ(png->contentSize(), Size(1170, 640));
    EXPECT_EQ(png->key(), "vm_public/size_poker.png");
    Texture2D* jpg = cache.addImage("vm_plaza/plist/bg_login.jpg");
    ASSERT_NE(jpg, nullptr);
    EXPECT_EQ(jpg->pixelsWide(), 1440);
    EXPECT_EQ(jpg->pixelsHigh(), 900);
    // The same pointer comes back and the count stays at two, so a second request creates no
    // second texture.
    EXPECT_EQ(cache.addImage("vm_public/size_poker.png"), png);  // cached
    EXPECT_EQ(cache.textureCount(), 2u);
}

TEST_F(TextureCacheTest, MissingOrUnreadableImagesGiveNoneAndALogLine) {
    addFile("broken.png", "not an image");
    // In a PNG, 20 bytes reach just past the width: 8 of signature, 8 of chunk length and type, 4
    // of width. The height is missing.
    addFile("truncated.png", pngHeader(10, 10).substr(0, 20));
    addFile("truncated.jpg", jpegHeader(10, 10).substr(0, 30));
    LogCapture capture;
    EXPECT_EQ(cache.addImage("absent.png"), nullptr);
    EXPECT_TRUE(capture.contains("\"absent.png\" not found"));
    for (const char* name : {"broken.png", "truncated.png", "truncated.jpg"}) {
        EXPECT_EQ(cache.addImage(name), nullptr) << name;
    }
    // Three and not four, because the absent file is reported with a different message.
    EXPECT_EQ(capture.count("is not a PNG, JPEG or .pvr.ccz"), 3u);
    EXPECT_EQ(cache.textureCount(), 0u);
}

TEST_F(TextureCacheTest, SizeOfATextureContainerComesFromItsCompressedHeader) {
    addFile("vm_public/pub_game.pvr.ccz", cczContainer(96, 40));
    Texture2D* texture = cache.addImage("vm_public/pub_game.pvr.ccz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelsWide(), 96);
    EXPECT_EQ(texture->pixelsHigh(), 40);
    EXPECT_FALSE(texture->isVirtual());

    // Cut inside the compressed header, an enciphered container, a zero size: no texture.
    const std::string whole = cczContainer(8, 8);
    addFile("cut.pvr.ccz", whole.substr(0, 20));
    addFile("enciphered.pvr.ccz", cczContainer(8, 8, "CCZp"));
    addFile("empty.pvr.ccz", cczContainer(0, 8));
    LogCapture capture;
    for (const char* name : {"cut.pvr.ccz", "enciphered.pvr.ccz", "empty.pvr.ccz"}) {
        EXPECT_EQ(cache.addImage(name), nullptr) << name;
    }
    // The cut container and the one with zero width share the general message; the enciphered one
    // is recognised by its signature and gets its own.
    EXPECT_EQ(capture.count("is not a PNG, JPEG or .pvr.ccz"), 2u);
    EXPECT_EQ(capture.count("is an enciphered container (CCZp)"), 1u);
}

TEST_F(TextureCacheTest, KeysAreExactIncludingADoubleSlash) {
    addFile("vm_plaza/plist//logonscene.pvr.ccz", pngHeader(1024, 1024));
    // The bytes are a PNG although the name ends in .pvr.ccz: the content decides how the header
    // is read, not the extension.
    ASSERT_NE(cache.addImage("vm_plaza/plist//logonscene.pvr.ccz"), nullptr);
    cache.registerVirtual("vm_plaza/plist/setting.pvr.ccz", 512, 256);
    EXPECT_EQ(cache.textureForKey("vm_plaza/plist/logonscene.pvr.ccz"), nullptr);
    EXPECT_FALSE(cache.removeTextureForKey("vm_plaza/plist/logonscene.pvr.ccz"));
    EXPECT_TRUE(cache.removeTextureForKey("vm_plaza/plist//logonscene.pvr.ccz"));
    // The mismatch also works the other way round: setting.pvr.ccz was registered with a single
    // slash, so the doubled one does not find it.
    EXPECT_FALSE(cache.removeTextureForKey("vm_plaza/plist//setting.pvr.ccz"));
    // Only successful removals enter the log; the two failed attempts left no trace.
    EXPECT_EQ(cache.removalLog(), (std::vector<std::string>{"vm_plaza/plist//logonscene.pvr.ccz"}));
    EXPECT_EQ(cache.keys(), (std::vector<std::string>{"vm_plaza/plist/setting.pvr.ccz"}));
}

TEST_F(TextureCacheTest, RemoveUnusedTexturesKeepsTexturesHeldElsewhere) {
    Texture2D* held = cache.registerVirtual("held", 4, 4);
    Texture2D* loose = cache.registerVirtual("loose", 8, 8);
    EXPECT_TRUE(loose->isVirtual());
    held->retain();  // a sprite uses it
    // Only loose goes, as the cache is its sole owner. Its pointer is dead after this call, which
    // is why isVirtual is checked earlier.
    EXPECT_EQ(cache.removeUnusedTextures(), 1);
    EXPECT_EQ(cache.textureForKey("loose"), nullptr);
    EXPECT_EQ(cache.textureForKey("held"), held);
    EXPECT_EQ(cache.removalLog(), (std::vector<std::string>{"loose"}));
    held->release();
    EXPECT_EQ(cache.removeUnusedTextures(), 1);
    EXPECT_EQ(cache.textureCount(), 0u);
}

TEST_F(TextureCacheTest, ARemovedTextureStillHeldStaysValidForItsHolder) {
    Texture2D* texture = cache.registerVirtual("k", 2, 3);
    texture->retain();
    EXPECT_TRUE(cache.removeTextureForKey("k"));
    // The cache has given up its reference, and the one retained above is all that is left, so the
    // release at the end destroys the texture.
    EXPECT_EQ(texture->refCount(), 1u);
    EXPECT_EQ(texture->pixelsHigh(), 3);
    texture->release();
}

TEST_F(TextureCacheTest, ReloadAllTexturesIsRecordedPerTexture) {
    Texture2D* a = cache.registerVirtual("a", 1, 1);
    cache.reloadAllTextures();
    cache.reloadAllTextures();
    EXPECT_EQ(cache.reloadAllCount(), 2);
    // The texture counts its own reloads next to the cache's total, so both show two after two
    // calls.
    EXPECT_EQ(a->reloadCount(), 2);
}

TEST(ImageHeaderTest, RejectsBadJpegSegmentsWithoutReadingPastTheEnd) {
    int w = 0, h = 0;
    // Lengths are given explicitly because several cases contain zero bytes, which would end a
    // plain C string early.
    const std::string cases[] = {
        std::string("\xff\xd8\xff\xe0\xff\xff", 6),              // segment longer than the data
        std::string("\xff\xd8\xff\xe0\x00\x01", 6),              // length below its own size
        std::string("\xff\xd8\xff\xda\x00\x02", 6),              // scan before any frame
        std::string("\xff\xd8\xff\xc0\x00\x05\x08\x00\x10", 9),  // frame segment too short
        std::string("\xff\xd8\xff\xff\xff", 5),                  // only fill bytes
    };
    for (const std::string& bytes : cases) {
        // A JPEG segment length includes its own two bytes, so 1 is impossible, and a frame
        // segment of length 5 ends after the precision and the height, before any width.
        EXPECT_FALSE(imageSizeFromHeader(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), w, h));
    }
    // The header is complete and well formed here; a width of zero alone is enough for refusal.
    const std::string zero = pngHeader(0, 5);
    EXPECT_FALSE(imageSizeFromHeader(reinterpret_cast<const unsigned char*>(zero.data()), zero.size(), w, h));
}

}  // namespace
}  // namespace plat
