/*
 * Serves the hall's routes over HTTP with libmicrohttpd, on one thread of the server's own.
 * start() lets a Loop bind on the caller's thread, so a failure is reported at once, then runs
 * Loop::run() on m_thread. Each turn waits in poll, lets MHD_run call onConnection, onRequest and
 * onCompleted, and shuts connections past their deadline; with all of this on one thread,
 * m_connections needs no lock. stop() wakes the loop, joins the thread and only then destroys the
 * Loop.
 */
#include "apps/devhall/http/HallHttpServer.h"

#include <microhttpd.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "apps/devhall/http/HallHttpRoutes.h"

namespace devhall {

namespace {

using Clock = std::chrono::steady_clock;

// closeOverdue writes this straight to the socket, as a request not yet handed to the routes has
// no response to queue.
const char kRequestTimeout[] = "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

std::string connectionValue(MHD_Connection* connection, MHD_ValueKind kind, const char* key) {
    const char* value = MHD_lookup_connection_value(connection, kind, key);
    return value ? value : "";
}

// The request line and header fields as they arrived, in bytes and in fields.
struct HeadTally {
    size_t bytes = 0;
    size_t fields = 0;
};

// libmicrohttpd calls this for each field; MHD_YES asks for the next. A header "Host: a" counts 4
// + 1 + 4 = 9 bytes and one field, an argument "n=5" counts 1 + 1 + 2 = 4 bytes and no field.
// value is null for an argument without '='.
MHD_Result tallyField(void* cls, MHD_ValueKind kind, const char* key, const char* value) {
    auto* tally = static_cast<HeadTally*>(cls);
    const size_t text = std::strlen(key) + (value ? std::strlen(value) : 0);
    tally->bytes += text + (kind == MHD_HEADER_KIND ? 4 : 2);  // ": " and the line end, or "=" and "&"
    if (kind == MHD_HEADER_KIND) ++tally->fields;
    return MHD_YES;
}

}  // namespace

// One run of the server, from bind to close. It owns the daemon and the eventfd; a new start()
// makes a new Loop, so m_stopping is never reset.
class CHallHttpServer::Loop {
public:
    Loop(HallContext& context, std::string host, const HttpLimits& limits)
        : m_context(context), m_host(std::move(host)), m_limits(limits) {}

    // run() must have returned. Stopping the daemon can still call the callbacks with this Loop,
    // which works because members outlive the destructor's body.
    ~Loop() {
        if (m_daemon) MHD_stop_daemon(m_daemon);
        if (m_wake >= 0) ::close(m_wake);
    }

    // Binds and sets the daemon up; the caller then runs run() on a thread of its own.
    bool open(int port, std::string& error) {
        const std::string bindHost = listensOnEveryAddress(m_host) ? "0.0.0.0" : m_host;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (::getaddrinfo(bindHost.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
            error = "cannot listen on " + bindHost + ":" + service;
            return false;
        }
        std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> address(found, &::freeaddrinfo);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // No daemon log: a client could fill it with a line or two per refused request.
        unsigned flags = MHD_USE_EPOLL;
        if (found->ai_family == AF_INET6) flags |= MHD_USE_IPv6;
        // These flags ask for no internal thread, so the daemon serves connections only when run()
        // calls MHD_run. The options are variadic: each limit must have exactly the type
        // libmicrohttpd reads for it, since nothing converts it.
        m_daemon = MHD_start_daemon(
            flags, static_cast<uint16_t>(port), nullptr, nullptr, &Loop::onRequest, this,
            MHD_OPTION_SOCK_ADDR, found->ai_addr,
            MHD_OPTION_CONNECTION_TIMEOUT, m_limits.idleSeconds,
            MHD_OPTION_CONNECTION_MEMORY_LIMIT, m_limits.connectionMemory,
            MHD_OPTION_CONNECTION_LIMIT, m_limits.connections,
            MHD_OPTION_PER_IP_CONNECTION_LIMIT, m_limits.connectionsPerAddress,
            MHD_OPTION_NOTIFY_COMPLETED, &Loop::onCompleted, this,
            MHD_OPTION_NOTIFY_CONNECTION, &Loop::onConnection, this,
            MHD_OPTION_END);
        const MHD_DaemonInfo* bound = m_daemon ? MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
        const MHD_DaemonInfo* epoll = m_daemon ? MHD_get_daemon_info(m_daemon, MHD_DAEMON_INFO_EPOLL_FD) : nullptr;
        // Covers the eventfd as well. What did open stays in the members, and the destructor
        // releases it when start() drops the Loop.
        if (m_wake < 0 || !bound || !epoll || bound->port == 0) {
            error = "cannot listen on " + bindHost + ":" + service;
            return false;
        }
        m_nBoundPort = bound->port;
        m_epoll = epoll->epoll_fd;
        return true;
    }

    int boundPort() const { return m_nBoundPort; }

    void run() {
        while (!m_stopping.load()) {
            pollfd watch[2] = {{m_epoll, POLLIN, 0}, {m_wake, POLLIN, 0}};
            ::poll(watch, 2, waitMs());  // EINTR: just another turn
            // Runs on every turn, whatever woke poll, because the daemon also expires idle
            // connections here. closeOverdue comes after it, so a request completed in this turn
            // has its clock restarted before it is judged.
            MHD_run(m_daemon);
            closeOverdue();
        }
    }

    // Any thread: run() returns soon after.
    void requestStop() {
        // Set before the write, so the woken loop sees it. Nothing reads the eventfd back, so it
        // stays readable and a stop requested before run() reaches poll is not missed.
        m_stopping.store(true);
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }

private:
    // started is the time of the connection or of the last completed request, so waiting between
    // two requests counts towards the next one's deadline.
    struct Tracked {
        int fd = -1;
        Clock::time_point started;
        bool answering = false;  // the request was read and handed to the routes
        bool closing = false;
    };

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char*, size_t* uploadSize, void** requestState) {
        auto* loop = static_cast<Loop*>(cls);
        // libmicrohttpd calls this more than once per request; a non-null mark tells the later
        // calls apart, and nothing has to be freed for it.
        if (*requestState) {  // answered on the first call: a body is read and dropped
            *uploadSize = 0;
            return MHD_YES;
        }
        *requestState = loop;
        const auto tracked = loop->m_connections.find(connection);
        if (tracked != loop->m_connections.end()) tracked->second.answering = true;
        return loop->answer(connection, url, method);
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void**, MHD_RequestTerminationCode) {
        auto* loop = static_cast<Loop*>(cls);
        const auto tracked = loop->m_connections.find(connection);
        if (tracked == loop->m_connections.end()) return;
        tracked->second.started = Clock::now();  // the next request on this connection starts now
        tracked->second.answering = false;
    }

    static void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto* loop = static_cast<Loop*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
            loop->m_connections.erase(connection);
            return;
        }
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        Tracked tracked;
        tracked.fd = info ? info->connect_fd : -1;
        tracked.started = Clock::now();
        loop->m_connections[connection] = tracked;
    }

    MHD_Result answer(MHD_Connection* connection, const char* url, const char* method) {
        HttpAnswer reply;
        if (!headWithinBudget(connection, url, method)) {
            reply = {431, "text/plain", "Request Header Fields Too Large"};
        } else {
            HttpRequestView request;
            request.method = method;
            request.path = url;
            request.header = [connection](const char* key) { return connectionValue(connection, MHD_HEADER_KIND, key); };
            request.query = [connection](const char* key) { return connectionValue(connection, MHD_GET_ARGUMENT_KIND, key); };
            reply = answerHallRequest(m_context, m_host, request);
        }
        // Copied, because reply is gone once this returns, while sending may still go on.
        MHD_Response* response =
            MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, "Content-Type", reply.contentType.c_str());
        if (reply.status == 431) MHD_add_response_header(response, "Connection", "close");
        const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        // Drops this function's reference; a queued response holds its own.
        MHD_destroy_response(response);
        return queued;
    }

    // Adds the head up from its parsed parts. "GET /Home/TopNotice" with "Host: a" gives 3 + 15 +
    // 13 for the request line and 9 for the header, 40 bytes and one field.
    bool headWithinBudget(MHD_Connection* connection, const char* url, const char* method) const {
        HeadTally tally;
        tally.bytes = std::strlen(method) + std::strlen(url) + std::strlen(" ? HTTP/1.1\r\n");
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &tallyField, &tally);
        MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &tallyField, &tally);
        return tally.bytes <= m_limits.headBudget && tally.fields <= m_limits.headerCount;
    }

    // Until the daemon has work or the next request runs out of time.
    int waitMs() const {
        long long wait = -1;
        MHD_UNSIGNED_LONG_LONG daemonWait = 0;
        if (MHD_get_timeout(m_daemon, &daemonWait) == MHD_YES) wait = static_cast<long long>(std::min<MHD_UNSIGNED_LONG_LONG>(daemonWait, 60000));
        const Clock::time_point now = Clock::now();
        for (const auto& entry : m_connections) {
            // A connection already shut would give 0 on each turn and keep the loop spinning.
            if (entry.second.closing) continue;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(entry.second.started + m_limits.requestDeadline - now).count();
            // The cast drops the fraction, so a millisecond is added to avoid waking just before
            // the deadline: 9999.6 ms left becomes 9999 + 1 = 10000, which wins over a daemon wait
            // of 15000. An overdue request gives 0.
            const long long due = std::max<long long>(0, left + 1);
            if (wait < 0 || due < wait) wait = due;
        }
        return static_cast<int>(wait);
    }

    // Requests past their deadline: their connection is shut, and the daemon closes it on
    // its next turn (it sees the end of the stream).
    void closeOverdue() {
        const Clock::time_point now = Clock::now();
        for (auto& entry : m_connections) {
            Tracked& tracked = entry.second;
            if (tracked.closing || tracked.fd < 0 || now < tracked.started + m_limits.requestDeadline) continue;
            // No 408 once the routes have the request, as it could land inside the answer.
            // MSG_DONTWAIT keeps a peer that does not read from blocking the loop. The socket is
            // shut but not closed, since the descriptor belongs to the daemon.
            if (!tracked.answering) ::send(tracked.fd, kRequestTimeout, sizeof kRequestTimeout - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::shutdown(tracked.fd, SHUT_RDWR);
            tracked.closing = true;
        }
    }

    HallContext& m_context;
    const std::string m_host;
    const HttpLimits m_limits;
    MHD_Daemon* m_daemon = nullptr;
    int m_epoll = -1;
    int m_wake = -1;
    int m_nBoundPort = 0;
    std::atomic<bool> m_stopping{false};
    std::unordered_map<MHD_Connection*, Tracked> m_connections;  // the loop's thread only
};

CHallHttpServer::CHallHttpServer(HallContext& context, std::string host, int port, HttpLimits limits)
    : m_context(context), m_host(std::move(host)), m_nPort(port), m_limits(limits) {}

CHallHttpServer::~CHallHttpServer() { stop(); }

bool CHallHttpServer::start(std::string& error) {
    if (m_loop) {
        error = "already running";
        return false;
    }
    auto loop = std::make_unique<Loop>(m_context, m_host, m_limits);
    if (!loop->open(m_nPort, error)) return false;
    m_loop = std::move(loop);
    m_nBoundPort = m_loop->boundPort();
    // Lets updateConfiguration name the bound port even when 0 was asked for.
    m_context.httpPort = m_nBoundPort;
    // The thread uses this bare pointer, so m_loop must stay in place until stop() has joined.
    Loop* running = m_loop.get();
    m_thread = std::thread([running] { running->run(); });
    return true;
}

// Does nothing when not running, so the destructor may follow an explicit stop. Clearing the
// context's port sends updateConfiguration back to the configured one.
void CHallHttpServer::stop() {
    if (!m_loop) return;
    m_loop->requestStop();
    if (m_thread.joinable()) m_thread.join();
    m_loop.reset();
    m_nBoundPort = 0;
    m_context.httpPort = 0;
}

}  // namespace devhall
