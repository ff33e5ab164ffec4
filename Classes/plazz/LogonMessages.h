#pragma once
// The logon screen's messages: the string table's text of a key in a message box titled by
// "system_tips_title", with one OK button and no callback.
#include <string>

std::string logonText(const char* key);
void showLogonMessage(const char* key);
