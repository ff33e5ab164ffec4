/*
 * Builds the theme toggles from one table and keeps their selection in step with a theme code. The
 * code is stored as each toggle's tag, which is how selectTheme finds the match and how a press
 * handler learns the theme.
 */
#include "game_base/TableThemeToggles.h"

#include <string>

#include "engine/ui/Sprite.h"

using namespace plat;

namespace table_theme {
namespace {

struct ToggleLook {
    int theme;
    const char* first;
    const char* second;
    float y;
};
// Rows run from top to bottom, 42 apart, in the same order as kThemes in the header.
constexpr ToggleLook kLooks[] = {
    {4098, "skin_table_green01.png", "skin_table_green02.png", 168},
    {4100, "skin_table_blue01.png", "skin_table_blue02.png", 126},
    {4096, "skin_table_red01.png", "skin_table_red02.png", 84},
    {4097, "skin_table_yellow01.png", "skin_table_yellow02.png", 42},
};

MenuItemSprite* frameItem(const std::string& normal, const std::string& pressed) {
    return MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal), Sprite::createWithSpriteFrameName(pressed));
}

}  // namespace

Menu* createToggleMenu(Ref* target, SEL_Menu selector) {
    Menu* menu = Menu::create();
    for (const ToggleLook& look : kLooks) {
        // Item 0 is the unselected look and item 1 the selected one; selectTheme relies on this
        // order.
        MenuItemToggle* toggle = MenuItemToggle::createWithItems(
            target, selector, {frameItem(look.first, look.second), frameItem(look.second, look.second)});
        toggle->setTag(look.theme);
        toggle->setPosition(0, look.y);
        menu->addChild(toggle);
    }
    return menu;
}

bool selectTheme(Menu* menu, int theme) {
    if (!menu) return false;
    bool found = false;
    // The loop doesn't stop at a match, because the remaining toggles still have to be unselected.
    // Theme 4096 gives the indices 0, 0, 1, 0.
    for (Node* child : menu->getChildren()) {
        auto* toggle = dynamic_cast<MenuItemToggle*>(child);
        if (!toggle) continue;
        toggle->setSelectedIndex(toggle->getTag() == theme ? 1 : 0);
        found = found || toggle->getTag() == theme;
    }
    return found;
}

}  // namespace table_theme
