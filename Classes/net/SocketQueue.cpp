/*
 * Carries socket events from receive threads to the main loop through one lazily made,
 * reference-counted queue. Pushing stores a key rather than a socket pointer, and post resolves
 * that key again at delivery, since the socket may go in between.
 */
#include "net/SocketQueue.h"

#include <cstring>

#include "net/Socket.h"

namespace {

// Guards only the pointer to the queue; never held together with the queue's own mutex.
std::mutex s_instanceMutex;
std::shared_ptr<MTSocketQueue> s_instance;

std::shared_ptr<MTSocketQueue> sharedRef() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    if (!s_instance) s_instance = std::make_shared<MTSocketQueue>();
    return s_instance;
}

}  // namespace

// The temporary reference ends here, so the returned pointer is valid only until a purge.
MTSocketQueue* MTSocketQueue::shared() { return sharedRef().get(); }

void MTSocketQueue::purge() {
    // Declared outside the locked block so that the queue's destructor runs after s_instanceMutex
    // is released.
    std::shared_ptr<MTSocketQueue> gone;
    {
        std::lock_guard<std::mutex> lock(s_instanceMutex);
        gone.swap(s_instance);
    }
    // The events and their copies go with the last holder, here unless a push is under way.
}

std::shared_ptr<MTSocketQueue> MTSocketQueue::existing() {
    std::lock_guard<std::mutex> lock(s_instanceMutex);
    return s_instance;
}

void MTSocketQueue::pushShared(unsigned key, int type, const char* data, int size) {
    sharedRef()->push(key, type, data, size);
}

void MTSocketQueue::push(unsigned key, int type, const char* data, int size) {
    if (CSocket::findByKey(key) == nullptr) return;
    // The size is kept even without bytes: an error pushed with null data and size 104 reaches
    // onSocketError(104).
    Event event{key, type, nullptr, size};
    if (data != nullptr && size > 0) {
        event.data.reset(new char[size]);
        std::memcpy(event.data.get(), data, size);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(std::move(event));
}

void MTSocketQueue::post() {
    // This mutex is not recursive, so handlers called below must not call pendingCount or post
    // either.
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_events.empty()) {
        // Moving the event out keeps its buffer alive until the handler returns.
        Event event = std::move(m_events.front());
        m_events.pop_front();
        CSocket* socket = CSocket::findByKey(event.key);
        if (socket == nullptr) continue;
        switch (event.type) {
        case EVENT_ERROR:
            socket->onSocketError(event.size);
            break;
        case EVENT_DATA:
            socket->onSocketData(event.data.get(), event.size);
            break;
        case EVENT_SHUT:
            socket->disconnect();
            break;
        default:
            break;
        }
    }
}

size_t MTSocketQueue::pendingCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_events.size();
}
