// The room-list mission's answer handler fed arbitrary main, sub and body.
//
// Input: bytes 0-1 = main, bytes 2-3 = sub (little-endian), the rest = the body (at most
// 1023 bytes, as the engine delivers), copied into a buffer of exactly its size so that any
// read beyond it is caught. The sink reads every byte it is handed; the answer must reach
// it only under the commands that carry counts or match rooms.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "plaza_services/GPRoomMission.h"

namespace {

class RecordingSink : public IGPRoomMissionSink {
public:
    void onGPRoomList(void* data, int size) override { touch(data, size); }
    void onMatchRoomInfo(void* data, int size) override { touch(data, size); }
    int calls = 0;

private:
    void touch(void* data, int size) {
        ++calls;
        if (size < 0 || (size > 0 && data == nullptr)) __builtin_trap();
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (int i = 0; i < size; ++i) m_sum = static_cast<uint8_t>(m_sum + bytes[i]);
    }
    uint8_t m_sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    static CGRoomMission mission("127.0.0.1", 9);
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
    const bool delivers = ((main == 20 || main == 200 || main == 1) && sub == 200) || (main == 20 && sub == 201);
    if (sink.calls != before && !delivers) __builtin_trap();
    if (accepted && main != 20 && main != 200 && main != 1) __builtin_trap();
    if (mission.isAlive()) __builtin_trap();
    return 0;
}
