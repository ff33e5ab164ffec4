/*
 * Runs HTTP transfers on one worker thread that drives a libcurl multi handle. start queues a job
 * and wakes the thread; run turns each job into a Running entry, lets libcurl feed its callbacks,
 * and moves the outcome to the finished list, which takeFinished empties. One mutex guards both
 * lists, while the Running entries belong to the thread and need no lock. Shutdown sets the stop
 * flag, wakes the thread and joins it before the multi handle goes.
 */
#include "engine/network/HttpTransfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>
#include <utility>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

struct GlobalCurl {
    GlobalCurl() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::string withScheme(const std::string& url) {
    return url.find("://") == std::string::npos ? "http://" + url : url;
}

}  // namespace

// libcurl holds raw pointers to this object, its error buffer and its header list, so it must stay
// at one address until the easy handle is gone.
struct HttpTransfers::Running {
    HttpTransferJob job;
    HttpTransferResult result;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    Clock::time_point lastActivity = Clock::now();
    bool connected = false;
    bool tooLarge = false;

    // The easy handle goes first because it still refers to the header list. It must already be
    // out of the multi handle.
    ~Running() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto& running = *static_cast<Running*>(self);
        const size_t bytes = size * count;
        running.lastActivity = Clock::now();
        // Checked before appending, so the body never exceeds the limit: exactly 33554432 bytes
        // pass, one more ends the transfer.
        if (running.result.body.size() + bytes > kMaxBody) {
            running.tooLarge = true;
            return 0;  // ends the transfer
        }
        running.result.body.insert(running.result.body.end(), data, data + bytes);
        return bytes;
    }
    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto& running = *static_cast<Running*>(self);
        const size_t bytes = size * count;
        running.lastActivity = Clock::now();
        // Headers have the same limit, but tooLarge stays unset, so the error text reported is
        // libcurl's own.
        if (running.result.header.size() + bytes > kMaxBody) return 0;
        running.result.header.insert(running.result.header.end(), data, data + bytes);
        return bytes;
    }
    // Called once connected, before the request goes: the read time-out counts from here.
    static int onConnected(void* self, char*, char*, int, int) {
        auto& running = *static_cast<Running*>(self);
        running.connected = true;
        running.lastActivity = Clock::now();
        return CURL_PREREQFUNC_OK;
    }
};

HttpTransfers::HttpTransfers() {
    // A function-local static initialises libcurl once, before the first multi handle, even if
    // several threads construct clients.
    static GlobalCurl global;
    m_multi = curl_multi_init();
    m_thread = std::thread([this] { run(); });
}

HttpTransfers::~HttpTransfers() {
    m_bStop = true;
    // Without the wake-up the join could wait for the poll to run out, up to a second when nothing
    // is running.
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
    m_thread.join();
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void HttpTransfers::start(HttpTransferJob job) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(job));
    }
    curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

std::vector<HttpTransferResult> HttpTransfers::takeFinished() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_finished, {});
}

void HttpTransfers::run() {
    CURLM* multi = static_cast<CURLM*>(m_multi);
    std::map<CURL*, std::unique_ptr<Running>> running;
    // Ends a transfer: detaches the handle, moves the result out, and only then erases the entry,
    // which destroys the handle. The lock covers just the push to the finished list. An empty
    // failure text means success.
    const auto finish = [&](CURL* easy, const std::string& failure) {
        const auto it = running.find(easy);
        if (it == running.end()) return;
        Running& transfer = *it->second;
        curl_multi_remove_handle(multi, easy);
        HttpTransferResult result = std::move(transfer.result);
        result.id = transfer.job.id;
        result.completed = failure.empty();
        result.error = failure;
        running.erase(it);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished.push_back(std::move(result));
    };

    while (!m_bStop) {
        std::deque<HttpTransferJob> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Swapping the queue out keeps the lock short, so start does not wait while handles
            // are set up.
            incoming.swap(m_incoming);
        }
        for (HttpTransferJob& job : incoming) {
            auto transfer = std::make_unique<Running>();
            transfer->job = std::move(job);
            CURL* easy = curl_easy_init();
            transfer->easy = easy;
            // libcurl copies the URL string, so this local may end with the iteration; the header
            // list and error buffer are not copied and live in Running.
            const std::string url = withScheme(transfer->job.url);
            for (const std::string& line : transfer->job.headers) {
                transfer->headers = curl_slist_append(transfer->headers, line.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
            // Keeps libcurl from using signals for time-outs, which is unsuitable in a process
            // with several threads.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer->job.connectTimeout.count()));
            curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->error);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Running::onBody);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Running::onHeader);
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
            curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Running::onConnected);
            curl_easy_setopt(easy, CURLOPT_PREREQDATA, transfer.get());
            transfer->lastActivity = Clock::now();
            // Moving the unique_ptr leaves the Running object where it is, so the pointers given
            // to libcurl hold. The entry must be in the map before the add, or finish could not
            // find it on failure.
            running[easy] = std::move(transfer);
            if (curl_multi_add_handle(multi, easy) != CURLM_OK) finish(easy, "the transfer cannot start");
        }

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const auto it = running.find(easy);
            if (it == running.end()) continue;
            Running& transfer = *it->second;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer.result.status);
            // Read before finish, because removing the handle invalidates the message.
            const CURLcode code = message->data.result;
            std::string failure;
            // Tested first, since the callback's abort would otherwise show up as a general write
            // error.
            if (transfer.tooLarge) {
                failure = "the response is larger than " + std::to_string(kMaxBody) + " bytes";
            } else if (code != CURLE_OK) {
                failure = transfer.error[0] ? transfer.error : curl_easy_strerror(code);
            }
            finish(easy, failure);
        }

        // The read time-out: no byte for that long once connected.
        const Clock::time_point now = Clock::now();
        // Collected first because finish erases from the map being walked. With a 10000 ms limit
        // and the last byte at 5000 ms, the transfer ends on the first pass at or after 15000 ms.
        std::vector<CURL*> idle;
        for (const auto& [easy, transfer] : running) {
            if (transfer->connected && now - transfer->lastActivity >= transfer->job.readTimeout) idle.push_back(easy);
        }
        for (CURL* easy : idle) {
            const auto limit = running[easy]->job.readTimeout.count();
            finish(easy, "no data received for " + std::to_string(limit) + " ms (read time-out)");
        }

        if (m_bStop) break;
        // Woken by a socket, a new job, the destructor, or after a short while for the time-outs.
        curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 20, nullptr);
    }
    // Handles must leave the multi handle before clear destroys them. No results are recorded for
    // these transfers.
    for (auto& [easy, transfer] : running) curl_multi_remove_handle(multi, easy);
    running.clear();
}

}  // namespace plat
