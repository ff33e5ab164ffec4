#pragma once
// CRoomScheduler: the room server's timer thread. Tasks run once, in due order, on the
// scheduler's own thread; a task takes whatever lock it needs itself.
//
// Threads: schedule and cancel from any thread (also from inside a task, and with any lock
// held: the scheduler's own mutex is never held while a task runs). stop() joins the thread
// and drops the tasks that did not run; it must not be called from a task.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace devhall {

class CRoomScheduler {
public:
    using Task = std::function<void()>;

    CRoomScheduler() = default;
    ~CRoomScheduler();
    CRoomScheduler(const CRoomScheduler&) = delete;
    CRoomScheduler& operator=(const CRoomScheduler&) = delete;

    void start();
    void stop();

    // Runs task after delayMs (0: as soon as the thread gets to it); returns its id (never
    // 0). While stopped, tasks are dropped and 0 is returned.
    uint64_t schedule(int delayMs, Task task);
    void cancel(uint64_t id);

private:
    void run();

    using Clock = std::chrono::steady_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::pair<uint64_t, Task>> m_tasks;
    uint64_t m_nNextId = 1;
    bool m_bRunning = false;
    std::thread m_thread;
};

}  // namespace devhall
