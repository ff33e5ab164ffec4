#pragma once
// CLastCardShow: the panel of the cards each player has on the table in the current round,
// over a dimmed screen; it swallows every touch (priority -128) until its close button
// removes it. Main loop thread only.
#include <cstdint>

#include "engine/core/Layer.h"

namespace plat {
class MenuItemSprite;
class Sprite;
}  // namespace plat

class CLastCardShow : public plat::Layer {
public:
    static constexpr int kTouchPriority = -128;

    // The close button's menu sees touches before the panel swallows them.
    static constexpr int kCloseMenuPriority = kTouchPriority - 1;

    static CLastCardShow* create();
    const char* className() const override { return "CLastCardShow"; }
    bool init() override;
    bool onTouchBegan(plat::Touch* touch) override;

    // Rows of the view chairs 0 (centred, lower), 1 (from the left) and 2 (ending right);
    // a row ends at the first 0 byte or after 20 cards.
    void createLastCard(const uint8_t cards[3][20]);
    void closeCallback(plat::Ref* sender);

    plat::MenuItemSprite* closeButton() const { return m_pClose; }
    plat::Sprite* background() const { return m_pBackground; }

private:
    plat::Sprite* m_pBackground = nullptr;  // child
    plat::MenuItemSprite* m_pClose = nullptr;
};
