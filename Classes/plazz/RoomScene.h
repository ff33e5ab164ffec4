#pragma once
// RoomScene: the room list of the chosen game kind.
// The screen's content is built by its own layers; the hub only creates and shows the scene.
#include "engine/core/Scene.h"

class RoomScene : public plat::Scene {
public:
    static RoomScene* create();
    const char* className() const override { return "RoomScene"; }
    bool init() override;
};
