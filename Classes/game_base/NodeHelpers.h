#pragma once
// Building sprites, buttons and menu items from frames, the turn light's colour by theme and
// the shared sprite sheets. Main loop thread only.
#include <cstdint>
#include <string>

#include "engine/base/Selectors.h"
#include "engine/base/Types.h"

namespace plat {
class ControlButton;
class MenuItemSprite;
class Node;
class Sprite;
class SpriteFrame;
}  // namespace plat

// A sprite of the frame at the point, added to the parent; null when the parent is null or
// the name empty.
plat::Sprite* pfCreateSpriteToParent(plat::Node* parent, const std::string& frameName, const plat::Vec2& point,
                                     bool visible);
// Scales the node by (window width / 960, window height / 640).
void setScaleSprite(plat::Node* node);
// A control button on nine-slice backgrounds of the frames (an empty highlighted or disabled
// name: no background for that state), sized to the normal frame, without zoom on touch,
// calling (target->*selector)(button, event) when released inside (event mask 0x20).
plat::ControlButton* pfCreateButtonWithStatus(const std::string& normal, const std::string& highlighted,
                                              const std::string& disabled, plat::Ref* target,
                                              plat::SEL_Control selector);
// A menu item of two frame sprites.
plat::MenuItemSprite* pfCreateMenuItemSpriteFrameName(const std::string& normal, const std::string& selected,
                                                      plat::Ref* target, plat::SEL_Menu selector);
// "red", "yellow", "green" for the themes of those colours, "blue" for any other code.
const char* pfThemeColourName(uint32_t themeCode);
// When the sprite is present: the theme's colour name goes into colourOut, the sprite is
// shown with the frame "%s_show_player_%d.png" of the colour and the index.
void pfChangeUserTurnLight(plat::Sprite* sprite, int index, std::string& colourOut);
// The frame of that name from the frame cache (null when missing).
plat::SpriteFrame* pfGetSpriteFrame(const std::string& name);
// Add and remove the frames of "vm_public/pub_game.plist".
void pfLoadPublicGameResource();
void pfReleasePublicGameResource();
// For scene 1 removes the frames of the mode screen's user panel and room sheet.
void pfReleasePublicResource(int scene);
