/*
 * Checks how a sprite finds its picture from a frame name, a texture with a rectangle or a file
 * name, and what it reports when there is none. The textures are virtual, registered by name and
 * size, and together with the frames they live in the shared caches that the sprites look them up
 * in. Failed lookups are followed through LogCapture: creation still gives a usable placeholder,
 * while a failed frame change keeps the old frame. The last test covers the texture check that a
 * batch node makes on its children.
 */
#include "engine/ui/Sprite.h"

#include "UiFixture.h"
#include "engine/ui/SpriteBatchNode.h"

namespace plat::uitest {
namespace {

using SpriteTest = UiFixture;

TEST_F(SpriteTest, AMissingFrameGivesAnEmptyPlaceholderAndALogLine) {
    // Opened before the sprite is made, because the missing name is logged during creation.
    LogCapture capture;
    Sprite* sprite = Sprite::createWithSpriteFrameName("no_such_frame.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->requestedName(), "no_such_frame.png");
    // The placeholder remembers what was asked for in requestedName(), while spriteFrameName()
    // tells what is shown and so stays empty.
    EXPECT_EQ(sprite->spriteFrameName(), "");
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size());
    EXPECT_TRUE(capture.contains("no_such_frame.png"));

    // It is a working node all the same.
    scene()->addChild(sprite);
    sprite->setPosition(10, 10);
    // Runs a frame while the sprite is in the scene, so the placeholder has to get through it
    // without a texture.
    frame();
    sprite->removeFromParent();

    Sprite* file = Sprite::create("no/such/file.png");
    EXPECT_TRUE(file->isPlaceholder());
    EXPECT_TRUE(capture.contains("no/such/file.png"));
}

TEST_F(SpriteTest, AFrameSpriteTakesTheFramesOriginalSizeAndChangesFrameByName) {
    Texture2D* sheet = TextureCache::getInstance()->registerVirtual("trim.png", 256, 256);
    // A trimmed frame: 30 x 40 pixels are stored of a picture that was 50 x 60, and the offset
    // tells where they sit in it. The sprite's content size must come from the 50 x 60, so that
    // trimming does not shift a layout.
    auto* trimmed = new SpriteFrame(sheet, Rect(10, 20, 30, 40), false, Vec2(2, -1), Size(50, 60));
    SpriteFrameCache::getInstance()->addSpriteFrame(trimmed, "trimmed.png");
    // Gives up the reference that came with new; the cache keeps the frame alive, as the lookup by
    // name below shows.
    trimmed->release();
    addFrame("other.png", 16, 8, "trim.png");

    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    EXPECT_FALSE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->spriteFrameName(), "trimmed.png");
    EXPECT_EQ(sprite->getContentSize(), Size(50, 60));
    EXPECT_EQ(sprite->textureRect(), Rect(10, 20, 30, 40));
    EXPECT_EQ(sprite->offsetPosition(), Vec2(2, -1));
    EXPECT_EQ(sprite->texture(), sheet);

    EXPECT_TRUE(sprite->setSpriteFrameByName("other.png"));
    EXPECT_EQ(sprite->spriteFrameName(), "other.png");
    EXPECT_EQ(sprite->getContentSize(), Size(16, 8));

    LogCapture capture;
    EXPECT_FALSE(sprite->setSpriteFrameByName("missing.png"));
    // A failed change returns false and leaves the frame on display untouched, where creation with
    // a bad name would give a placeholder.
    EXPECT_EQ(sprite->spriteFrameName(), "other.png");
    EXPECT_TRUE(capture.contains("missing.png"));
}

TEST_F(SpriteTest, TextureRectSpritesShowCellsOfTheirTexture) {
    // A card sheet of 13 x 5 cells of 20 x 30.
    Texture2D* cards = TextureCache::getInstance()->registerVirtual("cards.png", 260, 150);
    // Column 2, row 1 of the sheet: x 2 * 20 = 40 and y 1 * 30 = 30, counted from zero at the top
    // left.
    Sprite* card = Sprite::createWithTexture(cards, Rect(40, 30, 20, 30));
    EXPECT_EQ(card->getContentSize(), Size(20, 30));
    // Without a frame the sprite reports its texture's key as its name.
    EXPECT_EQ(card->spriteFrameName(), "cards.png");
    card->setTextureRect(Rect(60, 120, 20, 30));
    EXPECT_EQ(card->textureRect(), Rect(60, 120, 20, 30));

    // A frame sprite moved off its frame's rectangle no longer shows that frame.
    SpriteFrame* frame = addFrame("cell.png", 20, 30, "cards.png");
    Sprite* framed = Sprite::createWithSpriteFrame(frame);
    // Setting the frame's own rectangle again does not detach the frame; what counts is whether
    // the rectangle matches.
    framed->setTextureRect(frame->rect());
    EXPECT_TRUE(framed->isFrameDisplayed(frame));
    // The size is the same 20 x 30 and the position alone differs, which is enough to lose the
    // frame. The name then falls back to the texture's key.
    framed->setTextureRect(Rect(20, 0, 20, 30));
    EXPECT_FALSE(framed->isFrameDisplayed(frame));
    EXPECT_EQ(framed->spriteFrameName(), "cards.png");

    Sprite* whole = Sprite::createWithTexture(cards);
    EXPECT_EQ(whole->getContentSize(), Size(260, 150));
}

TEST_F(SpriteTest, AFileNameResolvesAsACachedTextureOrElseACachedFrame) {
    addFrame("bg_plaza.jpg", 300, 200);
    // No texture has this key, so the name is found among the frames instead, and the size is that
    // of the frame.
    Sprite* sprite = Sprite::create("bg_plaza.jpg");
    EXPECT_FALSE(sprite->isPlaceholder());
    EXPECT_EQ(sprite->spriteFrameName(), "bg_plaza.jpg");
    EXPECT_EQ(sprite->getContentSize(), Size(300, 200));

    // A texture registered without an image file behind it is found by its key.
    TextureCache::getInstance()->registerVirtual("vm_public/size_poker.png", 260, 150);
    Sprite* cards = Sprite::create("vm_public/size_poker.png");
    EXPECT_FALSE(cards->isPlaceholder());
    EXPECT_EQ(cards->getContentSize(), Size(260, 150));
    Sprite* cell = Sprite::create("vm_public/size_poker.png", Rect(20, 0, 20, 30));
    EXPECT_EQ(cell->textureRect(), Rect(20, 0, 20, 30));
}

TEST_F(SpriteTest, ABatchNodeLogsChildrenOfAnotherTexture) {
    Texture2D* chips = TextureCache::getInstance()->registerVirtual("vm_public/pub_game.pvr.ccz", 512, 512);
    addFrame("chip1.png", 30, 30, "vm_public/pub_game.pvr.ccz");
    addFrame("stranger.png", 30, 30, "elsewhere.png");
    SpriteBatchNode* batch = SpriteBatchNode::create("vm_public/pub_game.pvr.ccz", 29);
    EXPECT_EQ(batch->texture(), chips);
    EXPECT_EQ(batch->capacity(), 29u);

    LogCapture capture;
    Sprite* chip = Sprite::createWithSpriteFrameName("chip1.png");
    batch->addChild(chip);
    EXPECT_EQ(chip->batchNode(), batch);
    // The counts add up over the whole capture, so the expected values run 0, 1, 2 with each
    // mismatch.
    EXPECT_EQ(capture.count("batch texture"), 0u);

    batch->addChild(Sprite::createWithSpriteFrameName("stranger.png"));
    EXPECT_EQ(capture.count("batch texture"), 1u);
    // The check is not limited to addChild(): a child that already belongs to the batch is checked
    // again when its frame moves it to another texture.
    chip->setSpriteFrameByName("stranger.png");
    EXPECT_EQ(capture.count("batch texture"), 2u);
    EXPECT_EQ(batch->getChildrenCount(), 2u);  // logged, not dropped

    chip->removeFromParent();
    // Removal clears the link to the batch, so the sprite does not point at a node it no longer
    // belongs to.
    EXPECT_EQ(chip->batchNode(), nullptr);
}

}  // namespace
}  // namespace plat::uitest
