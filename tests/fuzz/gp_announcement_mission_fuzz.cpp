// The announcement mission's handler fed arbitrary main, sub and body.
//
// Input: bytes 0-1 = main, bytes 2-3 = sub (little-endian), the rest = the body (at most
// 1023 bytes), copied into a buffer of exactly its size. The sink checks that every text it
// gets is terminated within its 512 bytes and reads all of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "plaza_services/GPAnnouncementMission.h"

namespace {

class RecordingSink : public IGPAnnouncementMissionSink {
public:
    void onGPAnnouncementNormal(const char* text, int size) override { touch(text, size); }
    void onGPAnnouncementUrgent(const char* text, int size) override { touch(text, size); }
    int calls = 0;

private:
    void touch(const char* text, int size) {
        ++calls;
        if (text == nullptr || size != 512) __builtin_trap();
        const size_t length = std::strlen(text);
        if (length > 512) __builtin_trap();
        for (size_t i = 0; i < length; ++i) m_sum = static_cast<uint8_t>(m_sum + text[i]);
    }
    uint8_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    static CGPAnnouncementMission mission("127.0.0.1", 9);
    static RecordingSink sink;
    if (size < 4) return 0;
    const int main = data[0] | (data[1] << 8);
    const int sub = data[2] | (data[3] << 8);
    const size_t bodySize = size - 4 > 1023 ? 1023 : size - 4;
    std::vector<uint8_t> body(data + 4, data + 4 + bodySize);
    mission.setMissionSink((main & 0x8000) ? nullptr : &sink);
    const int before = sink.calls;
    const bool accepted = mission.onEventTCPSocketRead(main, sub, body.empty() ? nullptr : body.data(),
                                                       static_cast<int>(body.size()));
    const bool known = main == 20 || main == 200 || main == 1;
    if (accepted && !known) __builtin_trap();
    if (sink.calls != before) {
        if (!known || sub != 201 || body.size() != 513 || (body[0] != 1 && body[0] != 2)) __builtin_trap();
    }
    return 0;
}
