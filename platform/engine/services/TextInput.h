#pragma once
// The device keyboard: text typed on the platform's keyboard goes to the one text-input
// delegate that holds the focus (an edit box the player tapped). The platform layer (the
// window, or a test through Stage::typeText / pressReturn) feeds it; the delegate decides what
// the text does (maximum length, numeric mode). Main loop thread only.
//
// Attaching a delegate detaches the previous one (it is told); a delegate that leaves the stage
// detaches itself. Without a focused delegate the keyboard's input goes nowhere.
#include <string>

#include "engine/base/Ref.h"

namespace plat {

class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    // UTF-8 text typed (one or more code points; never contains a newline).
    virtual void insertText(const std::string& utf8) = 0;
    // The backspace key: removes the last code point.
    virtual void deleteBackward() = 0;
    // The return key ("done").
    virtual void pressReturn() = 0;
    // The focus went to another delegate or was dropped.
    virtual void didDetachWithKeyboard() {}
    // Retained while input is delivered (usually the node itself); null when not counted.
    virtual Ref* textInputDelegateRef() { return nullptr; }
};

class TextInputDispatcher {
public:
    TextInputDispatcher() = default;
    TextInputDispatcher(const TextInputDispatcher&) = delete;
    TextInputDispatcher& operator=(const TextInputDispatcher&) = delete;

    static TextInputDispatcher* getInstance();

    // Gives the focus to `delegate` (the previous one is told it lost it).
    void attach(TextInputDelegate* delegate);
    // Drops the focus if `delegate` holds it (it is told).
    void detach(TextInputDelegate* delegate);
    TextInputDelegate* focused() const { return m_focused; }
    // True while a delegate holds the focus (the platform shows its keyboard).
    bool isKeyboardShown() const { return m_focused != nullptr; }

    // Delivered to the focused delegate; false when none holds the focus.
    bool insertText(const std::string& utf8);
    bool deleteBackward();
    bool pressReturn();

    // Forgets the focus without telling anyone (engine reset between tests).
    void reset() { m_focused = nullptr; }

private:
    TextInputDelegate* m_focused = nullptr;
};

}  // namespace plat
