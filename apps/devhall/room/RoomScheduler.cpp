/*
 * Keeps tasks in a map sorted by due time while one thread sleeps until the first is due, takes it
 * out and runs it with the mutex released. schedule and stop wake that thread through the
 * condition variable, and it then looks at the running flag and the map afresh.
 */
#include "apps/devhall/room/RoomScheduler.h"

namespace devhall {

CRoomScheduler::~CRoomScheduler() { stop(); }

void CRoomScheduler::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRunning) return;
    m_bRunning = true;
    m_thread = std::thread([this] { run(); });
}

void CRoomScheduler::stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bRunning = false;
        m_tasks.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

uint64_t CRoomScheduler::schedule(int delayMs, Task task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bRunning || !task) return 0;
    const uint64_t id = m_nNextId++;
    m_tasks.emplace(Clock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs),
                    std::make_pair(id, std::move(task)));
    m_wake.notify_all();
    return id;
}

// The map is keyed by time, so the id needs a linear search. A task that run() has already taken
// out is not found here and still runs.
void CRoomScheduler::cancel(uint64_t id) {
    if (id == 0) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_tasks.begin(); it != m_tasks.end(); ++it) {
        if (it->second.first == id) {
            m_tasks.erase(it);
            return;
        }
    }
}

void CRoomScheduler::run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_bRunning) {
        if (m_tasks.empty()) {
            m_wake.wait(lock);
            continue;
        }
        // Copied, not referenced: the wait releases the mutex, and cancel may erase this entry
        // meanwhile.
        const auto due = m_tasks.begin()->first;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Task task = std::move(m_tasks.begin()->second.second);
        m_tasks.erase(m_tasks.begin());
        lock.unlock();
        task();
        lock.lock();
    }
}

}  // namespace devhall
