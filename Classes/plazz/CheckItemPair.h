#pragma once
// A check made of two menu items at one place, one shown at a time: pressing the unchecked
// item shows and enables the checked one, pressing the checked item the reverse.
#include "engine/ui/MenuItem.h"

inline void swapCheckItems(plat::MenuItem* pressed, plat::MenuItem* unchecked, plat::MenuItem* checked) {
    if (pressed != unchecked && pressed != checked) return;
    const bool check = pressed == unchecked;
    unchecked->setEnabled(!check);
    unchecked->setVisible(!check);
    checked->setEnabled(check);
    checked->setVisible(check);
}
