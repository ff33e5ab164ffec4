/*
 * Builds a modal layer in two steps: init() lays out dimmer, background and close button, then
 * createLastCard() adds a face sprite for each card byte. All hang off the layer as children,
 * stacked by z-order: dimmer -1, background 0, cards 1, close menu 2.
 */
#include "Game/JWFightLL/CLastCardShow.h"

#include "Game/JWFightLL/CCardControl_FightLL.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "engine/ui/Sprite.h"

using namespace plat;

namespace {
constexpr float kCardScale = 0.6f;
constexpr float kCardStep = 20;
constexpr int kRowMax = 20;
const Vec2 kCentre(480, 320);

}  // namespace

CLastCardShow* CLastCardShow::create() {
    auto* layer = new CLastCardShow();
    if (!layer->init()) {
        layer->release();
        return nullptr;
    }
    // The caller gets no reference of its own, so the panel must be added to a parent or retained
    // to stay alive.
    layer->autorelease();
    return layer;
}

bool CLastCardShow::init() {
    if (!Layer::init()) return false;
    setName("ll_last_round_panel");
    LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 128));
    addChild(dim, -1);
    m_pBackground = Sprite::createWithSpriteFrameName("bg_play_pre.png");
    if (!m_pBackground) m_pBackground = Sprite::create();
    m_pBackground->setPosition(kCentre);
    addChild(m_pBackground, 0);

    m_pClose = MenuItemSprite::create(Sprite::createWithSpriteFrameName("result_btn_close02.png"),
                                      Sprite::createWithSpriteFrameName("result_btn_close01.png"),
                                      [this](Ref* sender) { closeCallback(sender); });
    m_pClose->setName("ll_last_round_close");
    // At the background's top-right corner, clear of the card rows.
    const Size bg = m_pBackground->getContentSize();
    m_pClose->setPosition(kCentre + Vec2(bg.width / 2, bg.height / 2));
    Menu* menu = Menu::create(m_pClose, nullptr);
    menu->setPosition(0, 0);
    menu->setTouchPriority(kCloseMenuPriority);
    addChild(menu, 2);

    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

bool CLastCardShow::onTouchBegan(Touch* touch) {
    (void)touch;
    return true;
}

// Sprites are only added here, so a second call on the same panel draws over the earlier rows.
void CLastCardShow::createLastCard(const uint8_t cards[3][20]) {
    for (int view = 0; view < 3; ++view) {
        int n = 0;
        while (n < kRowMax && cards[view][n] != 0) ++n;
        for (int i = 0; i < n; ++i) {
            float x = 0, y = 0;
            if (view == 0) {
                // The integer n / 2 picks the card at the centre: 5 cards span x -40 to 40, 4
                // cards span -40 to 20.
                x = (static_cast<float>(i) - static_cast<float>(n / 2)) * kCardStep;
                y = -60;
            } else if (view == 1) {
                x = -250 + kCardStep * static_cast<float>(i);
            } else {
                // The last card stays at 230 whatever the length and the row grows leftwards: 3
                // cards sit at 190, 210 and 230.
                x = 250 - kCardStep - kCardStep * static_cast<float>(n - 1 - i);
            }
            Sprite* face = CCardControl_FightLL::createCardSprite(cards[view][i]);
            face->setScale(kCardScale);
            face->setPosition(kCentre + Vec2(x, y));
            addChild(face, 1);
        }
    }
}

void CLastCardShow::closeCallback(Ref* sender) {
    (void)sender;
    // This may destroy the layer, so nothing after it may touch a member.
    removeFromParent();
}
