// asio's handler invocation uses standalone fences, which GCC warns about under TSan; its
// queues are guarded by mutexes, which TSan does see. The pragma must come before the first
// standard header, where the fence is defined.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic ignored "-Wtsan"
#endif

#include "PacketServer.h"

#define ASIO_STANDALONE
#include <asio.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "ServerPacketCodec.h"
#include "engine/base/Log.h"
#include "net/TransportCommands.h"

namespace devhall {

namespace {

// Declared ahead because Impl's map names it, while the full definition further down needs a
// complete Impl for its options and counters.
class Connection;

}  // namespace

// State behind one server object. Its methods run on the network thread, apart from the first
// accept(), which start() makes before that thread exists. What other threads read is either
// atomic or, like the error text, behind errorMutex.
class CPacketServer::Impl {
public:
    void accept();
    // Takes a new connection's place: false when it must be refused.
    bool admit(const asio::ip::address& address);
    // Closes the oldest connection that has not logged on; false when there is none.
    bool evictOne();
    void remove(const Connection& connection);

    asio::io_context io;
    // Keeps io.run() from returning for lack of pending work; stop() drops it so that the thread
    // can end once the last handlers have run.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::ip::tcp::acceptor> acceptor;
    std::thread thread;
    ConnectionHandlerFactory factory;
    Options options;
    std::atomic<int> port{0};
    std::atomic<int> open{0};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::atomic<int> evicted{0};
    std::atomic<size_t> queued{0};
    mutable std::mutex errorMutex;
    std::string error;
    // Touched only on the network thread. By id: the oldest connection first.
    std::map<int, std::shared_ptr<Connection>> connections;
    // Open connections for each address. remove() erases an entry at zero, so the map does not
    // grow with addresses that have left.
    std::map<asio::ip::address, int> perAddress;
    // Goes up with each accepted connection and is not set back by start(), so the order of the
    // map is the order of age that evictOne() relies on.
    int nextId = 1;
    bool stopping = false;
};

namespace {

using Milliseconds = std::chrono::milliseconds;

// One accepted socket with its codec, handler and write queue. Each asynchronous operation
// captures shared_from_this(), so the object outlives its removal from Impl's map until the last
// completion has run. It must therefore be owned by a shared_ptr before begin() or send() is
// called.
class Connection : public IConnection, public std::enable_shared_from_this<Connection> {
public:
    Connection(CPacketServer::Impl& server, asio::ip::tcp::socket socket, int id, asio::ip::address address)
        : m_server(server),
          m_socket(std::move(socket)),
          m_nId(id),
          m_address(std::move(address)),
          m_stallTimer(server.io),
          m_keepAliveTimer(server.io) {}

    void begin(std::unique_ptr<IConnectionHandler> handler) {
        const int keepAliveMs = m_server.options.keepAliveMs;
        if (keepAliveMs > 0) {
            // Sent data a vanished peer never acknowledges ends the connection after this long.
            const unsigned int timeout = static_cast<unsigned int>(keepAliveMs);
            ::setsockopt(m_socket.native_handle(), IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, sizeof timeout);
        }
        m_handler = std::move(handler);
        m_handler->onOpen(*this);
        // onOpen may call close(), which runs at once on this thread and, with nothing being
        // written, finishes the connection; reading from the closed socket must not start then.
        if (m_bClosed) return;
        read();
        armKeepAlive();
    }

    // True means the command was handed over, not that it was written: it is dropped if a close
    // has begun by the time the network thread takes it. On the network thread dispatch runs the
    // lambda at once, so a handler's answers are queued before send() returns.
    bool send(int main, int sub, const void* data, int size) override {
        if (m_bClosedFlag.load() || size < 0 || size > CServerPacketCodec::kMaxBody || (size > 0 && data == nullptr)) {
            return false;
        }
        // Copied here because the lambda may run after the caller's buffer is gone.
        std::vector<uint8_t> body(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        asio::dispatch(m_server.io, [self = shared_from_this(), main, sub, body = std::move(body)]() {
            if (self->m_bClosed || self->m_bClosing) return;
            self->queue(main, sub, body.data(), static_cast<int>(body.size()));
        });
        return true;
    }

    void close() override {
        asio::dispatch(m_server.io, [self = shared_from_this()]() {
            if (self->m_bClosed) return;
            // From here on queue requests are dropped, but what is already queued still goes out;
            // written() calls finish() after the last packet.
            self->m_bClosing = true;
            // No write in progress means an empty queue, since written() starts the next write as
            // long as a packet is left.
            if (!self->m_bWriting) {
                self->finish();
            } else {
                self->armStall();  // a peer that does not read cannot hold the close up
            }
        });
    }

    int id() const override { return m_nId; }
    void markLoggedOn() override { m_bLoggedOn = true; }
    bool loggedOn() const { return m_bLoggedOn.load(); }
    const asio::ip::address& address() const { return m_address; }
    std::string peerAddress() const override { return m_address.to_string(); }

    // Closes the socket, frees what was queued and tells the handler, once.
    void finish() {
        if (m_bClosed) return;
        // Set before anything else so that a close() made by the handler inside onClose finds the
        // connection closed and does not come back in here.
        m_bClosed = true;
        m_bClosedFlag = true;
        asio::error_code ignored;
        m_stallTimer.cancel(ignored);
        m_keepAliveTimer.cancel(ignored);
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        // Takes this connection's whole share off the server total in one step; a write that
        // completes later returns on m_bClosed and does not subtract again.
        m_server.queued -= m_queuedBytes;
        m_queuedBytes = 0;
        // A write in progress still owns the front packet until its handler runs.
        const size_t keep = m_bWriting && !m_writes.empty() ? 1 : 0;
        // With three packets queued and the first being written, the last two go and the first
        // stays, because async_write still points at its bytes. Shrinking the deque may move that
        // vector, but a move keeps its byte storage where it is.
        m_writes.erase(m_writes.begin() + static_cast<long>(keep), m_writes.end());
        m_writes.shrink_to_fit();
        if (m_handler) m_handler->onClose(*this);
        // Comes last, as it drops the map's reference. The callers hold another shared_ptr, which
        // keeps this object alive to the end of the function.
        m_server.remove(*this);
    }

private:
    // Exactly maxQueuedBytes is still within the cap; with the default, 262144 bytes pass and
    // 262145 are over.
    bool overCap() const { return m_queuedBytes > m_server.options.maxQueuedBytes; }

    void queue(int main, int sub, const uint8_t* body, int size) {
        std::vector<uint8_t> packet;
        // Enciphered at queueing time on the network thread, so the order in which the codec sees
        // the packets is the order in which they are written.
        m_codec.encode(main, sub, body, size, packet);
        m_bActive = true;
        m_queuedBytes += packet.size();
        m_server.queued += packet.size();
        m_writes.push_back(std::move(packet));
        if (overCap()) armStall();
        // One async_write runs at a time, since two at once could mix their bytes in the stream.
        // When one is running, written() picks this packet up later.
        if (!m_bWriting) write();
    }

    // At most one read is outstanding: take() starts the next one after the codec is done with
    // m_readBuffer, so the buffer is not overwritten while it is being parsed.
    void read() {
        m_socket.async_read_some(asio::buffer(m_readBuffer), [self = shared_from_this()](const asio::error_code& ec,
                                                                                         std::size_t n) {
            if (self->m_bClosed) return;
            if (ec) {
                self->finish();
                return;
            }
            self->m_bActive = true;
            self->take(self->m_readBuffer.data(), n);
        });
    }

    // Hands what arrived, and what waited, to the handler command by command while the queue
    // stays within its cap; past it the rest waits and nothing more is read until the peer
    // has taken what it asked for.
    void take(const uint8_t* data, size_t n) {
        const bool ok = m_codec.feed(
            data, n,
            [this](int main, int sub, const uint8_t* body, int size) {
                // Commands that arrive in the same bytes after a close() are swallowed with true.
                // False would count as a refusal and finish the connection at once, losing the
                // answers still waiting to be written.
                if (m_bClosing || m_bClosed) return true;
                return m_handler->onCommand(*this, main, sub, body, size);
            },
            [this] { return overCap(); });
        if (!ok) {
            // A malformed packet or a refused command: this connection ends, the others go on.
            finish();
            return;
        }
        if (m_bClosing || m_bClosed) return;
        if (overCap()) {
            // Complete commands may still wait in the codec. No read is started here, so written()
            // has to resume through take(), which handles them first and then reads again.
            m_bReadPaused = true;
            armStall();
            return;
        }
        read();
    }

    // Expects a non-empty queue. The front packet stays in m_writes until written() pops it,
    // because the buffer given to asio does not own the bytes.
    void write() {
        m_bWriting = true;
        asio::async_write(m_socket, asio::buffer(m_writes.front()),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              self->m_bWriting = false;
                              if (self->m_bClosed) return;
                              if (ec) {
                                  self->finish();
                                  return;
                              }
                              self->written();
                          });
    }

    void written() {
        m_queuedBytes -= m_writes.front().size();
        m_server.queued -= m_writes.front().size();
        m_writes.pop_front();
        if (!m_writes.empty()) {
            write();
        } else if (m_bClosing) {
            finish();
            return;
        }
        // A closing connection keeps its deadline even below the cap, as it still has to write
        // everything in time.
        if (!overCap() && !m_bClosing) {
            disarmStall();
            if (m_bReadPaused) {
                m_bReadPaused = false;
                // No new bytes: this only lets the codec go on with what it held back. Should the
                // answers pass the cap again, take() pauses once more.
                take(nullptr, 0);
            }
        }
    }

    // Closes the connection unless it got below the cap (or, closing, wrote everything) in time.
    void armStall() {
        // A running deadline is not extended. With 5000 ms, a queue that goes over the cap at 0
        // and grows again at 3000 is still due at 5000, and a close() in between gets only the
        // time that is left.
        if (m_bStallArmed) return;
        m_bStallArmed = true;
        // Cancelling cannot recall a completion that is already queued as successful. A timer
        // armed with serial 0 and disarmed finds serial 1 when it runs late, and does nothing.
        const unsigned serial = m_nStallSerial;
        m_stallTimer.expires_after(Milliseconds(m_server.options.stallMs));
        m_stallTimer.async_wait([self = shared_from_this(), serial](const asio::error_code& ec) {
            if (ec || self->m_bClosed || serial != self->m_nStallSerial) return;
            self->m_bStallArmed = false;
            if (self->overCap() || self->m_bClosing) {
                plat::log("CPacketServer: connection %d does not read what is sent to it, closed", self->m_nId);
                self->finish();
            }
        });
    }

    void disarmStall() {
        if (!m_bStallArmed) return;
        m_bStallArmed = false;
        ++m_nStallSerial;
        asio::error_code ignored;
        m_stallTimer.cancel(ignored);
    }

    // Every keepAliveMs: a connection with no traffic since the last tick gets the keep-alive
    // (never before the client's first packet, which sets the keys).
    void armKeepAlive() {
        const int keepAliveMs = m_server.options.keepAliveMs;
        if (keepAliveMs <= 0) return;
        m_keepAliveTimer.expires_after(Milliseconds(keepAliveMs));
        m_keepAliveTimer.async_wait([self = shared_from_this()](const asio::error_code& ec) {
            if (ec || self->m_bClosed) return;
            if (!self->m_bActive && !self->m_bClosing && self->m_codec.keyed()) {
                self->queue(transport::kMainTransport, transport::kSubKeepAlive, nullptr, 0);
            }
            // Cleared after the keep-alive was queued, because queue() sets the flag; otherwise
            // the server's own keep-alive would count as traffic and the next tick would skip.
            // With 30000 ms and last traffic at 10 s, the tick at 30 s clears the flag and those
            // at 60 s and 90 s send.
            self->m_bActive = false;
            self->armKeepAlive();
        });
    }

    CPacketServer::Impl& m_server;
    asio::ip::tcp::socket m_socket;
    const int m_nId;
    const asio::ip::address m_address;
    std::unique_ptr<IConnectionHandler> m_handler;
    CServerPacketCodec m_codec;
    std::array<uint8_t, 4096> m_readBuffer{};
    std::deque<std::vector<uint8_t>> m_writes;
    asio::steady_timer m_stallTimer;
    asio::steady_timer m_keepAliveTimer;
    // Network thread only.
    size_t m_queuedBytes = 0;
    bool m_bWriting = false;
    bool m_bClosing = false;
    bool m_bClosed = false;
    bool m_bReadPaused = false;
    bool m_bStallArmed = false;
    unsigned m_nStallSerial = 0;
    bool m_bActive = false;  // traffic since the last keep-alive tick
    // Read by send() from any thread.
    std::atomic<bool> m_bClosedFlag{false};
    std::atomic<bool> m_bLoggedOn{false};
};

}  // namespace

void CPacketServer::Impl::accept() {
    acceptor->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        // After stop() has closed the acceptor this returns without another accept, so that
        // io.run() can run out of work.
        if (stopping || !acceptor || !acceptor->is_open()) return;
        if (!ec) {
            asio::error_code peerError;
            // Fails when the peer has already gone; such a socket counts as refused.
            const asio::ip::tcp::endpoint peer = socket.remote_endpoint(peerError);
            if (peerError || !admit(peer.address())) {
                ++refused;
                asio::error_code ignored;
                socket.close(ignored);
            } else {
                ++accepted;
                // Counters and map entry come before begin(), since the handler may close the
                // connection in onOpen and remove() then has to find all of them to take back.
                ++open;
                ++perAddress[peer.address()];
                auto connection = std::make_shared<Connection>(*this, std::move(socket), nextId, peer.address());
                connections.emplace(nextId++, connection);
                connection->begin(factory());
            }
        }
        accept();
    });
}

bool CPacketServer::Impl::admit(const asio::ip::address& address) {
    const auto from = perAddress.find(address);
    // Checked before the places, so an address at its own bound cannot push out somebody else's
    // connection. With the default 8, the ninth from one address is refused; 0 or less turns the
    // bound off.
    if (options.maxPerAddress > 0 && from != perAddress.end() && from->second >= options.maxPerAddress) {
        return false;
    }
    // Evicts only when the places are full: with 64 allowed and 64 open, the newcomer gets in if
    // one of them has not logged on.
    return open.load() < options.maxConnections || evictOne();
}

bool CPacketServer::Impl::evictOne() {
    for (const auto& [id, connection] : connections) {
        if (connection->loggedOn()) continue;
        plat::log("CPacketServer: every place taken, connection %d (not logged on) closed for a new one", id);
        ++evicted;
        const std::shared_ptr<Connection> victim = connection;  // finish() erases it from the map
        victim->finish();
        // The loop must end here: finish() has erased the entry that the iterator and both
        // bindings refer to.
        return true;
    }
    return false;
}

void CPacketServer::Impl::remove(const Connection& connection) {
    // The counters go down only with an actual erase, so a second call for the same connection
    // changes nothing.
    if (connections.erase(connection.id()) == 0) return;
    --open;
    const auto from = perAddress.find(connection.address());
    if (from != perAddress.end() && --from->second <= 0) perAddress.erase(from);
}

CPacketServer::CPacketServer() : m_impl(std::make_unique<Impl>()) {}

CPacketServer::~CPacketServer() { stop(); }

bool CPacketServer::start(const Options& options, ConnectionHandlerFactory factory) {
    Impl& impl = *m_impl;
    // A joinable thread is the mark of a running server; stop() joins it, after which start() may
    // be called again.
    if (impl.thread.joinable() || !factory) {
        std::lock_guard<std::mutex> lock(impl.errorMutex);
        impl.error = impl.thread.joinable() ? "already running" : "no handler factory";
        return false;
    }
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(options.host, ec);
    // A local acceptor, moved into Impl after every step has succeeded. On failure its destructor
    // closes the socket and the server can be started again.
    asio::ip::tcp::acceptor acceptor(impl.io);
    const asio::ip::tcp::endpoint endpoint(address, static_cast<unsigned short>(options.port));
    if (!ec) acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        std::lock_guard<std::mutex> lock(impl.errorMutex);
        impl.error = ec.message();
        return false;
    }
    impl.options = options;
    impl.factory = std::move(factory);
    // Read back from the socket because a requested port 0 lets the system choose.
    impl.port = acceptor.local_endpoint().port();
    impl.acceptor.emplace(std::move(acceptor));
    impl.stopping = false;
    // Once run() has returned for lack of work, the context stays stopped, and a later run() would
    // return at once without this.
    impl.io.restart();
    impl.work.emplace(asio::make_work_guard(impl.io));
    // Called before the thread starts, so this first accept does not race with the network thread.
    impl.accept();
    impl.thread = std::thread([&impl]() { impl.io.run(); });
    return true;
}

void CPacketServer::stop() {
    Impl& impl = *m_impl;
    if (!impl.thread.joinable()) return;
    // Posted because the connections belong to the network thread, where each onClose has to run
    // too.
    asio::post(impl.io, [&impl]() {
        impl.stopping = true;
        asio::error_code ignored;
        if (impl.acceptor) impl.acceptor->close(ignored);
        // finish() removes each connection from the set: work on a copy.
        const auto open = impl.connections;
        for (const auto& entry : open) entry.second->finish();
    });
    impl.work.reset();
    // run() returns after the posted close and the aborted reads, writes and timers have
    // completed. Only then may the acceptor and the maps be touched from this thread.
    impl.thread.join();
    impl.acceptor.reset();
    impl.connections.clear();
    impl.perAddress.clear();
    impl.port = 0;
}

// This and the counters below read one atomic each, so values taken one after another need not fit
// together.
int CPacketServer::port() const { return m_impl->port.load(); }

std::string CPacketServer::error() const {
    std::lock_guard<std::mutex> lock(m_impl->errorMutex);
    return m_impl->error;
}

int CPacketServer::connectionCount() const { return m_impl->open.load(); }
int CPacketServer::acceptedCount() const { return m_impl->accepted.load(); }
int CPacketServer::refusedCount() const { return m_impl->refused.load(); }
int CPacketServer::evictedCount() const { return m_impl->evicted.load(); }
size_t CPacketServer::queuedBytes() const { return m_impl->queued.load(); }

}  // namespace devhall
