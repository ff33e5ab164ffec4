/*
 * Carries out the autopilot's wishes through function pointers taken from the client library.
 * load() must have succeeded before a driver is built on its exports, since the calls rely on them
 * being set. Each frame() steps the client, lets the snapshots look at the result, then sleeps to
 * keep real time.
 */
#include "LibraryDriver.h"

#include <dlfcn.h>

#include <cstdio>
#include <thread>

#include "Snapshots.h"
#include "WindowCalls.h"

namespace {

// The finger the autopilot taps with.
constexpr int kFinger = 1;

}  // namespace

bool LibraryDriver::load(void* library, Exports& exports) {
    return lookUpExport(library, exports.findShownNode, "plat_find_shown_node") &&
           lookUpExport(library, exports.shownSceneClass, "plat_shown_scene_class") &&
           lookUpExport(library, exports.roomOfKind, "plaza_room_of_kind") &&
           lookUpExport(library, exports.connectServer, "plaza_host_connect_server") &&
           lookUpExport(library, exports.engineFigures, "plat_engine_figures");
}

bool LibraryDriver::figures(autopilot::EngineFigures& out) {
    m_exports.engineFigures(&out.nodes, &out.textures, &out.observers, &out.scenes);
    return true;
}

// The window calls and the snapshots are held by reference, so both must outlive the driver; fps
// must be above 0.
LibraryDriver::LibraryDriver(const plat::window::AppCalls& calls, const Exports& exports, Snapshots& snapshots,
                             int fps)
    : m_calls(calls), m_exports(exports), m_snapshots(snapshots), m_frame(1.0 / fps) {}

void LibraryDriver::frame() {
    m_calls.step(static_cast<float>(m_frame.count()));
    m_snapshots.afterFrame();
    // The deadline moves on by a fixed step, not from the current time, so a late frame is made up
    // by shorter sleeps after it.
    m_next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(m_frame);
    std::this_thread::sleep_until(m_next);
}

double LibraryDriver::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

bool LibraryDriver::find(const std::string& query, autopilot::SurfaceRect& rect) {
    return m_exports.findShownNode(query.c_str(), &rect.x, &rect.y, &rect.width, &rect.height) != 0;
}

void LibraryDriver::tap(float x, float y) {
    m_calls.touchBegan(kFinger, x, y);
    m_calls.touchEnded(kFinger, x, y);
}

void LibraryDriver::picture(const std::string& label) { m_snapshots.take(label); }
