/*
 * Turns numbered sprite frames into animate actions. A base name is expanded into frame names,
 * which are looked up in the shared sprite-frame cache until a number is missing, and the frames
 * found go into an Animation with either a given or a computed delay. The sheet holding the frames
 * must be in the cache first; for the logon animation pfLoadListLogonAnimate puts it there.
 */
#include "game_base/AnimationHelpers.h"

#include <cstdio>

#include "engine/core/Node.h"
#include "engine/services/Animation.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Animate.h"

namespace {
constexpr float kDefaultFrameDelay = 0.12f;
// Far beyond any animation the resources hold; ends the search should a sheet be malformed.
constexpr int kMaxFrames = 999;

std::string frameName(const char* format, const std::string& name, int number) {
    // Room for the number and suffix only, since the name is joined on afterwards; the longest
    // result here, "999.png", fits easily.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, number);
    return name + buffer;
}
}  // namespace

std::vector<plat::SpriteFrame*> pfCreateAnimationArray(const std::string& name) {
    plat::SpriteFrameCache* cache = plat::SpriteFrameCache::getInstance();
    std::vector<plat::SpriteFrame*> frames;
    for (int n = 1; n <= kMaxFrames; ++n) {
        plat::SpriteFrame* frame = cache->spriteFrameByName(frameName("%02d.png", name, n));
        // The fallback is tried per number, so one sequence may mix both styles, such as 01
        // followed by 2. From 10 on both patterns give the same name.
        if (!frame) frame = cache->spriteFrameByName(frameName("%d.png", name, n));
        if (!frame) break;
        frames.push_back(frame);
    }
    return frames;
}

plat::Animate* pfCreateAnimate(const std::string& name, float delay, int loops) {
    return plat::Animate::create(plat::Animation::create(pfCreateAnimationArray(name), delay, loops));
}

plat::Animate* pfCreateAnimateDuration(const std::string& name, float duration, int loops) {
    std::vector<plat::SpriteFrame*> frames = pfCreateAnimationArray(name);
    // Six frames over 1.5 s get 0.25 s each. The empty check keeps the division from running with
    // a count of zero.
    const float delay =
        duration > 0 && !frames.empty() ? duration / static_cast<float>(frames.size()) : kDefaultFrameDelay;
    return plat::Animate::create(plat::Animation::create(frames, delay, loops));
}

void pfLoadListLogonAnimate(bool load) {
    plat::SpriteFrameCache* cache = plat::SpriteFrameCache::getInstance();
    for (int i = 1; i <= 2; ++i) {
        const std::string file = frameName("%d.plist", "vm_plaza/animation/velmora_login_", i);
        if (load) {
            cache->addSpriteFramesWithFile(file);
        } else {
            cache->removeSpriteFramesFromFile(file);
        }
    }
}

PfCallBackHelper* PfCallBackHelper::shared() {
    static PfCallBackHelper helper;  // its own reference keeps it alive whoever retains it
    return &helper;
}

void PfCallBackHelper::pfAfterAnimateHideSelf(plat::Node* node) {
    if (node) node->setVisible(false);
}
