/*
 * Keeps one reference per list entry, so a frame listed twice is retained twice and released
 * twice.
 */
#include "engine/services/Animation.h"

namespace plat {

Animation::Animation(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops)
    : m_delayPerUnit(delayPerUnit), m_loops(loops) {
    for (SpriteFrame* frame : frames) addSpriteFrame(frame);
}

// No null check is needed here, since addSpriteFrame lets no null into the list.
Animation::~Animation() {
    for (SpriteFrame* frame : m_frames) frame->release();
}

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops) {
    auto* animation = new Animation(frames, delayPerUnit, loops);
    animation->autorelease();
    return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();
    m_frames.push_back(frame);
}

}  // namespace plat
