#pragma once
// MTSocketQueue: the process-wide queue of socket events, filled by the receive threads and
// drained on the main loop thread.
//
// push (receive threads) drops events of keys whose socket is gone, copies the bytes outside
// the lock and holds the queue mutex only to append. post (main loop thread) holds the queue
// mutex for the whole pass and, for each event, takes s_socketMutex only to look the key
// up; the sink calls it makes never push. Lock order: queue mutex, then s_socketMutex.
#include <deque>
#include <memory>
#include <mutex>

class MTSocketQueue {
public:
    enum EventType { EVENT_SHUT = 0, EVENT_ERROR = 1, EVENT_DATA = 2 };

    // Creates the queue on first use (any thread).
    static MTSocketQueue* shared();
    // Destroys the queue: pending events are dropped and their copies freed. A receive
    // thread pushing at that moment finishes on the old queue, which goes with its last use.
    static void purge();
    // The queue if it exists, kept alive for as long as the caller holds it.
    static std::shared_ptr<MTSocketQueue> existing();
    // push() on the shared queue, safe against a concurrent purge (receive threads).
    static void pushShared(unsigned key, int type, const char* data, int size);

    MTSocketQueue() = default;
    MTSocketQueue(const MTSocketQueue&) = delete;
    MTSocketQueue& operator=(const MTSocketQueue&) = delete;

    // Queues one event for the socket of `key`: type 0 shut, 1 error (size = error number),
    // 2 data (a copy of size bytes). Dropped when the key's socket is gone.
    void push(unsigned key, int type, const char* data, int size);
    // Delivers every queued event, oldest first, to its socket if it is still there:
    // error -> onSocketError(size), data -> onSocketData(data, size), shut -> disconnect().
    void post();
    // Events waiting for the next drain.
    size_t pendingCount() const;

private:
    struct Event {
        unsigned key;
        int type;
        std::unique_ptr<char[]> data;
        int size;
    };

    mutable std::mutex m_mutex;
    std::deque<Event> m_events;
};
