/*
 * A catch-all GET handler on the server's threads and the test's own thread meet over one mutex
 * and one condition variable. The handler logs the request, waits while its path is held, and only
 * then looks up the answer. Because logging comes before the wait, a test can hold a path, start a
 * fetch, learn through waitForRequests that it arrived, check what it needs, and then release it.
 * The constructor binds and starts listening, so ok() should be asked before port() or base() is
 * used.
 */
#pragma once
// A web server of a test's own on 127.0.0.1 and a free port that answers GETs with the
// documents the test puts under paths; it writes down each request's path and query, and can
// hold the answers of a path until released (at most 10 s), to see a fetch still running.
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class DocumentServer {
public:
    DocumentServer() {
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The logged line is rebuilt from the parsed parameters, so escapes show decoded and a
            // parameter without a value still gets its "=": "/a?x" is logged as "/a?x=".
            std::string line = request.path;
            if (!request.params.empty()) {
                char separator = '?';
                for (const auto& param : request.params) {
                    line += separator + param.first + "=" + param.second;
                    separator = '&';
                }
            }
            m_requests.push_back(line);
            m_wake.notify_all();
            // The wait gives up the mutex, so other requests, serve() and release() go on
            // meanwhile. After ten seconds the request is answered even if still held.
            if (m_held.count(request.path))
                m_wake.wait_for(lock, std::chrono::seconds(10), [&] { return !m_held.count(request.path); });
            // Looked up after the wait, by path without query, so a document put there during the
            // hold is the one sent.
            const auto found = m_documents.find(request.path);
            if (found == m_documents.end()) {
                response.status = 404;
                response.set_content("not here", "text/plain");
                return;
            }
            response.status = found->second.status;
            response.set_content(found->second.body, "text/plain");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port > 0) m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits up to about five seconds for the listening thread, so that a first fetch finds the
        // server running.
        for (int i = 0; i < 5000 && m_port > 0 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~DocumentServer() {
        {
            // Held handlers must be let go before the join, or the destructor could sit out their
            // ten seconds.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.clear();
        }
        m_wake.notify_all();
        m_server.stop();
        if (m_thread.joinable()) m_thread.join();
    }
    DocumentServer(const DocumentServer&) = delete;
    DocumentServer& operator=(const DocumentServer&) = delete;

    void serve(const std::string& path, const std::string& body, int status = 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_documents[path] = Document{status, body};
    }
    void hold(const std::string& path) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held[path] = true;
    }
    void release(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held.erase(path);
        }
        m_wake.notify_all();
    }
    // Waits (at most `seconds`) until `count` requests have come.
    bool waitForRequests(size_t count, double seconds) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&] { return m_requests.size() >= count; });
    }
    // Returns a copy taken under the lock, since the handler may append at any moment.
    std::vector<std::string> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    bool ok() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", the form the hall's hosts take.
    std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

private:
    struct Document {
        int status;
        std::string body;
    };

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = -1;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<std::string, Document> m_documents;
    // Only the presence of a key counts; the value is not read.
    std::map<std::string, bool> m_held;
    std::vector<std::string> m_requests;
};

}  // namespace testsupport
