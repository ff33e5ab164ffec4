#pragma once
// CPacketServer: a TCP server of the development hall speaking the client's packet protocol.
//
// It listens on a loopback address, accepts connections within its ConnectionLimits and gives
// each its own handler (made by the factory given at start). A handler receives deciphered
// commands as (main, sub, body) and answers through its connection, which enciphers. A
// malformed packet, a plain (unenciphered) packet, which the client never sends, or a command
// the handler refuses closes that connection only.
//
// Abuse bounds (ConnectionLimits): places and places per address, with the connections that
// have not completed a logon or verify (IConnection::markLoggedOn) the first to go; bytes
// queued for writing per connection, past which reading pauses and, if it lasts, the
// connection is closed; a keep-alive on idle connections so that a vanished peer is found.
//
// Threads: the server runs one network thread of its own. Every handler call (onOpen,
// onCommand, onClose) runs on it. IConnection::send and close may be called from any thread.
// stop() (or the destructor) closes every connection, calls each onClose and joins the thread;
// it must not be called from a handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "apps/devhall/net/ConnectionLimits.h"

namespace devhall {

class IConnection {
public:
    virtual ~IConnection() = default;
    // Enciphers and queues one command (body up to 1023 bytes); false when it does not fit or
    // the connection is closed.
    virtual bool send(int main, int sub, const void* data, int size) = 0;
    bool send(int main, int sub) { return send(main, sub, nullptr, 0); }
    // Closes the connection once what was queued before has been written.
    virtual void close() = 0;
    // Number of this connection, unique within its server, from 1.
    virtual int id() const = 0;
    // The peer completed its logon or verify: it is no longer among the first to be evicted
    // when the places run out. Any thread.
    virtual void markLoggedOn() {}
    // The peer's IP address as text; empty when not known.
    virtual std::string peerAddress() const { return std::string(); }
};

class IConnectionHandler {
public:
    virtual ~IConnectionHandler() = default;
    virtual void onOpen(IConnection& connection) { (void)connection; }
    // One command of the client; false refuses it and closes the connection.
    virtual bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) = 0;
    // The connection is gone (peer close, malformed packet, refusal, close() or stop()).
    virtual void onClose(IConnection& connection) { (void)connection; }
};

using ConnectionHandlerFactory = std::function<std::unique_ptr<IConnectionHandler>()>;

class CPacketServer {
public:
    struct Options : ConnectionLimits {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port (read it with port())
    };

    CPacketServer();
    ~CPacketServer();
    CPacketServer(const CPacketServer&) = delete;
    CPacketServer& operator=(const CPacketServer&) = delete;

    // Binds, listens and starts the network thread. False (with a reason in error()) when the
    // address cannot be bound or the server already runs.
    bool start(const Options& options, ConnectionHandlerFactory factory);
    void stop();

    // The port actually bound; 0 when not running.
    int port() const;
    std::string error() const;
    // Connections currently open.
    int connectionCount() const;
    // Connections accepted since start, those refused because the bound (or the bound of
    // their address) was reached, and those closed to make room for a new one.
    int acceptedCount() const;
    int refusedCount() const;
    int evictedCount() const;
    // Bytes queued for writing over all connections (what a peer that does not read holds).
    size_t queuedBytes() const;

    // The server's inner state (defined in its source only).
    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace devhall
