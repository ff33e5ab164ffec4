#pragma once
// The account and password the logon screen remembers, enciphered in the stored settings
// (group "account"), the remember-password choice (group "logon_layer"), and the account
// character check the logon and registration panels share. Main loop thread only.
#include <string>

namespace logon_store {

// Enciphers the account (mode 5) and the password (mode 0) over their bytes and stores them.
void storeAccount(const std::string& account, const std::string& password);
// The stored account and password, deciphered ("" when none is stored).
std::string storedAccount();
std::string storedPassword();

// The remember-password choice: "logon_layer"/"record" "1" or "0".
void storeRememberPassword(bool remember);
bool rememberPassword();

// True when each of the first length bytes is an ASCII letter or digit.
bool isLettersAndDigits(const char* text, int length);

}  // namespace logon_store
