#pragma once
// HttpClient: the engine's HTTP client. send() starts a request off the main loop (libcurl,
// HttpTransfers.h) and returns at once; the completion target's selector gets the client and
// the HttpResponse on the main loop, in a frame after the one that sent it, from a per-frame
// update the client keeps while requests are pending. Each request is retained until its
// completion has run.
//
// Time-outs: connecting and reading, 10 s each by default. destroyInstance() (and the engine
// services' reset) ends every transfer at once: a request pending then never calls back.
//
// Threads: main loop thread only (the transfers run on a thread of their own).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/network/HttpTransfers.h"

namespace plat {

class HttpClient : public Ref {
public:
    static HttpClient* getInstance();
    static void destroyInstance();

    void send(HttpRequest* request);

    void setTimeoutForConnect(int seconds) { m_connectTimeout = std::chrono::seconds(seconds); }
    int getTimeoutForConnect() const;
    void setTimeoutForRead(int seconds) { m_readTimeout = std::chrono::seconds(seconds); }
    int getTimeoutForRead() const;
    // Finer time-outs, for tests.
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds read) {
        m_connectTimeout = connect;
        m_readTimeout = read;
    }

    // Requests sent whose completion has not run yet.
    size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending {
        HttpRequest* request;  // retained
        unsigned long long sentFrame;
    };

    HttpClient();
    ~HttpClient() override;
    void deliver();
    void shutDown();
    void stopUpdates();

    std::unique_ptr<HttpTransfers> m_transfers;
    std::map<uint64_t, Pending> m_pending;
    std::vector<HttpTransferResult> m_waiting;  // finished in the frame that sent them
    uint64_t m_nextId = 1;
    std::chrono::milliseconds m_connectTimeout{10000};
    std::chrono::milliseconds m_readTimeout{10000};
};

}  // namespace plat
