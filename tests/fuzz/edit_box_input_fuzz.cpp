// Keyboard input into a focused edit box: any bytes (not only valid UTF-8), backspaces and
// returns, in every input mode, with and without a maximum length and hidden characters. None
// of it may crash; the box keeps its rules: typed text never exceeds the maximum length in code
// points, numeric text holds digits only, a hidden text shows one dot per code point.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/services/TextInput.h"
#include "engine/services/Touch.h"
#include "engine/services/TouchDispatcher.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TextMetrics.h"

namespace {

plat::EditBox* box() {
    static plat::EditBox* instance = [] {
        plat::setLogEcho(false);
        plat::GLView* view = plat::GLView::getInstance();
        view->setFrameSize(1440, 900);
        view->setDesignResolutionSize(1440, 900, plat::ResolutionPolicy::ExactFit);
        plat::Director::getInstance()->setOpenGLView(view);
        plat::Scene* scene = plat::Scene::create();
        plat::EditBox* edit = plat::EditBox::create(plat::Size(300, 50), nullptr);
        edit->setPosition(720, 450);
        edit->retain();
        scene->addChild(edit);
        plat::Director::getInstance()->runWithScene(scene);
        plat::Director::getInstance()->mainLoop(1.0f / 30);
        return edit;
    }();
    return instance;
}

void focus(plat::EditBox* edit) {
    if (edit->isEditing()) return;
    auto* touch = new plat::Touch(1, plat::Vec2(720, 450));
    plat::TouchDispatcher::getInstance()->dispatchBegan(touch);
    plat::TouchDispatcher::getInstance()->dispatchEnded(touch);
    touch->release();
}

void check(bool condition, const char* what) {
    if (!condition) {
        plat::log("edit box fuzz: %s", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    plat::EditBox* edit = box();
    const auto mode = static_cast<plat::EditBoxInputMode>(data[0] % 7);
    const int maxLength = data[1] % 24;  // 0: no limit
    const bool hidden = data[2] & 1;
    edit->setInputMode(mode);
    edit->setMaxLength(maxLength);
    edit->setInputFlag(hidden ? plat::EditBoxInputFlag::Password : plat::EditBoxInputFlag::Sensitive);
    edit->setText("");
    focus(edit);

    // 0x01 backspace, 0x02 return (the next text focuses again), other runs are typed text.
    plat::TextInputDispatcher* keyboard = plat::TextInputDispatcher::getInstance();
    std::string run;
    auto flush = [&] {
        if (!run.empty()) keyboard->insertText(run);
        run.clear();
    };
    for (size_t i = 3; i < size; ++i) {
        if (data[i] == 0x01) {
            flush();
            keyboard->deleteBackward();
        } else if (data[i] == 0x02) {
            flush();
            keyboard->pressReturn();
            focus(edit);
        } else {
            run += static_cast<char>(data[i]);
        }
    }
    flush();

    const std::string& text = edit->getText();
    const size_t points = plat::codePointCount(text);
    if (maxLength > 0) check(points <= static_cast<size_t>(maxLength), "longer than the maximum length");
    if (mode == plat::EditBoxInputMode::Numeric)
        for (char c : text) check(c >= '0' && c <= '9', "a numeric box holds a non-digit");
    if (hidden) check(plat::codePointCount(edit->textLabel()->getString()) == points, "dots do not match the text");
    return 0;
}
