/*
 * Drives the loading overlay through pfShowLoading and pfHideLoading on a running scene and looks
 * it up again by its tag. Time moves only when a test advances the stage, so lifetimes can be
 * checked closely. The tests follow an overlay from its picture and its blocking of taps to its
 * end, by time or by hand. Overlays share one set of sprite frames, so much of the checking
 * concerns who may unload it when one overlay replaces another.
 */
#include "plazz/Loading2Layer.h"

#include "ModalStage.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Sprite.h"
#include "game_base/ShieldLayer.h"

namespace {

class LoadingTest : public ModalStage {
protected:
    // Returns every match and not just the first, so that a leftover second overlay would show up
    // in the count.
    std::vector<plat::Node*> overlays() { return stage().allByTag(kLoadingTag); }
};

TEST_F(LoadingTest, TheOverlayTurnsItsWheelShieldsTheSceneAndEndsAfterItsAliveTime) {
    pfShowLoading(-1, 10);
    stage().frame();
    ASSERT_EQ(overlays().size(), 1u);
    auto* overlay = dynamic_cast<Loading2Layer*>(scene()->getChildByTag(kLoadingTag));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getZOrder(), 128);
    EXPECT_EQ(overlay->loadingType(), -1);
    const plat::Sprite* background = stage().spriteWithFrame("loading_phone_bg.png", overlay);
    const plat::Sprite* wheel = stage().spriteWithFrame("loading_phone_rotate.png", overlay);
    ASSERT_NE(background, nullptr);
    ASSERT_NE(wheel, nullptr);
    EXPECT_FALSE(wheel->isPlaceholder());
    EXPECT_EQ(plat::test::Stage::worldPos(wheel), plat::Vec2(720, 450));
    EXPECT_EQ(plat::test::Stage::worldPos(background), plat::Vec2(720, 450));
    const plat::LayerColor* shadow =
        stage().findOf<plat::LayerColor>([](const plat::LayerColor* l) { return l->getZOrder() == -1; }, overlay);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->color4(), plat::Color4B(0, 0, 0, 128));
    const ShieldLayer* shield = stage().findOf<ShieldLayer>(nullptr, overlay);
    ASSERT_NE(shield, nullptr);
    EXPECT_EQ(priorityOf(const_cast<ShieldLayer*>(shield)), -128);

    const float turned = wheel->getRotation();
    stage().advance(0.25);
    // A quarter turn in 0.25 s, which is one full turn per second.
    EXPECT_NEAR(wheel->getRotation() - turned, 90, 0.5);
    stage().tapNode(m_corner);
    stage().tapNode(m_under);
    EXPECT_EQ(m_corner->activationCount() + m_under->activationCount(), 0) << "nothing below is touched";

    stage().advance(9.7);  // 9.96 s
    EXPECT_EQ(overlays().size(), 1u);
    // Takes the overlay from about 9.96 s to just past its 10 s.
    stage().advance(0.06);
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(stage().frames().isPlistLoaded(kLoadingFrames)) << "its frames go with it";
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 1);
}

TEST_F(LoadingTest, ASecondOverlayReplacesTheFirstAndKeepsItsOwnAliveTime) {
    pfShowLoading(-1, 2);
    stage().advance(1.5);
    pfShowLoading(3, 10);
    stage().frame();
    std::vector<plat::Node*> shown = overlays();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(static_cast<Loading2Layer*>(shown[0])->loadingType(), 3) << "the new one (the first had -1)";
    // Now 2.5 s after the first overlay was made with 2 s to live. An end that removed whatever
    // carries the tag would take away the second one here.
    stage().advance(1);  // the first one's end passes: the second stays
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_NE(stage().spriteWithFrame("loading_phone_rotate.png"), nullptr);
    EXPECT_TRUE(stage().frames().isPlistLoaded(kLoadingFrames));

    pfHideLoading();
    stage().frame();
    EXPECT_TRUE(overlays().empty());
    pfHideLoading();  // none left: nothing to do
    stage().tapNode(m_corner);
    EXPECT_EQ(m_corner->activationCount(), 1);
}

// The replaced overlay is destroyed only when the pool drains at the end of the frame, after the
// new one has begun using the shared frames. Its cleanup must not unload them; only the last
// overlay's end does.
TEST_F(LoadingTest, AnOverlayReplacedInTheFrameItWasMadeLeavesTheFramesToTheNewOne) {
    pfShowLoading(-1, 10);
    pfShowLoading(-1, 10);  // the first is still held by this frame's autorelease pool
    stage().frame();
    EXPECT_EQ(overlays().size(), 1u);
    EXPECT_TRUE(stage().frames().isPlistLoaded(kLoadingFrames));
    pfHideLoading();
    stage().frame();
    EXPECT_FALSE(stage().frames().isPlistLoaded(kLoadingFrames));
}

// With the scene popped there is no parent for an overlay, so both calls have to cope with a null
// running scene.
TEST_F(LoadingTest, WithoutARunningSceneNothingIsShown) {
    plat::Director::getInstance()->popScene();
    stage().frame();
    pfShowLoading(-1, 10);
    pfHideLoading();
    stage().advance(0.1);
    EXPECT_EQ(plat::Director::getInstance()->getRunningScene(), nullptr);
}

}  // namespace
