// The logon mission's answer handlers fed arbitrary main and sub commands and bodies.
//
// Input: byte 0 = flags (bit 0: a sink is set, bit 1: the sink answers update notices with
// true, bits 4-7: the pending operation), then the answers (GPMissionFuzzInput.h). The mission
// is never connected: its stops close nothing and an advised update's reconnect is refused
// on a loopback port where nothing listens.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GPMissionFuzzInput.h"
#include "engine/base/Log.h"
#include "plaza_services/GPLoginMission.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plaza_services/ParameterGlobal.h"
#include "plaza_services/ServerListData.h"

namespace {

// Stands in for the logon screen: each callback traps on an argument outside its expected range,
// and the trap kills the process so that the fuzzer keeps the input.
class FuzzSink : public IGPLoginMissionSink {
public:
    explicit FuzzSink(bool updateAnswer) : m_bUpdateAnswer(updateAnswer) {}
    bool onGPUpdateNotify(unsigned char mustUpdate, const char* text) override {
        if (mustUpdate > 1 || text == nullptr) __builtin_trap();
        return m_bUpdateAnswer;
    }
    void onGPLoginFailure(const char* text) override {
        // strlen reads the text up to its terminator, so a missing one shows up as an overread or
        // as a length above 1023.
        if (text == nullptr || std::strlen(text) > 1023) __builtin_trap();
    }
    void onScoreRefresh(long long score, long long bankScore) override {
        // The parameters are 64 bits wide, but the values must fit a signed 32-bit integer:
        // 2147483647 passes, 2147483648 traps.
        if (score < INT32_MIN || score > INT32_MAX || bankScore < INT32_MIN || bankScore > INT32_MAX) __builtin_trap();
    }

private:
    bool m_bUpdateAnswer;
};

// Checks what the answers left in the shared records, which the sink does not see. Each text must
// end within its own array, whatever the body held.
void checkRecords() {
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    if (user.lUserScore < INT32_MIN || user.lUserScore > INT32_MAX) __builtin_trap();
    CServerListData* list = CServerListData::shared();
    for (auto it = list->GameTypeBegin(); it != list->GameTypeEnd(); ++it) {
        if (!gpfuzz::terminated(it->second->m_GameType.szTypeName, sizeof it->second->m_GameType.szTypeName)) __builtin_trap();
    }
    for (auto it = list->GameKindBegin(); it != list->GameKindEnd(); ++it) {
        const tagGameKind& kind = it->second->m_GameKind;
        if (!gpfuzz::terminated(kind.szKindName, sizeof kind.szKindName) ||
            !gpfuzz::terminated(kind.szProcessName, sizeof kind.szProcessName)) {
            __builtin_trap();
        }
    }
    for (auto it = list->GameServerBegin(); it != list->GameServerEnd(); ++it) {
        const tagGameServer& server = it->second->m_GameServer;
        if (!gpfuzz::terminated(server.szServerName, sizeof server.szServerName) ||
            !gpfuzz::terminated(server.szServerAddr, sizeof server.szServerAddr)) {
            __builtin_trap();
        }
    }
    CMD_GP_PlazaDillboard board;
    // The index rises from 0 until the getter returns false, which ends the loop.
    for (size_t i = 0; CParameterGlobal::shared()->GetPlazaDillboard(i, board); ++i) {
        if (!gpfuzz::terminated(board.szDillboard, sizeof board.szDillboard)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (plat::setLogEcho(false), true);
    (void)quiet;
    if (size < 1) return 0;
    const uint8_t flags = data[0];
    // Declared outside the block so that it outlives the mission, which holds its address.
    FuzzSink sink((flags & 2) != 0);
    {
        CGPLoginMission mission("127.0.0.1", 0);
        // Flags 1 give a sink that answers false, 3 one that answers true; with 2 there is no sink
        // and bit 1 has no effect.
        if (flags & 1) mission.setMissionSink(&sink);
        gpfuzz::forEachAnswer(data + 1, size - 1, [&](int main, int sub, uint8_t* body, int length) {
            mission.onEventTCPSocketRead(main, sub, body, length);
        });
        // Must run before the purges below, which would discard the records it inspects.
        checkRecords();
    }
    // These records outlive the mission, so they are cleared here to keep one input from affecting
    // the next and a crash reproducible from its input alone.
    CServerListData::purge();
    CParameterGlobal::purge();
    CGlobalUserInfo::GetInstance()->ResetUserInfoData();
    return 0;
}
