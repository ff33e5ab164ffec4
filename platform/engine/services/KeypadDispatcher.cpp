/*
 * Delivers the back and menu keys to registered delegates in registration order. Both public
 * dispatch calls go through dispatch, which walks a copy of the entry list, so callbacks may add
 * or remove delegates freely. Entries are shared between list and copy, which lets a removal reach
 * a running delivery through the removed flag.
 */
#include "engine/services/KeypadDispatcher.h"

#include <algorithm>

namespace plat {

KeypadDispatcher* KeypadDispatcher::getInstance() {
    // Created on first use and never deleted, so it stays usable during program shutdown.
    static KeypadDispatcher* instance = new KeypadDispatcher;
    return instance;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    auto entry = std::make_shared<Entry>();
    entry->delegate = delegate;
    m_entries.push_back(entry);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const std::shared_ptr<Entry>& e) { return e->delegate == delegate; });
    if (it == m_entries.end()) return;
    (*it)->removed = true;
    m_entries.erase(it);
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const std::shared_ptr<Entry>& e) { return e->delegate == delegate; });
}

int KeypadDispatcher::dispatch(bool back) {
    const std::vector<std::shared_ptr<Entry>> snapshot = m_entries;
    std::vector<Ref*> kept;
    for (const auto& entry : snapshot) {
        // All references are taken before the first callback, so no callback can destroy a counted
        // delegate still waiting its turn. An uncounted delegate must be removed before it is
        // destroyed.
        if (Ref* ref = entry->delegate->keypadDelegateRef()) {
            ref->retain();
            kept.push_back(ref);
        }
    }
    int called = 0;
    for (const auto& entry : snapshot) {
        if (entry->removed) continue;
        if (back) {
            entry->delegate->keyBackClicked();
        } else {
            entry->delegate->keyMenuClicked();
        }
        ++called;
    }
    // Released last; this may destroy delegates that dropped out during the delivery.
    for (Ref* ref : kept) ref->release();
    return called;
}

int KeypadDispatcher::dispatchBack() { return dispatch(true); }
int KeypadDispatcher::dispatchMenu() { return dispatch(false); }

void KeypadDispatcher::reset() {
    // Flags the entries first, so that a delivery in progress calls none of the remaining ones.
    for (const auto& entry : m_entries) entry->removed = true;
    m_entries.clear();
}

}  // namespace plat
