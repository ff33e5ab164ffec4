#pragma once
// The road of `make run`: from the logon screen through a registration, the logon, into a room
// and back. One table (Road.cpp); the mode and room-list screens and each game extend it there.
#include <string>
#include <vector>

#include "Steps.h"

namespace autopilot {

struct RoadOptions {
    // A demo account of the development hall (apps/devhall/README.md).
    std::string account = "demo01";
    std::string password = "123456";
    // The account registered once per run (letters and digits, 6 to 32 of them).
    std::string newAccount;
    std::string newPassword = "pw123456";
    // The kind of room to enter: 2000 Fight the Landlord; its key in the mode screen's
    // carousel (the game list of resources/gamekind.plist, from 0).
    unsigned kind = 2000;
    int gameKey = 2;  // -1: not in the game list
    // What the bank steps move in and out, as typed (coins); the demo account's bank password.
    int bankAmount = 10;
    std::string bankPassword = "123456";
};

// A fresh account name for this run ("auto" and digits of the given number).
std::string newAccountName(unsigned long seed);

// From the logon screen to the mode screen; from the mode screen round the hall and back to
// it; from the mode screen out to the logon screen. The main road is the three in a row.
std::vector<Step> logonRoad(const RoadOptions& options);
std::vector<Step> hallRound(const RoadOptions& options);
std::vector<Step> logoutRoad(const RoadOptions& options);
std::vector<Step> mainRoad(const RoadOptions& options);

}  // namespace autopilot
