/*
 * Builds a modal panel with two volume sliders and passes their moves on to SoundManager. init
 * loads the artwork, puts up the shield and gives each slider its stored volume; onValueChanged
 * then applies each change and sets g_settingsChanged, which the destructor reads to decide on
 * saving. The shield is not a child of the panel, so it has its own path: retained in init, taken
 * off its parent in onExit, released in the destructor.
 */
#include "plazz/UIShezhi.h"

#include "engine/services/SpriteFrameCache.h"
#include "engine/services/TextureCache.h"
#include "engine/ui/ControlSlider.h"
#include "engine/ui/LabelTTF.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"
#include "game_base/NodeHelpers.h"
#include "game_base/ShieldLayer.h"
#include "game_base/SoundManager.h"
#include "game_base/StringData.h"

namespace {

// Kept outside the object so that settingsChanged() still answers after the panel is gone; the
// value stays until the next init.
bool g_settingsChanged = false;

constexpr float kSliderX = 370;
constexpr float kMusicY = 227, kEffectY = 333;
constexpr float kCloseX = 1000, kCloseY = 509;
constexpr float kLabelGap = 24;
constexpr float kLabelFontSize = 32;

}  // namespace

UIShezhi* UIShezhi::create() { return plat::createNode<UIShezhi>(); }

bool UIShezhi::settingsChanged() { return g_settingsChanged; }

UIShezhi::~UIShezhi() {
    // Balances the retain in init; the pointer is still null when Node::init failed.
    if (m_pShield) m_pShield->release();
    plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kFrames);
    plat::TextureCache::getInstance()->removeTextureForKey(kTexture);
    if (g_settingsChanged) SoundManager::shared()->saveSettings();
}

bool UIShezhi::init() {
    if (!plat::Node::init()) return false;
    // Cleared before the sliders exist, so a change made in an earlier panel cannot cause a save
    // by this one.
    g_settingsChanged = false;
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kFrames);
    pfCreateMaskLayer(this, &m_pShield);
    // The panel's own reference keeps the pointer valid for onExit even if the scene lets go of
    // the shield first.
    if (m_pShield) m_pShield->retain();

    plat::Sprite* background = plat::Sprite::createWithSpriteFrameName("bg_setting.png");
    if (!background) return false;
    addChild(background);

    plat::MenuItemSprite* close = pfCreateMenuItemSpriteFrameName("btn_pub_close_1.png", "btn_pub_close_2.png", this,
                                                                  plat::menuSel(&UIShezhi::onCloseClick));
    close->setPosition(kCloseX, kCloseY);
    close->setName(kCloseButtonName);
    plat::Menu* menu = plat::Menu::create(close, nullptr);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kTouchPriority);
    background->addChild(menu);

    SoundManager* sounds = SoundManager::shared();
    // SoundManager works in fractions and the sliders in percent: a volume of 0.4 is shown as 40.
    addSlider(background, kMusicY, kMusicTag, sounds->getMusicVolume() * 100, kMusicSliderName, "setting_music");
    addSlider(background, kEffectY, kEffectTag, sounds->getSoundVolume() * 100, kEffectSliderName, "setting_effect");
    return true;
}

plat::ControlSlider* UIShezhi::addSlider(plat::Node* background, float y, int tag, float value, const char* name,
                                         const char* labelKey) {
    plat::ControlSlider* slider = plat::ControlSlider::create("slider_bg.png", "slider_volume.png", "btn_slider.png");
    slider->setMinimumValue(0);
    slider->setMaximumValue(100);
    slider->setAnchorPoint(plat::Vec2(0, 0.5f));
    slider->setPosition(kSliderX, y);
    slider->setTag(tag);
    slider->setName(name);
    slider->setTouchPriority(kTouchPriority);
    // The stored value first: showing it is no change of the player's.
    slider->setValue(value);
    slider->addTarget(this, plat::controlSel(&UIShezhi::onValueChanged), plat::kControlEventValueChanged);
    background->addChild(slider);

    // Which volume the slider sets, before it.
    plat::LabelTTF* label = plat::LabelTTF::create(StringData::shared()->stringFromKey(labelKey), "Arial", kLabelFontSize);
    // Anchored at its right end, so text of any length grows leftwards and ends at x 370 - 24 =
    // 346.
    label->setAnchorPoint(plat::Vec2(1, 0.5f));
    label->setPosition(kSliderX - kLabelGap, y);
    background->addChild(label);
    return slider;
}

void UIShezhi::onExit() {
    plat::Node::onExit();
    // Removing the panel does not remove the shield, which would stay in the scene without this
    // line.
    if (m_pShield) m_pShield->removeFromParentAndCleanup(true);
}

void UIShezhi::onValueChanged(plat::Ref* sender, unsigned) {
    auto* slider = dynamic_cast<plat::ControlSlider*>(sender);
    if (!slider) return;
    g_settingsChanged = true;
    // The tag given in addSlider picks the volume; a slider at 75 sets 0.75.
    if (slider->getTag() == kMusicTag) {
        SoundManager::shared()->setMusicVolume(slider->getValue() / 100);
    } else if (slider->getTag() == kEffectTag) {
        SoundManager::shared()->setSoundVolume(slider->getValue() / 100);
    }
}

// Removal leads to onExit, and the save follows in the destructor once the last reference is gone.
void UIShezhi::onCloseClick(plat::Ref*) { removeFromParentAndCleanup(true); }
