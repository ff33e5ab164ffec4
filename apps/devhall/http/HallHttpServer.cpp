#include "apps/devhall/http/HallHttpServer.h"

#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "apps/devhall/http/HallDocuments.h"
#include "engine/base/Log.h"

namespace devhall {

namespace {

constexpr int kThreads = 4;

bool decimal(const std::string& text, unsigned long max, unsigned long& out) {
    if (text.empty() || text.size() > 10) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    errno = 0;
    out = std::strtoul(text.c_str(), nullptr, 10);
    return errno == 0 && out <= max;
}

bool wildcard(const std::string& host) { return host == "0.0.0.0" || host == "::" || host.empty(); }

// The host part of a Host header when it is a plain name or IPv4 address; empty otherwise.
std::string requestHost(const httplib::Request& request) {
    std::string host = request.get_header_value("Host");
    const size_t colon = host.rfind(':');
    if (colon != std::string::npos) host.resize(colon);
    if (host.empty() || host.size() > 63) return {};
    for (const char c : host) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
        if (!ok) return {};
    }
    return host;
}

const char* const kDownloadPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Download</title></head>"
    "<body><p>The development hall serves no client downloads.</p></body></html>";

const char* const kHallPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Hall</title></head>"
    "<body><p>This page is not offered by the development hall.</p></body></html>";

}  // namespace

CHallHttpServer::CHallHttpServer(HallContext& context, std::string host, int port)
    : m_context(context), m_host(std::move(host)), m_nPort(port) {}

CHallHttpServer::~CHallHttpServer() { stop(); }

bool CHallHttpServer::start(std::string& error) {
    if (m_server) {
        error = "already running";
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    server->set_read_timeout(5, 0);
    server->set_write_timeout(5, 0);
    server->set_keep_alive_timeout(5);
    server->set_payload_max_length(16 * 1024);

    const auto advertised = [this](const httplib::Request& request) {
        if (!wildcard(m_host)) return m_host;
        const std::string host = requestHost(request);
        return host.empty() ? std::string("127.0.0.1") : host;
    };
    server->Get("/download/update.html", [this, advertised](const httplib::Request& request, httplib::Response& response) {
        response.set_content(updateConfiguration(m_context, advertised(request)), "application/json");
    });
    server->Get("/download/android.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kDownloadPage, "text/html; charset=utf-8");
    });
    server->Get("/download/ios.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kDownloadPage, "text/html; charset=utf-8");
    });
    server->Get("/Home/TopNotice", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(announcementText(m_context), "text/plain; charset=GBK");
    });
    server->Get("/Client/Json/RankInfoResult.aspx", [this](const httplib::Request& request, httplib::Response& response) {
        unsigned long serverID = 0, userID = 0;
        if (!decimal(request.get_param_value("iServerId"), 65535, serverID) ||
            !decimal(request.get_param_value("userid"), 4294967295UL, userID)) {
            response.status = 400;
            response.set_content("[]", "application/json");
            return;
        }
        response.set_content(
            matchRanking(m_context, static_cast<uint16_t>(serverID), static_cast<uint32_t>(userID)),
            "application/json");
    });
    server->Get("/Base/LoginToPage", [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kHallPage, "text/html; charset=utf-8");
    });

    const std::string bindHost = wildcard(m_host) ? "0.0.0.0" : m_host;
    if (m_nPort == 0) {
        m_nBoundPort = server->bind_to_any_port(bindHost);
        if (m_nBoundPort <= 0) m_nBoundPort = 0;
    } else if (server->bind_to_port(bindHost, m_nPort)) {
        m_nBoundPort = m_nPort;
    }
    if (m_nBoundPort == 0) {
        error = "cannot listen on " + bindHost + ":" + std::to_string(m_nPort);
        return false;
    }
    m_server = std::move(server);
    m_context.httpPort = m_nBoundPort;
    httplib::Server* running = m_server.get();
    m_thread = std::thread([running] { running->listen_after_bind(); });
    // stop() only reaches a server that is already listening: wait for it.
    for (int i = 0; i < 2000 && !running->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void CHallHttpServer::stop() {
    if (!m_server) return;
    m_server->stop();
    if (m_thread.joinable()) m_thread.join();
    m_server.reset();
    m_nBoundPort = 0;
    m_context.httpPort = 0;
}

}  // namespace devhall
