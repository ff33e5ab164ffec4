#pragma once
// The message box shared by every screen and game.
//
// popup(title, text, style, delay, target, callback, parent): style bits 0x01 (also style 0)
// OK (tag 1), 0x04 second OK (tag 4), 0x08 second cancel (tag 8), 0x02 cancel (tag 2), 0x10 close
// (tag 16), 0x20 game look, 0x40 payment look. The callback gets the pressed button's node; the
// box closes itself after it. parent none means the running scene.
#include <string>

#include "engine/base/Selectors.h"

namespace plat {
class Node;
class Ref;
}

// Tag and z order of a message box in its parent.
constexpr int kPopupTag = 999;
constexpr int kPopupZOrder = 1001;

void popup(const std::string& title, const std::string& text, int style = 0, float delay = 0,
           plat::Ref* target = nullptr, plat::SEL_CallFuncN callback = nullptr, plat::Node* parent = nullptr);
// The same with title and text given in GBK.
void jwPopup(const std::string& title, const std::string& text, int style = 0, float delay = 0,
             plat::Ref* target = nullptr, plat::SEL_CallFuncN callback = nullptr, plat::Node* parent = nullptr);
