/*
 * Plays animations of four walk frames on sprites and checks which frame name is showing after a
 * counted number of stage frames. Time moves only when a test steps frames of 1/30 s, so the frame
 * expected at each point can be worked out by hand. The cases cover looping, restoring the earlier
 * frame, and use inside sequences and repeats, along with targets and animations that have nothing
 * to show.
 */
#include "engine/ui/Animate.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/ui/Sprite.h"

namespace plat::uitest {
namespace {

class AnimateTest : public UiFixture {
protected:
    void SetUp() override {
        // The base setup has to come first, since the frames are added to the environment it
        // prepares.
        UiFixture::SetUp();
        addFrame("idle.png", 40, 40);
        for (int i = 1; i <= 4; ++i) addFrame("walk0" + std::to_string(i) + ".png", 40, 40);
    }
    // Takes the frames from the cache, so it works only after SetUp. One loop lasts four times the
    // delay, 0.4 s for a delay of 0.1.
    static Animation* walk(float delay, int loops) {
        std::vector<SpriteFrame*> frames;
        for (int i = 1; i <= 4; ++i)
            frames.push_back(SpriteFrameCache::getInstance()->spriteFrameByName("walk0" + std::to_string(i) + ".png"));
        return Animation::create(frames, delay, loops);
    }
    Sprite* idleSprite() {
        Sprite* sprite = Sprite::createWithSpriteFrameName("idle.png");
        // The scene owns the sprite from here on. Removing it from its parent may destroy it
        // unless the test has retained it.
        scene()->addChild(sprite);
        return sprite;
    }
};

TEST_F(AnimateTest, ShowsTheFrameOfTheElapsedTimeAndStopsOnTheLastOne) {
    // Four frames of 0.1 s, twice: 0.8 s. Frames of 1/30 s: three frames per animation frame.
    Sprite* sprite = idleSprite();
    Animate* animate = Animate::create(walk(0.1f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    sprite->runAction(animate);
    // No frame has run yet: starting the action already shows the first picture.
    EXPECT_EQ(sprite->spriteFrameName(), "walk01.png");  // from the start

    struct Step {
        int frames;  // frames after the previous step
        const char* shown;
    };
    // The counts add up to 1, 3, 6, 11, 12, 20, 25 and 55 frames. At 20 frames, 0.667 s is 0.267 s
    // into the second loop, which is the third picture.
    const std::vector<Step> steps = {
        {1, "walk01.png"},  // 0.033 s
        {2, "walk02.png"},  // 0.1 s: exactly on the boundary
        {3, "walk03.png"},  // 0.2 s
        {5, "walk04.png"},  // 0.367 s
        {1, "walk01.png"},  // 0.4 s: second loop
        {8, "walk03.png"},  // 0.667 s
        {5, "walk04.png"},  // 0.833 s: done
        {30, "walk04.png"}, // stays on the last frame
    };
    int total = 0;
    for (const Step& step : steps) {
        frames(step.frames);
        total += step.frames;
        SCOPED_TRACE("after frame " + std::to_string(total));
        EXPECT_EQ(sprite->spriteFrameName(), step.shown);
    }
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, LoopsOfZeroOrLessPlayForEver) {
    for (int loops : {0, -1}) {
        SCOPED_TRACE(loops);
        Sprite* sprite = idleSprite();
        Animate* animate = Animate::create(walk(0.1f, loops));
        EXPECT_TRUE(animate->isForever());
        sprite->runAction(animate);
        frames(30 * 10 + 6);  // 10.2 s
        // 25 loops take 10.0 s. The remaining 0.2 s falls exactly on the start of the third
        // picture.
        EXPECT_EQ(sprite->spriteFrameName(), "walk03.png");
        EXPECT_EQ(sprite->numberOfRunningActions(), 1u);
        sprite->removeFromParent();
    }
}

TEST_F(AnimateTest, TheFrameBeforeComesBackOnlyWhenTheAnimationAsksForIt) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        Sprite* sprite = idleSprite();
        Animation* animation = walk(0.1f, 1);
        animation->setRestoreOriginalFrame(restore);
        animation->retain();  // used again after the frames below drained the pool
        sprite->runAction(Animate::create(animation));
        // 13 frames are 0.433 s, just past the 0.4 s the animation lasts.
        frames(13);
        EXPECT_EQ(sprite->spriteFrameName(), restore ? "idle.png" : "walk04.png");

        // Stopped early, the same rule.
        Action* again = sprite->runAction(Animate::create(animation));
        // 0.133 s into the second run, so the second picture is up when the action is stopped.
        frames(4);
        EXPECT_EQ(sprite->spriteFrameName(), "walk02.png");
        sprite->stopAction(again);
        // With restoring on, the sprite returns to what it showed before this run. That is
        // idle.png again, because the first run had restored it too.
        EXPECT_EQ(sprite->spriteFrameName(), restore ? "idle.png" : "walk02.png");
        // Balances the retain above, once in each round of the loop.
        animation->release();
        sprite->removeFromParent();
    }
}

TEST_F(AnimateTest, ASpriteRemovesItselfInThePassItsAnimationEnds) {
    // The refresh sparkle: an animation once, then the sprite removes itself.
    Sprite* sprite = idleSprite();
    // RemoveSelf takes the sprite from its parent, and the checks after that still need a live
    // object.
    sprite->retain();
    std::string shownAtEnd;
    sprite->runAction(Sequence::create(Animate::create(walk(0.1f, 1)),
                                       CallFuncN::create([&](Node* node) {
                                           // Placed between the animation and the removal, so it
                                           // sees the last picture while the sprite is still in
                                           // the scene.
                                           shownAtEnd = static_cast<Sprite*>(node)->spriteFrameName();
                                       }),
                                       RemoveSelf::create(), nullptr));
    frames(11);  // 0.367 s
    EXPECT_EQ(sprite->getParent(), scene());
    frame();  // 0.4 s: the animation ends and the sprite goes in the same pass
    EXPECT_EQ(shownAtEnd, "walk04.png");
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    sprite->release();
}

TEST_F(AnimateTest, RepeatedAndReversedAnimationsAndNonSpriteTargets) {
    Sprite* sprite = idleSprite();
    sprite->runAction(Repeat::create(Animate::create(walk(0.1f, 1)), 5));
    // 55 frames are 1.833 s. Four loops take 1.6 s, and the remaining 0.233 s lies in the third
    // picture.
    frames(12 * 4 + 7);  // 4 loops and 0.233 s
    EXPECT_EQ(sprite->spriteFrameName(), "walk03.png");
    frames(30);
    EXPECT_EQ(sprite->spriteFrameName(), "walk04.png");
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);

    sprite->runAction(Animate::create(walk(0.1f, 1))->reverse());
    EXPECT_EQ(sprite->spriteFrameName(), "walk04.png");
    // Reversed, the pictures run 4, 3, 2, 1, so 0.233 s shows the third of them, walk02.
    frames(7);
    EXPECT_EQ(sprite->spriteFrameName(), "walk02.png");

    // Has to exist before the action runs on the plain node, or the message would be missed.
    LogCapture capture;
    Node* plain = Node::create();
    scene()->addChild(plain);
    plain->runAction(Animate::create(walk(0.1f, 1)));
    // The reversed animation on the sprite also finishes in these frames: 7 + 13 = 20 frames, past
    // its 0.4 s, which leaves walk01 showing.
    frames(13);
    EXPECT_TRUE(capture.contains("not a sprite"));
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);

    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // No frames and a loop count of 0, which otherwise means for ever: the action must leave the
    // sprite's picture alone.
    Animate* empty = Animate::create(Animation::create({}, 0.1f, 0));
    sprite->runAction(empty);
    frame();
    EXPECT_EQ(sprite->spriteFrameName(), "walk01.png");  // the reversed animation's end, untouched
}

}  // namespace
}  // namespace plat::uitest
