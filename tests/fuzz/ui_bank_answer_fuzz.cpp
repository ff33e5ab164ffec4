// The hall's answers to the bank panel, through its bank mission: arbitrary main and sub
// commands and bodies (GPMissionFuzzInput.h), the refusal texts in any bytes, with or without
// their terminating zero. None of it may crash or read past a body; an answer of any size but
// 140 changes nothing; a success answer leaves the record's amounts those of its body.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GPMissionFuzzInput.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "plaza_services/GlobalUserInfo.h"
#include "plazz/Dialog.h"
#include "plazz/UIBank.h"

namespace {

plat::Scene* scene() {
    static plat::Scene* instance = [] {
        plat::setLogEcho(false);
        plat::GLView* view = plat::GLView::getInstance();
        view->setFrameSize(1440, 900);
        view->setDesignResolutionSize(1440, 900, plat::ResolutionPolicy::ExactFit);
        plat::Director::getInstance()->setOpenGLView(view);
        plat::Scene* running = plat::Scene::create();
        running->retain();
        plat::Director::getInstance()->runWithScene(running);
        plat::Director::getInstance()->mainLoop(1.0f / 30);
        return running;
    }();
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::Scene* running = scene();
    tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    user->lUserScore = 7;
    user->lUserInsure = 9;
    UIBank* bank = UIBank::create();
    bank->setPosition(UIBank::kPositionX, UIBank::kPositionY);
    running->addChild(bank);
    bank->SetUILayer(UIBank::kWithdrawPage);
    gpfuzz::forEachAnswer(data, size, [&](int main, int sub, uint8_t* body, int length) {
        const long long score = user->lUserScore, insure = user->lUserInsure;
        bank->mission().onEventTCPSocketRead(main, sub, body, length);
        const bool success = main == 5 && (sub == 103 || sub == 104) && length == UIBank::kAnswerSize;
        if (success) {
            int32_t bankAfter, scoreAfter;
            std::memcpy(&bankAfter, body + 4, sizeof bankAfter);
            std::memcpy(&scoreAfter, body + 8, sizeof scoreAfter);
            if (user->lUserScore != scoreAfter || user->lUserInsure != bankAfter) __builtin_trap();
        } else if (user->lUserScore != score || user->lUserInsure != insure) {
            __builtin_trap();
        }
    });
    bank->removeFromParent(true);
    // The message boxes the answers opened.
    while (plat::Node* box = running->getChildByTag(kDialogTag)) box->removeFromParent(true);
    running->removeAllChildren();
    plat::Director::getInstance()->mainLoop(1.0f / 30);
    return 0;
}
