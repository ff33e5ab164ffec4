/*
 * Performs blocking HTTP transfers on a libcurl easy handle and collects each body in the caller's
 * Response. syncRequestS sets the options, runs the transfer and turns its outcome into an int;
 * syncRequest is the same call without a form body. During curl_easy_perform libcurl hands the
 * body to _receive piece by piece. The handle lives as long as the object, so options set by one
 * call persist into the next.
 */
#include "util/Request.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"

namespace {

// curl_global_init must run once before the first handle, whatever thread makes it.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

Request::Request() {
    initCurlOnce();
    // This may yield null; syncRequestS checks for it and reports CURLE_FAILED_INIT.
    m_pCurl = curl_easy_init();
}

Request::~Request() {
    if (m_pCurl) curl_easy_cleanup(static_cast<CURL*>(m_pCurl));
}

size_t Request::_receive(void* data, size_t size, size_t count, void* response) {
    const size_t bytes = size * count;
    // Pieces are appended and nothing here clears the response first, so one used again keeps its
    // earlier bytes. The body of an error page, such as a 404, is collected too.
    if (response != nullptr) static_cast<Response*>(response)->addRawData(data, bytes);
    // libcurl aborts the transfer when the returned count differs from what it delivered.
    return bytes;
}

int Request::syncRequest(const std::string& url, Method method, Response* response) {
    return syncRequestS(url, method, nullptr, response);
}

int Request::syncRequestS(const std::string& url, Method method, const char* params, Response* response) {
    if (response == nullptr) return kErrorNoResponse;
    CURL* curl = static_cast<CURL*>(m_pCurl);
    if (curl == nullptr) {
        std::printf("Failed to get '%s' code = [%d]\n", url.c_str(), static_cast<int>(CURLE_FAILED_INIT));
        return CURLE_FAILED_INIT;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl's defaults, stated so that no later change can loosen them.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Request::_receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, response);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    if (method == POST) {
        const char* body = params ? params : "";
        // The form text may hold user data: only its length goes to the log.
        plat::log("syncRequestS url=%s param=(%zu bytes)", url.c_str(), std::strlen(body));
        // The size comes before COPYPOSTFIELDS, which uses it to decide how many bytes to copy.
        // The option is variadic and reads a long, hence the cast.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(std::strlen(body)));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else {
        // Puts the handle back to GET in case an earlier call made a POST.
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        std::printf("Failed to get '%s' code = [%d]\n", url.c_str(), static_cast<int>(code));
        return code;
    }
    long status = 0;
    // libcurl reports CURLE_OK for any completed HTTP exchange, even a 404, so the status needs
    // its own check.
    if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200) {
        std::printf("Failed to get '%s' code = [%ld]\n", url.c_str(), status);
        return status != 0 ? static_cast<int>(status) : -1;
    }
    return 0;
}
