/*
 * Shows and hides a loading overlay on the running scene. pfShowLoading takes away any overlay
 * already there, builds a new one with wheel, shadow and timer, and adds it under the fixed tag by
 * which pfHideLoading finds it. The overlays share one frame file through a live count that the
 * constructor raises and the destructor lowers.
 */
#include "plazz/Loading2Layer.h"

#include "engine/core/Director.h"
#include "engine/core/IntervalActions.h"
#include "engine/core/Scene.h"
#include "engine/services/SpriteFrameCache.h"
#include "engine/ui/Sprite.h"
#include "game_base/ShieldLayer.h"

namespace {
constexpr float kWheelTurnSeconds = 1;
constexpr uint8_t kShadowOpacity = 128;

// Overlays alive now: the frames go with the last one (a replaced overlay may outlive the
// new one's construction until the frame ends).
int g_liveOverlays = 0;

void removeOverlay(plat::Scene* scene) {
    // removeChildByTag takes the first only; a stray second overlay goes too.
    while (plat::Node* overlay = scene->getChildByTag(kLoadingTag)) overlay->removeFromParent(true);
}
}  // namespace

Loading2Layer::Loading2Layer() {
    ++g_liveOverlays;
    plat::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kLoadingFrames);
}

Loading2Layer::~Loading2Layer() {
    // If a replaced overlay is still alive while the new one is built, the count goes 1, 2, 1 and
    // the frames stay loaded for the new wheel.
    if (--g_liveOverlays == 0) plat::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kLoadingFrames);
}

Loading2Layer* Loading2Layer::create() {
    auto* layer = new Loading2Layer();
    if (!layer->init()) {
        // The destructor also takes back the count raised by the constructor.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Loading2Layer::init() {
    if (!Layer::init()) return false;
    setTouchPriority(kShieldPriority);
    addChild(ShieldLayer::create(kShieldPriority));
    return true;
}

void Loading2Layer::setLoadingType(int type) {
    m_type = type;
    // The earlier sprites go first, so repeated calls do not pile up wheels.
    if (m_background) m_background->removeFromParent(true);
    if (m_wheel) m_wheel->removeFromParent(true);
    const plat::Size window = plat::Director::getInstance()->getWinSize();
    const plat::Vec2 centre(window.width / 2, window.height / 2);
    m_background = plat::Sprite::createWithSpriteFrameName("loading_phone_bg.png");
    m_background->setPosition(centre);
    addChild(m_background);
    m_wheel = plat::Sprite::createWithSpriteFrameName("loading_phone_rotate.png");
    m_wheel->setPosition(centre);
    // One repetition is a full 360 degrees, so the wheel turns on without a jump.
    m_wheel->runAction(plat::RepeatForever::create(plat::RotateBy::create(kWheelTurnSeconds, 360)));
    addChild(m_wheel);
}

void Loading2Layer::showShadow() {
    if (m_shadow) return;
    m_shadow = plat::LayerColor::create(plat::Color4B(0, 0, 0, kShadowOpacity));
    // Z -1 puts it behind the sprites, which are added without a z, whichever call comes first.
    addChild(m_shadow, -1);
}

void Loading2Layer::setAliveTime(int seconds) {
    scheduleOnce(plat::scheduleSel(&Loading2Layer::endOfLife), static_cast<float>(seconds));
}

void Loading2Layer::endOfLife(float dt) {
    (void)dt;
    // This may release the last reference, so nothing after it may touch the object.
    removeFromParent(true);
}

void pfShowLoading(int type, int aliveTime) {
    plat::Scene* scene = plat::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // Has to come before the new overlay is added: removal goes by tag and would take that one as
    // well.
    removeOverlay(scene);
    Loading2Layer* overlay = Loading2Layer::create();
    if (!overlay) return;
    overlay->setLoadingType(type);
    overlay->showShadow();
    overlay->setAliveTime(aliveTime);
    scene->addChild(overlay, kLoadingZOrder, kLoadingTag);
}

void pfHideLoading() {
    if (plat::Scene* scene = plat::Director::getInstance()->getRunningScene()) removeOverlay(scene);
}
