#pragma once
// CoTimer: a countdown over GetTickCount. Main loop thread (one timer per user).
#include <cstdint>

class CoTimer {
public:
    // Milliseconds of GetTickCount().
    static uint32_t getCurrentTime();

    explicit CoTimer(int duration = 0);
    // Starts again from now with `duration` milliseconds.
    void init(int duration);
    // At least `duration` milliseconds have passed since the start.
    bool isTimeUp() const;
    // Milliseconds since the start (modulo 2^32, so a wrap of the clock does no harm).
    uint32_t getElapsed() const;

private:
    uint32_t m_dwStartTime = 0;
    int m_nDuration = 0;
};
