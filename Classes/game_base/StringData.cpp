/*
 * Merges the base string table with an optional translation and serves texts by key from the
 * result. The language is read only while the instance is being built, so setLanguage has to run
 * before the first shared(), or be followed by purge() to take effect.
 */
#include "game_base/StringData.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {
std::unique_ptr<StringData> s_strings;
// Kept outside the instance, so the chosen language survives purge().
std::string s_language;

bool isBaseLanguage(const std::string& language) { return language.empty() || language == "zh"; }

// A language code names a resource file: letters, '-' and '_' only, so that it cannot lead
// elsewhere in the resource tree.
bool isLanguageCode(const std::string& language) {
    // The empty code passes both checks, which lets setLanguage return to the base table.
    if (language.size() > 8) return false;
    for (char c : language) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_')) return false;
    }
    return true;
}
}  // namespace

StringData* StringData::shared() {
    if (!s_strings) s_strings.reset(new StringData);
    return s_strings.get();
}

void StringData::purge() { s_strings.reset(); }

void StringData::setLanguage(const std::string& language) {
    if (!isLanguageCode(language)) {
        plat::log("StringData: language code refused");
        return;
    }
    s_language = language;
}

const std::string& StringData::language() { return s_language; }

StringData::StringData() : m_strings(plat::FileUtils::getInstance()->loadDictionary("strings.plist")) {
    if (m_strings.empty()) plat::log("StringData: strings.plist is missing or empty");
    if (isBaseLanguage(s_language)) return;
    const std::string file = "strings_" + s_language + ".plist";
    plat::PValue::Dict translated = plat::FileUtils::getInstance()->loadDictionary(file);
    if (translated.empty()) plat::log("StringData: %s is missing or empty", file.c_str());
    for (auto& entry : translated) {
        // Overwriting entry by entry leaves untranslated keys with their base text, and a
        // translated value that is not text cannot displace a usable one. The move is fine because
        // the translated table is discarded afterwards.
        if (entry.second.isString()) m_strings[entry.first] = std::move(entry.second);
    }
}

std::string StringData::stringFromKey(const std::string& key) const {
    auto it = m_strings.find(key);
    // An entry of another type is treated like a missing key, so both cases leave a log line.
    if (it == m_strings.end() || !it->second.isString()) {
        plat::log("StringData::stringFromKey no text for key %s", key.c_str());
        return "";
    }
    return it->second.asString();
}
