#pragma once
// The autopilot at the two-player Mahjong table (kind 2005): the dice, the deal, whole hands
// played as a person taps them, a second hand, and the way back to the room list.
#include <vector>

#include "Steps.h"

namespace autopilot {

// Plays one hand until the settlement's again button shows: taps win, kong and pung when
// offered, declares ready when offered (touching a raised ready discard), gives up a chow,
// and on its own turn discards by double-tapping the tile that stands last in the hand (the
// tile just drawn, else the lowest). Pictures of the first claim and the first ready.
Step playMahjongHand(std::string title, double limitSeconds);

// The steps from a seat at the Mahjong table back to the room list.
std::vector<Step> mahjongTable();

}  // namespace autopilot
