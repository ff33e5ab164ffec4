#pragma once
// LogonScene: the logon screen (account, password, registration; the first scene).
// The screen's content is built by its own layers; the hub only creates and shows the scene.
#include "engine/core/Scene.h"

class LogonScene : public plat::Scene {
public:
    static LogonScene* create();
    const char* className() const override { return "LogonScene"; }
    bool init() override;
    // The first scene of the application.
    static plat::Scene* scene();
};
