#pragma once
// ModeScene: the game mode and kind selection after logon.
// The screen's content is built by its own layers; the hub only creates and shows the scene.
#include "engine/core/Scene.h"

class ModeScene : public plat::Scene {
public:
    static ModeScene* create();
    const char* className() const override { return "ModeScene"; }
    bool init() override;
};
