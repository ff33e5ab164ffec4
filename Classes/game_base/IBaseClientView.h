#pragma once
// IBaseClientView: the base of every game's table view, a full-screen layer. It gives the
// common ways out of a game: leaving the room (SendExitGame), the leave prompt while a hand
// runs, standing up for another table (Restart), asking for the scene again, and the colour
// change. From construction to destruction it observes "system_operate": the system panel's
// return button leaves (with the prompt while playing), any other notice restyles the table.
//
// Main loop thread only.
#include "engine/core/Layer.h"

// Tag of the return button of the table's system panel.
constexpr int kSystemOperateReturnTag = 4351;

class IBaseClientView : public plat::Layer {
public:
    IBaseClientView();
    ~IBaseClientView() override;
    const char* className() const override { return "IBaseClientView"; }

    // The player changed the table colour: a game's view restyles its table here.
    virtual void onColorChangeCallback() {}

    // Leaves the room: disconnects, back to the room list, hides the view, hall frame size.
    void SendExitGame();
    // Asks before leaving a running hand; one prompt at a time.
    void GameClosePrompt();
    // The prompt's answer: re-arms the prompt; OK (tag 1) ends the game for the player.
    void closeCallback(plat::Node* node);
    // Observer of "system_operate".
    void onSystemOperateCallback(plat::Ref* object);
    // Stands up and queues for another table.
    void Restart();
    // While a hand runs, asks the server to send the table's scene again.
    void reacquireSceneMsg();

    bool isPromptArmed() const { return m_bShowPrompt; }

private:
    bool m_bShowPrompt = true;
};
