/*
 * Measures time from a stored start reading; widening the unsigned difference to 64 bits keeps it
 * non-negative beside the signed duration.
 */
#include "util/CoTimer.h"

#include "util/Clock.h"

uint32_t CoTimer::getCurrentTime() { return GetTickCount(); }

CoTimer::CoTimer(int duration) { init(duration); }

void CoTimer::init(int duration) {
    m_dwStartTime = getCurrentTime();
    m_nDuration = duration;
}

bool CoTimer::isTimeUp() const { return static_cast<int64_t>(getElapsed()) >= m_nDuration; }

uint32_t CoTimer::getElapsed() const { return getCurrentTime() - m_dwStartTime; }
