#pragma once
// The application delegate's base: the host's launch step calls run(), which calls
// applicationDidFinishLaunching(); the host's pause and resume reach the two other hooks.
// Main loop thread only. One delegate is expected per process; the counters let tests check
// that a renderer restart does not create a second one.
namespace plat {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently created delegate that is still alive (nullptr when none).
    static Application* getInstance();

    // Runs the launch step; returns 0 when it succeeded, 1 otherwise.
    int run();

    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}

    // Delegates created since the last resetCounters(), and alive now.
    static int createdCount();
    static int liveCount();
    static void resetCounters();
};

}  // namespace plat
