#pragma once
// The message box shared by every screen and game: a Dialog in one of three looks.
//
// popup(title, text, style, delay, target, callback, parent): the style bits are those of
// PopupStyle (PromotLooks.h): buttons tagged 1, 4, 8, 2 and the close button 16, standing in
// that order from left to right, and the look. The callback gets the pressed button's node; the
// box closes itself after it. parent none means the running scene. The box is modal (tag 999,
// z 1001) and grows in after `delay` seconds; the title is not shown.
#include <string>

#include "engine/base/Selectors.h"
#include "plazz/Dialog.h"

namespace plat {
class Node;
class Ref;
}

// Tag and z order of a message box in its parent.
constexpr int kPopupTag = kDialogTag;
constexpr int kPopupZOrder = kDialogZOrder;
// The frame file of the looks' images.
constexpr const char* kPopupFrames = "vm_public/pub_plaza.plist";

void popup(const std::string& title, const std::string& text, int style = 0, float delay = 0,
           plat::Ref* target = nullptr, plat::SEL_CallFuncN callback = nullptr, plat::Node* parent = nullptr);
// The same with title and text given in GBK.
void jwPopup(const std::string& title, const std::string& text, int style = 0, float delay = 0,
             plat::Ref* target = nullptr, plat::SEL_CallFuncN callback = nullptr, plat::Node* parent = nullptr);
