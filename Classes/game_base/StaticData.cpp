/*
 * Loads a property list once and answers typed lookups from memory. The getters all go through
 * value(), either directly or by way of stringFromKey, so a missing key is handled in one place.
 * Numbers and flags may be stored as text or as native values, and the getters accept both.
 */
#include "game_base/StaticData.h"

#include <cstdlib>
#include <memory>

#include "engine/services/FileUtils.h"

namespace {
std::unique_ptr<StaticData> s_static;
// value() returns a reference, so the result for a missing key needs an object that outlives the
// call.
const plat::PValue kNone;
}

StaticData* StaticData::shared() {
    if (!s_static) s_static.reset(new StaticData);
    return s_static.get();
}

// The next shared() reads the file again; references obtained from value() end with the old table.
void StaticData::purge() { s_static.reset(); }

StaticData::StaticData() : m_data(plat::FileUtils::getInstance()->loadDictionary("static_data.plist")) {}

const plat::PValue& StaticData::value(const std::string& key) const {
    auto it = m_data.find(key);
    return it == m_data.end() ? kNone : it->second;
}

std::string StaticData::stringFromKey(const std::string& key) const { return value(key).asString(); }

int StaticData::intFromKey(const std::string& key) const {
    const plat::PValue& v = value(key);
    // Text is read up to the first character that is not part of the number: "12px" gives 12, and
    // text without a leading number gives 0.
    return v.isString() ? std::atoi(v.asString().c_str()) : static_cast<int>(v.asInt());
}

float StaticData::floatFromKey(const std::string& key) const {
    const plat::PValue& v = value(key);
    return v.isString() ? std::strtof(v.asString().c_str(), nullptr) : static_cast<float>(v.asReal());
}

bool StaticData::booleanFromKey(const std::string& key) const {
    const plat::PValue& v = value(key);
    // The comparison is exact, so "TRUE" or "yes" counts as false.
    if (v.isString()) return v.asString() == "true" || v.asString() == "1";
    return v.asBool();
}

plat::Vec2 StaticData::pointFromKey(const std::string& key) const { return plat::pointFromString(stringFromKey(key)); }
plat::Rect StaticData::rectFromKey(const std::string& key) const { return plat::rectFromString(stringFromKey(key)); }
plat::Size StaticData::sizeFromKey(const std::string& key) const { return plat::sizeFromString(stringFromKey(key)); }

unsigned StaticData::colorFromKey(const std::string& key) const {
    // Text that does not start with a hexadecimal number gives 0; a leading "0x" is accepted.
    return static_cast<unsigned>(std::strtoul(stringFromKey(key).c_str(), nullptr, 16));
}

plat::PValue::Array StaticData::arrayFromKey(const std::string& key) const {
    const plat::PValue& v = value(key);
    // A value of another type gives an empty array, so callers can loop over the result without
    // checking.
    return v.isArray() ? v.asArray() : plat::PValue::Array{};
}
