/*
 * Creates an edit box with the settings shared by the logon and registration panels. Its
 * background is an empty nine-slice sprite, and the caller still has to add the box to a parent.
 */
#include "plazz/LogonEditBox.h"

#include <algorithm>

#include "engine/ui/EditBox.h"
#include "engine/ui/Scale9Sprite.h"
#include "game_base/StringData.h"

namespace {
constexpr int kBoxMaxLength = 16;
// A box 30 high caps the font at 21: a requested 24 is lowered, 18 stays.
constexpr float kFontPerHeight = 0.7f;
}

plat::EditBox* makeLogonEditBox(const plat::Size& size, float fontSize, const plat::Vec2& position,
                                const char* placeholderKey, const char* name) {
    plat::EditBox* box = plat::EditBox::create(size, plat::Scale9Sprite::create());
    box->setPosition(position);
    // The text is drawn inside the box: a size taller than the box would cut the letters.
    box->setFontSize(std::min(fontSize, size.height * kFontPerHeight));
    box->setMaxLength(kBoxMaxLength);
    box->setInputMode(plat::EditBoxInputMode::SingleLine);
    box->setReturnType(plat::KeyboardReturnType::Done);
    box->setPlaceHolder(StringData::shared()->stringFromKey(placeholderKey));
    box->setName(name);
    return box;
}
