/*
 * Builds a message box from the look that the style bits choose, fills it with text, callback and
 * buttons, shows it modally and lets it grow in. When there is no scene to stand in, no background
 * frame or no dialog, it returns without showing anything, and the callback is never handed on.
 */
#include "plazz/Popup.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/InstantActions.h"
#include "engine/core/IntervalActions.h"
#include "engine/services/SpriteFrameCache.h"
#include "net/TextConvert.h"
#include "plazz/PromotLooks.h"

namespace {
const plat::Size kBoxSize(611, 364);

// Keeps the box hidden at scale 0 for the delay, then overshoots to 1.05, dips to 0.95 and settles
// at 1.0, which takes 0.22 seconds after the delay. The nullptr ends the variadic action list.
void runOpening(Dialog* box, float delay) {
    box->setScale(0);
    box->setVisible(false);
    box->runAction(plat::Sequence::create(plat::DelayTime::create(delay), plat::Show::create(),
                                          plat::ScaleTo::create(0.06f, 1.05f), plat::ScaleTo::create(0.08f, 0.95f),
                                          plat::ScaleTo::create(0.08f, 1.0f), nullptr));
}
}  // namespace

void popup(const std::string& title, const std::string& text, int style, float delay, plat::Ref* target,
           plat::SEL_CallFuncN callback, plat::Node* parent) {
    (void)title;  // a message box shows no title
    plat::Director* director = plat::Director::getInstance();
    // A running scene is needed only as the fallback parent; with an explicit parent the box can
    // be built without one.
    if (!parent && !director->getRunningScene()) {
        plat::log("popup: no running scene for \"%s\"", text.c_str());
        return;
    }
    const std::unique_ptr<PromotBase> look = PromotBase::forStyle(style);
    plat::SpriteFrameCache* frames = plat::SpriteFrameCache::getInstance();
    // The frame file is loaded before the lookup below, which finds only frames already in the
    // cache.
    frames->addSpriteFramesWithFile(kPopupFrames);
    plat::SpriteFrame* frame = frames->spriteFrameByName(look->background);
    if (!frame) {
        plat::log("popup: no frame \"%s\" for \"%s\"", look->background.c_str(), text.c_str());
        return;
    }
    const plat::Size frameSize = frame->rect().size;
    Dialog* box = Dialog::create(frame, plat::Rect(50, 25, frameSize.width - 50, frameSize.height - 50));
    if (!box) return;
    box->setContentSize(kBoxSize);
    box->setContentText(text, look->contentNumber, look->titleGap, look->fontSize, look->textColour, "");
    box->setCallbackFunc(target, callback);
    const plat::Size window = director->getWinSize();
    box->setPosition(window.width / 2, window.height / 2);
    look->addButtons(box, style);
    box->doModal(parent, look->mask);
    runOpening(box, delay);
    plat::log("popup: %s", text.c_str());
}

void jwPopup(const std::string& title, const std::string& text, int style, float delay, plat::Ref* target,
             plat::SEL_CallFuncN callback, plat::Node* parent) {
    // Both strings are converted here, so popup and its log lines handle UTF-8 only.
    popup(gbk_utf8(title), gbk_utf8(text), style, delay, target, callback, parent);
}
