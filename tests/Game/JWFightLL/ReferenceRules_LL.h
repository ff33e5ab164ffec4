#pragma once
// A second classification of plays, written from the rules of the game by rank counts
// (independently of CGameLogic_LL's sorted analysis), for the tests.
#include "tests/Game/JWFightLL/PlayGenerator_LL.h"

#include <algorithm>
#include <cstdint>

namespace ll_test {

// Independent classification from the rank counts of a play.
inline uint8_t referenceType(const int count[18], int n, bool rocketOrder) {
    if (n == 0) return kInvalid;
    if (n == 1) return kSingle;
    // Per group size (1..4): how many ranks, the lowest and the highest.
    int groups[5] = {}, lowest[5] = {99, 99, 99, 99, 99}, highest[5] = {};
    for (int r = 3; r <= 17; ++r) {
        const int k = count[r];
        if (k == 0) continue;
        ++groups[k];
        lowest[k] = std::min(lowest[k], r);
        highest[k] = std::max(highest[k], r);
    }
    if (n == 2) {
        if (count[16] == 1 && count[17] == 1) return rocketOrder ? kRocket : kInvalid;
        return groups[2] == 1 ? kPair : kInvalid;
    }
    // Distinct ranks are consecutive when they span exactly their number.
    const auto runUpToAce = [&](int size) {
        return groups[size] > 0 && highest[size] - lowest[size] + 1 == groups[size] && highest[size] <= 14;
    };
    if (groups[4] > 0) {
        if (groups[4] > 1) return kInvalid;
        if (n == 4) return kBomb;
        if (n == 6) return kFourTwo;
        if (n == 8 && groups[2] == 2) return kFourTwoPairs;
        return kInvalid;
    }
    const int k = groups[3];
    if (k == 1) {
        if (n == 3) return kTriple;
        if (n == 4) return kTripleOne;
        if (n == 5 && groups[2] == 1) return kTriplePair;
        return kInvalid;
    }
    if (k >= 2) {
        if (!runUpToAce(3)) return kInvalid;
        const int wings = n - 3 * k;
        if (wings == 0 || wings == k) return kPlane;
        if (wings == 2 * k && groups[2] == k) return kPlane;
        return kInvalid;
    }
    if (groups[2] >= 3) {
        if (groups[1] > 0 || !runUpToAce(2)) return kInvalid;
        return n == 6 ? kPairStraight : kLongPairStraight;
    }
    if (groups[1] == n && n >= 5 && runUpToAce(1)) return kStraight;
    return kInvalid;
}

inline uint8_t referenceType(const Cards& cards) {
    int count[18] = {};
    for (uint8_t card : cards) ++count[rankOf(card)];
    const bool rocketOrder = cards.size() != 2 || (cards[0] == 0x4F && cards[1] == 0x4E);
    return referenceType(count, int(cards.size()), rocketOrder);
}

}  // namespace ll_test
