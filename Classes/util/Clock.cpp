#include "util/Clock.h"

#include <sys/times.h>
#include <unistd.h>

#include <atomic>

namespace {

// The usual rate of the process clock, for a system that does not tell its own.
constexpr long kFallbackTicksPerSecond = 100;

class CSystemTickSource : public ITickSource {
public:
    long ticksPerSecond() override { return ::sysconf(_SC_CLK_TCK); }
    uint64_t ticks() override {
        struct tms unused;
        return static_cast<uint64_t>(::times(&unused));
    }
};

CSystemTickSource s_systemSource;
std::atomic<ITickSource*> s_source{&s_systemSource};
std::atomic<long> s_ticksPerSecond{0};  // 0: not read yet for the current source

}  // namespace

uint32_t GetTickCount() {
    ITickSource* source = s_source.load();
    long rate = s_ticksPerSecond.load();
    if (rate == 0) {
        rate = source->ticksPerSecond();
        if (rate <= 0) rate = kFallbackTicksPerSecond;
        s_ticksPerSecond.store(rate);
    }
    const uint64_t ticks = source->ticks();
    if (1000 % rate == 0) return static_cast<uint32_t>(ticks * static_cast<uint64_t>(1000 / rate));
    return static_cast<uint32_t>(ticks * 1000u / static_cast<uint64_t>(rate));
}

void SetTickSource(ITickSource* source) {
    s_source.store(source != nullptr ? source : &s_systemSource);
    s_ticksPerSecond.store(0);
}
