#pragma once
// HttpTransfers: the HTTP client's transfers, run by libcurl's multi interface on one thread
// of their own, several at once. A transfer ends with its result: whether an answer came whole,
// the status, an error text, the header and body bytes.
//
// Time-outs: connecting (libcurl's connect time-out) and reading (no byte for that long once
// connected). Only http and https are spoken; a URL without a scheme is plain HTTP; redirects
// are not followed; a body past kMaxBody bytes ends the transfer with an error.
//
// Threads: start and takeFinished from any thread. The destructor aborts what runs (without
// waiting for any time-out) and joins the thread; results not taken are dropped.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace plat {

struct HttpTransferJob {
    uint64_t id = 0;
    std::string url;
    std::vector<std::string> headers;
    std::chrono::milliseconds connectTimeout{10000};
    std::chrono::milliseconds readTimeout{10000};
};

struct HttpTransferResult {
    uint64_t id = 0;
    bool completed = false;  // an answer came whole
    long status = 0;         // 0: no answer
    std::string error;       // empty when completed
    std::vector<char> header;
    std::vector<char> body;
};

class HttpTransfers {
public:
    static constexpr size_t kMaxBody = 32u << 20;

    HttpTransfers();
    ~HttpTransfers();
    HttpTransfers(const HttpTransfers&) = delete;
    HttpTransfers& operator=(const HttpTransfers&) = delete;

    void start(HttpTransferJob job);
    std::vector<HttpTransferResult> takeFinished();

    // The state of the transfer thread (defined in the source).
    struct Running;

private:
    void run();

    void* m_multi = nullptr;  // CURLM*, only touched by the thread (and wakeup)
    std::atomic<bool> m_bStop{false};
    std::mutex m_mutex;
    std::deque<HttpTransferJob> m_incoming;
    std::vector<HttpTransferResult> m_finished;
    std::thread m_thread;
};

}  // namespace plat
