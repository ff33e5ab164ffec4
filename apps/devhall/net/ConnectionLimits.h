#pragma once
// ConnectionLimits: what one packet server allows each connection and all of them together.
//
// The hall's command line sets them (HallOptions::connectionLimits); every server on the
// packet server takes them over into its options.
#include <cstddef>

namespace devhall {

struct ConnectionLimits {
    // Places of the server. When they are all taken, a new connection evicts the oldest one
    // that has not completed its logon or verify; when every one has, it is refused.
    int maxConnections = 64;
    // Connections open at once from one address; more from it are refused.
    int maxPerAddress = 8;
    // Bytes queued for writing to one connection. Past it the server stops reading from the
    // connection; at twice it, or when it stays past it for stallMs, the connection is closed.
    size_t maxQueuedBytes = 256 * 1024;
    // How long a connection may stay over maxQueuedBytes, and how long a closing connection
    // may take to write what was queued before its close.
    int stallMs = 5000;
    // A connection with no traffic either way for this long gets the keep-alive; a peer that
    // does not acknowledge sent data within this time is closed (TCP_USER_TIMEOUT). 0: neither.
    int keepAliveMs = 30000;
};

}  // namespace devhall
