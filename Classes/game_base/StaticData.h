#pragma once
// StaticData: the static configuration table read from the resource "static_data.plist",
// with typed getters by key.
#include <string>

#include "engine/base/Types.h"
#include "engine/services/PValue.h"

class StaticData {
public:
    static StaticData* shared();
    static void purge();

    std::string stringFromKey(const std::string& key) const;
    int intFromKey(const std::string& key) const;
    float floatFromKey(const std::string& key) const;
    bool booleanFromKey(const std::string& key) const;
    plat::Vec2 pointFromKey(const std::string& key) const;
    plat::Rect rectFromKey(const std::string& key) const;
    plat::Size sizeFromKey(const std::string& key) const;
    // The text read as a hexadecimal number ("ff8800" -> 0xff8800).
    unsigned colorFromKey(const std::string& key) const;
    plat::PValue::Array arrayFromKey(const std::string& key) const;

private:
    StaticData();
    const plat::PValue& value(const std::string& key) const;
    plat::PValue::Dict m_data;
};
