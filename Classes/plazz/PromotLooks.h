#pragma once
// The three looks of the message box: the images of its buttons, its background, the text's
// size and colour, whether it dims the screen, and how it puts its buttons on a dialog.
#include <memory>
#include <string>

#include "engine/base/Types.h"

class Dialog;

// Style bits of a message box (an int) and the tags of the buttons they add.
enum PopupStyle : int {
    kPopupOk = 0x01,         // also when no button bit is set
    kPopupCancel = 0x02,
    kPopupOkSecond = 0x04,   // a second OK-styled button
    kPopupCancelSecond = 0x08,
    kPopupClose = 0x10,      // the close button in the top right corner
    kPopupGameLook = 0x20,
    kPopupPaymentLook = 0x40,  // unless kPopupGameLook is set
};

class PromotBase {
public:
    virtual ~PromotBase() = default;
    // The buttons the style bits name, in the order 1, 4, 8, 2, close.
    virtual void addButtons(Dialog* dialog, int style) const;

    // The look the style bits choose.
    static std::unique_ptr<PromotBase> forStyle(int style);

    std::string okNormal, okPressed;
    std::string okSecondNormal, okSecondPressed;
    std::string cancelSecondNormal, cancelSecondPressed;
    std::string cancelNormal, cancelPressed;
    std::string closeNormal = "btn_pub_close_1.png", closePressed = "btn_pub_close_2.png";
    std::string background;
    int contentNumber = 120;  // handed to the dialog's content text, no effect on the layout
    int titleGap = 25;
    float fontSize = 30;
    plat::Color3B textColour{255, 255, 255};
    bool mask = false;

protected:
    PromotBase(std::string bg, std::string ok1, std::string ok2, std::string cancel1, std::string cancel2);
};

class PromotPlaza : public PromotBase {
public:
    PromotPlaza();
};

class PromotGame : public PromotBase {
public:
    PromotGame();
    void addButtons(Dialog* dialog, int style) const override;
};

class PromotPayment : public PromotBase {
public:
    PromotPayment();
    void addButtons(Dialog* dialog, int style) const override;
};
