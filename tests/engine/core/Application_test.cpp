/*
 * Checks the application object's launch result and instance counters, the recorded renderer and
 * texture calls, and the main-thread test. Application counts and the recorded call lists are
 * global, so they outlast the objects and calls that filled them. The tests therefore reset the
 * counters before counting and check that an engine reset empties the recorders.
 */
#include "engine/core/Application.h"

#include <thread>

#include "CoreFixture.h"
#include "engine/core/GLState.h"
#include "engine/core/MainThread.h"
#include "engine/services/TextureCache.h"

namespace plat::coretest {
namespace {

class LaunchCounter : public Application {
public:
    // The flag becomes the result of the launch step, which decides the exit code of run: 0 for
    // true, 1 for false.
    explicit LaunchCounter(bool ok) : m_ok(ok) {}
    bool applicationDidFinishLaunching() override {
        ++launches;
        return m_ok;
    }
    void applicationDidEnterBackground() override { ++backgrounds; }
    int launches = 0;
    int backgrounds = 0;

private:
    bool m_ok;
};

using ApplicationTest = CoreTest;

TEST_F(ApplicationTest, RunCallsTheLaunchStepAndTheCountersSeeEachDelegate) {
    Application::resetCounters();
    {
        // The inner scope destroys the application, which clears getInstance and lowers the live
        // count. The created count is not lowered, so the next object makes it 2.
        LaunchCounter app(true);
        EXPECT_EQ(Application::getInstance(), &app);
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(app.launches, 1);
        app.applicationDidEnterBackground();
        EXPECT_EQ(app.backgrounds, 1);
        EXPECT_EQ(Application::createdCount(), 1);
        EXPECT_EQ(Application::liveCount(), 1);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_EQ(Application::liveCount(), 0);
    LaunchCounter failing(false);
    EXPECT_EQ(failing.run(), 1);
    EXPECT_EQ(Application::createdCount(), 2);
}

TEST_F(ApplicationTest, RendererRestartHooksAndTextureOptionsAreRecorded) {
    TextureCache::getInstance()->registerVirtual("a.png", 4, 4);
    GLStateHooks::invalidateStateCache();
    GLStateHooks::reloadDefaultShaders();
    GLStateHooks::initPrimitives();
    GLStateHooks::reloadAllTextures();
    EXPECT_EQ(GLStateHooks::calls(), (std::vector<std::string>{"invalidateStateCache", "reloadDefaultShaders",
                                                               "initPrimitives", "reloadAllTextures"}));
    EXPECT_EQ(TextureCache::getInstance()->reloadAllCount(), 1);
    director()->setGLDefaultValues();
    EXPECT_EQ(director()->glDefaultValuesCount(), 1);

    TextureOptions::setPVRPremultipliedAlpha(true);
    // Part i gets 0x11111111 times i + 1, so part 3 becomes 0x44444444 and a mixed-up index would
    // show.
    for (int i = 0; i < 4; ++i) TextureOptions::setPVRKeyPart(i, 0x11111111u * static_cast<uint32_t>(i + 1));
    // Capture starts after the four accepted writes. Index 4 is outside 0 to 3: it logs one line
    // and adds nothing to the call list.
    LogCapture capture;
    TextureOptions::setPVRKeyPart(4, 1);  // refused
    EXPECT_TRUE(TextureOptions::pvrPremultipliedAlpha());
    EXPECT_EQ(TextureOptions::pvrKeyPart(3), 0x44444444u);
    EXPECT_EQ(TextureOptions::calls(),
              (std::vector<std::string>{"premultiplied=1", "key[0]=0x11111111", "key[1]=0x22222222",
                                        "key[2]=0x33333333", "key[3]=0x44444444"}));
    EXPECT_EQ(capture.lines().size(), 1u);
    resetEngineCore();
    EXPECT_TRUE(GLStateHooks::calls().empty());
    EXPECT_FALSE(TextureOptions::pvrPremultipliedAlpha());
}

}  // namespace
}  // namespace plat::coretest

namespace plat::coretest {
namespace {

TEST(MainThreadTest, OnlyTheLoopThreadIsTheMainThread) {
    adoptMainThread();
    EXPECT_TRUE(isMainThread());
    bool other = true;
    std::thread worker([&] { other = isMainThread(); });
    // Joining first makes it sound to read the variable that the worker wrote.
    worker.join();
    EXPECT_FALSE(other);
}

}  // namespace
}  // namespace plat::coretest
