#pragma once
// JScppManager: fetches text documents over HTTP(S) for the hall's screens (the
// announcement text, the match rankings).
//
// getJsonFromURL blocks for the whole transfer (at most Request::kTimeoutSeconds) and is
// meant for background threads; every call has its own Request and Response, so calls from
// several threads run independently. sharedJScpp() creates the manager once, also when
// several threads ask for it first at the same moment. It holds no state and lives to the
// end of the process (destroyInstance() is kept for the shutdown order and does nothing), so
// a fetch thread still running at shutdown never meets a deleted manager.
//
// CJScppFetch is the fetch thread of a screen: start() runs one getJsonFromURL on a thread
// of its own and keeps the text under a lock; the screen's per-frame update reads it on the
// main loop thread with takeText(). Destroying the fetch (or abandon()) drops a result
// still to come: the thread finishes alone and its text never reaches the screen, so a
// screen that closes is never blocked by a slow server.
#include <memory>
#include <mutex>
#include <string>

class JScppManager {
public:
    static JScppManager* sharedJScpp();
    static void destroyInstance();

    // The whole body when the request succeeded (status 200 after redirections), otherwise
    // an empty text. isGet false sends a POST with params (null: empty) as the form body.
    std::string getJsonFromURL(const char* url, bool isGet, const char* params);

private:
    JScppManager() = default;
};

class CJScppFetch {
public:
    CJScppFetch() = default;
    ~CJScppFetch() { abandon(); }
    CJScppFetch(const CJScppFetch&) = delete;
    CJScppFetch& operator=(const CJScppFetch&) = delete;

    // Starts one GET of url on a new thread; a fetch started before is abandoned. False
    // when the thread could not be started.
    bool start(const std::string& url);
    // Drops the result of a running fetch; it never arrives.
    void abandon();

    // Main loop side: true once the fetch has finished; text then holds the body (empty
    // on failure). Each result is taken once.
    bool takeText(std::string& text);
    bool isRunning() const;

private:
    struct State {
        std::mutex mutex;
        std::string text;
        bool done = false;
        bool taken = false;
    };
    std::shared_ptr<State> m_state;
};
