#pragma once
// GetTickCount: a millisecond clock from the process clock ticks, for throttles and timing
// logs. It wraps at 2^32; compare two readings by their unsigned difference.
//
// The ticks come from a replaceable source: the C library's times() and sysconf() by
// default, a manual source in tests. Any thread may read the clock; replace the source
// while nobody reads it.
#include <cstdint>

#include "engine/base/Export.h"

class ITickSource {
public:
    virtual ~ITickSource() = default;
    // Clock ticks per second (read once per source and kept).
    virtual long ticksPerSecond() = 0;
    // Clock ticks since an arbitrary start.
    virtual uint64_t ticks() = 0;
};

// Milliseconds: ticks × (1000 / rate) when 1000 is a multiple of the rate, otherwise
// ticks × 1000 / rate in 64 bits, rounded down; either way cut to 32 bits.
uint32_t GetTickCount();

// Replaces the tick source (null: back to times() and sysconf()); the rate is read again
// at the next reading. The source is not owned and must outlive its use.
PLAZA_EXPORT void SetTickSource(ITickSource* source);

// A tick source a test moves by hand.
class CManualTickSource : public ITickSource {
public:
    explicit CManualTickSource(long ticksPerSecond = 1000, uint64_t ticks = 0)
        : m_lTicksPerSecond(ticksPerSecond), m_qwTicks(ticks) {}
    long ticksPerSecond() override { return m_lTicksPerSecond; }
    uint64_t ticks() override { return m_qwTicks; }
    void setTicks(uint64_t ticks) { m_qwTicks = ticks; }
    void advance(uint64_t ticks) { m_qwTicks += ticks; }

private:
    long m_lTicksPerSecond;
    uint64_t m_qwTicks;
};

// Installs a tick source for the life of the guard.
class CScopedTickSource {
public:
    explicit CScopedTickSource(ITickSource* source) { SetTickSource(source); }
    ~CScopedTickSource() { SetTickSource(nullptr); }
    CScopedTickSource(const CScopedTickSource&) = delete;
    CScopedTickSource& operator=(const CScopedTickSource&) = delete;
};
