#pragma once
// A scene: the root of a tree the director runs. It fills the window: content size = the
// window size when created, position = its bottom-left corner, anchor in the middle.
#include "engine/core/Node.h"

namespace plat {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* className() const override { return "Scene"; }
};

}  // namespace plat
