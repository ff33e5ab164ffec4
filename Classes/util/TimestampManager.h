#pragma once
// TimestampManager: the running time of the main loop and the offset to a server's clock.
// One global instance, g_TimestampManager, used on the main loop thread: the notification
// hub ticks it once per delivery pass.
#include <cstdint>

class TimestampManager {
public:
    // Adds dt seconds to the running time.
    void tick(double dt);
    // Seconds ticked since the start.
    double getRunningTime() const { return m_dRunningTime; }

    // Takes a reference time in milliseconds of GetTickCount (0: now) and a second value;
    // the unified time becomes half the milliseconds since the reference, 0 when the
    // reference is not earlier than now.
    void timeCheck(uint32_t reference, uint32_t value);
    int get_unified_time() const { return m_nUnifiedTime; }
    int get_trad() const { return m_nUnifiedTime; }
    // difference + unified time, clamped to 0 ... 2000.
    int get_time_difference(int difference) const;

private:
    uint32_t m_dwReferenceTime = 0;
    uint32_t m_dwValue = 0;
    int m_nUnifiedTime = 0;
    double m_dRunningTime = 0;
};

extern TimestampManager g_TimestampManager;
