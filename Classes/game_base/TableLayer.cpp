/*
 * Shows a table background that follows the theme code in gGlobalUnits. init picks the four frame
 * names for the game kind, then calls the notification handler directly to show the first one.
 * Later posts of SYSTEM_OPERATE run the same handler, which reads the theme code again each time.
 */
#include "game_base/TableLayer.h"

#include "engine/services/NotificationCenter.h"
#include "engine/services/SpriteFrameCache.h"
#include "plaza_services/GameKinds.h"
#include "plaza_services/GlobalUnits.h"
#include "plazz/NotificationNames.h"

using namespace plat;

// The braces fill Backgrounds by position, so every row has to keep the order blue, green, red,
// yellow, whatever the file names look like.
TableLayer::Backgrounds TableLayer::backgroundsOf(int kind) {
    switch (kind) {
        case KIND_BACCARAT:
            return {"blue_baccarat.jpg", "green_baccarat.jpg", "red_baccarat.jpg", "yellow_baccarat.jpg"};
        case KIND_BACOW:
        case KIND_ZHAJINHUA:
        case KIND_DZ:
        case KIND_HKFIVE:
            return {"blue_table.jpg", "green_table.jpg", "red_table.jpg", "yellow_table.jpg"};
        case KIND_FIGHT_LL:
            return {"landlord_blue.jpg", "landlord_green.jpg", "landlord_red.jpg", "landlord_yellow.jpg"};
        case KIND_COWCOW:
            return {"blue_cowcow.jpg", "green_cowcow.jpg", "red_cowcow.jpg", "yellow_cowcow.jpg"};
        case KIND_TWOMJ:
            return {"table_blue.jpg", "table_green.jpg", "table_red.jpg", "table_yellow.jpg"};
        default:
            return {};
    }
}

TableLayer* TableLayer::create(int kind) {
    auto* layer = new TableLayer();
    if (!layer->init(kind)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Observing starts before init has made the sprite, which is why the handler checks for a null
// background.
TableLayer::TableLayer() {
    NotificationCenter::getInstance()->addObserver(this, static_cast<SEL_Notify>(&TableLayer::onColorChangeCallback),
                                                   SYSTEM_OPERATE);
}

// Pairs with the constructor's addObserver, so that no later post is delivered to a destroyed
// layer.
TableLayer::~TableLayer() { NotificationCenter::getInstance()->removeObserver(this, SYSTEM_OPERATE); }

bool TableLayer::init(int kind) {
    if (!Layer::init()) return false;
    m_pBackground = Sprite::createWithSpriteFrameName("point.png");
    m_pBackground->setPosition(480, 320);
    addChild(m_pBackground);
    // The names have to be set before the handler runs, since it picks from them.
    m_names = backgroundsOf(kind);
    onColorChangeCallback(nullptr);
    return true;
}

// The argument is ignored, so init can pass null, and a post for the return button just applies
// the current theme again.
void TableLayer::onColorChangeCallback(Ref* /*object*/) {
    if (!m_pBackground) return;
    // Blue is the fallback for any code other than red, yellow or green.
    const std::string* name = &m_names.blue;
    switch (gGlobalUnits.m_dwThemeCode) {
        case THEME_RED: name = &m_names.red; break;
        case THEME_YELLOW: name = &m_names.yellow; break;
        case THEME_GREEN: name = &m_names.green; break;
        default: break;
    }
    // The frame is looked up first, so a name that isn't in the cache leaves the sprite showing
    // what it had.
    if (SpriteFrameCache::getInstance()->spriteFrameByName(*name)) m_pBackground->setSpriteFrameByName(*name);
}
