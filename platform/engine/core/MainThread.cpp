/*
 * Holds one atomic thread id for the whole process, where the default id means that no main thread
 * is set yet.
 */
#include "engine/core/MainThread.h"

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/base/Log.h"

namespace plat {

namespace {
std::atomic<std::thread::id> g_mainThread{std::thread::id()};
}

// Overwrites unconditionally, so the role also moves away from a thread that took it through an
// earlier isMainThread() call.
void adoptMainThread() { g_mainThread.store(std::this_thread::get_id()); }

bool isMainThread() {
    std::thread::id expected;  // no main thread yet: the first caller becomes it
    g_mainThread.compare_exchange_strong(expected, std::this_thread::get_id());
    return g_mainThread.load() == std::this_thread::get_id();
}

void checkMainThread(const char* where) {
#ifndef NDEBUG
    if (!isMainThread()) {
        log("%s called off the main loop thread", where);
        std::abort();
    }
#else
    (void)where;
#endif
}

}  // namespace plat
