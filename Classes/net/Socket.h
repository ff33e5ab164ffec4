#pragma once
// CSocket: one blocking TCP connection with a receive thread of its own.
//
// The receive thread never calls the sink: what it reads (data, a fatal error, the end of
// the stream) becomes an event in MTSocketQueue, drained once per frame on the main loop
// thread, which then calls this socket's sink. connect, send and disconnect run on the
// caller's thread (the main loop, or a mission's background connect thread).
//
// Every connection reports exactly one shut: from a local disconnect() (the thread's own
// shut event is then dropped) or from the thread's shut event, delivered as disconnect().
//
// The socket table maps the key of every open connection to its socket, under
// s_socketMutex. The receive thread works only with its key and the descriptor it takes
// from the table under that mutex, never with the CSocket object itself, so a socket may
// be destroyed at any time on its owner's thread.
#include <netdb.h>
#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <mutex>

#include "net/ISocketSink.h"

class CSocket {
public:
    CSocket();
    // Clears the table entry, drops the sink, then disconnects: no shut report is delivered.
    ~CSocket();
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // 0 when connected (link reported on this thread), -1 on failure (errors reported).
    int connect(const char* host, int port);
    // Closes an open connection and reports its shut; does nothing when not connected.
    void disconnect();
    // One send call with the no-broken-pipe flag: bytes written or -1; -1 when not connected.
    int send(const char* data, int len);
    bool isAlive() const;

    void setSocketSink(ISocketSink* sink) { m_pSink = sink; }
    void setID(int id) { m_nID = id; }
    int getID() const { return m_nID; }
    // Key of this connection in the socket table, -1 when not registered.
    int tableKey() const;

    // Drains the event queue, if it exists (the notification hub's per-frame callback).
    static void post();
    // Destroys the event queue at shutdown; pending events are dropped.
    static void purge();

    // The socket registered under `key`, or null once it disconnected or went away.
    // Takes s_socketMutex for the lookup only.
    static CSocket* findByKey(unsigned key);
    // Receive threads still running (they end shortly after their connection closes).
    static int receiveThreadCount();

    // Forwarders to the sink; they do nothing when no sink is set.
    void onSocketLink();
    void onSocketShut();
    void onSocketError(int errorCode);
    void onSocketData(void* data, int size);

private:
    int m_nID = 0;
    // Atomic so that a mission may ask isAlive() while its background thread connects.
    std::atomic<int> m_nSocket{-1};
    ISocketSink* m_pSink = nullptr;
    std::atomic<int> m_nTableKey{-1};
    pthread_t m_thread{};
    bool m_bThreadRunning = false;
};

// Small wrappers over the C library used by the socket code.
int socket_error();
void socket_sleep(unsigned ms);

// The system calls behind CSocket that loopback cannot steer (a name with several
// addresses, failing reads, a thread that does not start). Tests replace them; a null
// member keeps the C library's own. Set them while no receive thread runs.
struct SocketSystemCalls {
    int (*resolve)(const char* host, const char* service, const addrinfo* hints, addrinfo** result) = nullptr;
    void (*release)(addrinfo* result) = nullptr;
    ssize_t (*receive)(int fd, void* buffer, size_t length, int flags) = nullptr;
    int (*startThread)(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*), void* arg) = nullptr;
};
void socket_set_system_calls(const SocketSystemCalls& calls);
