#pragma once
// The autopilot's hands on the loaded client library: the window's own input calls (touches,
// text, keys) and the read-only scene look-up and host exports, with frames run in real time.
#include <chrono>
#include <functional>
#include <string>

#include "autopilot/AutopilotDriver.h"
#include "window/Window.h"

class Snapshots;

class LibraryDriver : public autopilot::AutopilotDriver {
public:
    struct Exports {
        int (*findShownNode)(const char*, float*, float*, float*, float*) = nullptr;
        const char* (*shownSceneClass)() = nullptr;
        unsigned (*roomOfKind)(unsigned) = nullptr;
        void (*connectServer)(unsigned) = nullptr;
        // The engine's live figures: nodes, textures, observers, scenes.
        void (*engineFigures)(int*, int*, int*, int*) = nullptr;
    };
    // Looks the exports up; false (the first missing one on stderr) when one is missing.
    static bool load(void* library, Exports& exports);

    LibraryDriver(const plat::window::AppCalls& calls, const Exports& exports, Snapshots& snapshots, int fps);

    void frame() override;
    double now() const override;
    bool find(const std::string& query, autopilot::SurfaceRect& rect) override;
    std::string shownScene() override { return m_exports.shownSceneClass(); }
    void tap(float x, float y) override;
    void type(const std::string& utf8) override { m_calls.insertText(utf8); }
    void backspace() override { m_calls.deleteBackward(); }
    void pressReturn() override { m_calls.pressReturn(); }
    void backKey() override { m_calls.backKey(); }
    unsigned roomOfKind(unsigned kind) override { return m_exports.roomOfKind(kind); }
    void connectServer(unsigned serverID) override { m_exports.connectServer(serverID); }
    void picture(const std::string& label) override;
    bool figures(autopilot::EngineFigures& out) override;

private:
    const plat::window::AppCalls& m_calls;
    Exports m_exports;
    Snapshots& m_snapshots;
    std::chrono::duration<double> m_frame;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point m_next = m_start;
};
