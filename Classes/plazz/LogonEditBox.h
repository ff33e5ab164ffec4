#pragma once
// The edit boxes of the logon and registration panels: single-line input, "done" return key,
// at most 16 characters, a placeholder from the string table and a stable name.
#include "engine/base/Types.h"

namespace plat {
class EditBox;
}

plat::EditBox* makeLogonEditBox(const plat::Size& size, float fontSize, const plat::Vec2& position,
                                const char* placeholderKey, const char* name);
