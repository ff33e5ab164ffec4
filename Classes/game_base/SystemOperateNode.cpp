/*
 * Builds the panel's buttons and a hidden frame of theme toggles, and sends all their presses to
 * one callback that branches on the pressed item's tag. The callback uses sprites and menus made
 * by init, so init has to succeed first. Neither the sound setting nor the theme is stored here:
 * both live in gGlobalUnits, and the panel redraws itself from there after a change.
 */
#include "game_base/SystemOperateNode.h"

#include "engine/services/NotificationCenter.h"
#include "game_base/SoundHelpers.h"
#include "game_base/PanelButtons.h"
#include "game_base/TableThemeToggles.h"
#include "plaza_services/GlobalUnits.h"
#include "plazz/NotificationNames.h"

using namespace plat;

// Drops its own reference when init fails. On success the node is autoreleased, so the caller has
// to add it to a parent or retain it to keep it.
SystemOperateNode* SystemOperateNode::create(int type) {
    auto* node = new SystemOperateNode();
    if (!node->init(type)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool SystemOperateNode::init(int /*type*/) {
    if (!Node::init()) return false;
    const auto callback = static_cast<SEL_Menu>(&SystemOperateNode::FunctionCallBack);
    const Vec2 topLeft(0, 1), topRight(1, 1);
    MenuItemSprite* back =
        createPanelButton("btn_return01.png", "btn_return02.png", kTagReturn, topLeft, Vec2(8, -8), this, callback);
    // Both sound buttons sit at the same spot with the same callback, so they look like one button
    // as long as just one is visible.
    m_pSoundOn = createPanelButton("btn_sound_on_01.png", "btn_sound_on_02.png", kTagSoundOn, topRight, Vec2(884, -8),
                                   this, callback);
    m_pSoundOff = createPanelButton("btn_sound_off_01.png", "btn_sound_off_02.png", kTagSoundOff, topRight,
                                    Vec2(884, -8), this, callback);
    MenuItemSprite* skin = createPanelButton("btn_skin_change1.png", "btn_skin_change2.png", kTagSkin, topRight,
                                             Vec2(952, -8), this, callback);
    Menu* menu = Menu::create(back, m_pSoundOn, m_pSoundOff, skin, nullptr);
    menu->setPosition(0, 0);
    addChild(menu, 0, kTagMenu);
    // Needs both sound buttons, so it runs after they are made.
    showSoundState();

    m_pSkinFrame = Sprite::createWithSpriteFrameName("skin_frame.png");
    m_pSkinFrame->setAnchorPoint(Vec2(0.5f, 1));
    m_pSkinFrame->setPosition(922, -70);
    m_pSkinFrame->setVisible(false);
    addChild(m_pSkinFrame, 0, kTagSkinFrame);
    m_pToggleMenu = table_theme::createToggleMenu(this, callback);
    m_pToggleMenu->setAnchorPoint(Vec2(0.5f, 1));
    m_pToggleMenu->setPosition(33, 0);
    m_pSkinFrame->addChild(m_pToggleMenu);
    // Marks the current theme at once. A code that matches no toggle leaves all four unselected.
    table_theme::selectTheme(m_pToggleMenu, static_cast<int>(gGlobalUnits.m_dwThemeCode));
    return true;
}

void SystemOperateNode::showSoundState() {
    m_pSoundOn->setVisible(gGlobalUnits.m_bIsPlaySound);
    m_pSoundOff->setVisible(!gGlobalUnits.m_bIsPlaySound);
}

void SystemOperateNode::FunctionCallBack(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    switch (const int tag = node->getTag()) {
        case kTagSoundOn:
        case kTagSoundOff:
            // Either sound button does the same switch. The redraw reads the shared flag, so it
            // has to follow the switch.
            pfSwitchSounds();
            showSoundState();
            break;
        case kTagSkin:
            m_pSkinFrame->setVisible(!m_pSkinFrame->isVisible());
            break;
        case kTagExtra:
            if (m_pExtraNode) m_pExtraNode->setVisible(!m_pExtraNode->isVisible());
            break;
        case 4096:
        case 4097:
        case 4098:
        case 4100:
            // A toggle's tag is its theme code, so it passes straight through: the blue toggle,
            // tagged 4100, calls setSelectTable(4100).
            setSelectTable(tag);
            break;
        case kTagReturn:
            NotificationCenter::getInstance()->postNotification(SYSTEM_OPERATE, item);
            break;
        default:
            break;
    }
}

// The theme code is stored before the post because TableLayer reads it from gGlobalUnits, not from
// the notification. Setting all the toggles again leaves the chosen one selected even when it was
// selected before the press.
void SystemOperateNode::setSelectTable(int theme) {
    gGlobalUnits.m_dwThemeCode = static_cast<uint32_t>(theme);
    table_theme::selectTheme(m_pToggleMenu, theme);
    NotificationCenter::getInstance()->postNotification(SYSTEM_OPERATE);
}

void SystemOperateNode::setSubNodePos(const Vec2& /*point*/) {}
