#pragma once
// The device back key, delivered to every registered keypad delegate in registration order.
// Main loop thread only. Delegates added during a delivery wait for the next one; delegates
// removed during a delivery are skipped.
#include <memory>
#include <vector>

#include "engine/base/Ref.h"

namespace plat {

class KeypadDelegate {
public:
    virtual ~KeypadDelegate() = default;
    virtual void keyBackClicked() = 0;
    virtual void keyMenuClicked() {}
    // Retained while the key is delivered (usually the node itself); null when not counted.
    virtual Ref* keypadDelegateRef() { return nullptr; }
};

class KeypadDispatcher {
public:
    KeypadDispatcher() = default;
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    static KeypadDispatcher* getInstance();

    // A delegate registered twice is delivered to once.
    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    // Returns the number of delegates called.
    int dispatchBack();
    int dispatchMenu();

    bool isRegistered(const KeypadDelegate* delegate) const;
    size_t delegateCount() const { return m_entries.size(); }
    void reset();

private:
    struct Entry {
        KeypadDelegate* delegate = nullptr;
        bool removed = false;
    };
    int dispatch(bool back);

    std::vector<std::shared_ptr<Entry>> m_entries;
};

}  // namespace plat
