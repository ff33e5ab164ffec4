#pragma once
// AppDelegate: the application's launch, background, foreground and destruction steps.
#include "engine/core/Application.h"

class AppDelegate : public plat::Application {
public:
    AppDelegate();
    // Application destruction: closes the room session, purges the engine caches, the hub (socket
    // queue first) and the data singletons, in that order.
    ~AppDelegate() override;

    // Configures the engine, seeds the random generator, runs the logon scene, sets the design
    // resolution and schedules the hub's per-frame callback.
    bool applicationDidFinishLaunching() override;
    // Stops the animation, pauses the background music, posts "GAME_PAUSE".
    void applicationDidEnterBackground() override;
    // Starts the animation, resumes the background music (not while the sound switch is off,
    // which keeps it paused), posts "GAME_RESUME".
    void applicationWillEnterForeground() override;
};
