/*
 * Puts some state into each of several engine singletons, calls the common reset once and checks
 * that they all read as empty or default again. The services are process-wide, so whatever a reset
 * left behind would leak into the next test that uses them.
 */
#include "engine/services/EngineServices.h"

#include <gtest/gtest.h>

#include "engine/services/AnimationCache.h"
#include "engine/services/AudioEngine.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/services/TouchDispatcher.h"

namespace plat {
namespace {

class Listener : public Ref, public TouchDelegate {
public:
    void onNote(Ref*) {}
    bool onTouchBegan(Touch*) override { return true; }
};

TEST(EngineServicesTest, ResetLeavesEverySingletonEmpty) {
    // The listener lives on the stack, so its two registrations have to be gone before the test
    // returns; the reset drops both.
    Listener listener;
    NotificationCenter::getInstance()->addObserver(&listener, notifySel(&Listener::onNote), "N");
    NotificationCenter::getInstance()->postNotification("N");
    TouchDispatcher::getInstance()->addTargetedDelegate(&listener, 0, true);
    // Switched away from its default of true, so that the check after the reset can tell a
    // restored flag from an untouched one.
    TouchDispatcher::getInstance()->setDispatchEvents(false);
    Texture2D* texture = TextureCache::getInstance()->registerVirtual("t.png", 4, 4);
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::create(texture, Rect(0, 0, 1, 1)), "f.png");
    AnimationCache::getInstance()->addAnimation(
        Animation::create({SpriteFrameCache::getInstance()->spriteFrameByName("f.png")}, 0.1f), "a");
    // Lets go of the setup's autoreleased references before the reset, as the end of a frame
    // would.
    AutoreleasePool::instance().drain();
    AudioEngine::getInstance()->playBackgroundMusic("m.mp3");

    resetEngineServices();
    EXPECT_EQ(NotificationCenter::getInstance()->observerCount("N"), 0);
    EXPECT_TRUE(NotificationCenter::getInstance()->postLog().empty());
    EXPECT_EQ(TouchDispatcher::getInstance()->delegateCount(), 0u);
    EXPECT_TRUE(TouchDispatcher::getInstance()->isDispatchEvents());
    EXPECT_EQ(AnimationCache::getInstance()->animationCount(), 0u);
    EXPECT_EQ(SpriteFrameCache::getInstance()->frameCount(), 0u);
    EXPECT_EQ(TextureCache::getInstance()->textureCount(), 0u);
    EXPECT_FALSE(AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(AudioEngine::getInstance()->calls().empty());
}

}  // namespace
}  // namespace plat
