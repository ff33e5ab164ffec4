// What one window frame costs beyond the renderer: straight RGBA over black, the copy to the
// window's framebuffer and its trip to the X server (a private Xvfb), at the hall's surface
// size. A 60 Hz window has 16.7 ms a frame for everything.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/XvfbServer.h"
#include "window/Window.h"

namespace {

constexpr int kSurfaceWidth = 1440;
constexpr int kSurfaceHeight = 900;

struct Display {
    std::unique_ptr<testsupport::XvfbServer> server;
    std::string why;
};

Display& display() {
    static Display shared = [] {
        Display d;
        d.server = testsupport::XvfbServer::start(1600, 1000, d.why);
        if (d.server) {
            setenv("DISPLAY", d.server->display().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
        }
        return d;
    }();
    return shared;
}

// Frames of a fixed picture of width × height, half-transparent in its lower half.
void windowFrames(benchmark::State& state, int width, int height) {
    if (!display().server) {
        state.SkipWithError(("no X server: " + display().why).c_str());
        return;
    }
    std::string error;
    auto window = plat::window::Window::open("Plaza bench", kSurfaceWidth, kSurfaceHeight, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = picture.size() / 2 + 3; i < picture.size(); i += 4) picture[i] = 128;
    const plat::window::FrameSource source = [&](std::vector<uint8_t>& rgba, int& w, int& h) {
        if (rgba.size() != picture.size()) rgba = picture;  // the window keeps the buffer between frames
        w = width;
        h = height;
    };
    const plat::window::AppCalls app;
    for (auto _ : state) window->runFrame(app, source, 1.0f / 60);
}

void BM_WindowFrameAtTheSurfaceSize(benchmark::State& state) { windowFrames(state, kSurfaceWidth, kSurfaceHeight); }
void BM_WindowFrameStretchedFromATable(benchmark::State& state) { windowFrames(state, 960, 640); }

}  // namespace

BENCHMARK(BM_WindowFrameAtTheSurfaceSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowFrameStretchedFromATable)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
