// The Fight the Landlord table client fed game and scene messages in any order, sizes and
// contents, with the player's hint, play and pass between them, on a headless table with the
// project's art. None of it may crash, read out of bounds or hang; after each step the hand
// state keeps its bounds (counts within a hand, view chairs 0..2).
//
// Input: the local chair (1 byte, mod 3), then steps of an operation byte, a code byte, a size
// byte and the body. Operation (mod 4): 0 a game message, the code picking the sub-command
// (one of the game's, or the code itself); 1 a scene message of a status picked by the code;
// 2 the hint, 3 playing the raised cards. A size byte with its top bit set takes the message's
// proper size, else the low 7 bits; the body is cut to what is left and copied into a buffer of
// exactly its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/JWFightLL/CClientDlg_FightLL.h"
#include "Game/JWFightLL/CMD_FightLL.h"
#include "Game/JWFightLL/GameLogic_LL.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "plaza_services/GlobalUnits.h"
#include "tests/support/ProjectResources.h"
#include "tests/support/RecordingKernel.h"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        plat::log("landlord client fuzz: %s", what);
        std::abort();
    }
}

plat::Scene* Room() {
    static plat::Scene* room = [] {
        plat::setLogEcho(false);
        plaza::test::useProjectResources();
        gGlobalUnits.DefaultParameter();
        plat::GLView* view = plat::GLView::getInstance();
        view->setFrameSize(960, 640);
        view->setDesignResolutionSize(960, 640, plat::ResolutionPolicy::ExactFit);
        plat::Director::getInstance()->setOpenGLView(view);
        plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("vm_public/pub_game.plist");
        plat::Scene* scene = plat::Scene::create();
        scene->retain();
        plat::Director::getInstance()->runWithScene(scene);
        plat::Director::getInstance()->mainLoop(1.0f / 30);
        return scene;
    }();
    return room;
}

struct Message {
    int code;
    int size;
};
constexpr Message kGameMessages[] = {
    {fightll::SUB_S_TRUSTEE, sizeof(fightll::CMD_S_Trustee)},   {fightll::SUB_S_SEND_CARD, sizeof(fightll::CMD_S_SendCard)},
    {fightll::SUB_S_LAND_SCORE, sizeof(fightll::CMD_S_LandScore)}, {fightll::SUB_S_GAME_START, sizeof(fightll::CMD_S_GameStart)},
    {fightll::SUB_S_OUT_CARD, 25},                              {fightll::SUB_S_PASS_CARD, sizeof(fightll::CMD_S_PassCard)},
    {fightll::SUB_S_GAME_END, sizeof(fightll::CMD_S_GameEnd)},   {fightll::SUB_S_DOUBLE, sizeof(fightll::CMD_S_Double)},
    {fightll::SUB_S_TIME_LIMIT, sizeof(fightll::CMD_S_TimeLimit)},
};
constexpr Message kScenes[] = {
    {fightll::GS_FREE, sizeof(fightll::CMD_S_StatusFree)},
    {fightll::GS_CALLING, sizeof(fightll::CMD_S_StatusCall)},
    {fightll::GS_DOUBLING, sizeof(fightll::CMD_S_StatusDouble)},
    {fightll::GS_PLAYING, sizeof(fightll::CMD_S_StatusPlay)},
};

void CheckState(const CGameLogic_LL& logic) {
    Check(logic.m_nLandlordViewChair >= 0 && logic.m_nLandlordViewChair < 3, "landlord view chair");
    Check(logic.m_nCurrentViewChair >= 0 && logic.m_nCurrentViewChair < 3, "current view chair");
    Check(logic.m_nTurnCardCount >= 0 && logic.m_nTurnCardCount <= 20, "play-to-beat count");
    Check(logic.m_nHintCount >= 0 && logic.m_nHintCount <= 20, "hint count");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    plat::Scene* room = Room();
    testsupport::RecordingKernel kernel(data[0] % 3);
    CClientDlg_FightLL* dlg = CClientDlg_FightLL::create(&kernel);
    Check(dlg != nullptr, "controller");
    room->addChild(dlg);
    dlg->SetupGameClient();
    plat::Director* director = plat::Director::getInstance();
    director->mainLoop(1.0f / 30);

    size_t at = 1;
    for (int step = 0; step < 64 && at + 3 <= size; ++step) {
        const uint8_t op = data[at] % 4, code = data[at + 1], sizeByte = data[at + 2];
        at += 3;
        if (op >= 2) {
            if (op == 2) dlg->onCLickPrompt(); else dlg->sendMyCard();
        } else {
            const Message picked = op == 0 ? (code < 9 * 16 ? kGameMessages[code % 9] : Message{code, 0})
                                           : kScenes[code % 4];
            size_t want = (sizeByte & 0x80) ? static_cast<size_t>(picked.size) : (sizeByte & 0x7F);
            if (want > size - at) want = size - at;
            std::vector<uint8_t> body(data + at, data + at + want);
            at += want;
            void* bytes = body.empty() ? nullptr : body.data();
            if (op == 0) dlg->OnEventGameMessage(picked.code, bytes, static_cast<int>(body.size()));
            else dlg->OnEventSceneMessage(static_cast<unsigned char>(picked.code), false, bytes, static_cast<int>(body.size()));
        }
        CheckState(*dlg->logic());
        director->mainLoop(0.25f);  // the deal, the clock and the animations move on
    }
    dlg->removeFromParent();
    while (director->getRunningScene() != room && director->getRunningScene()) {
        director->popScene();
        director->mainLoop(1.0f / 30);
    }
    return 0;
}
