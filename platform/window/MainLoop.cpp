/*
 * Paces Window::runFrame against the steady clock and hands it the same dt every turn, however
 * long the turn really took.
 */
#include "window/MainLoop.h"

#include <chrono>
#include <thread>

namespace plat::window {

long runMainLoop(Window& window, const AppCalls& app, const FrameSource& source, int fps, double seconds) {
    if (fps <= 0) return 0;
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / fps));
    // Rounded to the nearest whole turn: 0.5 s at 25 fps is 12.5, which gives 13 turns. Zero
    // seconds run none.
    const long limit = seconds < 0 ? -1 : static_cast<long>(seconds * fps + 0.5);
    const float dt = static_cast<float>(1.0 / fps);
    long frames = 0;
    auto next = std::chrono::steady_clock::now();
    while (limit < 0 || frames < limit) {
        if (!window.runFrame(app, source, dt)) break;
        ++frames;
        next += interval;
        const auto now = std::chrono::steady_clock::now();
        // A late frame does not make the loop rush to catch up.
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    }
    return frames;
}

}  // namespace plat::window
