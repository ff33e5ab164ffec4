// The window under a private X server: the test clicks, types, minimises and closes through
// the X server as a player and a window manager would, and reads back what the window shows.
#include "window/Window.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "XClient.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/core/SurfaceTouches.h"
#include "engine/services/KeypadDispatcher.h"
#include "engine/services/TextInput.h"
#include "engine/testing/Stage.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "render/SceneRenderer.h"
#include "tests/support/XvfbServer.h"
#include "window/TestPattern.h"

namespace windowtest {
namespace {

using plat::window::AppCalls;
using plat::window::FrameSource;
using plat::window::Window;

// A surface of half the hall's width for a table's design resolution: x and y scale differently.
constexpr int kSurfaceWidth = 720;
// Against the design size below this gives 720 / 960 = 0.75 pixels per design point across but 450
// / 640 = 0.703125 down, so a touch mapped with one scale for both axes lands off its mark.
constexpr int kSurfaceHeight = 450;
constexpr float kDesignWidth = 960;
constexpr float kDesignHeight = 640;
// The menu item, in design coordinates: centre and size.
constexpr float kItemX = 240, kItemY = 480, kItemWidth = 120, kItemHeight = 60;
// The edit box, centre and size.
constexpr float kBoxX = 720, kBoxY = 160, kBoxWidth = 300, kBoxHeight = 50;

// Design point to surface pixel (exact fit, origin top-left).
int surfaceX(float designX) { return static_cast<int>(designX * kSurfaceWidth / kDesignWidth); }
// Design y counts from the bottom and surface y from the top, hence the subtraction: the item's
// centre at 480 gives (640 - 480) * 450 / 640 = 112.5, cut to row 112.
int surfaceY(float designY) { return static_cast<int>((kDesignHeight - designY) * kSurfaceHeight / kDesignHeight); }

// Keeps the keyboard calls in one list, so that a test checks their order as well as their
// content. The "text " prefix tells typed characters from the backspace and return calls.
class TextLog : public plat::TextInputDelegate {
public:
    void insertText(const std::string& utf8) override { lines.push_back("text " + utf8); }
    void deleteBackward() override { lines.push_back("backspace"); }
    void pressReturn() override { lines.push_back("return"); }
    std::vector<std::string> lines;
};

class BackLog : public plat::KeypadDelegate {
public:
    void keyBackClicked() override { ++backs; }
    int backs = 0;
};

// One server serves the whole suite. When it cannot be started the pointer stays null, g_noServer
// holds the reason, and each test skips itself in SetUp.
std::unique_ptr<testsupport::XvfbServer> g_server;
std::string g_noServer;

// Each test gets a new engine stage, X client and window on the shared server. Input goes from the
// client through the X server to the window, which passes it on through `app` during runFrame;
// pictures go from `source` to the window and are read back through the X server. Nothing arrives
// in the engine by itself: a test has to run turns after sending input.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g_server = testsupport::XvfbServer::start(1024, 768, g_noServer);
        if (!g_server) return;
        // Set before any window is opened, and overwriting what is there, so that the window goes
        // to the private server and not to the desktop the tests are run from.
        setenv("DISPLAY", g_server->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    static void TearDownTestSuite() { g_server.reset(); }

    void SetUp() override {
        if (!g_server) GTEST_SKIP() << "no X server could be started: " << g_noServer;
        plat::test::StageOptions options;
        options.frameSize = plat::Size(kSurfaceWidth, kSurfaceHeight);
        stage = std::make_unique<plat::test::Stage>(plat::test::Stage::boot(options));
        // Comes after the boot and before buildScene, so that the scene is built in the 960 x 640
        // design coordinates that surfaceX and surfaceY convert from.
        plat::GLView::getInstance()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                             plat::ResolutionPolicy::ExactFit);
        buildScene();
        plat::TextInputDispatcher::getInstance()->attach(&text);
        plat::KeypadDispatcher::getInstance()->addDelegate(&back);
        wireApp();

        x = std::make_unique<XClient>(g_server->display());
        ASSERT_TRUE(x->connected());
        std::string error;
        window = Window::open("Plaza window test", kSurfaceWidth, kSurfaceHeight, error);
        ASSERT_TRUE(window) << error;
        id = window->x11Window();
        ASSERT_NE(id, 0u);
        // Reading pixels from a window that is not viewable fails, and a click sent before it is
        // mapped would miss it. The waiting runs whole turns, so the engine has already stepped
        // when a test body begins.
        ASSERT_TRUE(turnsUntil([&] { return x->isViewable(id); })) << "the window was never shown";
    }

    // Also runs after a skipped or failed SetUp, when some of these pointers are still null. The
    // delegates are members of this fixture while the dispatchers are reached through getInstance,
    // so both are taken off here before the fixture dies.
    void TearDown() override {
        window.reset();
        x.reset();
        plat::KeypadDispatcher::getInstance()->removeDelegate(&back);
        plat::TextInputDispatcher::getInstance()->detach(&text);
        stage.reset();
    }

    void buildScene() {
        plat::Scene* scene = plat::Scene::create();
        plat::MenuItem* item = plat::MenuItem::create([this](plat::Ref*) {
            // The count is raised before the comparison and so is at least 1 here, which is why a
            // quitOnTap of 0 never ends the application.
            if (++taps == quitOnTap) plat::Director::getInstance()->end();
        });
        item->setContentSize(plat::Size(kItemWidth, kItemHeight));
        item->setPosition(kItemX, kItemY);
        plat::Menu* menu = plat::Menu::create(item, nullptr);
        menu->setPosition(0, 0);
        scene->addChild(menu);
        box = plat::EditBox::create(plat::Size(kBoxWidth, kBoxHeight), nullptr);
        box->setPosition(kBoxX, kBoxY);
        scene->addChild(box);
        plat::Director::getInstance()->runWithScene(scene);
        stage->frame();
    }

    // The engine behind the window, as the library's exports wire it in the desktop runner.
    void wireApp() {
        app.step = [](float dt) { plat::Director::getInstance()->mainLoop(dt); };
        auto* touches = plat::SurfaceTouches::getInstance();
        app.touchBegan = [touches](int i, float px, float py) { touches->began(i, plat::Vec2(px, py)); };
        app.touchMoved = [touches](int i, float px, float py) { touches->moved(i, plat::Vec2(px, py)); };
        app.touchEnded = [touches](int i, float px, float py) { touches->ended(i, plat::Vec2(px, py)); };
        app.touchCancelled = [touches](int i) { touches->cancelled(i); };
        auto* keyboard = plat::TextInputDispatcher::getInstance();
        app.insertText = [keyboard](const std::string& utf8) { keyboard->insertText(utf8); };
        app.deleteBackward = [keyboard] { keyboard->deleteBackward(); };
        app.pressReturn = [keyboard] { keyboard->pressReturn(); };
        app.backKey = [] { plat::KeypadDispatcher::getInstance()->dispatchBack(); };
        // The life cycle calls are only recorded and not passed to the engine. A frame count that
        // stands still while minimised is therefore the window holding back `step`, not the engine
        // pausing itself.
        app.enterBackground = [this] { lifeCycle.push_back("background"); };
        app.enterForeground = [this] { lifeCycle.push_back("foreground"); };
        app.destroy = [this] { lifeCycle.push_back("destroy"); };
        app.hasEnded = [] { return plat::Director::getInstance()->hasEnded(); };
        // Keeps a copy of what was last handed to the window, to compare with what is on screen. A
        // test that puts in a source of its own must fill lastPicture itself if it wants that
        // comparison.
        source = [this](std::vector<uint8_t>& rgba, int& w, int& h) {
            pattern(rgba, w, h);
            lastPicture = rgba;
        };
    }

    // Window turns until `done` holds, at most 10 s of them; true when it held.
    bool turnsUntil(const std::function<bool()>& done) {
        // `done` is asked after each turn, so at least one turn runs even if it holds already.
        // When runFrame returns false there are no more turns to wait for, and `done` is asked one
        // last time because the closing itself may be what it waits for.
        for (int i = 0; i < 1000; ++i) {
            if (!window->runFrame(app, source, 1.0f / 60)) return done();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Runs a fixed number of turns and ignores whether the window is still open, for tests that
    // need an exact count of pictures or want to see that nothing happens.
    void turns(int count) {
        for (int i = 0; i < count; ++i) {
            window->runFrame(app, source, 1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Empty when the window could not be read, so check the size before indexing into it. Alpha
    // comes back as 255 throughout, so comparing with a whole picture only works for an opaque
    // one.
    std::vector<uint8_t> shown() { return x->readPixels(id, kSurfaceWidth, kSurfaceHeight); }

    std::unique_ptr<plat::test::Stage> stage;
    std::unique_ptr<XClient> x;
    std::unique_ptr<Window> window;
    unsigned long id = 0;
    AppCalls app;
    FrameSource pattern = plat::window::testPattern(kSurfaceWidth, kSurfaceHeight);
    FrameSource source;
    std::vector<uint8_t> lastPicture;
    std::vector<std::string> lifeCycle;
    TextLog text;
    BackLog back;
    plat::EditBox* box = nullptr;
    int taps = 0;
    int quitOnTap = 0;  // the tap that ends the application (0: none)
};

TEST_F(WindowTest, AClickOnTheMenuItemRunsItsCallbackAndEachTurnShowsTheSourcesNewPicture) {
    // The item spans design x 180 to 300; this click is at 360, the next at 280 and 20 below the
    // centre, inside but off centre. Both are sent before any turn and arrive in order, so a count
    // of exactly 1 also shows that the first one missed.
    x->click(id, surfaceX(kItemX + kItemWidth), surfaceY(kItemY));  // beside the item
    x->click(id, surfaceX(kItemX + kItemWidth / 3), surfaceY(kItemY - kItemHeight / 3));
    ASSERT_TRUE(turnsUntil([&] { return taps > 0; })) << "the click never reached the item";
    EXPECT_EQ(taps, 1);

    const std::vector<uint8_t> first = shown();
    ASSERT_EQ(first.size(), lastPicture.size());
    EXPECT_TRUE(first == lastPicture) << "the window does not show the source's picture";
    // The next turn overwrites lastPicture, so the earlier picture is kept to show that the source
    // moved on. One single turn then has to bring the new picture to the screen.
    const std::vector<uint8_t> firstPicture = lastPicture;
    turns(1);
    const std::vector<uint8_t> second = shown();
    EXPECT_TRUE(firstPicture != lastPicture) << "the test pattern did not move";
    EXPECT_TRUE(second == lastPicture) << "the next turn's picture is not on screen";
    writePng(::testing::TempDir() + "window_shown.png", second, kSurfaceWidth, kSurfaceHeight);
}

TEST_F(WindowTest, TheWindowShowsTheRenderersPictureOfTheRunningScene) {
    // A colour layer and a CJK label under the menu: the renderer's picture is the
    // frame source, as in the desktop runner.
    plat::Scene* scene = plat::Director::getInstance()->runningScene();
    // Order -1 puts the layer behind the menu. It is opaque, so the window shows its colour
    // unchanged.
    scene->addChild(plat::LayerColor::create(plat::Color4B(30, 90, 160, 255), kItemWidth * 2.0f, kItemHeight * 2.0f), -1);
    plat::LabelTTF* label = plat::LabelTTF::create("登录 Logon", "", 28);
    label->setPosition(kItemX, kItemY);
    scene->addChild(label);
    source = [this](std::vector<uint8_t>& rgba, int& w, int& h) {
        plat::render::Picture picture = plat::render::renderRunningScene();
        w = picture.width;
        h = picture.height;
        rgba = std::move(picture.rgba);
        // Copied from rgba, as picture.rgba has been moved from by now.
        lastPicture = rgba;
    };
    turns(2);
    const std::vector<uint8_t> onScreen = shown();
    ASSERT_EQ(onScreen.size(), lastPicture.size());
    EXPECT_TRUE(onScreen == lastPicture) << "the window does not show the renderer's picture";
    // Black and full alpha do not count, while each uncovered pixel of the layer adds three bytes
    // (30, 90, 160). Without this, two equal but blank pictures would pass the comparison above.
    const long coloured = std::count_if(onScreen.begin(), onScreen.end(), [](uint8_t v) { return v != 0 && v != 255; });
    EXPECT_GT(coloured, 1000) << "the picture holds the layer and the text";
    writePng(::testing::TempDir() + "window_rendered.png", onScreen, kSurfaceWidth, kSurfaceHeight);
}

// Four solid quarters: red, green / blue, half-transparent white (over black: grey).
void quarters(std::vector<uint8_t>& rgba, int width, int height) {
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            // The lower half adds 2 and the right half adds 1, so the bottom right pixel takes
            // colour 3, the half-transparent white.
            const int quarter = (py < height / 2 ? 0 : 2) + (px < width / 2 ? 0 : 1);
            static const uint8_t colours[4][4] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
            std::copy(colours[quarter], colours[quarter] + 4, &rgba[(static_cast<size_t>(py) * width + px) * 4]);
        }
    }
}

TEST_F(WindowTest, APictureOfAnotherSizeFillsTheWindowAndABrokenPictureKeepsTheLastOne) {
    // A table's picture at its design resolution, on the hall's surface.
    source = [](std::vector<uint8_t>& rgba, int& w, int& h) {
        w = static_cast<int>(kDesignWidth);
        h = static_cast<int>(kDesignHeight);
        quarters(rgba, w, h);
    };
    turns(1);
    const std::vector<uint8_t> scaled = shown();
    ASSERT_FALSE(scaled.empty());
    const auto colourAt = [&](int px, int py) {
        const uint8_t* p = &scaled[(static_cast<size_t>(py) * kSurfaceWidth + px) * 4];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    const int w = kSurfaceWidth, h = kSurfaceHeight;
    EXPECT_EQ(colourAt(0, 0), (std::vector<int>{255, 0, 0}));
    // Two pixels away from the middle, because stretching may blend the colours where the quarters
    // meet.
    EXPECT_EQ(colourAt(w / 2 - 2, h / 2 - 2), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(colourAt(w / 2 + 2, h / 2 - 2), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(colourAt(w - 1, 0), (std::vector<int>{0, 255, 0}));
    EXPECT_EQ(colourAt(0, h - 1), (std::vector<int>{0, 0, 255}));
    // White at alpha 128 over black: 255 * 128 / 255 = 128 in each channel.
    EXPECT_EQ(colourAt(w - 1, h - 1), (std::vector<int>{128, 128, 128}));
    writePng(::testing::TempDir() + "window_scaled.png", scaled, kSurfaceWidth, kSurfaceHeight);

    // The negative case brings 64 bytes, just what 4 x 4 pixels need, so only the sign gives it
    // away. The last case needs 16 * 16 * 4 = 1024 bytes and brings 100, which would be read past
    // the end if the size were believed.
    const struct {
        const char* name;
        int width, height;
        size_t bytes;
    } broken[] = {{"no size", 0, 0, 0}, {"negative", -4, 4, 64}, {"too few bytes", 16, 16, 100}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        source = [&b](std::vector<uint8_t>& rgba, int& bw, int& bh) {
            bw = b.width;
            bh = b.height;
            rgba.assign(b.bytes, 7);
        };
        // A broken picture neither closes the window nor changes it. The bytes of 7 would show as
        // a near-black colour, and each round compares with the same last good picture.
        EXPECT_TRUE(window->runFrame(app, source, 1.0f / 60));
        EXPECT_TRUE(shown() == scaled);
    }
}

TEST_F(WindowTest, StraightAlphaShowsOverBlackAtTheSurfaceSizeAndStretched) {
    // Five vertical bands of the colour (200, 100, 50) at these alphas.
    const int alphas[] = {0, 1, 128, 254, 255};
    const struct {
        const char* name;
        int width, height;
    } sizes[] = {{"surface size", kSurfaceWidth, kSurfaceHeight},
                 {"design size", static_cast<int>(kDesignWidth), static_cast<int>(kDesignHeight)}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        source = [&](std::vector<uint8_t>& rgba, int& w, int& h) {
            w = size.width;
            h = size.height;
            rgba.resize(static_cast<size_t>(w) * h * 4);
            for (int py = 0; py < h; ++py) {
                for (int px = 0; px < w; ++px) {
                    uint8_t* p = &rgba[(static_cast<size_t>(py) * w + px) * 4];
                    // px is below w, so the band index runs from 0 to 4; at a width of 720 each
                    // band is 144 pixels wide and the second starts at px 144.
                    p[0] = 200, p[1] = 100, p[2] = 50, p[3] = static_cast<uint8_t>(alphas[px * 5 / w]);
                }
            }
        };
        turns(1);
        const std::vector<uint8_t> pixels = shown();
        ASSERT_FALSE(pixels.empty());
        for (int band = 0; band < 5; ++band) {
            // The middle of the band, at 72, 216, 360, 504 and 648, is far from the edges where
            // stretching may mix two bands.
            const int px = (2 * band + 1) * kSurfaceWidth / 10;
            const uint8_t* p = &pixels[(static_cast<size_t>(kSurfaceHeight / 2) * kSurfaceWidth + px) * 4];
            // Adding 127 rounds to the nearest value: 100 at alpha 254 gives (25400 + 127) / 255 =
            // 100, where plain division would give 99. At alpha 1 the colour becomes (1, 0, 0).
            const auto over = [&](int c) { return (c * alphas[band] + 127) / 255; };
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{over(200), over(100), over(50)}))
                << "alpha " << alphas[band];
        }
    }
}

TEST_F(WindowTest, ADragIsOneTouchFromPressToReleaseAndReleasingOffTheItemDoesNotActivateIt) {
    x->moveTo(id, surfaceX(kItemX), surfaceY(kItemY));
    x->press();
    // The press must be seen as a touch before the release is sent. If both were handled in one
    // turn, the count would be back at 0 before it could be checked.
    ASSERT_TRUE(turnsUntil([] { return plat::SurfaceTouches::getInstance()->downCount() == 1; }));
    // Design x 480 is well past the item's right edge at 300, so the release falls outside it.
    x->moveTo(id, surfaceX(kItemX + 2 * kItemWidth), surfaceY(kItemY));
    x->release();
    ASSERT_TRUE(turnsUntil([] { return plat::SurfaceTouches::getInstance()->downCount() == 0; }));
    EXPECT_EQ(taps, 0);
}

TEST_F(WindowTest, TheKeyboardTypesIntoTheFocusedDelegateAndEscapeIsTheBackKey) {
    x->moveTo(id, 10, 10);  // no window manager: the focus follows the pointer
    x->typeKey(XK_a);
    // Keysyms for Unicode characters are 0x1000000 plus the code point.
    x->typeKey(0x1004e2d);  // U+4E2D, a character no key of the map has
    x->typeKey(XK_BackSpace);
    x->typeKey(XK_Return);
    x->typeKey(XK_Escape);
    // Escape was typed last and keys arrive in order, so once it is seen the earlier ones have
    // been handled too.
    ASSERT_TRUE(turnsUntil([&] { return back.backs > 0; })) << "the keys never reached the window";
    EXPECT_EQ(text.lines, (std::vector<std::string>{"text a", "text \xe4\xb8\xad", "backspace", "return"}));
    EXPECT_EQ(back.backs, 1);
}

TEST_F(WindowTest, AClickedEditBoxTakesTheKeyboardsText) {
    x->click(id, surfaceX(kBoxX), surfaceY(kBoxY));
    // Typing before the box has the focus would send the first keys to `text` instead.
    ASSERT_TRUE(turnsUntil([&] { return plat::TextInputDispatcher::getInstance()->focused() == box; }));
    const unsigned long keys[] = {XK_a, XK_b, XK_BackSpace, 0x1004e2d, XK_Return};  // U+4E2D
    for (unsigned long key : keys) x->typeKey(key);
    ASSERT_TRUE(turnsUntil([] { return !plat::TextInputDispatcher::getInstance()->isKeyboardShown(); }))
        << "return never ended the editing";
    // "ab" loses its b to the backspace, then U+4E2D follows as three UTF-8 bytes.
    EXPECT_EQ(box->getText(), "a\xe4\xb8\xad");
    EXPECT_TRUE(text.lines.empty());  // the box held the focus
}

TEST_F(WindowTest, MinimisingSendsTheAppToTheBackgroundAndStopsItsFramesUntilRestored) {
    plat::Director* director = plat::Director::getInstance();
    x->setMinimised(id, true);
    ASSERT_TRUE(turnsUntil([&] { return window->isMinimised(); }));
    // Taken only once the window knows it is minimised, since turns before that still step the
    // engine.
    const unsigned long long frames = director->frameCount();
    turns(5);
    EXPECT_EQ(director->frameCount(), frames);
    x->setMinimised(id, false);
    ASSERT_TRUE(turnsUntil([&] { return !window->isMinimised(); }));
    // The wait ends on the first turn that finds the window restored, so that very turn must
    // already have run a frame.
    EXPECT_GT(director->frameCount(), frames);
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"background", "foreground"}));
}

TEST_F(WindowTest, AnApplicationThatEndsItselfClosesTheWindow) {
    quitOnTap = 2;
    // Both clicks are sent before a turn runs. The second tap ends the director, hasEnded reports
    // it, and the window closes with no request from the X server.
    for (int i = 0; i < 2; ++i) x->click(id, surfaceX(kItemX), surfaceY(kItemY));
    ASSERT_TRUE(turnsUntil([&] { return window->isClosed(); }));
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"destroy"}));
}

TEST_F(WindowTest, ClosingTheWindowCancelsTheTouchDownAndDestroysTheAppOnce) {
    x->moveTo(id, surfaceX(kItemX), surfaceY(kItemY));
    x->press();
    ASSERT_TRUE(turnsUntil([] { return plat::SurfaceTouches::getInstance()->downCount() == 1; }));
    x->sendClose(id);
    ASSERT_TRUE(turnsUntil([&] { return window->isClosed(); }));
    // Once closed, a further turn reports false, and neither it nor another close may call destroy
    // a second time.
    EXPECT_FALSE(window->runFrame(app, source, 1.0f / 60));
    window->close(app);
    // The server is shared by the suite and would keep the button held down for the next test. No
    // turn runs after this, so the touch count of 0 comes from the closing; a touch ended on the
    // item instead of cancelled would have counted as a tap.
    x->release();
    EXPECT_EQ(plat::SurfaceTouches::getInstance()->downCount(), 0u);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(lifeCycle, (std::vector<std::string>{"destroy"}));
}

}  // namespace
}  // namespace windowtest
