/*
 * Chooses a message box look from the style bits and puts that look's buttons on a dialog. The
 * base class holds the image names and the shared button logic; the game and payment looks run
 * that logic first and then set their own button shift and interval.
 */
#include "plazz/PromotLooks.h"

#include <utility>

#include "engine/ui/Sprite.h"
#include "plazz/Dialog.h"

namespace {
// Covers 0x1F, the button bits alone. A style of just 0x20 or 0x40 picks a look but names no
// button, and so still gets OK.
constexpr int kButtonBits = kPopupOk | kPopupCancel | kPopupOkSecond | kPopupCancelSecond | kPopupClose;

plat::Sprite* frameSprite(const std::string& name) { return plat::Sprite::createWithSpriteFrameName(name); }
}  // namespace

// Members are initialised in their declaration order, whatever the order here. The second cancel
// button must be declared before the first, since it copies the names that the first then moves
// from; swapping them would leave it with moved-from strings.
PromotBase::PromotBase(std::string bg, std::string ok1, std::string ok2, std::string cancel1, std::string cancel2)
    : okNormal(std::move(ok1)),
      okPressed(std::move(ok2)),
      okSecondNormal(okNormal),
      okSecondPressed(okPressed),
      cancelSecondNormal(cancel1),
      cancelSecondPressed(cancel2),
      cancelNormal(std::move(cancel1)),
      cancelPressed(std::move(cancel2)),
      background(std::move(bg)) {}

std::unique_ptr<PromotBase> PromotBase::forStyle(int style) {
    // The game bit is tested first, so 0x60 gives the game look.
    if (style & kPopupGameLook) return std::make_unique<PromotGame>();
    if (style & kPopupPaymentLook) return std::make_unique<PromotPayment>();
    return std::make_unique<PromotPlaza>();
}

void PromotBase::addButtons(Dialog* dialog, int style) const {
    // A box without any button could never be closed: it shows OK then, as style 0 does.
    const bool ok = (style & kPopupOk) || (style & kButtonBits) == 0;
    // The row order is the order in which buttons are added: style 0x0A adds tag 8 first and then
    // tag 2, without OK. The string references point into this look and are used only during the
    // call.
    const struct {
        bool shown;
        const std::string& normal;
        const std::string& pressed;
        int tag;
    } buttons[] = {
        {ok, okNormal, okPressed, kPopupOk},
        {(style & kPopupOkSecond) != 0, okSecondNormal, okSecondPressed, kPopupOkSecond},
        {(style & kPopupCancelSecond) != 0, cancelSecondNormal, cancelSecondPressed, kPopupCancelSecond},
        {(style & kPopupCancel) != 0, cancelNormal, cancelPressed, kPopupCancel},
    };
    for (const auto& button : buttons) {
        if (button.shown) dialog->addButton(frameSprite(button.normal), frameSprite(button.pressed), "", button.tag);
    }
    if (style & kPopupClose) dialog->addButtonClose(frameSprite(closeNormal), frameSprite(closePressed), "", kPopupClose);
}

PromotPlaza::PromotPlaza()
    : PromotBase("bg_status_frame.png", "btn_pub_ok_1.png", "btn_pub_ok_2.png", "btn_cancel_1.png",
                 "btn_cancel_2.png") {}

PromotGame::PromotGame()
    : PromotBase("bg_game_public_promt.png", "bg_game_public_ok_1.png", "bg_game_public_ok_2.png",
                 "bg_game_public_cancel_1.png", "bg_game_public_cancel_2.png") {}

void PromotGame::addButtons(Dialog* dialog, int style) const {
    PromotBase::addButtons(dialog, style);
    dialog->setButtonYShift(-20);
    dialog->setButtonInterval(30);
}

PromotPayment::PromotPayment()
    : PromotBase("bg_payment_promt.png", "bt_payment_promt_ok_1.png", "bt_payment_promt_ok_2.png",
                 "bt_payment_promt_cancel_1.png", "bt_payment_promt_cancel_2.png") {
    // Replaces the header's defaults of 120, white and no mask.
    contentNumber = 50;
    textColour = plat::Color3B(111, 44, 133);
    mask = true;
}

void PromotPayment::addButtons(Dialog* dialog, int style) const {
    PromotBase::addButtons(dialog, style);
    dialog->setButtonYShift(-26);
    dialog->setButtonInterval(70);
}
