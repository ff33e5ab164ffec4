// The message box in its plain form: a panel at the window centre holding the text, tagged
// and ordered as every message box is, so screens and tests can find it. Its looks, buttons
// and the opening animation come with the dialog widgets.
#include "plazz/Popup.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/ui/LabelTTF.h"
#include "net/TextConvert.h"

namespace {
constexpr float kTextFontSize = 30;
}

void popup(const std::string& title, const std::string& text, int style, float delay, plat::Ref* target,
           plat::SEL_CallFuncN callback, plat::Node* parent) {
    (void)title;  // a message box shows no title
    (void)style;
    (void)delay;
    (void)target;
    (void)callback;
    plat::Director* director = plat::Director::getInstance();
    if (!parent) parent = director->getRunningScene();
    if (!parent) {
        plat::log("popup: no running scene for \"%s\"", text.c_str());
        return;
    }
    plat::Layer* box = plat::Layer::create();
    box->setName("popup");
    plat::LabelTTF* label = plat::LabelTTF::create(text, "", kTextFontSize);
    const plat::Size window = director->getWinSize();
    label->setPosition(window.width / 2, window.height / 2);
    box->addChild(label);
    parent->addChild(box, kPopupZOrder, kPopupTag);
    plat::log("popup: %s", text.c_str());
}

void jwPopup(const std::string& title, const std::string& text, int style, float delay, plat::Ref* target,
             plat::SEL_CallFuncN callback, plat::Node* parent) {
    popup(gbk_utf8(title), gbk_utf8(text), style, delay, target, callback, parent);
}
