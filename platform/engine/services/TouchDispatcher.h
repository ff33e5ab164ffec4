#pragma once
// Targeted touch dispatch with priorities and swallowing. Main loop thread only.
//
// Order: lower priority number first; among equal priorities the most recently registered
// delegate first. Began goes to delegates in that order; one answering true claims the touch,
// and a swallowing claimer stops delivery to the later ones. Moved, ended and cancelled reach
// only the claimers of that touch (id), in the same order, and a swallowing claimer again stops
// the later ones.
//
// Changes during a dispatch: a delegate added from inside a callback does not see the touch
// being dispatched; a delegate removed from inside a callback gets no further callback, and
// the list itself changes when the dispatch returns. Priority changes apply to the next
// dispatch. Every delegate of the dispatch is retained (touchDelegateRef) until it returns.
// With dispatching switched off (scene transitions) touches are dropped; an end or a
// cancellation still clears the claims of that touch.
#include <memory>
#include <set>
#include <vector>

#include "engine/services/Touch.h"

namespace plat {

class TouchDispatcher {
public:
    TouchDispatcher() = default;
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // The engine's dispatcher (the director hands it touches).
    static TouchDispatcher* getInstance();

    // Registering a delegate twice keeps the first registration (and logs).
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    // Keeps the delegate's place among its new equals by its registration time.
    void setPriority(int priority, TouchDelegate* delegate);

    void setDispatchEvents(bool dispatch) { m_dispatchEvents = dispatch; }
    bool isDispatchEvents() const { return m_dispatchEvents; }

    void dispatchBegan(Touch* touch);
    void dispatchMoved(Touch* touch);
    void dispatchEnded(Touch* touch);
    void dispatchCancelled(Touch* touch);
    // Several touches of one event, each dispatched in turn.
    void dispatchBegan(const std::vector<Touch*>& touches);
    void dispatchMoved(const std::vector<Touch*>& touches);
    void dispatchEnded(const std::vector<Touch*>& touches);
    void dispatchCancelled(const std::vector<Touch*>& touches);

    // Test and inspection hooks.
    bool isRegistered(const TouchDelegate* delegate) const;
    int priorityOf(const TouchDelegate* delegate, int fallback = 0) const;
    bool claims(const TouchDelegate* delegate, int touchId) const;
    // Delegates in dispatch order.
    std::vector<TouchDelegate*> delegatesInOrder() const;
    size_t delegateCount() const { return m_handlers.size(); }
    bool isDispatching() const { return m_depth > 0; }
    // Drops every delegate and claim and switches dispatching back on.
    void reset();

private:
    struct Handler {
        TouchDelegate* delegate = nullptr;
        int priority = 0;
        bool swallows = false;
        unsigned long serial = 0;  // registration order
        bool removed = false;
        std::set<int> claimed;  // touch ids
    };
    enum class Phase { Moved, Ended, Cancelled };

    void insertSorted(const std::shared_ptr<Handler>& handler);
    std::shared_ptr<Handler> find(const TouchDelegate* delegate) const;
    void dispatchClaimed(Touch* touch, Phase phase);

    std::vector<std::shared_ptr<Handler>> m_handlers;  // dispatch order
    unsigned long m_nextSerial = 1;
    bool m_dispatchEvents = true;
    int m_depth = 0;
};

}  // namespace plat
