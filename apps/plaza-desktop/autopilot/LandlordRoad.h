#pragma once
// The autopilot's road at a Fight the Landlord table (kind 2000): whole hands played by tapping
// the table's buttons as a person would, the continue after the game end, and the way out.
#include <string>
#include <vector>

#include "Steps.h"

namespace autopilot {

// How the autopilot plays a hand: the calling button it taps (1..3, 0 not calling) and
// whether it doubles when asked.
struct LandlordHandPlan {
    int call = 3;
    bool doubles = true;
};

// Plays one hand at the table until the game end shows the continue button: calls or passes,
// doubles or not, and on each of its turns taps the hint, then the play button (the hint passes
// by itself when nothing beats the table; the cannot-beat button is tapped as it comes). A
// picture of the deal, the calling, the doubling, the first play, a bomb if one comes and the
// game end, each named after the hand.
Step playLandlordHand(std::string title, LandlordHandPlan plan, double limitSeconds);

// From a seat at the table: two hands (calling in the first, passing in the second), the
// continue between them, and leaving through the result's exit button.
std::vector<Step> landlordRoad();

}  // namespace autopilot
