// The bank mission's answer handlers fed arbitrary main and sub commands and bodies.
//
// Input: byte 0 = flags (bit 0: a sink is set), then the answers (GPMissionFuzzInput.h). The
// sink reads every byte it is given, the way the bank screen reads its answers.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GPMissionFuzzInput.h"
#include "engine/base/Log.h"
#include "plaza_services/GPInsureMission.h"

namespace {

class FuzzSink : public IGPInsureMissionSink {
public:
    void onInsureSaveSuccess(void* data, int size) override { touch(data, size); }
    void onInsureSaveError(void* data, int size) override { touch(data, size); }
    void onInsureCashSuccess(void* data, int size) override { touch(data, size); }
    void onInsureCashError(void* data, int size) override { touch(data, size); }
    int expected = -1;
    uint8_t sum = 0;

private:
    void touch(void* data, int size) {
        if (size != expected || (size > 0 && data == nullptr)) __builtin_trap();
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        for (int i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    if (size < 1) return 0;
    FuzzSink sink;
    CGPInsureMission mission("127.0.0.1", 0);
    if (data[0] & 1) mission.setMissionSink(&sink);
    gpfuzz::forEachAnswer(data + 1, size - 1, [&](int main, int sub, uint8_t* body, int length) {
        sink.expected = length;
        const bool accepted = mission.onEventTCPSocketRead(main, sub, body, length);
        const bool bankAnswer = main == 5 && (sub == 103 || sub == 104 || sub == 106 || sub == 107);
        if (accepted != bankAnswer) __builtin_trap();
    });
    return 0;
}
