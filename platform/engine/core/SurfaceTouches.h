#pragma once
// Touches from the host's surface, as a device's platform layer delivers them: each finger by
// its id, in frame pixels with the origin top-left. They reach the touch dispatcher in
// design-resolution coordinates, origin bottom-left, through the GL view's policy.
// Main loop thread only.
//
// A finger that goes down again under an id still down cancels the earlier touch first; moves
// and ends of an id that is not down are dropped.
#include <map>
#include <memory>

#include "engine/base/Types.h"

namespace plat {

class Touch;

class SurfaceTouches {
public:
    SurfaceTouches() = default;
    ~SurfaceTouches();
    SurfaceTouches(const SurfaceTouches&) = delete;
    SurfaceTouches& operator=(const SurfaceTouches&) = delete;

    static SurfaceTouches* getInstance();

    void began(int id, const Vec2& framePoint);
    void moved(int id, const Vec2& framePoint);
    void ended(int id, const Vec2& framePoint);
    void cancelled(int id);

    size_t downCount() const { return m_down.size(); }
    // Forgets the touches that are down without dispatching anything (engine reset).
    void reset();

private:
    struct Release {
        void operator()(Touch* touch) const;
    };
    using TouchRef = std::unique_ptr<Touch, Release>;

    // Takes the touch of `id` out of the list (null when it is not down).
    TouchRef take(int id);

    std::map<int, TouchRef> m_down;
};

}  // namespace plat
