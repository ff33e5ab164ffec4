/*
 * Keeps settings as text in the engine's SettingsStore, under keys built by keyOf. The setters
 * format their value and end in setValueForKey, which writes and flushes. The float and double
 * getters fetch text and parse it here, while the integer and flag getters leave the reading to
 * the store. The object itself holds no settings, so destroying and recreating it loses none.
 */
#include "util/UserDefault.h"

#include <cstdio>

#include "engine/services/SettingsStore.h"

namespace {

// Made on the first getInstance and null again after destroyInstance, so a later getInstance makes
// a new object; pointers kept from before the destruction are then invalid.
UserDefault* s_instance = nullptr;

plat::SettingsStore& store() { return *plat::SettingsStore::getInstance(); }

std::string printed(const char* format, double value) {
    // Room for the longest "%f" text of a finite double: a sign, 309 digits, the point and 6
    // decimals make 317 characters.
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string printedInt(int value) {
    // The longest int text, "-2147483648", takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

// The "%f" reading of a stored number; the fallback when the text is not one.
float parsedFloat(const std::string& text, float fallback) {
    float value = 0;
    // sscanf accepts a number at the start and ignores what follows, so "12abc" gives 12; the
    // fallback applies only when no number can be read there.
    return std::sscanf(text.c_str(), "%f", &value) == 1 ? value : fallback;
}

}  // namespace

UserDefault* UserDefault::getInstance() {
    if (s_instance == nullptr) s_instance = new UserDefault;
    return s_instance;
}

void UserDefault::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

void UserDefault::setValueForKey(const std::string& group, const std::string& name, const std::string& text) {
    store().setString(keyOf(group, name), text);
    store().flush();
}

void UserDefault::setStringForKey(const std::string& group, const std::string& name, const std::string& text) {
    setValueForKey(group, name, text);
}

std::string UserDefault::getStringForKey(const std::string& group, const std::string& name,
                                         const std::string& fallback) {
    return store().getString(keyOf(group, name), fallback);
}

std::string UserDefault::getStringForKey(const std::string& group, const std::string& name) {
    return getStringForKey(group, name, "");
}

void UserDefault::setFloatForKey(const std::string& group, const std::string& name, float value) {
    setValueForKey(group, name, printed("%f", value));
}

void UserDefault::setDoubleForKey(const std::string& group, const std::string& name, double value) {
    // "%f" keeps six decimals, so 0.0000001 is stored as "0.000000" and reads back as 0.
    setValueForKey(group, name, printed("%f", value));
}

float UserDefault::getFloatForKey(const std::string& group, const std::string& name, float fallback) {
    // The fallback takes the same trip through text as a stored value, so a missing key gives just
    // what storing that fallback would have given: 0.12345678 becomes "0.123457".
    const std::string fallbackText = printed("%f", fallback);
    return parsedFloat(getStringForKey(group, name, fallbackText), parsedFloat(fallbackText, fallback));
}

float UserDefault::getFloatForKey(const std::string& group, const std::string& name) {
    return getFloatForKey(group, name, 0.0f);
}

double UserDefault::getDoubleForKey(const std::string& group, const std::string& name, double fallback) {
    const std::string fallbackText = printed("%f", fallback);
    // Even the fallback is narrowed to float: 0.1 comes back as about 0.1000000015, so callers
    // must not compare the result exactly with the double they passed.
    const float parsedFallback = parsedFloat(fallbackText, static_cast<float>(fallback));
    return parsedFloat(getStringForKey(group, name, fallbackText), parsedFallback);
}

double UserDefault::getDoubleForKey(const std::string& group, const std::string& name) {
    return getDoubleForKey(group, name, 0.0);
}

void UserDefault::setIntegerForKey(const std::string& group, const std::string& name, int value) {
    setValueForKey(group, name, printedInt(value));
}

void UserDefault::setBoolForKey(const std::string& group, const std::string& name, bool flag) {
    setValueForKey(group, name, printedInt(flag ? 1 : 0));
}

int UserDefault::getIntegerForKey(const std::string& group, const std::string& name, int fallback) {
    return store().getInt(keyOf(group, name), fallback);
}

int UserDefault::getIntegerForKey(const std::string& group, const std::string& name) {
    return getIntegerForKey(group, name, 0);
}

bool UserDefault::getBoolForKey(const std::string& group, const std::string& name, bool fallback) {
    return store().getBool(keyOf(group, name), fallback);
}

bool UserDefault::getBoolForKey(const std::string& group, const std::string& name) {
    return getBoolForKey(group, name, false);
}
