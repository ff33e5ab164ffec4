#pragma once
// The moves the Landlord table makes for a chair: a bot's call by the strength of its hand,
// and the play of a bot or of a chair in trustee, found by the rules' play search. Pure
// functions over card lists, any thread.
#include <cstdint>
#include <vector>

namespace devhall {

// The score a bot calls with these cards (17 of them) when the highest call so far is
// `highest`: 0 (not calling) or a score above it, 1..3.
uint8_t landlordBotCall(const uint8_t cards[], uint8_t count, uint8_t highest);

// The lowest play of the hand that beats the turn (turnCount 0: a free lead, the lowest
// group), or nothing (a pass; never on a free lead). keepBombs: a bomb or the rocket is
// played only when it empties the hand (a free lead then takes the lowest other group).
std::vector<uint8_t> landlordLowestPlay(const uint8_t hand[], uint8_t handCount, const uint8_t turn[],
                                        uint8_t turnCount, bool keepBombs);

}  // namespace devhall
