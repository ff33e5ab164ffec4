#pragma once
// The system panel for tables that take direct call-backs: the return button calls the
// view's return selector, a colour toggle calls the view's colour call-back with the toggle;
// no notification is posted.
#include "engine/base/Selectors.h"
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

class HeadNode : public plat::Node {
public:
    enum Tag {
        kTagSoundOn = 1,
        kTagSoundOff = 2,
        kTagSkin = 3,
        kTagMenu = 4,
        kTagSkinFrame = 5,
        kTagReturn = 4351,
    };

    // The view is not retained (it owns the panel). colourCallback gets the theme's toggle;
    // returnSelector gets the return button and returnArg. callbackAdjust is kept for the
    // view (the panel does not read it).
    static HeadNode* create(plat::Ref* view, plat::SEL_Menu colourCallback, int callbackAdjust,
                            plat::SEL_CallFuncND returnSelector, void* returnArg);
    const char* className() const override { return "HeadNode"; }
    bool init(plat::Ref* view, plat::SEL_Menu colourCallback, int callbackAdjust, plat::SEL_CallFuncND returnSelector,
              void* returnArg);

    void FunctionCallBack(plat::Ref* item);
    void setSelectTable(int theme);
    void afterSelectTable(int theme);
    int callbackAdjust() const { return m_nCallbackAdjust; }

    plat::Sprite* skinFrame() const { return m_pSkinFrame; }
    plat::Menu* toggleMenu() const { return m_pToggleMenu; }

private:
    void returnPressed(plat::Ref* item);

    plat::Ref* m_pView = nullptr;
    plat::SEL_Menu m_colourCallback = nullptr;
    int m_nCallbackAdjust = 0;
    plat::SEL_CallFuncND m_returnSelector = nullptr;
    void* m_pReturnArg = nullptr;
    plat::Menu* m_pMenu = nullptr;         // a child
    plat::Sprite* m_pSkinFrame = nullptr;  // a child
    plat::Menu* m_pToggleMenu = nullptr;   // a child of the frame
};
