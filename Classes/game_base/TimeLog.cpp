/*
 * Logs the time and the gap since the last mark, which all callers share.
 */
#include "game_base/TimeLog.h"

#include <cstdint>

#include "engine/base/Log.h"
#include "util/CoTimer.h"

namespace {
bool s_marked = false;
uint32_t s_previous = 0;
}  // namespace

void pfSetTimeRecordPoint(const char* text) {
    const uint32_t now = CoTimer::getCurrentTime();
    // Unsigned subtraction keeps the gap right even if the 32-bit time wraps.
    const uint32_t interval = s_marked ? now - s_previous : 0;
    s_marked = true;
    s_previous = now;
    plat::log("%s ------> time = %d interval = %d", text ? text : "", static_cast<int>(now),
              static_cast<int>(interval));
}
