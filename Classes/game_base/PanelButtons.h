#pragma once
// Frame buttons of the table panels: a menu item of two cached frames (normal, pressed) with
// tag, anchor and position.
#include <string>

#include "engine/base/Selectors.h"
#include "engine/ui/MenuItem.h"

plat::MenuItemSprite* createPanelButton(const std::string& normal, const std::string& pressed, int tag,
                                        const plat::Vec2& anchor, const plat::Vec2& position, plat::Ref* target,
                                        plat::SEL_Menu selector);
