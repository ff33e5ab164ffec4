#pragma once
// The soak: the hall round of the road (from the mode screen back to it) walked again and
// again, with the engine's live figures read after each round. The first round fills the
// caches; every later round must end with no more nodes, textures, notification observers
// and scenes on the stack than the first left, or the soak fails at that round.
#include <cstdio>
#include <string>
#include <vector>

#include "Steps.h"

namespace autopilot {

struct SoakResult {
    bool succeeded = false;
    int failedRound = 0;  // 1-based; 0 when every round passed
    std::string reason;
    std::vector<EngineFigures> figures;  // after each round walked
};

// Walks round `rounds` times, each followed by a settle of a few frames.
SoakResult soak(const std::vector<Step>& round, int rounds, AutopilotDriver& driver, std::FILE* log);

// The first figure of `now` above `first` ("nodes 812 > 790"), or "" when none is.
std::string growth(const EngineFigures& first, const EngineFigures& now);

}  // namespace autopilot
