/*
 * Sends keyboard input to the single delegate held in m_focused. Attaching and detaching change
 * the focus first and notify the delegate that lost it afterwards. The three input calls work on a
 * local copy of the pointer and return whether a delegate was there to receive the input.
 */
#include "engine/services/TextInput.h"

namespace plat {

namespace {

// Keeps the focused delegate's object alive while one call is delivered to it.
class Hold {
public:
    // Asks for the ref once and stores it, so the destructor releases the same object that was
    // retained, or nothing when the ref is null.
    explicit Hold(TextInputDelegate* delegate) : m_ref(delegate ? delegate->textInputDelegateRef() : nullptr) {
        if (m_ref) m_ref->retain();
    }
    ~Hold() {
        if (m_ref) m_ref->release();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    Ref* m_ref;
};

}  // namespace

TextInputDispatcher* TextInputDispatcher::getInstance() {
    static TextInputDispatcher instance;
    return &instance;
}

void TextInputDispatcher::attach(TextInputDelegate* delegate) {
    if (delegate == m_focused) return;
    TextInputDelegate* previous = m_focused;
    // The focus moves before the callback, so a previous delegate that calls detach on itself
    // there no longer matches m_focused and is not told twice.
    m_focused = delegate;
    if (previous) {
        Hold hold(previous);
        previous->didDetachWithKeyboard();
    }
}

void TextInputDispatcher::detach(TextInputDelegate* delegate) {
    if (!delegate || delegate != m_focused) return;
    m_focused = nullptr;
    Hold hold(delegate);
    delegate->didDetachWithKeyboard();
}

bool TextInputDispatcher::insertText(const std::string& utf8) {
    TextInputDelegate* delegate = m_focused;
    if (!delegate) return false;
    // Holds the local copy, since the callback may change m_focused.
    Hold hold(delegate);
    delegate->insertText(utf8);
    return true;
}

bool TextInputDispatcher::deleteBackward() {
    TextInputDelegate* delegate = m_focused;
    if (!delegate) return false;
    Hold hold(delegate);
    delegate->deleteBackward();
    return true;
}

bool TextInputDispatcher::pressReturn() {
    TextInputDelegate* delegate = m_focused;
    if (!delegate) return false;
    Hold hold(delegate);
    delegate->pressReturn();
    return true;
}

}  // namespace plat
