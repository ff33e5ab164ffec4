/*
 * Keeps the logon screen's account, password and remember choice in the stored settings. Both
 * texts pass through an in-place cipher on the way in and the matching one on the way out, while
 * the choice is stored plainly.
 */
#include "plazz/LogonAccountStore.h"

#include <vector>

#include "util/StringCipher.h"
#include "util/UserDefault.h"

namespace logon_store {
namespace {

constexpr const char* kAccountGroup = "account";
constexpr const char* kLogonGroup = "logon_layer";
// Reading must use the mode that wrote the value, so the store and read functions share these
// constants.
constexpr int kAccountMode = 5;
constexpr int kPasswordMode = 0;

// Enciphered over the text's bytes; stored as a text up to the first zero byte.
std::string enciphered(const std::string& text, int mode) {
    std::vector<char> bytes(text.begin(), text.end());
    // The terminator ends the result and gives even an empty text a valid buffer; the length
    // passed to the cipher leaves it out.
    bytes.push_back('\0');
    EncryptA(bytes.data(), static_cast<int>(text.size()), mode);
    return std::string(bytes.data());
}

std::string deciphered(const std::string& text, int mode) {
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    DecryptA(bytes.data(), static_cast<int>(text.size()), mode);
    return std::string(bytes.data());
}

}  // namespace

void storeAccount(const std::string& account, const std::string& password) {
    UserDefault* store = UserDefault::getInstance();
    store->setStringForKey(kAccountGroup, "account", enciphered(account, kAccountMode));
    store->setStringForKey(kAccountGroup, "password", enciphered(password, kPasswordMode));
}

std::string storedAccount() {
    return deciphered(UserDefault::getInstance()->getStringForKey(kAccountGroup, "account"), kAccountMode);
}

std::string storedPassword() {
    return deciphered(UserDefault::getInstance()->getStringForKey(kAccountGroup, "password"), kPasswordMode);
}

void storeRememberPassword(bool remember) {
    UserDefault::getInstance()->setStringForKey(kLogonGroup, "record", remember ? "1" : "0");
}

// Any value other than "1" counts as not remembering.
bool rememberPassword() { return UserDefault::getInstance()->getStringForKey(kLogonGroup, "record") == "1"; }

bool isLettersAndDigits(const char* text, int length) {
    // A null text passes only as an empty one. A length of 0 gives true below as well, so callers
    // that need a non-empty account must check that themselves.
    if (text == nullptr) return length <= 0;
    for (int i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit) return false;
    }
    return true;
}

}  // namespace logon_store
