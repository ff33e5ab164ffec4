/*
 * Builds a menu item that has no parent yet, so the caller still has to add it to a menu.
 */
#include "game_base/PanelButtons.h"

#include "engine/ui/Sprite.h"

using namespace plat;

MenuItemSprite* createPanelButton(const std::string& normal, const std::string& pressed, int tag, const Vec2& anchor,
                                  const Vec2& position, Ref* target, SEL_Menu selector) {
    MenuItemSprite* item = MenuItemSprite::create(Sprite::createWithSpriteFrameName(normal),
                                                  Sprite::createWithSpriteFrameName(pressed), target, selector);
    item->setTag(tag);
    // The position places this anchor point: with (0.5, 0.5) the item is centred on it.
    item->setAnchorPoint(anchor);
    item->setPosition(position);
    return item;
}
