/*
 * Exercises the Stage test harness: it boots an app or a bare engine, steps frames by hand,
 * injects touches and keys, and searches the running scene. A scene handed to the director appears
 * only once a frame has run, so the tests step a frame before they look for nodes. The director,
 * caches and file settings are singletons shared by the whole process, and the last test checks
 * that a stage leaves them as it found them.
 */
#include "engine/testing/Stage.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/GLState.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/services/FileUtils.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

namespace plat::test {
namespace {

constexpr int kLabelTag = 5;
constexpr int kLightTag = 6;
constexpr int kButtonTag = 7;

// Every frame uses the same virtual 512x512 texture and starts at its origin, so frames differ by
// name and size only. That is enough here, as the tests compare names and never pixels.
void addFrame(const std::string& name, float w, float h) {
    Texture2D* texture = TextureCache::getInstance()->registerVirtual("sheet.png", 512, 512);
    auto* frame = new SpriteFrame(texture, Rect(0, 0, w, h));
    SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    // Gives up the reference from new. The cache keeps the frame alive for later lookups by name.
    frame->release();
}

// A one-screen app: a label, a light and a button that switches both.
class TinyApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director* director = Director::getInstance();
        director->setOpenGLView(GLView::getInstance());
        GLView::getInstance()->setDesignResolutionSize(1440, 900, ResolutionPolicy::ExactFit);
        // Fixes the frame length that the time tests count with: 30 frames make one second.
        director->setAnimationInterval(1.0 / 30);
        // The frames must be in the cache before the sprites below are created from their names.
        for (const char* name : {"btn_normal.png", "btn_pressed.png"}) addFrame(name, 100, 40);
        for (const char* name : {"light_off.png", "light_on.png"}) addFrame(name, 20, 20);

        Scene* scene = Scene::create();
        LabelTTF* label = LabelTTF::create("waiting", "Arial", 24);
        scene->addChild(label, 0, kLabelTag);
        Sprite* light = Sprite::createWithSpriteFrameName("light_off.png");
        light->setPosition(200, 200);
        scene->addChild(light, 0, kLightTag);
        // The callback captures label and light as plain pointers. That holds because all three
        // hang in the same scene.
        MenuItemSprite* button = MenuItemSprite::create(
            Sprite::createWithSpriteFrameName("btn_normal.png"), Sprite::createWithSpriteFrameName("btn_pressed.png"),
            [label, light](Ref*) {
                label->setString("tapped");
                light->setSpriteFrameByName("light_on.png");
            });
        button->setPosition(100, 0);
        button->setTag(kButtonTag);
        // The button sits one level deeper than label and light, so finding it by tag requires a
        // search below the scene's direct children. The nullptr ends the argument list.
        scene->addChild(Menu::create(button, nullptr));
        director->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override {
        ++backgrounds;
        // Pairs with startAnimation below. While the animation is stopped, advancing the stage
        // runs no frames.
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
    int backgrounds = 0;
};

Stage bootTinyApp() {
    return Stage::boot([] { return std::make_unique<TinyApp>(); });
}

TEST(StageTest, TappingAMenuItemChangesTheLabelAndTheSpriteFrame) {
    Stage stage = bootTinyApp();
    Node* button = stage.byTag(kButtonTag);
    EXPECT_EQ(button, nullptr);  // the first scene runs from the first frame on
    stage.frame();
    button = stage.byTag(kButtonTag);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(Stage::isShown(button));
    EXPECT_EQ(stage.labelTexts(), (std::vector<std::string>{"waiting"}));
    EXPECT_EQ(stage.spriteWithFrame("light_on.png"), nullptr);

    // The 100x40 button is centred at (820, 450) and covers x 770 to 870 and y 430 to 470, so this
    // point is well clear of it.
    stage.tap(Vec2(10, 10));  // off the button: nothing
    EXPECT_EQ(stage.labelTexts(), (std::vector<std::string>{"waiting"}));

    const Vec2 tapped = stage.tapNode(button);
    EXPECT_EQ(tapped, Vec2(820, 450));  // menu at the window centre, item centred 100 to the right
    EXPECT_EQ(stage.labelTexts(), (std::vector<std::string>{"tapped"}));
    EXPECT_EQ(stage.label("tapped"), stage.byTag(kLabelTag));
    EXPECT_EQ(stage.spriteWithFrame("light_on.png"), stage.byTag(kLightTag));
    EXPECT_EQ(stage.findOf<LabelTTF>(), stage.byTag(kLabelTag));
    // Several sprites exist, the light and the button's images, so a predicate on the frame name
    // picks the right one.
    EXPECT_EQ(stage.findOf<Sprite>([](const Sprite* s) { return s->spriteFrameName() == "btn_normal.png"; }),
              static_cast<MenuItemSprite*>(button)->normalImage());
}

TEST(StageTest, TimeAdvancesInWholeFrames) {
    Stage stage = bootTinyApp();
    // 1.5 s at 30 frames a second is 45 frames.
    stage.advance(1.5);
    EXPECT_EQ(stage.frameCount(), 45u);
    int polls = 0;
    // The condition is polled before the first frame. The fourth poll succeeds after three frames,
    // so the count goes from 45 to 48.
    EXPECT_TRUE(stage.runUntil([&] { return ++polls == 4; }, 1.0));
    EXPECT_EQ(stage.frameCount(), 48u);
    // A condition that never holds uses up the whole limit: 0.5 s is 15 frames, and 48 + 15 = 63.
    EXPECT_FALSE(stage.runUntil([] { return false; }, 0.5));
    EXPECT_EQ(stage.frameCount(), 63u);
}

TEST(StageTest, BackgroundStopsTheLoopAndGlRestartKeepsTheDelegate) {
    Stage stage = bootTinyApp();
    stage.frame();
    stage.background();
    // Would be 30 frames if the loop were running, but the count stays at 1.
    stage.advance(1);
    EXPECT_EQ(stage.frameCount(), 1u);
    stage.foreground();
    stage.frame();
    EXPECT_EQ(stage.frameCount(), 2u);

    // Done twice so that the checks below can tell effects that add up, such as the notes and the
    // default GL values, from the app object, which is created once and kept.
    stage.glRestart(1440, 900);
    stage.glRestart(1440, 900);
    EXPECT_EQ(Application::createdCount(), 1);
    EXPECT_EQ(GLStateHooks::calls().size(), 8u);
    EXPECT_EQ(Director::getInstance()->glDefaultValuesCount(), 2);
    EXPECT_EQ(stage.notes(), (std::vector<std::string>{"event_come_to_foreground", "event_come_to_foreground"}));
}

TEST(StageTest, SearchesSeeTheScenesATransitionShows) {
    Stage stage = Stage::boot();
    Scene* first = Scene::create();
    Director::getInstance()->runWithScene(first);
    stage.frame();
    Scene* second = Scene::create();
    // Tag 42 exists only in the incoming scene, so finding it during the fade proves that the
    // search reaches into the scene being shown.
    second->addChild(Node::create(), 0, 42);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, second));
    stage.frame();
    EXPECT_TRUE(stage.inTransition());
    EXPECT_NE(stage.byTag(42), nullptr);
    // Covers the rest of the fade. Afterwards the second scene is alone on the stack, with neither
    // the transition nor the first scene left.
    stage.advance(0.5);
    EXPECT_FALSE(stage.inTransition());
    EXPECT_EQ(stage.running(), second);
    EXPECT_EQ(stage.stack(), (std::vector<Scene*>{second}));
    EXPECT_NE(stage.byTag(42), nullptr);
}

// A layer that counts what reaches it.
class Pad : public Layer {
public:
    // Counts and claims in one expression. The result is true from the first call on, and without
    // that claim no move or end would arrive.
    bool onTouchBegan(Touch*) override { return ++began > 0; }
    void onTouchMoved(Touch*) override { ++moved; }
    void onTouchEnded(Touch* touch) override { endedAt = touch->location(); }
    void keyBackClicked() override { ++backs; }
    int began = 0, moved = 0, backs = 0;
    Vec2 endedAt;
};

TEST(StageTest, DragsAndTheBackKeyReachRunningLayers) {
    Stage stage = Stage::boot();
    Scene* scene = Scene::create();
    Pad* pad = createNode<Pad>();
    // Touches and the back key are switched on separately, and the test needs both.
    pad->setTouchEnabled(true);
    pad->setKeypadEnabled(true);
    scene->addChild(pad);
    Director::getInstance()->runWithScene(scene);
    stage.frame();
    // Four steps give four moves between one began and one end, and the end lies exactly on the
    // target point.
    stage.drag(Vec2(0, 0), Vec2(100, 50), 4);
    EXPECT_EQ(pad->began, 1);
    EXPECT_EQ(pad->moved, 4);
    EXPECT_EQ(pad->endedAt, Vec2(100, 50));
    EXPECT_EQ(stage.back(), 1);
    EXPECT_EQ(pad->backs, 1);
}

TEST(StageTest, DumpShowsTheTreeAndHiddenNodesAreNotShown) {
    Stage stage = bootTinyApp();
    stage.frame();
    Node* light = stage.byTag(kLightTag);
    // Hides the parent and leaves the light's own flag alone, so isShown has to take the ancestors
    // into account.
    light->getParent()->setVisible(false);
    EXPECT_FALSE(Stage::isShown(light));
    // The second argument limits the list to labels that are shown. The label still exists, but
    // its scene is hidden.
    EXPECT_EQ(stage.labelTexts(nullptr, true), std::vector<std::string>{});
    light->getParent()->setVisible(true);
    EXPECT_EQ(stage.dump(light), "Sprite tag=6 z=0 pos=(200,200) size=20x20 frame=\"light_off.png\"\n");
    const std::string all = stage.dump();
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(all.rfind("Scene z=0 pos=(0,0) size=1440x900\n", 0), 0u) << all;
    // The indent gives the depth: two spaces for a child of the scene, four for the button inside
    // the menu.
    EXPECT_NE(all.find("\n  LabelTTF tag=5 "), std::string::npos) << all;
    EXPECT_NE(all.find("text=\"waiting\""), std::string::npos) << all;
    EXPECT_NE(all.find("\n    MenuItemSprite tag=7 z=0 pos=(100,0)"), std::string::npos) << all;
}

TEST(StageTest, EachStageStartsFromACleanEngine) {
    // Read before the stage is booted, as the value that has to be back once the stage is gone.
    const std::string defaultRoot = FileUtils::getInstance()->resourceRoot();
    {
        StageOptions options;
        options.resourceRoot = "/tmp/plaza-stage-resources";
        options.searchPaths = {"/tmp/plaza-stage-art"};
        int launchedAfterSetup = 0;
        // Runs during boot, before the app launches, and records whether the paths are already in
        // place. The search path is given without a final slash and is stored with one.
        options.beforeLaunch = [&] {
            launchedAfterSetup = FileUtils::getInstance()->resourceRoot().rfind("/tmp/plaza-stage-resources", 0) == 0 &&
                                 FileUtils::getInstance()->searchPaths() ==
                                     std::vector<std::string>{"/tmp/plaza-stage-art/"};
        };
        Stage stage = Stage::boot([] { return std::make_unique<TinyApp>(); }, options);
        EXPECT_EQ(launchedAfterSetup, 1);
        stage.advance(1);
        ASSERT_NE(SpriteFrameCache::getInstance()->spriteFrameByName("light_on.png"), nullptr);
    }
    // The stage was destroyed at the end of the block above, and that is what resets the
    // singletons checked here.
    EXPECT_EQ(Director::getInstance()->runningScene(), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->spriteFrameByName("light_on.png"), nullptr);
    EXPECT_EQ(FileUtils::getInstance()->resourceRoot(), defaultRoot);
    EXPECT_TRUE(FileUtils::getInstance()->searchPaths().empty());
    Stage next = Stage::boot();
    EXPECT_EQ(next.frameCount(), 0u);
    EXPECT_EQ(Application::createdCount(), 0);
    // No app ran on this stage, so the size comes from the boot itself.
    EXPECT_EQ(Director::getInstance()->winSize(), Size(1440, 900));
}

}  // namespace
}  // namespace plat::test
