#pragma once
// StringData: the user-interface string table, read once from the resource "strings.plist"
// (a dictionary of key -> UTF-8 text).
#include <string>

#include "engine/services/PValue.h"

class StringData {
public:
    static StringData* shared();
    static void purge();

    // The text of the key; an unknown key gives the empty text (and a log line).
    std::string stringFromKey(const std::string& key) const;

private:
    StringData();
    plat::PValue::Dict m_strings;
};
