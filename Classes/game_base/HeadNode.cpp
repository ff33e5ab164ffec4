/*
 * Builds a table's system panel and routes its buttons. The return button goes straight to the
 * view's selector, while the sound, skin and colour buttons share FunctionCallBack, which tells
 * them apart by tag. Choosing a colour first stores it in gGlobalUnits and marks the toggle, then
 * informs the view. The skin button only shows or hides the frame holding the colour toggles.
 */
#include "game_base/HeadNode.h"

#include "game_base/SoundHelpers.h"
#include "game_base/PanelButtons.h"
#include "game_base/TableThemeToggles.h"
#include "plaza_services/GlobalUnits.h"

using namespace plat;

HeadNode* HeadNode::create(Ref* view, SEL_Menu colourCallback, int callbackAdjust, SEL_CallFuncND returnSelector,
                           void* returnArg) {
    auto* node = new HeadNode();
    // A failed init releases the sole reference, which destroys the node; on success autorelease
    // hands it over, so the caller must add it to a parent or retain it.
    if (!node->init(view, colourCallback, callbackAdjust, returnSelector, returnArg)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool HeadNode::init(Ref* view, SEL_Menu colourCallback, int callbackAdjust, SEL_CallFuncND returnSelector,
                    void* returnArg) {
    if (!Node::init()) return false;
    m_pView = view;
    m_colourCallback = colourCallback;
    m_nCallbackAdjust = callbackAdjust;
    m_returnSelector = returnSelector;
    m_pReturnArg = returnArg;
    const auto callback = static_cast<SEL_Menu>(&HeadNode::FunctionCallBack);
    const Vec2 topLeft(0, 1), topRight(1, 1);
    MenuItemSprite* back = createPanelButton("btn_return01.png", "btn_return02.png", kTagReturn, topLeft, Vec2(8, -8),
                                             this, static_cast<SEL_Menu>(&HeadNode::returnPressed));
    MenuItemSprite* soundOn = createPanelButton("btn_sound_on_01.png", "btn_sound_on_02.png", kTagSoundOn, topRight,
                                                Vec2(884, -8), this, callback);
    MenuItemSprite* soundOff = createPanelButton("btn_sound_off_01.png", "btn_sound_off_02.png", kTagSoundOff,
                                                 topRight, Vec2(884, -8), this, callback);
    // Both sound buttons occupy the same spot, so exactly one may be visible; the stored flag
    // picks the first.
    soundOn->setVisible(gGlobalUnits.m_bIsPlaySound);
    soundOff->setVisible(!gGlobalUnits.m_bIsPlaySound);
    MenuItemSprite* skin = createPanelButton("btn_skin_change1.png", "btn_skin_change2.png", kTagSkin, topRight,
                                             Vec2(952, -8), this, callback);
    m_pMenu = Menu::create(back, soundOn, soundOff, skin, nullptr);
    m_pMenu->setPosition(0, 0);
    addChild(m_pMenu, 0, kTagMenu);

    m_pSkinFrame = Sprite::createWithSpriteFrameName("skin_frame.png");
    m_pSkinFrame->setAnchorPoint(Vec2(0.5f, 1));
    m_pSkinFrame->setPosition(922, -70);
    m_pSkinFrame->setVisible(false);
    addChild(m_pSkinFrame, 0, kTagSkinFrame);
    m_pToggleMenu = table_theme::createToggleMenu(this, callback);
    m_pToggleMenu->setAnchorPoint(Vec2(0.5f, 1));
    m_pToggleMenu->setPosition(33, 0);
    // As a child of the frame, the toggle menu appears and disappears with it.
    m_pSkinFrame->addChild(m_pToggleMenu);
    const int stored = static_cast<int>(gGlobalUnits.m_dwThemeCode);
    // A stored code of 0 counts as no choice yet and becomes blue. Only setSelectTable runs here,
    // so the view gets no colour call-back while the panel is still being built.
    setSelectTable(stored == 0 ? static_cast<int>(THEME_BLUE) : stored);
    return true;
}

void HeadNode::FunctionCallBack(Ref* item) {
    auto* node = dynamic_cast<Node*>(item);
    if (!node) return;
    switch (const int tag = node->getTag()) {
        case kTagSoundOn:
        case kTagSoundOff: {
            node->setVisible(false);
            Node* other = m_pMenu->getChildByTag(tag == kTagSoundOn ? kTagSoundOff : kTagSoundOn);
            if (other) other->setVisible(true);
            pfSwitchSounds();
            break;
        }
        case kTagSkin:
            m_pSkinFrame->setVisible(!m_pSkinFrame->isVisible());
            break;
        // These tags double as theme codes: the same number is stored as the theme and used to
        // find the toggle.
        case 4096:
        case 4097:
        case 4098:
        case 4100:
            // Store first, notify second: a view that reads m_dwThemeCode in its call-back then
            // sees the new theme.
            setSelectTable(tag);
            afterSelectTable(tag);
            break;
        default:
            break;
    }
}

void HeadNode::returnPressed(Ref* item) {
    if (m_pView && m_returnSelector) (m_pView->*m_returnSelector)(dynamic_cast<Node*>(item), m_pReturnArg);
}

void HeadNode::setSelectTable(int theme) {
    gGlobalUnits.m_dwThemeCode = static_cast<uint32_t>(theme);
    table_theme::selectTheme(m_pToggleMenu, theme);
}

void HeadNode::afterSelectTable(int theme) {
    Node* toggle = m_pToggleMenu->getChildByTag(theme);
    // A theme without a toggle of that tag changes the stored code but does not reach the view.
    if (m_pView && m_colourCallback && toggle) (m_pView->*m_colourCallback)(toggle);
}
