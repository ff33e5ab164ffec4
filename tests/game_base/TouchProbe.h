#pragma once
// A full-window menu item under the widgets that counts the taps reaching it (menu at the
// default priority -128).
#include "engine/core/Node.h"
#include "engine/ui/Menu.h"

inline plat::MenuItem* addTouchProbe(plat::Node* parent, int* taps) {
    plat::MenuItem* item = plat::MenuItem::create([taps](plat::Ref*) { ++*taps; });
    item->setContentSize(plat::Size(960, 640));
    item->setAnchorPoint(plat::Vec2(0, 0));
    item->setPosition(0, 0);
    plat::Menu* menu = plat::Menu::create(item, nullptr);
    menu->setPosition(0, 0);
    parent->addChild(menu, -10);
    return item;
}
