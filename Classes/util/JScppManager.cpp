/*
 * Turns one blocking HTTP transfer into a string, and runs such a transfer on a detached thread
 * for callers that poll for the result. The worker and its CJScppFetch share one State through
 * shared_ptr, so either may go first: dropping the fetch's pointer leaves the worker's copy valid.
 * State's fields are touched only under its mutex.
 */
#include "util/JScppManager.h"

#include <system_error>
#include <thread>

#include "util/Request.h"
#include "util/Response.h"

JScppManager* JScppManager::sharedJScpp() {
    // Made once, thread-safely, on first use. It holds no state, so it is never deleted:
    // a fetch thread still running at shutdown keeps a valid object.
    static JScppManager instance;
    return &instance;
}

void JScppManager::destroyInstance() {}

std::string JScppManager::getJsonFromURL(const char* url, bool isGet, const char* params) {
    if (url == nullptr) return std::string();
    Request request;
    Response response;
    const int code = isGet ? request.syncRequest(url, Request::GET, &response)
                           : request.syncRequestS(url, Request::POST, params, &response);
    // A 200 answer with an empty body has null data, so it returns the same empty string as a
    // failure.
    if (code != 0 || response.getRawData() == nullptr) return std::string();
    return std::string(response.getRawData(), response.getRawDataSize());
}

bool CJScppFetch::start(const std::string& url) {
    abandon();
    auto state = std::make_shared<State>();
    try {
        // Both captures are copies, since the caller's url may be gone before the detached thread
        // reads it.
        std::thread([state, url] {
            std::string text = JScppManager::sharedJScpp()->getJsonFromURL(url.c_str(), true, nullptr);
            std::lock_guard<std::mutex> lock(state->mutex);
            state->text = std::move(text);
            state->done = true;
        }).detach();
    } catch (const std::system_error&) {
        // m_state is still null here after abandon(), so takeText and isRunning both answer false.
        return false;
    }
    m_state = std::move(state);
    return true;
}

void CJScppFetch::abandon() { m_state.reset(); }

bool CJScppFetch::takeText(std::string& text) {
    if (!m_state) return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->done || m_state->taken) return false;
    // Without this mark a second call would overwrite the caller's text with the moved-from
    // string.
    m_state->taken = true;
    text = std::move(m_state->text);
    return true;
}

bool CJScppFetch::isRunning() const {
    if (!m_state) return false;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return !m_state->done;
}
