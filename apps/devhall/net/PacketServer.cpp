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
#include <deque>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "ServerPacketCodec.h"

namespace devhall {

namespace {

class Connection;

}  // namespace

class CPacketServer::Impl {
public:
    void accept();
    void remove(const std::shared_ptr<Connection>& connection);

    asio::io_context io;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
    std::optional<asio::ip::tcp::acceptor> acceptor;
    std::thread thread;
    ConnectionHandlerFactory factory;
    Options options;
    std::atomic<int> port{0};
    std::atomic<int> open{0};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    mutable std::mutex errorMutex;
    std::string error;
    // Touched only on the network thread.
    std::set<std::shared_ptr<Connection>> connections;
    int nextId = 1;
    bool stopping = false;
};

namespace {

class Connection : public IConnection, public std::enable_shared_from_this<Connection> {
public:
    Connection(CPacketServer::Impl& server, asio::ip::tcp::socket socket, int id)
        : m_server(server), m_socket(std::move(socket)), m_nId(id) {
        asio::error_code ec;
        const auto endpoint = m_socket.remote_endpoint(ec);
        if (!ec) m_address = endpoint.address().to_string();
    }

    void begin(std::unique_ptr<IConnectionHandler> handler) {
        m_handler = std::move(handler);
        m_handler->onOpen(*this);
        if (!m_bClosed) read();
    }

    bool send(int main, int sub, const void* data, int size) override {
        if (m_bClosedFlag.load() || size < 0 || size > CServerPacketCodec::kMaxBody || (size > 0 && data == nullptr)) {
            return false;
        }
        std::vector<uint8_t> body(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        asio::dispatch(m_server.io, [self = shared_from_this(), main, sub, body = std::move(body)]() {
            if (self->m_bClosed || self->m_bClosing) return;
            std::vector<uint8_t> packet;
            self->m_codec.encode(main, sub, body.data(), static_cast<int>(body.size()), packet);
            self->m_writes.push_back(std::move(packet));
            if (!self->m_bWriting) self->write();
        });
        return true;
    }

    void close() override {
        asio::dispatch(m_server.io, [self = shared_from_this()]() {
            if (self->m_bClosed) return;
            self->m_bClosing = true;
            if (!self->m_bWriting) self->finish();
        });
    }

    int id() const override { return m_nId; }
    std::string peerAddress() const override { return m_address; }

    // Closes the socket and tells the handler, once.
    void finish() {
        if (m_bClosed) return;
        m_bClosed = true;
        m_bClosedFlag = true;
        asio::error_code ignored;
        m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
        m_socket.close(ignored);
        if (m_handler) m_handler->onClose(*this);
        m_server.remove(shared_from_this());
    }

private:
    void read() {
        m_socket.async_read_some(asio::buffer(m_readBuffer), [self = shared_from_this()](const asio::error_code& ec,
                                                                                         std::size_t n) {
            if (self->m_bClosed) return;
            if (ec) {
                self->finish();
                return;
            }
            const bool ok = self->m_codec.feed(
                self->m_readBuffer.data(), n, [&self](int main, int sub, const uint8_t* body, int size) {
                    if (self->m_bClosing || self->m_bClosed) return true;
                    return self->m_handler->onCommand(*self, main, sub, body, size);
                });
            if (!ok) {
                // A malformed packet or a refused command: this connection ends, the others go on.
                self->finish();
                return;
            }
            if (!self->m_bClosing && !self->m_bClosed) self->read();
        });
    }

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
                              self->m_writes.pop_front();
                              if (!self->m_writes.empty()) {
                                  self->write();
                              } else if (self->m_bClosing) {
                                  self->finish();
                              }
                          });
    }

    CPacketServer::Impl& m_server;
    asio::ip::tcp::socket m_socket;
    const int m_nId;
    std::string m_address;
    std::unique_ptr<IConnectionHandler> m_handler;
    CServerPacketCodec m_codec;
    std::array<uint8_t, 4096> m_readBuffer{};
    std::deque<std::vector<uint8_t>> m_writes;
    // Network thread only.
    bool m_bWriting = false;
    bool m_bClosing = false;
    bool m_bClosed = false;
    // Read by send() from any thread.
    std::atomic<bool> m_bClosedFlag{false};
};

}  // namespace

void CPacketServer::Impl::accept() {
    acceptor->async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
        if (stopping || !acceptor || !acceptor->is_open()) return;
        if (!ec) {
            if (open.load() >= options.maxConnections) {
                ++refused;
                asio::error_code ignored;
                socket.close(ignored);
            } else {
                ++accepted;
                ++open;
                auto connection = std::make_shared<Connection>(*this, std::move(socket), nextId++);
                connections.insert(connection);
                connection->begin(factory());
            }
        }
        accept();
    });
}

void CPacketServer::Impl::remove(const std::shared_ptr<Connection>& connection) {
    if (connections.erase(connection) > 0) --open;
}

CPacketServer::CPacketServer() : m_impl(std::make_unique<Impl>()) {}

CPacketServer::~CPacketServer() { stop(); }

bool CPacketServer::start(const Options& options, ConnectionHandlerFactory factory) {
    Impl& impl = *m_impl;
    if (impl.thread.joinable() || !factory) {
        std::lock_guard<std::mutex> lock(impl.errorMutex);
        impl.error = impl.thread.joinable() ? "already running" : "no handler factory";
        return false;
    }
    asio::error_code ec;
    const asio::ip::address address = asio::ip::make_address(options.host, ec);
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
    impl.port = acceptor.local_endpoint().port();
    impl.acceptor.emplace(std::move(acceptor));
    impl.stopping = false;
    impl.io.restart();
    impl.work.emplace(asio::make_work_guard(impl.io));
    impl.accept();
    impl.thread = std::thread([&impl]() { impl.io.run(); });
    return true;
}

void CPacketServer::stop() {
    Impl& impl = *m_impl;
    if (!impl.thread.joinable()) return;
    asio::post(impl.io, [&impl]() {
        impl.stopping = true;
        asio::error_code ignored;
        if (impl.acceptor) impl.acceptor->close(ignored);
        // finish() removes each connection from the set: work on a copy.
        const auto open = impl.connections;
        for (const auto& connection : open) connection->finish();
    });
    impl.work.reset();
    impl.thread.join();
    impl.acceptor.reset();
    impl.connections.clear();
    impl.port = 0;
}

int CPacketServer::port() const { return m_impl->port.load(); }

std::string CPacketServer::error() const {
    std::lock_guard<std::mutex> lock(m_impl->errorMutex);
    return m_impl->error;
}

int CPacketServer::connectionCount() const { return m_impl->open.load(); }
int CPacketServer::acceptedCount() const { return m_impl->accepted.load(); }
int CPacketServer::refusedCount() const { return m_impl->refused.load(); }

}  // namespace devhall
