#pragma once
// The kind IDs of the eight table games, as the logon server lists them in the game list and
// as the game key table ("gamekind.plist") names them. The client's server scene, the hall's
// table factory and the tests all use these names.
#include <cstdint>

enum GameKindID : uint16_t {
    KIND_BACCARAT = 1000,      // Baccarat (one table for the whole room)
    KIND_BACOW = 1003,         // hundred-player Niu Niu (one table for the whole room)
    KIND_FIGHT_LL = 2000,      // Fight the Landlord
    KIND_ZHAJINHUA = 2001,     // Zha Jin Hua
    KIND_DZ = 2002,            // Texas Hold'em
    KIND_COWCOW = 2003,        // Niu Niu
    KIND_HKFIVE = 2004,        // Hong Kong five-card stud
    KIND_TWOMJ = 2005,         // two-player Mahjong
};

// Every kind, in the order of the game key table.
constexpr GameKindID kAllGameKinds[] = {KIND_BACCARAT, KIND_BACOW,  KIND_FIGHT_LL, KIND_ZHAJINHUA,
                                        KIND_DZ,       KIND_COWCOW, KIND_HKFIVE,   KIND_TWOMJ};
