/*
 * Sends HTTP requests through HttpTransfers and brings their results back to the main loop. send
 * retains the request, files it in m_pending under a fresh id and starts a transfer job with that
 * id; deliver, run by the scheduler while requests are pending, matches finished results to their
 * entries and calls the selectors. shutDown ends all of this, after which send and deliver do
 * nothing.
 */
#include "engine/network/HttpClient.h"

#include "engine/core/Director.h"
#include "engine/core/MainThread.h"
#include "engine/core/Scheduler.h"
#include "engine/network/HttpTransfers.h"
#include "engine/services/EngineServices.h"

namespace plat {

namespace {

HttpClient* g_instance = nullptr;

}  // namespace

HttpClient* HttpClient::getInstance() {
    checkMainThread("HttpClient::getInstance");
    if (!g_instance) {
        // The static registers the reset hook once per process, however often the client is
        // destroyed and created again.
        static const bool hooked = (addServiceReset(&HttpClient::destroyInstance), true);
        (void)hooked;
        g_instance = new HttpClient();
    }
    return g_instance;
}

void HttpClient::destroyInstance() {
    if (!g_instance) return;
    HttpClient* client = g_instance;
    // Cleared first, so a deliver loop that is still running sees that this client is no longer
    // current and stops.
    g_instance = nullptr;
    client->shutDown();
    client->release();
}

HttpClient::HttpClient() : m_transfers(std::make_unique<HttpTransfers>()) {}

HttpClient::~HttpClient() { shutDown(); }

int HttpClient::getTimeoutForConnect() const {
    // The cast drops fractions: a time-out of 1500 ms set through setTimeouts reads as 1.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(m_connectTimeout).count());
}

int HttpClient::getTimeoutForRead() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(m_readTimeout).count());
}

void HttpClient::shutDown() {
    // The transfers must go first, before the requests are released. The destructor calls this
    // again after destroyInstance, and then finds nothing left to end.
    m_transfers.reset();  // aborts and joins: nothing finishes after this
    stopUpdates();
    std::map<uint64_t, Pending> pending;
    pending.swap(m_pending);
    m_waiting.clear();
    for (auto& [id, entry] : pending) entry.request->release();
}

void HttpClient::stopUpdates() {
    Scheduler* scheduler = Director::getInstance()->scheduler();
    if (scheduler->hasUpdate(this)) scheduler->unscheduleUpdate(this);
}

void HttpClient::send(HttpRequest* request) {
    checkMainThread("HttpClient::send");
    if (!request || !m_transfers) return;
    request->retain();
    const uint64_t id = m_nextId++;
    m_pending[id] = Pending{request, Director::getInstance()->frameCount()};
    HttpTransferJob job;
    job.id = id;
    job.url = request->getUrl();
    job.headers = request->getHeaders();
    job.connectTimeout = m_connectTimeout;
    job.readTimeout = m_readTimeout;
    m_transfers->start(std::move(job));
    // Scheduled on the director's scheduler of now (a reset of the engine replaces it).
    Scheduler* scheduler = Director::getInstance()->scheduler();
    if (!scheduler->hasUpdate(this)) scheduler->scheduleUpdate(this, [this](float) { deliver(); }, 0, false);
}

void HttpClient::deliver() {
    if (!m_transfers) return;
    // Results held back earlier go ahead of those that finished since.
    std::vector<HttpTransferResult> results = std::move(m_waiting);
    m_waiting.clear();
    for (HttpTransferResult& result : m_transfers->takeFinished()) results.push_back(std::move(result));
    const unsigned long long frame = Director::getInstance()->frameCount();
    retain();  // a completion may destroy the client
    for (HttpTransferResult& result : results) {
        // Checked before each result, because the previous callback may have destroyed the client;
        // shutDown has then released the remaining requests.
        if (g_instance != this || !m_transfers) break;
        const auto it = m_pending.find(result.id);
        if (it == m_pending.end()) continue;
        // A request sent in frame 10 that finishes before that frame's update waits here and is
        // delivered in frame 11. Its entry stays in m_pending, which keeps the update running.
        if (it->second.sentFrame == frame) {
            m_waiting.push_back(std::move(result));  // never in the frame that sent it
            continue;
        }
        HttpRequest* request = it->second.request;
        // Erased before the callback, so pendingCount no longer includes it and shutDown cannot
        // release it a second time; this function now owes the release.
        m_pending.erase(it);
        auto* response = new HttpResponse(request);
        // A 204 succeeds. A 404 completes but fails with the text "HTTP status 404", while a
        // transfer that did not complete passes on its own error.
        const bool ok = result.completed && result.status >= 200 && result.status < 300;
        response->setSucceed(ok);
        response->setResponseCode(result.status);
        if (!result.completed) {
            response->setErrorBuffer(result.error);
        } else if (!ok) {
            response->setErrorBuffer("HTTP status " + std::to_string(result.status));
        }
        response->setResponseHeader(std::move(result.header));
        response->setResponseData(std::move(result.body));
        if (Ref* target = request->getTarget()) {
            if (SEL_HttpResponse selector = request->getSelector()) (target->*selector)(this, response);
        }
        // The client gives up its references here, so a selector that wants to keep the response
        // must retain it.
        response->release();
        request->release();
    }
    // Tested after the callbacks, so a request sent from one of them keeps the update going.
    if (m_pending.empty()) stopUpdates();
    release();
}

}  // namespace plat
