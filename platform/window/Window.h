#pragma once
// The desktop window of the stand-in platform layer (SDL2): it shows the pictures of a frame
// source at the surface size and turns the mouse, the keyboard and the window's own events
// into the calls a device's platform layer makes into the engine. It knows nothing of the
// engine: the caller wires the calls (the desktop runner to the library's exports, tests to
// the engine directly). Main loop thread only; SDL stays inside this library, and one window
// is open at a time (it starts SDL and quits it when it goes).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat::window {

// Fills one picture: straight RGBA, rows top first, width × height pixels.
using FrameSource = std::function<void(std::vector<uint8_t>& rgba, int& width, int& height)>;

// What the window tells the application. Touch points are surface pixels, origin top-left.
// Calls left empty are skipped.
struct AppCalls {
    std::function<void(float dt)> step;  // one main-loop frame
    std::function<void(int id, float x, float y)> touchBegan, touchMoved, touchEnded;
    std::function<void(int id)> touchCancelled;
    std::function<void(const std::string& utf8)> insertText;
    std::function<void()> deleteBackward, pressReturn, backKey;
    std::function<void()> enterBackground, enterForeground, destroy;
    // Whether the application ended itself (a quit from its own screens): the window closes.
    std::function<bool()> hasEnded;
};

class Window {
public:
    // Starts SDL's video and opens a window of width × height surface pixels; nullptr, with the
    // reason in `error`, when no display or window can be had.
    static std::unique_ptr<Window> open(const std::string& title, int width, int height, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // One main-loop step: the pending window events become calls, then, unless the window is
    // minimised, one step of dt and one picture from `source` on screen, stretched over the
    // window when its size differs (a picture of the wrong byte count is dropped and the last
    // one stays). False once the window is closed (the application was destroyed), by the
    // player or by the application's own end.
    bool runFrame(const AppCalls& app, const FrameSource& source, float dt);
    // Closes as the player would: a touch still down is cancelled, the application destroyed.
    void close(const AppCalls& app);

    bool isClosed() const;
    bool isMinimised() const;
    int width() const;
    int height() const;
    // The window's X11 id (0 under another video driver), for tests that read its pixels.
    unsigned long x11Window() const;

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace plat::window
