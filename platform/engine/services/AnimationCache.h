#pragma once
// Animations by name; the cache holds a reference to each. Main loop thread only.
#include <map>
#include <string>

#include "engine/services/Animation.h"

namespace plat {

class AnimationCache {
public:
    AnimationCache() = default;
    ~AnimationCache();
    AnimationCache(const AnimationCache&) = delete;
    AnimationCache& operator=(const AnimationCache&) = delete;

    static AnimationCache* getInstance();

    // Replaces an animation of the same name.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* animationByName(const std::string& name) const;
    void removeAnimationByName(const std::string& name);
    void purge();
    size_t animationCount() const { return m_animations.size(); }

private:
    std::map<std::string, Animation*> m_animations;
};

}  // namespace plat
