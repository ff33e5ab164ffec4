#pragma once
// GameKindData: the local game key table. A game key (the index the mode screen uses) maps to
// the game's kind ID, the frame name of its room-list title and its display name, read from
// the resource "gamekind.plist" (an array of dictionaries with "kindID", "imgName" and
// "gameName"). Keys outside the table, and entries without a usable value, give 0 or an empty
// text.
//
// An engine reference-counted singleton: shared() loads the table on first use, purge()
// releases it. Main loop thread only.
#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/services/PValue.h"

class GameKindData : public plat::Ref {
public:
    static constexpr const char* kResourceName = "gamekind.plist";

    static GameKindData* shared();
    static void purge();

    uint16_t kindFromKey(const int& key) const;
    std::string imgFromKey(const int& key) const;
    std::string nameFromKey(const int& key) const;
    // Number of game keys in the table.
    size_t count() const { return m_Kinds.size(); }

private:
    GameKindData();
    ~GameKindData() override = default;
    const plat::PValue& entry(int key, const char* name) const;

    plat::PValue::Array m_Kinds;
};
