/*
 * Sums the main loop's time steps and derives a millisecond offset from tick counts.
 */
#include "util/TimestampManager.h"

#include <algorithm>

#include "util/Clock.h"

TimestampManager g_TimestampManager;

void TimestampManager::tick(double dt) { m_dRunningTime += dt; }

void TimestampManager::timeCheck(uint32_t reference, uint32_t value) {
    const uint32_t now = GetTickCount();
    m_dwReferenceTime = reference != 0 ? reference : now;
    m_dwValue = value;
    // A reference of 1000 at tick 1300 gives 150. The comparison keeps the unsigned subtraction
    // from wrapping.
    m_nUnifiedTime = m_dwReferenceTime < now ? static_cast<int>((now - m_dwReferenceTime) / 2) : 0;
}

int TimestampManager::get_time_difference(int difference) const {
    // Added in 64 bits so that a large difference cannot overflow before the clamp.
    const int64_t sum = static_cast<int64_t>(difference) + m_nUnifiedTime;
    return static_cast<int>(std::clamp<int64_t>(sum, 0, 2000));
}
