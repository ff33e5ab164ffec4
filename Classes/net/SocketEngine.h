#pragma once
// The packet engine of one TCP conversation.
//
// CSocketEngine owns one CSocket. It turns each outgoing command into one enciphered packet
// (the first packet of a connection also carries the first key), reassembles the byte stream
// the socket delivers into packets, deciphers and checks them, swallows the keep-alive
// (main 0, sub 1) and hands every other command to its sink.
//
// Errors: 0x1000 (framing: a packSize outside 8..1031 or a check byte that fails; the
// reassembly buffer is emptied) and 0x1001 (the sink refused a command). Either goes to the
// sink's onEventTCPSocketError once per reassembly pass, and the engine disconnects when the
// sink's isDisconnectWhenPackageIsWrong() says so (or when there is no sink).
//
// Threads: no lock of its own. Received data, socket errors and shuts arrive on the main
// loop thread (through the socket event queue). connect, its link report and the first send
// may run on a mission's background connect thread; a conversation never sends from two
// threads at once. The sink pointer is atomic, and the cipher state is handed over with a
// release/acquire pair after connect and send, read at every chunk. A sink may disconnect or destroy the engine from inside any callback.
//
// Memory: fixed member buffers only; nothing is allocated per packet.
#include <atomic>
#include <cstdint>

#include "net/ISocketSink.h"
#include "net/Socket.h"

// What a packet engine reports to its owner (a socket mission or the room session).
class ISocketEngineSink {
public:
    virtual ~ISocketEngineSink() = default;
    // The connection is up (on the thread that called connect).
    virtual void onEventTCPSocketLink() = 0;
    // The connection is closed: by the peer, by an error or by disconnect().
    virtual void onEventTCPSocketShut() = 0;
    // A socket error number, 10000 plus a thread-creation error, or 0x1000 / 0x1001.
    virtual void onEventTCPSocketError(int errorCode) = 0;
    // One received command; data points into the engine's command buffer and is valid only
    // during the call. Returns false when the command is not recognised.
    virtual bool onEventTCPSocketRead(int main, int sub, void* data, int size) = 0;
    // Asked after an engine error: true lets the engine disconnect.
    virtual bool isDisconnectWhenPackageIsWrong() = 0;
};

class ISocketEngine {
public:
    virtual ~ISocketEngine() = default;
    // Sets the sink (not owned); null detaches.
    virtual void setSocketEngineSink(ISocketEngineSink* sink) = 0;
    // Opens the connection; the link report reaches the sink during the call. True when the
    // socket is connected afterwards.
    virtual bool connect(const char* host, int port) = 0;
    // Resets counters, keys and the packet count, then closes the socket (its shut report
    // reaches the sink at once if it was connected). Always true.
    virtual bool disconnect() = 0;
    // Builds, enciphers and writes one packet. False when not connected or when the body does
    // not fit (more than 1016 bytes, 1012 on the first packet of a connection).
    virtual bool send(int main, int sub, const void* data, int size) = 0;
    virtual bool isAlive() const = 0;
    // Switches the optional validate message (sent right after connecting) on or off.
    virtual void setTCPValidate(bool send) = 0;
    // The engine id, used only in log texts.
    virtual void setID(int id) = 0;
    virtual int getID(int unused = 0) const = 0;

    static ISocketEngine* create();
    static void destory(ISocketEngine* engine);
};

class CSocketEngine : public ISocketEngine, public ISocketSink {
public:
    static constexpr int kPacketBufferSize = 1024;
    // Largest body of a packet we send (the first packet of a connection: 4 bytes less).
    static constexpr int kMaxSendBody = kPacketBufferSize - 8;
    static constexpr int kMaxFirstSendBody = kMaxSendBody - 4;
    // Received packets declare a packSize in 8 .. kMaxRecvPacket.
    static constexpr int kMaxRecvPacket = 1031;
    static constexpr int kRecvBufferSize = 10240;
    static constexpr int kErrorFraming = 0x1000;
    static constexpr int kErrorCommand = 0x1001;

    CSocketEngine();
    ~CSocketEngine() override;
    CSocketEngine(const CSocketEngine&) = delete;
    CSocketEngine& operator=(const CSocketEngine&) = delete;

    // ISocketEngine
    void setSocketEngineSink(ISocketEngineSink* sink) override { m_pSink.store(sink); }
    bool connect(const char* host, int port) override;
    bool disconnect() override;
    bool send(int main, int sub, const void* data, int size) override;
    bool isAlive() const override { return m_socket.isAlive(); }
    void setTCPValidate(bool send) override { m_bTCPValidate = send; }
    void setID(int id) override { m_socket.setID(id); }
    int getID(int unused = 0) const override;

    // ISocketSink (from the socket)
    void onSocketLink() override;
    void onSocketShut() override;
    void onSocketError(int errorCode) override;
    // Reassembles and dispatches; a chunk of any size is accepted.
    void onSocketData(void* data, int size) override;

private:
    // Enciphers the n-byte packet in buffer (room for kPacketBufferSize); returns its length
    // on the wire (4 more on the first packet, which carries the first key).
    int EncryptBuffer(uint8_t* buffer, int n);
    // Deciphers when the kind tag says so and copies the body out; false when the check fails.
    bool unpack(uint8_t* packet, int size);
    bool handleCommand(const uint8_t* packet);
    // Dispatches every complete buffered packet; false when the engine was destroyed or
    // disconnected by a sink during the pass (the caller must then touch nothing).
    bool processBuffered();
    void sendTCPValidate();
    // Publishes the state written so far to the thread that reads the next chunk.
    void handOverState();

    CSocket m_socket;
    // Atomic because a mission detaches itself on the main loop thread while its background
    // connect may be reporting the link.
    std::atomic<ISocketEngineSink*> m_pSink{nullptr};
    bool m_bTCPValidate = false;
    uint8_t m_cbWorkBuffer[kPacketBufferSize];
    uint8_t m_cbCommandBody[kPacketBufferSize];
    int m_nCommandSize = 0;
    uint8_t m_cbRecvBuffer[kRecvBufferSize];
    int m_nRecvStart = 0;  // first unconsumed byte of the reassembly buffer
    int m_nRecvSize = 0;   // number of unconsumed bytes
    uint8_t m_cbSendRound = 0;
    uint8_t m_cbRecvRound = 0;
    uint32_t m_dwSendXorKey = 0;
    uint32_t m_dwRecvXorKey = 0;
    uint32_t m_dwSendPacketCount = 0;
    // One received packet plus room for the rebuilt padding of its last word.
    uint8_t m_cbUnpackBuffer[kMaxRecvPacket + 1];
    // Set by the destructor when a sink destroys the engine during a reassembly pass.
    bool* m_pbDestroyed = nullptr;
    // Counts disconnects, so a pass notices one made by a sink (possibly followed by a
    // reconnect on a background thread) and stops touching the buffers.
    std::atomic<uint32_t> m_dwDisconnectSerial{0};
    // Hands the connection and cipher state over between threads: connect and the first send
    // may run on a mission's connect thread, while what the server answers is read on the
    // main loop thread. The network orders the two in time; this release/acquire pair makes
    // that order visible to the memory model.
    std::atomic<uint32_t> m_dwStateHandOver{0};
};
