/*
 * Maps names to animations, with one reference held per entry; lookups return the pointer without
 * adding a reference.
 */
#include "engine/services/AnimationCache.h"

namespace plat {

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache;
    return instance;
}

AnimationCache::~AnimationCache() { purge(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) return;
    // Retained before the old entry is released, so adding the same animation again under its name
    // cannot destroy it.
    animation->retain();
    auto it = m_animations.find(name);
    if (it != m_animations.end()) {
        it->second->release();
        it->second = animation;
    } else {
        m_animations.emplace(name, animation);
    }
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = m_animations.find(name);
    return it == m_animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = m_animations.find(name);
    if (it == m_animations.end()) return;
    Animation* animation = it->second;
    // The entry leaves the map before the release, so the map never holds a pointer to a destroyed
    // animation.
    m_animations.erase(it);
    animation->release();
}

void AnimationCache::purge() {
    std::map<std::string, Animation*> old;
    old.swap(m_animations);
    for (auto& entry : old) entry.second->release();
}

}  // namespace plat
