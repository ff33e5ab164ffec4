#pragma once
// StringData: the user-interface string table, read once from the resource "strings.plist"
// (a dictionary of key -> UTF-8 text, in Chinese). With another language chosen before the
// first use, that language's table ("strings_<lang>.plist") is read over it: a key it lacks
// keeps the Chinese text.
#include <string>

#include "engine/services/PValue.h"

class StringData {
public:
    static StringData* shared();
    static void purge();

    // The language whose table the next shared() reads ("" or "zh": the Chinese table only).
    // A code other than letters, '-' and '_' (at most 8) is refused and changes nothing.
    static void setLanguage(const std::string& language);
    static const std::string& language();

    // The text of the key; an unknown key gives the empty text (and a log line).
    std::string stringFromKey(const std::string& key) const;

private:
    StringData();
    plat::PValue::Dict m_strings;
};
