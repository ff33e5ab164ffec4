/*
 * Delivers touches to registered delegates from a list kept sorted by priority and, among equals,
 * newest first. dispatchBegan stores the id of a claimed touch in the delegate's handler, and
 * dispatchClaimed uses those ids to route moves, ends and cancellations. Both walk a copy of the
 * list, so callbacks may add, remove or reorder delegates. The copy shares its Handler objects
 * with the list, which is how a running loop notices a removal. A touch must keep its id from
 * beginning to end for its claims to match.
 */
#include "engine/services/TouchDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace plat {
namespace {

// Keeps every delegate of one dispatch alive until the dispatch returns.
class RetainAll {
public:
    // A template because Handler is a private type of TouchDispatcher that code out here cannot
    // name.
    template <typename List>
    explicit RetainAll(const List& handlers) {
        for (const auto& handler : handlers) {
            if (Ref* ref = handler->delegate->touchDelegateRef()) {
                ref->retain();
                // Remembers exactly what was retained, so the destructor need not ask the
                // delegates again. Delegates with a null ref are not kept alive.
                m_refs.push_back(ref);
            }
        }
    }
    ~RetainAll() {
        for (Ref* ref : m_refs) ref->release();
    }
    RetainAll(const RetainAll&) = delete;
    RetainAll& operator=(const RetainAll&) = delete;

private:
    std::vector<Ref*> m_refs;
};

// Ahead in dispatch order: lower priority, then the newer registration.
template <typename H>
bool comesBefore(const H& a, const H& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    // Serials grow with each registration, so the larger one is newer: at equal priority, serial 3
    // goes ahead of serial 2.
    return a.serial > b.serial;
}

}  // namespace

TouchDispatcher* TouchDispatcher::getInstance() {
    static TouchDispatcher* instance = new TouchDispatcher;
    return instance;
}

std::shared_ptr<TouchDispatcher::Handler> TouchDispatcher::find(const TouchDelegate* delegate) const {
    // Linear search; removed handlers are already out of the list, so a delegate removed during a
    // dispatch counts as unregistered at once.
    for (const auto& handler : m_handlers) {
        if (handler->delegate == delegate) return handler;
    }
    return nullptr;
}

void TouchDispatcher::insertSorted(const std::shared_ptr<Handler>& handler) {
    // Finds the first handler the new one must precede, or the end. With priorities -1, 0 and 5 in
    // the list, a new 0 goes between -1 and the older 0.
    auto at = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const std::shared_ptr<Handler>& other) { return comesBefore(*handler, *other); });
    m_handlers.insert(at, handler);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    // One handler per delegate is the rule that lets find and removeDelegate stop at the first
    // match.
    if (find(delegate)) {
        log("TouchDispatcher: delegate %p is already registered", static_cast<void*>(delegate));
        return;
    }
    auto handler = std::make_shared<Handler>();
    handler->delegate = delegate;
    handler->priority = priority;
    handler->swallows = swallowsTouches;
    handler->serial = m_nextSerial++;
    insertSorted(handler);
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(),
                           [&](const std::shared_ptr<Handler>& h) { return h->delegate == delegate; });
    if (it == m_handlers.end()) return;
    (*it)->removed = true;  // a running dispatch skips it from now on
    m_handlers.erase(it);
}

void TouchDispatcher::removeAllDelegates() {
    // Flagged before the list is cleared, because a running dispatch still holds these handlers in
    // its copy.
    for (const auto& handler : m_handlers) handler->removed = true;
    m_handlers.clear();
}

void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    auto handler = find(delegate);
    if (!handler || handler->priority == priority) return;
    // The handler must leave the list before its priority changes, or the list would briefly be
    // unsorted; the local shared_ptr keeps it alive. Its serial and claims are kept, so touches in
    // progress stay with the delegate.
    m_handlers.erase(std::find(m_handlers.begin(), m_handlers.end(), handler));
    handler->priority = priority;
    insertSorted(handler);
}

void TouchDispatcher::dispatchBegan(Touch* touch) {
    if (!touch) return;
    const int id = touch->id();
    // A new touch with this id: claims of an earlier one that never ended are stale.
    for (const auto& handler : m_handlers) handler->claimed.erase(id);
    // Tested once per touch: switching dispatching off inside a callback does not stop the round
    // already running.
    if (!m_dispatchEvents) return;

    // The copied pointers keep the Handler objects alive, while RetainAll does the same for the
    // delegates; the loop needs both.
    const std::vector<std::shared_ptr<Handler>> snapshot = m_handlers;
    RetainAll keep(snapshot);
    ++m_depth;
    for (const auto& handler : snapshot) {
        if (handler->removed) continue;
        if (handler->delegate->onTouchBegan(touch)) {
            // A delegate removed during its own callback gets no claim, but its true answer still
            // stops the touch below if the handler swallows.
            if (!handler->removed) handler->claimed.insert(id);
            if (handler->swallows) break;
        }
    }
    // A counter rather than a flag, so a dispatch started inside a callback does not end
    // isDispatching() for the outer one.
    --m_depth;
}

void TouchDispatcher::dispatchClaimed(Touch* touch, Phase phase) {
    if (!touch) return;
    const int id = touch->id();
    const bool finishing = phase != Phase::Moved;
    if (!m_dispatchEvents) {
        // No callback runs while dispatching is off, but a finished touch still loses its claims,
        // or claims() would go on reporting it.
        if (finishing) {
            for (const auto& handler : m_handlers) handler->claimed.erase(id);
        }
        return;
    }

    const std::vector<std::shared_ptr<Handler>> snapshot = m_handlers;
    RetainAll keep(snapshot);
    ++m_depth;
    for (const auto& handler : snapshot) {
        if (handler->removed || handler->claimed.count(id) == 0) continue;
        // Erased before the callback, so claims() already answers false inside it and a nested end
        // of the same id does not reach this delegate twice.
        if (finishing) handler->claimed.erase(id);
        switch (phase) {
            case Phase::Moved: handler->delegate->onTouchMoved(touch); break;
            case Phase::Ended: handler->delegate->onTouchEnded(touch); break;
            case Phase::Cancelled: handler->delegate->onTouchCancelled(touch); break;
        }
        // A claimer can stand behind a swallowing one after setPriority. If A claims, B claims and
        // swallows, and B is then moved ahead of A, later moves and the end reach only B.
        if (handler->swallows) break;
    }
    --m_depth;
    // Claimers after a swallowing one never hear of the end: forget their claims too.
    if (finishing) {
        for (const auto& handler : m_handlers) handler->claimed.erase(id);
    }
}

void TouchDispatcher::dispatchMoved(Touch* touch) { dispatchClaimed(touch, Phase::Moved); }
void TouchDispatcher::dispatchEnded(Touch* touch) { dispatchClaimed(touch, Phase::Ended); }
void TouchDispatcher::dispatchCancelled(Touch* touch) { dispatchClaimed(touch, Phase::Cancelled); }

void TouchDispatcher::dispatchBegan(const std::vector<Touch*>& touches) {
    // Each touch takes its own copy of the list, so a delegate added while the first touch is
    // delivered can receive the second.
    for (Touch* touch : touches) dispatchBegan(touch);
}
void TouchDispatcher::dispatchMoved(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) dispatchMoved(touch);
}
void TouchDispatcher::dispatchEnded(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) dispatchEnded(touch);
}
void TouchDispatcher::dispatchCancelled(const std::vector<Touch*>& touches) {
    for (Touch* touch : touches) dispatchCancelled(touch);
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const { return find(delegate) != nullptr; }

int TouchDispatcher::priorityOf(const TouchDelegate* delegate, int fallback) const {
    auto handler = find(delegate);
    // An unregistered delegate looks the same as one registered at the fallback priority; use
    // isRegistered to tell them apart.
    return handler ? handler->priority : fallback;
}

bool TouchDispatcher::claims(const TouchDelegate* delegate, int touchId) const {
    auto handler = find(delegate);
    return handler && handler->claimed.count(touchId) > 0;
}

std::vector<TouchDelegate*> TouchDispatcher::delegatesInOrder() const {
    std::vector<TouchDelegate*> out;
    out.reserve(m_handlers.size());
    for (const auto& handler : m_handlers) out.push_back(handler->delegate);
    return out;
}

void TouchDispatcher::reset() {
    // Handlers are flagged as removed here too, so a reset from inside a callback ends delivery to
    // the remaining delegates. The serial counter is not restarted.
    removeAllDelegates();
    m_dispatchEvents = true;
}

}  // namespace plat
