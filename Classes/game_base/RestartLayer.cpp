/*
 * Offers the player the exit and continue buttons and reports a press to the target given at
 * creation. init builds both buttons once, and setRestartStatus then switches between the looks by
 * changing visibility, height, opacity and touch handling. Both buttons share one callback, so the
 * receiver tells them apart by the tag of the node it gets.
 */
#include "game_base/RestartLayer.h"

#include "engine/core/Director.h"
#include "game_base/PanelButtons.h"

using namespace plat;

RestartLayer* RestartLayer::create(Ref* target, SEL_CallFuncND selector, void* arg, bool showExit) {
    auto* layer = new RestartLayer();
    if (!layer->init(target, selector, arg, showExit)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool RestartLayer::init(Ref* target, SEL_CallFuncND selector, void* arg, bool showExit) {
    if (!LayerColor::initWithColor(Color4B(0, 0, 0, 0))) return false;
    // Only the raw pointer is kept, so the target has to stay alive for as long as a button can be
    // pressed.
    m_pTarget = target;
    m_selector = selector;
    m_pArg = arg;
    const Size window = Director::getInstance()->winSize();
    const auto callback = static_cast<SEL_Menu>(&RestartLayer::buttonCallback);
    const Vec2 centre(0.5f, 0.5f);
    // Only the x of these positions lasts: setRestartStatus sets the height of each button it
    // shows.
    m_pExit = createPanelButton("btn_exit01.png", "btn_exit02.png", kTagExit, centre,
                                Vec2(window.width / 2, window.height * 0.35f), this, callback);
    m_pContinue = createPanelButton("btn_continue01.png", "btn_continue02.png", kTagContinue, centre,
                                    Vec2(window.width / 2, window.height * 0.47f), this, callback);
    m_pExit->setVisible(showExit);
    Menu* menu = Menu::create(m_pExit, m_pContinue, nullptr);
    menu->setPosition(0, 0);
    // Lower numbers get touches first, so at -501 the menu is asked before the layer at -500,
    // which would otherwise swallow the presses meant for the buttons.
    menu->setTouchPriority(kMenuPriority);
    addChild(menu);
    setTouchPriority(kSwallowPriority);
    setSwallowsTouches(true);
    // Has to come after both buttons exist, because it uses them without a null check.
    setRestartStatus(showExit ? kExitAndContinue : kContinueOnly);
    return true;
}

void RestartLayer::setRestartStatus(int status) {
    const float height = Director::getInstance()->winSize().height;
    switch (status) {
        case kExitAndContinue:
            setVisible(true);
            m_pExit->setVisible(true);
            // In a window 640 high, exit sits at 288 and continue at 352.
            m_pExit->setPositionY(height * 0.45f);
            m_pContinue->setVisible(true);
            m_pContinue->setPositionY(height * 0.55f);
            setOpacity(128);
            setTouchEnabled(true);
            break;
        case kContinueOnly:
            setVisible(true);
            m_pExit->setVisible(false);
            m_pContinue->setVisible(true);
            m_pContinue->setPositionY(height * 0.47f);
            setOpacity(0);
            setTouchEnabled(false);
            break;
        case kHidden:
            setVisible(false);
            setTouchEnabled(false);
            break;
        default:
            // An unknown status returns before m_status is written, so the previous look and the
            // reported status still agree.
            return;
    }
    m_status = status;
}

bool RestartLayer::onTouchBegan(Touch* /*touch*/) { return true; }

void RestartLayer::buttonCallback(Ref* sender) {
    if (m_pTarget && m_selector) (m_pTarget->*m_selector)(dynamic_cast<Node*>(sender), m_pArg);
}
