#include "game_base/StringData.h"

#include <memory>

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {
std::unique_ptr<StringData> s_strings;
}

StringData* StringData::shared() {
    if (!s_strings) s_strings.reset(new StringData);
    return s_strings.get();
}

void StringData::purge() { s_strings.reset(); }

StringData::StringData() : m_strings(plat::FileUtils::getInstance()->loadDictionary("strings.plist")) {
    if (m_strings.empty()) plat::log("StringData: strings.plist is missing or empty");
}

std::string StringData::stringFromKey(const std::string& key) const {
    auto it = m_strings.find(key);
    if (it == m_strings.end() || !it->second.isString()) {
        plat::log("StringData::stringFromKey no text for key %s", key.c_str());
        return "";
    }
    return it->second.asString();
}
