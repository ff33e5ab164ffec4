#pragma once
// IBaseClientDlg: the base of every game's client controller. The room scene creates the
// controller by the room's kind and attaches it to the game-frame kernel as its sink; the
// controller is an engine node (so that it can schedule callbacks and run actions) that is
// never shown.
//
// Every game supplies the set-up, reset and close of its client and the lookon, scene and
// game messages. The table, wait and match hooks answer true and the user events do nothing
// (the kernel sink's defaults). Main loop thread only.
#include "engine/core/Node.h"
#include "room/ClientKernel.h"

class IBaseClientDlg : public plat::Node, public IClientKernelSink {
public:
    const char* className() const override { return "IBaseClientDlg"; }

    bool SetupGameClient() override = 0;
    void ResetGameClient() override = 0;
    void CloseGameClient() override = 0;
    bool OnEventLookonMode(void* data, int size) override = 0;
    bool OnEventSceneMessage(unsigned char gameStatus, bool lookon, void* data, int size) override = 0;
    bool OnEventGameMessage(int sub, void* data, int size) override = 0;
};
