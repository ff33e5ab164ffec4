/*
 * Small helpers for building table interfaces from sprite frames: sprites, buttons and menu items,
 * scaling to the window, theme-coloured turn lights, and loading or releasing shared sheets. They
 * look frames up by name in the shared cache, so the matching sheet has to be loaded before a
 * helper is called. The theme comes from gGlobalUnits, the same code the table panel stores.
 */
#include "game_base/NodeHelpers.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Control.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Sprite.h"
#include "plaza_services/GlobalUnits.h"

namespace {
constexpr float kGameDesignWidth = 960;
constexpr float kGameDesignHeight = 640;
const char* const kPublicGameSheet = "vm_public/pub_game.plist";
const char* const kModeUserInfoRoomSheet = "vm_plaza/plist/pub_modeLayer_userInfo_room.plist";

void setStateBackground(plat::ControlButton* button, const std::string& frame, plat::ControlState state) {
    // An empty frame name leaves that state without a background of its own, so callers can omit
    // the highlighted or disabled picture.
    if (!frame.empty()) button->setBackgroundForState(plat::Scale9Sprite::createWithSpriteFrameName(frame), state);
}
}  // namespace

plat::Sprite* pfCreateSpriteToParent(plat::Node* parent, const std::string& frameName, const plat::Vec2& point,
                                     bool visible) {
    // A null result means nothing was added; otherwise the parent holds the sprite and the
    // returned pointer is only borrowed.
    if (!parent || frameName.empty()) return nullptr;
    plat::Sprite* sprite = plat::Sprite::createWithSpriteFrameName(frameName);
    if (!sprite) return nullptr;
    sprite->setPosition(point);
    sprite->setVisible(visible);
    parent->addChild(sprite);
    return sprite;
}

void setScaleSprite(plat::Node* node) {
    if (!node) return;
    const plat::Size window = plat::Director::getInstance()->getWinSize();
    // The axes scale separately, so the content fills the window but may be stretched: 1920 x 1080
    // gives 2 across and 1.6875 down.
    node->setScale(window.width / kGameDesignWidth, window.height / kGameDesignHeight);
}

plat::ControlButton* pfCreateButtonWithStatus(const std::string& normal, const std::string& highlighted,
                                              const std::string& disabled, plat::Ref* target,
                                              plat::SEL_Control selector) {
    plat::Scale9Sprite* background = plat::Scale9Sprite::createWithSpriteFrameName(normal);
    plat::ControlButton* button = plat::ControlButton::create(background);
    setStateBackground(button, highlighted, plat::ControlState::Highlighted);
    setStateBackground(button, disabled, plat::ControlState::Disabled);
    // The button takes the size of its normal picture; if that frame is not in the cache, the size
    // is left as created.
    if (plat::SpriteFrame* frame = pfGetSpriteFrame(normal)) button->setPreferredSize(frame->originalSize());
    button->setZoomOnTouchDown(false);
    // Without both a target and a selector the button is still returned, but a press triggers no
    // call.
    if (target && selector) button->addTarget(target, selector, plat::kControlEventTouchUpInside);
    return button;
}

plat::MenuItemSprite* pfCreateMenuItemSpriteFrameName(const std::string& normal, const std::string& selected,
                                                      plat::Ref* target, plat::SEL_Menu selector) {
    return plat::MenuItemSprite::create(plat::Sprite::createWithSpriteFrameName(normal),
                                        plat::Sprite::createWithSpriteFrameName(selected), target, selector);
}

const char* pfThemeColourName(uint32_t themeCode) {
    switch (themeCode) {
        case THEME_RED: return "red";
        case THEME_YELLOW: return "yellow";
        case THEME_GREEN: return "green";
        // Any other code, including an unset 0, reads as blue, which matches the default HeadNode
        // picks.
        default: return "blue";
    }
}

void pfChangeUserTurnLight(plat::Sprite* sprite, int index, std::string& colourOut) {
    if (!sprite) return;
    // colourOut is written only when there is a sprite; with a null one the caller's string keeps
    // its old content.
    colourOut = pfThemeColourName(gGlobalUnits.m_dwThemeCode);
    sprite->setVisible(true);
    char frame[64];
    // The red theme and index 3 give "red_show_player_3.png", so every theme colour needs its own
    // frame for each index used.
    std::snprintf(frame, sizeof frame, "%s_show_player_%d.png", colourOut.c_str(), index);
    sprite->setSpriteFrameByName(frame);
}

plat::SpriteFrame* pfGetSpriteFrame(const std::string& name) {
    return plat::SpriteFrameCache::getInstance()->spriteFrameByName(name);
}

void pfLoadPublicGameResource() { plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPublicGameSheet); }

void pfReleasePublicGameResource() {
    // JettonLayer draws its chip frames from this same sheet, so creating chips after this call
    // requires loading it again.
    plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kPublicGameSheet);
}

void pfReleasePublicResource(int scene) {
    // Only scene 1 has a sheet to drop here; other values do nothing.
    if (scene == 1) plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kModeUserInfoRoomSheet);
}
