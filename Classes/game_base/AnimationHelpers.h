#pragma once
// Frame animations from the numbered frames of the sprite-frame cache. Main loop thread only.
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace plat {
class Animate;
class Node;
class SpriteFrame;
}  // namespace plat

// The frames name01.png, name02.png, ... (or nameN.png where the two-digit one is missing),
// from 1 up to the first number with neither. The cache owns them.
std::vector<plat::SpriteFrame*> pfCreateAnimationArray(const std::string& name);
// An animate action over those frames, `delay` seconds each, played `loops` times.
plat::Animate* pfCreateAnimate(const std::string& name, float delay, int loops);
// The same with delay = duration / frame count (0.12 s when duration is not positive).
plat::Animate* pfCreateAnimateDuration(const std::string& name, float duration, int loops);
// Adds (load) or removes the logon animation's frame files.
void pfLoadListLogonAnimate(bool load);

// Targets for call-back actions at the end of an animation.
class PfCallBackHelper : public plat::Ref {
public:
    // The process's helper, for CallFuncN::create(target, selector).
    static PfCallBackHelper* shared();
    // Hides the node.
    void pfAfterAnimateHideSelf(plat::Node* node);
};
