/*
 * Makes a root node that covers the window, its size read once from the director in init().
 */
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace plat {

Scene* Scene::create() { return createNode<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->winSize());
    return true;
}

}  // namespace plat
