// The profile mission's answer handlers fed arbitrary main and sub commands and bodies.
//
// Input: byte 0 = flags (bit 0: a sink is set, bit 1: the pending operation is a change),
// then the answers (GPMissionFuzzInput.h). The mission is never connected.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GPMissionFuzzInput.h"
#include "engine/base/Log.h"
#include "plaza_services/GPIndividualMission.h"
#include "plaza_services/GlobalUserInfo.h"

namespace {

class FuzzSink : public IGPIndividualMissionSink {
public:
    void onGPIndividualInfo(int operation) override { check(operation, ""); }
    void onGPIndividualSuccess(int operation, const char* text) override { check(operation, text); }
    void onGPIndividualFailure(int operation, const char* text) override { check(operation, text); }

private:
    static void check(int operation, const char* text) {
        // At most three UTF-8 bytes per unit of a 1023-byte body.
        if (operation < 0 || operation > 2 || text == nullptr || std::strlen(text) > 3 * 512) __builtin_trap();
    }
};

void checkRecord() {
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    const struct {
        const char* text;
        size_t size;
    } fields[] = {{user.szNickName, sizeof user.szNickName},       {user.szUnderWrite, sizeof user.szUnderWrite},
                  {user.szUserNote, sizeof user.szUserNote},       {user.szCompellation, sizeof user.szCompellation},
                  {user.szSeatPhone, sizeof user.szSeatPhone},     {user.szMobilePhone, sizeof user.szMobilePhone},
                  {user.szQQ, sizeof user.szQQ},                   {user.szEMail, sizeof user.szEMail},
                  {user.szDwellingPlace, sizeof user.szDwellingPlace}};
    for (const auto& field : fields) {
        if (!gpfuzz::terminated(field.text, field.size)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    FuzzSink sink;
    {
        CGPIndividualMission mission("127.0.0.1", 0);
        if (flags & 1) mission.setMissionSink(&sink);
        if (flags & 2) {
            // A change of every text; the connect is refused, so nothing is sent.
            tagModifyIndividual change;
            std::memset(&change, 'c', sizeof change);
            change.szNickName[sizeof change.szNickName - 1] = '\0';
            change.szUnderWrite[sizeof change.szUnderWrite - 1] = '\0';
            mission.modify(change);
        }
        gpfuzz::forEachAnswer(data + 1, size - 1, [&](int main, int sub, uint8_t* body, int length) {
            mission.onEventTCPSocketRead(main, sub, body, length);
        });
        checkRecord();
    }
    CGlobalUserInfo::GetInstance()->ResetUserInfoData();
    return 0;
}
