#pragma once
// The system panel in the top corner of a table: return, sound on / off and the colour
// button with its frame of four theme toggles. Presses reach the table through the
// "system_operate" notification (the return item as object; none for a colour change).
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"

class SystemOperateNode : public plat::Node {
public:
    enum Tag {
        kTagSoundOn = 0,
        kTagSoundOff = 1,
        kTagSkin = 2,
        kTagMenu = 3,
        kTagSkinFrame = 4,
        kTagExtra = 5,
        kTagReturn = 4351,
    };

    static SystemOperateNode* create(int type);
    const char* className() const override { return "SystemOperateNode"; }
    bool init(int type);

    void FunctionCallBack(plat::Ref* item);
    void setSelectTable(int theme);
    void setSubNodePos(const plat::Vec2& point);

    plat::MenuItem* soundOnButton() const { return m_pSoundOn; }
    plat::MenuItem* soundOffButton() const { return m_pSoundOff; }
    plat::Sprite* skinFrame() const { return m_pSkinFrame; }
    plat::Menu* toggleMenu() const { return m_pToggleMenu; }

private:
    void showSoundState();

    plat::MenuItem* m_pSoundOn = nullptr;  // children of the menu
    plat::MenuItem* m_pSoundOff = nullptr;
    plat::Sprite* m_pSkinFrame = nullptr;  // a child
    plat::Menu* m_pToggleMenu = nullptr;   // a child of the frame
    plat::Node* m_pExtraNode = nullptr;    // flipped by the tag-5 item; nothing sets it
};
