#pragma once
// A frame animation: sprite frames shown one after another, `delayPerUnit` seconds each,
// played `loops` times (0 or less: for ever). Frames are retained. Main loop thread only.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/services/SpriteFrame.h"

namespace plat {

class Animation : public Ref {
public:
    Animation(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops = 1);
    ~Animation() override;
    // Autoreleased; null frames are skipped.
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops = 1);
    static Animation* create() { return create({}, 0); }

    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<SpriteFrame*>& frames() const { return m_frames; }
    float delayPerUnit() const { return m_delayPerUnit; }
    void setDelayPerUnit(float delay) { m_delayPerUnit = delay; }
    int loops() const { return m_loops; }
    void setLoops(int loops) { m_loops = loops; }
    bool restoreOriginalFrame() const { return m_restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    // One loop: frames × delay.
    float duration() const { return static_cast<float>(m_frames.size()) * m_delayPerUnit; }

private:
    std::vector<SpriteFrame*> m_frames;
    float m_delayPerUnit;
    int m_loops;
    bool m_restoreOriginalFrame = false;
};

}  // namespace plat
