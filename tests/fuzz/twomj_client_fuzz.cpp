// The Mahjong client controller with its table view fed game and scene messages in any order,
// with time passing between them (the dice, the clock, the settlement animations run). None of
// it may crash, read out of bounds or hang; the deferred messages are all replayed once a
// scene makes the table ready.
//
// Input: a sequence of steps, each an operation byte, a selector byte, a length byte, then
// the body. Operation (mod 4): 0 a game message (selector picks the sub from the protocol's
// list, or any sub for a selector past it); 1 a scene (selector mod 4: free, playing, waiting,
// any status); 2 time passes (selector / 16 seconds); 3 a sender or reset (selector mod 4).
// A length byte of 200 or more gives the message its protocol size; the body bytes come from
// the input, padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Game/JWTwoMJ/CClientDlg_TwoMJ.h"
#include "Game/JWTwoMJ/CGameClientView_TwoMJ.h"
#include "Game/JWTwoMJ/CMD_TwoMJ.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/testing/Stage.h"
#include "room/ClientKernel.h"
#include "room/ClientUserItem.h"

using namespace twomj;

namespace {

constexpr uint16_t kMe = 1;

struct SubSize {
    int sub;
    int size;
};
const SubSize kSubs[] = {
    {SUB_S_GAME_START, sizeof(CMD_S_GameStart)},       {SUB_S_OUT_CARD, sizeof(CMD_S_OutCard)},
    {SUB_S_SEND_CARD, sizeof(CMD_S_SendCard)},         {SUB_S_LISTEN_CARD, sizeof(CMD_S_ListenCard)},
    {SUB_S_OPERATE_NOTIFY, sizeof(CMD_S_OperateNotify)}, {SUB_S_OPERATE_RESULT, sizeof(CMD_S_OperateResult)},
    {SUB_S_GAME_END, sizeof(CMD_S_GameEnd)},           {SUB_S_TRUSTEE, sizeof(CMD_S_Trustee)},
    {SUB_S_TIME_LIMIT, sizeof(CMD_S_TimeLimit)},       {SUB_S_IGNORED_108, 0},
};
constexpr int kSubCount = int(sizeof(kSubs) / sizeof(kSubs[0]));

void check(bool condition, const char* what) {
    if (!condition) {
        plat::log("twomj client fuzz: %s", what);
        std::abort();
    }
}

void seat(IClientKernel* kernel, uint32_t userID, uint16_t chair) {
    CClientUserItem record;
    tagUserInfo* info = record.GetUserInfo();
    info->dwUserID = userID;
    info->dwGameID = userID + 100;
    info->wTableID = 3;
    info->wChairID = chair;
    info->cbUserStatus = US_PLAYING;
    info->lScore = 100000;
    kernel->OnGFUserEnter(&record);
}

// The table's kernel with both players seated; the clock running out may have ended it.
void ensureKernel() {
    if (IClientKernel::get()) return;
    IClientKernel* kernel = IClientKernel::create();
    tagUserAttribute user = {};
    user.dwUserID = 5001;
    user.wTableID = 3;
    user.wChairID = kMe;
    tagServerAttribute server = {};
    kernel->OnGFConfigServer(user, server);
    seat(kernel, 5001, kMe);
    seat(kernel, 5002, 0);
}

plat::test::Stage& stage() {
    static plat::test::Stage* instance = [] {
        plat::setLogEcho(false);
        plat::test::StageOptions options;
        options.resourceRoot = PLAZA_SOURCE_DIR "/resources";
        options.searchPaths = {PLAZA_ART_DIR};
        auto* booted = new plat::test::Stage(plat::test::Stage::boot(options));
        plat::Director::getInstance()->runWithScene(plat::Scene::create());
        booted->frame();
        return booted;
    }();
    return *instance;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_at < m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // `length` bytes from the input into a buffer of exactly that size (zeros past the end).
    std::unique_ptr<uint8_t[]> body(int length) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(length) + 1]);
        for (int i = 0; i < length; ++i) buffer[size_t(i)] = byte();
        return buffer;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Senders go nowhere: the kernel has no room connection.
class SilentDlg : public CClientDlg_TwoMJ {
public:
    static SilentDlg* create() { return plat::createNode<SilentDlg>(); }
    bool SendData(int, int, const void*, int) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::test::Stage& table = stage();
    ensureKernel();
    plat::Scene* scene = plat::Director::getInstance()->getRunningScene();
    SilentDlg* dlg = SilentDlg::create();
    dlg->retain();
    scene->addChild(dlg);
    CGameClientView_TwoMJ* view = dlg->getView();
    scene->addChild(view);

    Reader in(data, size);
    for (int step = 0; step < 64 && in.more(); ++step) {
        const uint8_t op = in.byte() % 4;
        const uint8_t selector = in.byte();
        const uint8_t length = in.byte();
        if (op == 0) {
            const bool known = selector < kSubCount;
            const int sub = known ? kSubs[selector].sub : selector * 5;
            const int n = length >= 200 ? (known ? kSubs[selector].size : 0) : length;
            std::unique_ptr<uint8_t[]> body = in.body(n);
            dlg->OnEventGameMessage(sub, body.get(), n);
        } else if (op == 1) {
            static const uint8_t kStatus[] = {GS_MJ_FREE, GS_MJ_PLAY, GS_MJ_WAIT};
            const uint8_t status = selector % 4 < 3 ? kStatus[selector % 4] : selector;
            const int natural = status == GS_MJ_FREE ? int(sizeof(CMD_S_StatusFree)) : int(sizeof(CMD_S_StatusPlay));
            const int n = length >= 200 ? natural : length;
            std::unique_ptr<uint8_t[]> body = in.body(n);
            const bool taken = dlg->OnEventSceneMessage(status, false, body.get(), n);
            if (taken) check(dlg->deferredCount() == 0, "a scene left messages deferred");
        } else if (op == 2) {
            table.advance(selector / 32.0);  // up to 8 s: the dice, the clock, the settlement
        } else {
            switch (selector % 4) {
                case 0: dlg->sendTrustee(length & 1); break;
                case 1: view->RestartGameResetData(); break;
                case 2: dlg->sendMyCard(length & 1, in.byte()); break;
                default: dlg->sendSelectOperate(length, in.byte()); break;
            }
        }
    }
    table.advance(0.2);

    view->removeFromParent();
    dlg->removeFromParent();
    dlg->release();
    table.frame();
    return 0;
}
