#pragma once
// What the autopilot may do with the running client: what a person sees (shown nodes and
// where they are, the shown scene) and does (taps, typed text, the back key), and the one
// thing the host does (ask to enter a room). The runner drives the loaded library through its
// exports; tests drive an engine stage the same way.
#include <string>

namespace autopilot {

struct SurfaceRect {
    float x = 0, y = 0, width = 0, height = 0;  // surface pixels, origin top-left
    float midX() const { return x + width / 2; }
    float midY() const { return y + height / 2; }
};

// What the engine holds alive, for the soak's growth checks.
struct EngineFigures {
    int nodes = 0;      // nodes alive
    int textures = 0;   // textures in the cache
    int observers = 0;  // notification observers
    int scenes = 0;     // scenes on the director's stack
};

class AutopilotDriver {
public:
    virtual ~AutopilotDriver() = default;

    // One main-loop frame.
    virtual void frame() = 0;
    // Seconds since the road started, on the clock the step limits are measured with.
    virtual double now() const = 0;

    // Where the first shown node matching the query is ("name:...", "tag:N", "class:...",
    // "frame:...", paths "a > b"); false when none is shown.
    virtual bool find(const std::string& query, SurfaceRect& rect) = 0;
    // The class of the shown scene; "" during a transition.
    virtual std::string shownScene() = 0;

    virtual void tap(float x, float y) = 0;
    // Keyboard: text to the focused edit box, backspace, return.
    virtual void type(const std::string& utf8) = 0;
    virtual void backspace() = 0;
    virtual void pressReturn() = 0;
    virtual void backKey() = 0;

    // The host's part: the first room of a kind in the game list (0 when none) and the
    // request to enter a room.
    virtual unsigned roomOfKind(unsigned kind) = 0;
    virtual void connectServer(unsigned serverID) = 0;

    // A picture of what is shown, named after the step.
    virtual void picture(const std::string& label) = 0;

    // The engine's live figures; false when the client cannot tell them.
    virtual bool figures(EngineFigures& out) {
        (void)out;
        return false;
    }
};

}  // namespace autopilot
