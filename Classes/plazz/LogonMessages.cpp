/*
 * Looks up string-table texts by key and shows them in a popup under one common title.
 */
#include "plazz/LogonMessages.h"

#include "game_base/StringData.h"
#include "plazz/Popup.h"

std::string logonText(const char* key) { return StringData::shared()->stringFromKey(key); }

void showLogonMessage(const char* key) { popup(logonText("system_tips_title"), logonText(key), 0); }
