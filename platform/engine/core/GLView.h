#pragma once
// The stand-in GL view: a frame size (the device surface) and a design resolution with a
// resolution policy. No window and no drawing. Main loop thread only.
//
// Policies: ExactFit stretches the design resolution over the frame (x and y scales differ);
// NoBorder scales by the larger ratio (the design area is cropped, visible size < design);
// ShowAll scales by the smaller ratio (borders, visible size = design). Without a design
// resolution the design size is the frame size.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace plat {

enum class ResolutionPolicy { ExactFit, NoBorder, ShowAll };

class GLView : public Ref {
public:
    static GLView* create();
    // The shared view of the process (the one the host's renderer start sets up).
    static GLView* getInstance();
    // Drops the shared view (engine reset).
    static void purgeShared();

    void setFrameSize(float width, float height);
    Size frameSize() const { return m_frameSize; }
    Size getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size designResolutionSize() const;
    Size getDesignResolutionSize() const { return designResolutionSize(); }
    bool hasDesignResolution() const { return m_hasDesign; }
    ResolutionPolicy resolutionPolicy() const { return m_policy; }
    // Part of the design area that is on screen, and where it starts.
    Size visibleSize() const;
    Vec2 visibleOrigin() const;
    float scaleX() const;
    float scaleY() const;
    // A point of the surface in frame pixels, origin top-left (where the host's surface reports
    // touches), in design-resolution coordinates with the engine's origin bottom-left. The
    // design area sits centred in the frame at the policy's scales; points on a ShowAll border
    // fall outside the design area.
    Vec2 framePointToDesign(const Vec2& framePoint) const;
    // Number of design-resolution changes so far (tests).
    int designChangeCount() const { return m_designChanges; }

private:
    Size m_frameSize;
    Size m_designSize;
    bool m_hasDesign = false;
    ResolutionPolicy m_policy = ResolutionPolicy::ExactFit;
    int m_designChanges = 0;
};

}  // namespace plat
