#pragma once
// The end-of-hand layer with "exit" (tag 4351) and "continue" (tag 4352). Status 0 hides it;
// 1 shows both buttons over a half-dark background and swallows every touch at priority -500;
// 2 shows continue only, over nothing, and lets touches through. Its menu takes touches
// before the layer's swallowing.
#include "engine/base/Selectors.h"
#include "engine/core/Layer.h"
#include "engine/ui/Menu.h"

class RestartLayer : public plat::LayerColor {
public:
    enum RestartStatus { kHidden = 0, kExitAndContinue = 1, kContinueOnly = 2 };
    enum Tag { kTagExit = 4351, kTagContinue = 4352 };
    static constexpr int kSwallowPriority = -500;
    static constexpr int kMenuPriority = kSwallowPriority - 1;

    // Both buttons call (target->*selector)(button, arg); the target is not retained.
    static RestartLayer* create(plat::Ref* target, plat::SEL_CallFuncND selector, void* arg, bool showExit);
    const char* className() const override { return "RestartLayer"; }
    bool init(plat::Ref* target, plat::SEL_CallFuncND selector, void* arg, bool showExit);

    void setRestartStatus(int status);
    int getRestartStatus() const { return m_status; }

    bool onTouchBegan(plat::Touch* touch) override;

    plat::MenuItem* exitButton() const { return m_pExit; }
    plat::MenuItem* continueButton() const { return m_pContinue; }

private:
    void buttonCallback(plat::Ref* sender);

    plat::Ref* m_pTarget = nullptr;
    plat::SEL_CallFuncND m_selector = nullptr;
    void* m_pArg = nullptr;
    int m_status = kHidden;
    plat::MenuItem* m_pExit = nullptr;  // children of the menu
    plat::MenuItem* m_pContinue = nullptr;
};
