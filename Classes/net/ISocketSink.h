#pragma once
// What a socket reports to its owner (always a packet engine). Called on the main loop
// thread from the socket event queue's drain, and on the connecting thread for the link
// report and connect errors.
class ISocketSink {
public:
    virtual ~ISocketSink() = default;
    virtual void onSocketLink() = 0;
    virtual void onSocketShut() = 0;
    virtual void onSocketError(int errorCode) = 0;
    virtual void onSocketData(void* data, int size) = 0;
};
