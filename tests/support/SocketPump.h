#pragma once
// Drains the socket event queue as the main loop does, for tests that talk over loopback.
#include <chrono>
#include <functional>
#include <thread>

#include "net/Socket.h"

namespace testsupport {

// Drains until done() holds; false when timeoutMs passed first.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        CSocket::post();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    CSocket::post();
    return done();
}

// Drains for a while, for checks that nothing more arrives.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

}  // namespace testsupport
