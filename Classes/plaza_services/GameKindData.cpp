/*
 * Loads the game key table once, when the instance is built, and answers lookups by index from
 * memory. The three lookups go through entry() and then check the value's type, so a bad key and a
 * badly typed value end in the same default.
 */
#include "plaza_services/GameKindData.h"

#include "engine/base/Log.h"
#include "engine/services/FileUtils.h"

namespace {
GameKindData* s_gameKindData = nullptr;
// Stands in for a missing entry, so that entry() can return a reference for a key outside the
// table.
const plat::PValue kNone;
}  // namespace

GameKindData* GameKindData::shared() {
    if (!s_gameKindData) s_gameKindData = new GameKindData;
    return s_gameKindData;
}

void GameKindData::purge() {
    if (s_gameKindData) s_gameKindData->release();
    s_gameKindData = nullptr;
}

GameKindData::GameKindData() : m_Kinds(plat::FileUtils::getInstance()->loadArray(kResourceName)) {
    if (m_Kinds.empty()) plat::log("GameKindData: no game keys in %s", kResourceName);
}

const plat::PValue& GameKindData::entry(int key, const char* name) const {
    if (key < 0 || static_cast<size_t>(key) >= m_Kinds.size()) return kNone;
    return m_Kinds[static_cast<size_t>(key)][name];
}

uint16_t GameKindData::kindFromKey(const int& key) const {
    const plat::PValue& kind = entry(key, "kindID");
    if (kind.type() != plat::PValue::Type::Int) return 0;
    const int64_t value = kind.asInt();
    // The range is checked before the cast, which would otherwise wrap: 66536 would become 1000, a
    // valid kind.
    return value >= 0 && value <= 0xFFFF ? static_cast<uint16_t>(value) : 0;
}

std::string GameKindData::imgFromKey(const int& key) const {
    const plat::PValue& img = entry(key, "imgName");
    return img.isString() ? img.asString() : std::string();
}

std::string GameKindData::nameFromKey(const int& key) const {
    const plat::PValue& name = entry(key, "gameName");
    return name.isString() ? name.asString() : std::string();
}
