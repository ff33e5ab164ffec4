#pragma once
// Request: one blocking HTTP transfer over one libcurl easy handle (made in the constructor,
// released in the destructor).
//
// syncRequestS fetches the URL into a Response: redirections are followed (HTTP and HTTPS
// only, at most kMaxRedirects), the whole transfer is limited to kTimeoutSeconds, and HTTPS
// servers must present a certificate chain that verifies, for the host name asked for
// (verification is never switched off). Result: 0 on success (status 200), 40002 when the
// response is null, otherwise the libcurl error code or the HTTP status (-1 when no status
// could be read, so that such a transfer never counts as a success).
//
// The limit is 5 seconds: the value 5000 handed to libcurl's time-out, which counts seconds,
// would hold a fetch thread for hours on a server that stalls. A POST form body is sent whole
// (a fixed 1024-byte buffer would cut longer parameters silently), and only its length is
// logged, since it may carry user data.
//
// Threads: a Request is used by one thread; separate Requests run on separate threads
// independently (no signals are used for time-outs).
#include <cstddef>
#include <string>

#include "util/Response.h"

class Request {
public:
    enum Method { POST = 0, GET = 1 };

    static constexpr int kErrorNoResponse = 40002;
    static constexpr long kTimeoutSeconds = 5;
    static constexpr long kMaxRedirects = 10;

    Request();
    ~Request();
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // params is the form body of a POST (null: empty); ignored for a GET.
    int syncRequestS(const std::string& url, Method method, const char* params, Response* response);
    int syncRequest(const std::string& url, Method method, Response* response);

    // libcurl's write callback: appends size × count bytes to the response, every byte it
    // reports as taken.
    static size_t _receive(void* data, size_t size, size_t count, void* response);

private:
    void* m_pCurl;  // CURL*
};
