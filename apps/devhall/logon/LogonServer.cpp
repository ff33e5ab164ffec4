/*
 * Carries each command from the network thread to a worker and its answers back, with m_mutex
 * guarding the state they share. received() queues a command under its connection and lists the
 * connection's id in m_ready; work() takes an id, runs the session with the mutex released, and
 * gives the collected answers to deliver() or parks them in m_held for watchIdle(). An id is
 * listed only while its connection is not busy and has commands waiting, which keeps a session on
 * one worker at a time. The connection pointers in m_live are used under the mutex, because
 * closed() needs it to remove an entry.
 */
#include "apps/devhall/logon/LogonServer.h"

#include <algorithm>

#include "apps/devhall/logon/LogonSession.h"
#include "apps/devhall/net/ServerPacketCodec.h"
#include "engine/base/Log.h"

namespace devhall {

// The handler of one connection on the network thread: it only hands over.
class CLogonServer::Receiver : public IConnectionHandler {
public:
    explicit Receiver(CLogonServer& server) : m_server(server) {}
    void onOpen(IConnection& connection) override { m_server.opened(connection); }
    bool onCommand(IConnection& connection, int main, int sub, const uint8_t* body, int size) override {
        return m_server.received(connection, main, sub, body, size);
    }
    void onClose(IConnection& connection) override { m_server.closed(connection); }

private:
    CLogonServer& m_server;
};

// The connection as a worker's session sees it: what the session sends and whether it closes
// are collected, and the server delivers them after the command (or after the throttle's
// hold), if the connection is still open then.
class CLogonServer::Reply : public IConnection {
public:
    Reply(int id, std::string address) : m_nId(id), m_address(std::move(address)) {}
    bool send(int main, int sub, const void* data, int size) override {
        // Checked here because the real send happens later in deliver(), when the session can no
        // longer react to a failure. Null data is accepted with size 0 and gives an empty body.
        if (size < 0 || size > CServerPacketCodec::kMaxBody || (size > 0 && data == nullptr)) return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_answers.out.push_back(Command{main, sub, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }
    void close() override { m_answers.close = true; }
    int id() const override { return m_nId; }
    void markLoggedOn() override { m_answers.loggedOn = true; }
    std::string peerAddress() const override { return m_address; }
    // Moves the answers out, so it is called once, after the session has returned.
    Answers take() { return std::move(m_answers); }

private:
    int m_nId;
    std::string m_address;
    Answers m_answers;
};

CLogonServer::CLogonServer(HallContext& context, Options options) : m_context(context), m_options(std::move(options)) {}

CLogonServer::~CLogonServer() { stop(); }

bool CLogonServer::start(std::string& error) {
    CPacketServer::Options options;
    options.host = m_options.host;
    options.port = m_options.port;
    // Assigns just the ConnectionLimits part that both option types share.
    static_cast<ConnectionLimits&>(options) = m_options;
    {
        // Cleared before the packet server starts: a command may arrive as soon as it listens, and
        // received() refuses everything while the flag is set.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = false;
    }
    if (!m_server.start(options, [this] { return std::make_unique<Receiver>(*this); })) {
        error = m_server.error();
        return false;
    }
    m_context.logonPort = m_server.port();
    // At least one worker runs, even with a setting of 0 or less. Commands queued before the
    // threads exist are not lost, as work() looks at m_ready before it sleeps.
    for (int i = 0; i < std::max(1, m_options.workers); ++i) m_workers.emplace_back([this] { work(); });
    m_watcher = std::thread([this] { watchIdle(); });
    return true;
}

// The destructor calls this again after an explicit stop; by then the worker list is empty and the
// watcher is not joinable, so no thread is joined twice.
void CLogonServer::stop() {
    {
        // Set under the mutex, so a thread that has just found nothing to do cannot fall asleep
        // after the notify and miss it.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
    }
    m_wake.notify_all();
    m_watch.notify_all();
    // Workers finish the command they run (their answers still reach the network thread,
    // which runs until the packet server stops); queued commands are dropped.
    for (auto& worker : m_workers) worker.join();
    m_workers.clear();
    if (m_watcher.joinable()) m_watcher.join();
    // Called without m_mutex: the network thread may be waiting for it in opened() or closed().
    m_server.stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.clear();
    m_ready.clear();
    m_held.clear();
    m_context.logonPort = 0;
}

void CLogonServer::opened(IConnection& connection) {
    auto session = std::make_shared<CLogonSession>(m_context);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The idle time counts from the opening, so it also runs for a client that never sends a
    // command.
    m_live[connection.id()] =
        Live{&connection, std::move(session), connection.peerAddress(), std::chrono::steady_clock::now(), {}, false};
}

bool CLogonServer::received(IConnection& connection, int main, int sub, const uint8_t* body, int size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_live.find(connection.id());
    if (it == m_live.end() || m_bStopping) return false;
    Live& live = it->second;
    // Only waiting commands count, since work() removes the one it runs: with the default 16, a
    // connection can have one running and 16 queued.
    if (static_cast<int>(live.commands.size()) >= m_options.maxQueuedCommands) {
        plat::log("CLogonServer: connection %d sends faster than it is answered, closed", connection.id());
        return false;
    }
    live.last = std::chrono::steady_clock::now();
    live.commands.push_back(Command{main, sub, std::vector<uint8_t>(body, body + size)});
    // With more than one command waiting, the id is already in m_ready; while busy, deliver()
    // lists it afterwards. Listing it twice would let two workers run the same session at once.
    if (!live.busy && live.commands.size() == 1) {
        m_ready.push_back(connection.id());
        m_wake.notify_one();
    }
    return true;
}

void CLogonServer::closed(IConnection& connection) {
    // After this the connection may be gone: nothing reaches it any more.
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids in m_ready and answers in m_held may outlive the entry; they are dropped when the lookup
    // by id fails.
    m_live.erase(connection.id());
}

void CLogonServer::deliver(int id, Answers answers, bool accepted) {
    const auto it = m_live.find(id);
    if (it == m_live.end()) return;  // closed meanwhile: nothing reaches it any more
    Live& live = it->second;
    // The connection stays alive while its entry exists: closed() waits for m_mutex.
    for (const Command& packet : answers.out) {
        live.connection->send(packet.main, packet.sub, packet.body.data(), static_cast<int>(packet.body.size()));
    }
    if (answers.loggedOn && accepted) live.connection->markLoggedOn();
    // The close comes after the sends, so a refused command's collected answers are still passed
    // on first.
    if (answers.close || !accepted) live.connection->close();
    live.busy = false;
    // The idle time restarts at delivery, so a client is not charged for the time its command ran
    // or its answers were held.
    live.last = std::chrono::steady_clock::now();
    if (!accepted) {
        live.commands.clear();  // what came after a refusal is not answered
    } else if (!live.commands.empty()) {
        // received() did not list commands that came while the connection was busy. The id goes to
        // the back, so the connections take turns.
        m_ready.push_back(id);
        m_wake.notify_one();
    }
}

void CLogonServer::work() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || !m_ready.empty(); });
        if (m_bStopping) return;
        const int id = m_ready.front();
        m_ready.pop_front();
        const auto it = m_live.find(id);
        if (it == m_live.end() || it->second.commands.empty()) continue;
        Live& live = it->second;
        // Set before the mutex is released, so received() only queues while the command runs.
        live.busy = true;
        Command command = std::move(live.commands.front());
        live.commands.pop_front();
        // The shared copy keeps the session alive through the run, even if closed() erases the
        // entry meanwhile.
        const std::shared_ptr<CLogonSession> session = live.session;
        lock.unlock();

        Reply reply(id, live.address);
        const bool accepted = session->onCommand(reply, command.main, command.sub, command.body.data(),
                                                 static_cast<int>(command.body.size()));
        const std::chrono::milliseconds hold = session->takeHold();

        lock.lock();
        if (hold.count() > 0) {
            // Stays busy until the watch delivers: later commands of it wait too.
            m_held.push_back(Held{std::chrono::steady_clock::now() + hold, id, reply.take(), accepted});
            m_watch.notify_all();
        } else {
            deliver(id, reply.take(), accepted);
        }
    }
}

void CLogonServer::watchIdle() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // A quarter of the idle time, kept between 10 ms and 1 s: 30000 ms gives 7500 and so 1000 ms,
    // while 200 ms gives 50 ms.
    const auto period =
        std::max(std::chrono::milliseconds(10), std::min(m_options.idle / 4, std::chrono::milliseconds(1000)));
    auto nextIdleCheck = std::chrono::steady_clock::now() + period;
    while (!m_bStopping) {
        auto wakeAt = nextIdleCheck;
        for (const Held& held : m_held) wakeAt = std::min(wakeAt, held.at);
        m_watch.wait_until(lock, wakeAt, [this] { return m_bStopping; });
        if (m_bStopping) break;
        const auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < m_held.size();) {
            if (m_held[i].at > now) {
                ++i;
                continue;
            }
            Held held = std::move(m_held[i]);
            // The next element moves into place i, so the index stays.
            m_held.erase(m_held.begin() + static_cast<std::ptrdiff_t>(i));
            deliver(held.id, std::move(held.answers), held.accepted);
        }
        if (now < nextIdleCheck) continue;
        nextIdleCheck = now + period;
        for (auto& [id, live] : m_live) {
            // A connection with a command running, held or queued is waiting for the server and is
            // not idle.
            if (live.busy || !live.commands.empty() || now - live.last < m_options.idle) continue;
            // close() only queues the close on the network thread.
            plat::log("CLogonServer: connection %d idle, closed", id);
            live.connection->close();
            live.last = now;  // once per period at most
        }
    }
}

}  // namespace devhall
