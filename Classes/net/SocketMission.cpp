#include "net/SocketMission.h"

#include <chrono>
#include <cstring>

#include "engine/base/Log.h"
#include "util/Clock.h"

CSocketMission::CSocketMission(const char* host, int port) : mSocketEngine(ISocketEngine::create()) {
    mSocketEngine->setTCPValidate(false);
    mSocketEngine->setSocketEngineSink(&m_linkCounter);
    m_bDisconnectWhenPackageIsWrong = true;
    setUrl(host, port);
    plat::log("============== mSocketEngine    created");
}

CSocketMission::~CSocketMission() {
    // No report of a connect still running may reach the mission from here on.
    mSocketEngine->setSocketEngineSink(nullptr);
    stopAsynStart();
    ISocketEngine::destory(mSocketEngine);
    mSocketEngine = nullptr;
    plat::log("============== mSocketEngine    released");
}

void CSocketMission::setUrl(const char* host, int port) {
    if (host == nullptr) host = "";
    std::strncpy(m_szHost, host, kMaxHostLength);
    m_szHost[kMaxHostLength] = '\0';
    m_nPort = port;
}

void CSocketMission::start() {
    syncWithConnectLoop();
    startAttempt();
    syncWithConnectLoop();
}

void CSocketMission::syncWithConnectLoop() {
    // The loop takes this mutex before each attempt and after it: passing through it orders
    // what this thread did to the engine before the loop's next attempt, and the loop's last
    // attempt before what this thread does next.
    std::lock_guard<std::mutex> lock(m_asynMutex);
}

bool CSocketMission::startAttempt() {
    if (mSocketEngine->isAlive()) {
        onEventTCPSocketLink();
        return true;
    }
    // Stamped before the connect: its link report may already lead to a shut.
    const unsigned now = GetTickCount();
    const unsigned linksBefore = m_linkCounter.links();
    const bool connected = mSocketEngine->connect(m_szHost, m_nPort);
    // The request went out in the link report; the answer may have been handled and the
    // connection stopped on the main loop thread before connect returned. That attempt
    // succeeded: trying again would send the request a second time.
    const bool linked = connected || m_linkCounter.links() != linksBefore;
    if (linked) {
        m_dwLinkTick = now;
        m_bHasLinked = true;
    }
    return linked;
}

void CSocketMission::CLinkCounter::onEventTCPSocketLink() {
    m_nLinks.fetch_add(1);
    m_mission.onEventTCPSocketLink();
}

bool CSocketMission::linkedWithinRetryInterval() const {
    return m_bHasLinked.load() && GetTickCount() - m_dwLinkTick.load() < kRetryIntervalMs;
}

void CSocketMission::asynStart() { beginConnectLoop(false); }

void CSocketMission::asynStartAfterRetryInterval() { beginConnectLoop(true); }

void CSocketMission::beginConnectLoop(bool waitFirst) {
    std::unique_lock<std::mutex> lock(m_asynMutex);
    if (m_bAsynStartRunning.load()) {
        // One loop per mission. A shut that arrives while the loop is finishing must still
        // bring the connection back: the loop looks at this before it ends, and waits first
        // when this call asks it to.
        m_bAsynAgain = true;
        if (waitFirst) m_bAsynWaitFirst = true;
        return;
    }
    m_bAsynStartRunning = true;
    m_bAsynCancel = false;
    m_bAsynAgain = false;
    m_bAsynWaitFirst = waitFirst;
    // A loop that ended has cleared the flag (under the lock) as its last act.
    std::thread previous = std::move(m_asynThread);
    lock.unlock();
    if (previous.joinable()) previous.join();
    m_asynThread = std::thread(&CSocketMission::asynStartThread, this);
}

void CSocketMission::asynStartThread() {
    std::unique_lock<std::mutex> lock(m_asynMutex);
    while (!m_bAsynCancel) {
        if (m_bAsynWaitFirst) {
            m_bAsynWaitFirst = false;
            plat::log("asynStartThread waits before reconnecting");
            if (m_asynWake.wait_for(lock, std::chrono::milliseconds(kRetryIntervalMs), [this] { return m_bAsynCancel; })) {
                break;
            }
        }
        m_bAsynAgain = false;
        lock.unlock();
        // The attempt's own result, not a second look at the socket, which the main loop
        // thread may be closing by now.
        const bool connected = startAttempt();
        lock.lock();
        if (connected) {
            if (m_bAsynAgain && !m_bAsynCancel && !mSocketEngine->isAlive()) continue;
            break;
        }
        plat::log("asynStartThread is retry!");
        if (m_asynWake.wait_for(lock, std::chrono::milliseconds(kRetryIntervalMs), [this] { return m_bAsynCancel; })) {
            break;
        }
        m_bAsynWaitFirst = false;  // the retry interval has just been waited
    }
    m_bAsynStartRunning = false;
}

void CSocketMission::stopAsynStart() {
    {
        std::lock_guard<std::mutex> lock(m_asynMutex);
        m_bAsynCancel = true;
    }
    m_asynWake.notify_all();
    if (!m_asynThread.joinable()) return;
    if (m_asynThread.get_id() == std::this_thread::get_id()) {
        plat::assertLog(false, "net/SocketMission", "stopAsynStart", "called on the mission's own connect thread");
        m_asynThread.detach();
        return;
    }
    m_asynThread.join();
}

void CSocketMission::stop() {
    syncWithConnectLoop();
    mSocketEngine->disconnect();
    syncWithConnectLoop();
}

bool CSocketMission::isAlive() const { return mSocketEngine->isAlive(); }

bool CSocketMission::send(int main, int sub, const void* data, int size) {
    return mSocketEngine->send(main, sub, data, size);
}

bool CSocketMission::send(int main, int sub) { return mSocketEngine->send(main, sub, nullptr, 0); }

void CSocketReconnectMission::onEventTCPSocketShut() {
    if (!m_bReconnect.load()) return;
    // A connection that shuts soon after it was made is brought back at once the first time;
    // the next quick shut in a row waits one retry interval first.
    const int quickShuts = linkedWithinRetryInterval() ? m_nQuickShuts.fetch_add(1) + 1 : (m_nQuickShuts = 0);
    if (quickShuts >= 2) {
        asynStartAfterRetryInterval();
    } else {
        asynStart();
    }
}

void CSocketReconnectMission::onEventTCPSocketError(int errorCode) {
    plat::log("CSocketReconnectMission::onEventTCPSocketError is error == %d", errorCode);
}
