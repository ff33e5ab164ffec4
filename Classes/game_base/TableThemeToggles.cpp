#include "game_base/TableThemeToggles.h"

#include <string>

#include "engine/ui/Sprite.h"

using namespace plat;

namespace table_theme {
namespace {

struct ToggleLook {
    int theme;
    const char* colour;
    float y;
};
constexpr ToggleLook kLooks[] = {{4098, "green", 168}, {4100, "blue", 126}, {4096, "red", 84}, {4097, "yellow", 42}};

MenuItemSprite* frameItem(const std::string& normal, const std::string& pressed) {
    return MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal), Sprite::createWithSpriteFrameName(pressed));
}

}  // namespace

Menu* createToggleMenu(Ref* target, SEL_Menu selector) {
    Menu* menu = Menu::create();
    for (const ToggleLook& look : kLooks) {
        const std::string first = std::string("skin_table_") + look.colour + "01.png";
        const std::string second = std::string("skin_table_") + look.colour + "02.png";
        MenuItemToggle* toggle =
            MenuItemToggle::createWithItems(target, selector, {frameItem(first, second), frameItem(second, second)});
        toggle->setTag(look.theme);
        toggle->setPosition(0, look.y);
        menu->addChild(toggle);
    }
    return menu;
}

bool selectTheme(Menu* menu, int theme) {
    if (!menu) return false;
    bool found = false;
    for (Node* child : menu->getChildren()) {
        auto* toggle = dynamic_cast<MenuItemToggle*>(child);
        if (!toggle) continue;
        toggle->setSelectedIndex(toggle->getTag() == theme ? 1 : 0);
        found = found || toggle->getTag() == theme;
    }
    return found;
}

}  // namespace table_theme
