#pragma once
// The order of the rooms that are not trial rooms: by cell score, ascending, as left by an
// exchange sort over the rooms in server ID order (for each position i in turn, every later
// position j whose score is smaller than the one now at i is swapped into i). Equal scores
// are never swapped with each other but may trade places through a smaller one, so ties do
// not simply keep server ID order.
//
// Computed without the exchanges, in O(n log n): a stable sort groups the scores, and the
// order within a group depends only on how many smaller scores lie between its members
// (see the .cpp).
#include <cstdint>
#include <vector>

// Positions into cellScores (which are in server ID order), in display order.
std::vector<uint32_t> CellScoreOrder(const std::vector<int32_t>& cellScores);
