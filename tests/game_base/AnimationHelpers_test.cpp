/*
 * Checks how numbered sprite frames become animations: which frames are found for a name prefix,
 * what delay each one gets, how the result plays on a sprite, and how the logon sheets are loaded
 * and dropped. All tests but the logon one first register made-up frames in the shared frame
 * cache, because the helpers look frames up there by name. The playback test moves time forward by
 * hand through the fixture's stage.
 */
#include "game_base/AnimationHelpers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ToolboxFixture.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Scene.h"
#include "engine/services/Animation.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/Animate.h"
#include "engine/ui/Sprite.h"

namespace plaza::test {
namespace {

class AnimationHelpersTest : public ToolboxTest {
protected:
    // Every frame gets the same rectangle of one virtual texture, so frames differ only by name
    // and identity; that is enough because the tests compare frame pointers.
    void addFrames(const std::vector<std::string>& names) {
        plat::Texture2D* texture = plat::TextureCache::getInstance()->registerVirtual("anim.png", 256, 256);
        for (const std::string& name : names) {
            plat::SpriteFrame* frame = plat::SpriteFrame::create(texture, plat::Rect(0, 0, 32, 32));
            plat::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        }
    }
    std::vector<plat::SpriteFrame*> framesOf(const std::vector<std::string>& names) {
        std::vector<plat::SpriteFrame*> frames;
        for (const std::string& name : names)
            frames.push_back(plat::SpriteFrameCache::getInstance()->spriteFrameByName(name));
        return frames;
    }
};

TEST_F(AnimationHelpersTest, FrameListsFollowTheNumbersUpToTheFirstGap) {
    addFrames({"x01.png", "x02.png", "x3.png", "x05.png",  // two-digit or plain numbers, a gap at 4
               "y1.png", "y2.png",                         // plain numbers only
               "z02.png"});                                // no frame 1
    // Number 3 has no x03.png, so x3.png is taken; number 4 has neither form, which ends the list
    // before x05.png.
    EXPECT_EQ(pfCreateAnimationArray("x"), framesOf({"x01.png", "x02.png", "x3.png"}));
    EXPECT_EQ(pfCreateAnimationArray("y"), framesOf({"y1.png", "y2.png"}));
    EXPECT_TRUE(pfCreateAnimationArray("z").empty());
    EXPECT_TRUE(pfCreateAnimationArray("missing").empty());
}

TEST_F(AnimationHelpersTest, TwoDigitFrameWinsOverThePlainOneOfTheSameNumber) {
    addFrames({"w01.png", "w1.png"});
    EXPECT_EQ(pfCreateAnimationArray("w"), framesOf({"w01.png"}));
}

TEST_F(AnimationHelpersTest, DelayPerFrameFromDelayOrDuration) {
    addFrames({"x01.png", "x02.png", "x3.png"});
    struct Case {
        plat::Animate* animate;
        float delay;
        int loops;
    };
    // A duration is split over the three frames, 0.9 / 3 = 0.3 s each; a duration of zero or less
    // gives 0.12 s per frame instead.
    const Case cases[] = {
        {pfCreateAnimate("x", 0.25f, 2), 0.25f, 2},
        {pfCreateAnimateDuration("x", 0.9f, 1), 0.3f, 1},
        {pfCreateAnimateDuration("x", 0, 1), 0.12f, 1},
        {pfCreateAnimateDuration("x", -1, 3), 0.12f, 3},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.animate, nullptr);
        EXPECT_EQ(c.animate->getAnimation()->frames().size(), 3u);
        EXPECT_FLOAT_EQ(c.animate->getAnimation()->delayPerUnit(), c.delay);
        EXPECT_EQ(c.animate->getAnimation()->loops(), c.loops);
    }
}

TEST_F(AnimationHelpersTest, AnimationPlaysItsFramesAndTheHelperHidesTheSpriteAtTheEnd) {
    addFrames({"x01.png", "x02.png", "x3.png"});
    plat::Scene* scene = plat::Scene::create();
    plat::Director::getInstance()->runWithScene(scene);
    stage->frame();
    plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName("x01.png");
    scene->addChild(sprite);
    plat::Animate* animate = pfCreateAnimateDuration("x", 0, 1);
    sprite->runAction(plat::Sequence::create(
        animate, plat::CallFuncN::create(PfCallBackHelper::shared(),
                                         plat::callNodeSel(&PfCallBackHelper::pfAfterAnimateHideSelf))));
    stage->advance(0.2);  // within the second frame of 0.12 s
    EXPECT_EQ(animate->currentFrameIndex(), 1);
    EXPECT_TRUE(sprite->isVisible());
    // This makes 0.5 s in all, past the 3 x 0.12 = 0.36 s of the animation, so the callback after
    // it has run. The sprite keeps the last frame and does not go back to the first.
    stage->advance(0.3);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->getSpriteFrame(), framesOf({"x3.png"})[0]);
}

TEST_F(AnimationHelpersTest, LogonAnimationSheetsComeAndGo) {
    pfLoadListLogonAnimate(true);
    auto* cache = plat::SpriteFrameCache::getInstance();
    EXPECT_TRUE(cache->isPlistLoaded("vm_plaza/animation/velmora_login_1.plist"));
    EXPECT_TRUE(cache->isPlistLoaded("vm_plaza/animation/velmora_login_2.plist"));
    // Eight frames mean that numbers 1 to 8 are present without a gap once the sheets are loaded.
    EXPECT_EQ(pfCreateAnimationArray("velmora_login").size(), 8u);
    pfLoadListLogonAnimate(false);
    // An empty list shows that frame 1 is gone, since the search stops at the first missing
    // number.
    EXPECT_TRUE(pfCreateAnimationArray("velmora_login").empty());
}

}  // namespace
}  // namespace plaza::test
