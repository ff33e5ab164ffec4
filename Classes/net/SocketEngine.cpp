#include "net/SocketEngine.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "net/CipherConstants.h"
#include "net/QPCipher.h"
#include "net/TransportCommands.h"

ISocketEngine* ISocketEngine::create() { return new CSocketEngine(); }

void ISocketEngine::destory(ISocketEngine* engine) { delete engine; }

CSocketEngine::CSocketEngine() { m_socket.setSocketSink(this); }

CSocketEngine::~CSocketEngine() {
    plat::log("CSocketEngine id = %d \n", m_socket.getID());
    if (m_pbDestroyed != nullptr) *m_pbDestroyed = true;
    m_pSink.store(nullptr);
    m_socket.setSocketSink(nullptr);
    disconnect();
}

int CSocketEngine::getID(int) const { return m_socket.getID(); }

bool CSocketEngine::connect(const char* host, int port) {
    m_cbSendRound = 0;
    m_cbRecvRound = 0;
    m_dwSendXorKey = cipher::kConnectKey;
    m_dwRecvXorKey = cipher::kConnectKey;
    m_nRecvStart = 0;
    m_nRecvSize = 0;
    // The server takes the first key from the first packet of every connection, so a new
    // connection always starts with a keyed packet, even when the last one was shut by the peer.
    m_dwSendPacketCount = 0;
    const uint32_t serial = m_dwDisconnectSerial.load();
    if (m_socket.connect(host, port) != 0) return false;
    // The link handler may already have closed the connection again (a disconnect counts);
    // the socket itself is not read here, as this may run on a connect thread while the main
    // loop thread handles the connection's shut.
    const bool connected = m_dwDisconnectSerial.load() == serial;
    if (connected && m_bTCPValidate) sendTCPValidate();
    handOverState();
    return connected;
}

void CSocketEngine::handOverState() {
    // One writer at a time (a conversation never sends from two threads at once): a plain
    // release store suffices, no read-modify-write per packet.
    m_dwStateHandOver.store(m_dwStateHandOver.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool CSocketEngine::disconnect() {
    plat::log("CSocketEngine::disconnect");
    m_dwDisconnectSerial.fetch_add(1, std::memory_order_relaxed);
    m_cbSendRound = 0;
    m_cbRecvRound = 0;
    m_dwSendXorKey = 0;
    m_dwRecvXorKey = 0;
    m_dwSendPacketCount = 0;
    m_socket.disconnect();
    return true;
}

bool CSocketEngine::send(int main, int sub, const void* data, int size) {
    plat::log("CSocketEngine::send mainid = %d subid = %d", main, sub);
    if (!m_socket.isAlive()) return false;
    const int limit = m_dwSendPacketCount == 0 ? kMaxFirstSendBody : kMaxSendBody;
    if (size < 0 || size > limit || (size > 0 && data == nullptr)) return false;

    uint8_t buffer[kPacketBufferSize];
    const int n = QPCipher::kHeaderSize + size;
    QPCipher::setPackInfo(buffer, n, main, sub);
    if (size > 0) std::memcpy(buffer + QPCipher::kHeaderSize, data, size);
    const int length = EncryptBuffer(buffer, n);
    handOverState();
    m_socket.send(reinterpret_cast<const char*>(buffer), length);
    return true;
}

int CSocketEngine::EncryptBuffer(uint8_t* buffer, int n) {
    const bool first = m_dwSendPacketCount == 0;
    if (first) {
        m_dwSendXorKey = QPCipher::FirstKey();
        m_dwRecvXorKey = m_dwSendXorKey;
    }
    const uint32_t firstKey = m_dwSendXorKey;
    QPCipher::EncipherPacket(buffer, n, m_cbSendRound, m_dwSendXorKey);
    if (first) {
        // The key goes in the clear between the header and the body.
        std::memmove(buffer + 12, buffer + 8, n - 8);
        QPCipher::write32(buffer + 8, firstKey);
        n += 4;
        QPCipher::write16(buffer + 2, static_cast<uint16_t>(n));
    }
    ++m_dwSendPacketCount;
    return n;
}

void CSocketEngine::sendTCPValidate() {
    uint8_t* packet = m_cbWorkBuffer;
    const int size = QPCipher::tcpValidate(packet, QPCipher::kValidatePacketSize);
    // Written as text, each byte followed by a comma, outside the packet framing.
    char* text = reinterpret_cast<char*>(m_cbWorkBuffer + QPCipher::kValidatePacketSize);
    static_assert(QPCipher::kValidatePacketSize + QPCipher::kValidateTextSize <= kPacketBufferSize,
                  "validate message fits the work buffer");
    for (int i = 0; i < size; ++i) {
        text[2 * i] = static_cast<char>(packet[i]);
        text[2 * i + 1] = ',';
    }
    m_socket.send(text, 2 * size);
}

void CSocketEngine::onSocketLink() {
    if (ISocketEngineSink* sink = m_pSink.load()) sink->onEventTCPSocketLink();
}

void CSocketEngine::onSocketShut() {
    if (ISocketEngineSink* sink = m_pSink.load()) sink->onEventTCPSocketShut();
}

void CSocketEngine::onSocketError(int errorCode) {
    plat::log("CSocketEngine::onSocketError errorCode = %d", errorCode);
    if (ISocketEngineSink* sink = m_pSink.load()) sink->onEventTCPSocketError(errorCode);
}

void CSocketEngine::onSocketData(void* data, int size) {
    if (data == nullptr || size <= 0) return;
    m_dwStateHandOver.load(std::memory_order_acquire);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Chunks from the socket are at most 1024 bytes; a larger one is taken in pieces so the
    // reassembly buffer can never overflow.
    while (size > 0) {
        if (m_nRecvStart > 0) {
            std::memmove(m_cbRecvBuffer, m_cbRecvBuffer + m_nRecvStart, m_nRecvSize);
            m_nRecvStart = 0;
        }
        const int room = kRecvBufferSize - m_nRecvSize;
        const int take = std::min(size, room);
        std::memcpy(m_cbRecvBuffer + m_nRecvSize, bytes, take);
        m_nRecvSize += take;
        bytes += take;
        size -= take;
        if (!processBuffered()) return;
    }
}

bool CSocketEngine::processBuffered() {
    bool destroyed = false;
    bool* const outerFlag = m_pbDestroyed;
    m_pbDestroyed = &destroyed;
    const uint32_t serial = m_dwDisconnectSerial.load(std::memory_order_relaxed);
    // After a sink call, the engine may be gone or the connection closed (and perhaps
    // reopened from another thread): then nothing more is touched.
    auto abandoned = [&]() {
        if (destroyed) {
            if (outerFlag != nullptr) *outerFlag = true;
            return true;
        }
        if (m_dwDisconnectSerial.load(std::memory_order_relaxed) != serial) {
            m_pbDestroyed = outerFlag;
            return true;
        }
        return false;
    };

    int error = 0;
    while (m_nRecvSize >= QPCipher::kHeaderSize) {
        const uint8_t* head = m_cbRecvBuffer + m_nRecvStart;
        const int packSize = QPCipher::getPackSize(head);
        if (packSize < QPCipher::kHeaderSize || packSize > kMaxRecvPacket) {
            error = kErrorFraming;
            m_nRecvStart = 0;
            m_nRecvSize = 0;
            break;
        }
        if (m_nRecvSize < packSize) break;
        std::memcpy(m_cbUnpackBuffer, head, packSize);
        m_nRecvStart += packSize;
        m_nRecvSize -= packSize;
        if (m_nRecvSize == 0) m_nRecvStart = 0;
        if (!unpack(m_cbUnpackBuffer, packSize)) {
            error = kErrorFraming;
            m_nRecvStart = 0;
            m_nRecvSize = 0;
            break;
        }
        const bool accepted = handleCommand(m_cbUnpackBuffer);
        if (abandoned()) return false;
        if (!accepted) error = kErrorCommand;
    }
    // Keep the unconsumed bytes at the front, ready for the next chunk.
    if (m_nRecvStart > 0 && m_nRecvSize > 0) {
        std::memmove(m_cbRecvBuffer, m_cbRecvBuffer + m_nRecvStart, m_nRecvSize);
    }
    m_nRecvStart = 0;

    if (error != 0) {
        // Reported once per pass, also when the pass stops at an incomplete packet.
        bool disconnectNow = true;
        if (ISocketEngineSink* sink = m_pSink.load()) {
            sink->onEventTCPSocketError(error);
            if (abandoned()) return false;
            if (ISocketEngineSink* asked = m_pSink.load()) {
                disconnectNow = asked->isDisconnectWhenPackageIsWrong();
                if (abandoned()) return false;
            }
        }
        if (disconnectNow) {
            m_pbDestroyed = outerFlag;
            disconnect();
            return false;
        }
    }
    m_pbDestroyed = outerFlag;
    return true;
}

bool CSocketEngine::unpack(uint8_t* packet, int size) {
    if ((QPCipher::getCipher(packet) & QPCipher::getCipherMode()) != 0) {
        if (!QPCipher::DecipherPacket(packet, size, m_cbRecvRound, m_dwRecvXorKey)) return false;
    }
    m_nCommandSize = size - QPCipher::kHeaderSize;
    if (m_nCommandSize > 0) std::memcpy(m_cbCommandBody, packet + QPCipher::kHeaderSize, m_nCommandSize);
    return true;
}

bool CSocketEngine::handleCommand(const uint8_t* packet) {
    const int main = QPCipher::getMainCommand(packet);
    const int sub = QPCipher::getSubConmmand(packet);
    if (main == transport::kMainTransport && sub == transport::kSubKeepAlive) return true;  // swallowed
    ISocketEngineSink* const sink = m_pSink.load();
    if (sink == nullptr) return false;
    const int size = m_nCommandSize;
    // The sink may destroy the engine: only locals are used after the call.
    const bool accepted = sink->onEventTCPSocketRead(main, sub, m_cbCommandBody, size);
    if (!accepted) {
        plat::log("CSocketEngine::handleCommand is error mainCmdID == %d wSubCmdID == %d packSize = %d", main, sub,
                  size);
    }
    return accepted;
}
