#pragma once
// The colour frame's four theme toggles, shared by the system panel and the head panel: a
// menu of four toggles (green, blue, red, yellow, top to bottom), each tagged with its theme
// code, whose unselected item shows the first frame (the second pressed) and whose selected
// item the second frame.
#include "engine/base/Selectors.h"
#include "engine/ui/Menu.h"

namespace table_theme {

// The four theme codes in the frame's order, top to bottom.
constexpr int kThemes[] = {4098, 4100, 4096, 4097};

plat::Menu* createToggleMenu(plat::Ref* target, plat::SEL_Menu selector);
// Unselects the four toggles and selects the one tagged `theme`; false when none is.
bool selectTheme(plat::Menu* menu, int theme);

}  // namespace table_theme
