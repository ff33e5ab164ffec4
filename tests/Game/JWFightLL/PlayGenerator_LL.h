#pragma once
// Test and benchmark helpers for the Fight the Landlord rules: a deterministic random
// source, deals, and random plays of a chosen card type drawn from a pool of cards.
// Written from the rules of the game, independently of CGameLogic_LL.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace ll_test {

using Cards = std::vector<uint8_t>;

// Small deterministic generator (splitmix64), the same sequence on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}
    uint64_t next() {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    unsigned below(unsigned bound) { return bound == 0 ? 0 : unsigned(next() % bound); }

private:
    uint64_t m_state;
};

inline Cards fullDeck() {
    Cards deck;
    for (uint8_t suit = 0; suit < 4; ++suit)
        for (uint8_t face = 1; face <= 13; ++face) deck.push_back(uint8_t(suit << 4 | face));
    deck.push_back(0x4E);
    deck.push_back(0x4F);
    return deck;
}

inline void shuffle(Cards& cards, Rng& rng) {
    for (size_t i = cards.size(); i > 1; --i) std::swap(cards[i - 1], cards[rng.below(unsigned(i))]);
}

// Rank of a card: 3..13 faces, 14 ace, 15 two, 16 small joker, 17 big joker.
inline int rankOf(uint8_t card) {
    if (card == 0x4E) return 16;
    if (card == 0x4F) return 17;
    const int face = card & 0x0F;
    return face == 1 ? 14 : face == 2 ? 15 : face;
}

// The order the client holds cards in: rank descending, then card byte descending.
inline void sortDescending(Cards& cards) {
    std::sort(cards.begin(), cards.end(), [](uint8_t a, uint8_t b) {
        return rankOf(a) != rankOf(b) ? rankOf(a) > rankOf(b) : a > b;
    });
}

// Card type numbers of the game.
enum Type : uint8_t {
    kInvalid = 0, kSingle, kPair, kTriple, kTripleOne, kTriplePair, kStraight, kPairStraight,
    kFourTwo, kFourTwoPairs, kPlane, kLongPairStraight, kBomb, kRocket,
};

// Random play of `type` taken from `pool` (any order), sorted descending; empty when the
// pool holds none. The chosen cards are removed from the pool.
class PlayMaker {
public:
    PlayMaker(Cards& pool, Rng& rng) : m_pool(pool), m_rng(rng) {
        for (uint8_t card : pool) m_byRank[rankOf(card)].push_back(card);
        for (auto& cards : m_byRank) shuffle(cards, rng);
    }

    Cards make(uint8_t type) {
        Cards play;
        if (!build(type, play)) return {};
        return takeOut(play);
    }

    // A plane of `triples` triples; shape 0 bare, 1 one wing card per triple, 2 one pair
    // per triple.
    Cards makePlane(int triples, int shape) {
        Cards play;
        if (!buildPlane(triples, shape, play)) return {};
        return takeOut(play);
    }

private:
    Cards takeOut(Cards& play) {
        for (uint8_t card : play) {
            m_pool.erase(std::find(m_pool.begin(), m_pool.end(), card));
            Cards& same = m_byRank[rankOf(card)];
            same.erase(std::find(same.begin(), same.end(), card));
        }
        sortDescending(play);
        return play;
    }

    size_t held(int rank) const { return m_byRank[rank].size(); }

    // A random rank in [lo, hi] holding at least `need` cards, not in `exclude`; 0 if none.
    int pickRank(size_t need, int lo, int hi, const std::vector<int>& exclude = {}) {
        std::vector<int> ranks;
        for (int r = lo; r <= hi; ++r)
            if (held(r) >= need && std::find(exclude.begin(), exclude.end(), r) == exclude.end()) ranks.push_back(r);
        return ranks.empty() ? 0 : ranks[m_rng.below(unsigned(ranks.size()))];
    }

    void take(Cards& play, int rank, size_t count) {
        for (size_t i = 0; i < count; ++i) play.push_back(m_byRank[rank][i]);
    }

    // A random run of `length` consecutive ranks, top at most the ace, each held `need` times.
    int pickRunTop(int length, size_t need) {
        std::vector<int> tops;
        for (int top = 2 + length; top <= 14; ++top) {
            bool ok = true;
            for (int r = top - length + 1; r <= top && ok; ++r) ok = held(r) >= need;
            if (ok) tops.push_back(top);
        }
        return tops.empty() ? 0 : tops[m_rng.below(unsigned(tops.size()))];
    }

    bool build(uint8_t type, Cards& play) {
        switch (type) {
        case kSingle: {
            const int r = pickRank(1, 3, 17);
            if (!r) return false;
            take(play, r, 1);
            return true;
        }
        case kPair:
        case kTriple:
        case kBomb: {
            const size_t size = type == kPair ? 2 : type == kTriple ? 3 : 4;
            const int r = pickRank(size, 3, 15);
            if (!r) return false;
            take(play, r, size);
            return true;
        }
        case kRocket:
            if (!held(16) || !held(17)) return false;
            play = {0x4F, 0x4E};
            return true;
        case kTripleOne:
        case kTriplePair: {
            const int a = pickRank(3, 3, 15);
            if (!a) return false;
            const int b = pickRank(type == kTripleOne ? 1 : 2, 3, 17, {a});
            if (!b) return false;
            take(play, a, 3);
            take(play, b, type == kTripleOne ? 1 : 2);
            return true;
        }
        case kStraight:
        case kPairStraight:
        case kLongPairStraight: {
            const size_t need = type == kStraight ? 1 : 2;
            const int length = type == kStraight ? 5 + int(m_rng.below(8))
                             : type == kPairStraight ? 3 : 4 + int(m_rng.below(7));
            const int top = pickRunTop(length, need);
            if (!top) return false;
            for (int r = top - length + 1; r <= top; ++r) take(play, r, need);
            return true;
        }
        case kFourTwo: {
            const int a = pickRank(4, 3, 15);
            if (!a) return false;
            take(play, a, 4);
            Cards others;
            for (int r = 3; r <= 17; ++r)
                if (r != a) others.insert(others.end(), m_byRank[r].begin(), m_byRank[r].end());
            if (others.size() < 2) return false;
            shuffle(others, m_rng);
            play.push_back(others[0]);
            play.push_back(others[1]);
            return true;
        }
        case kFourTwoPairs: {
            const int a = pickRank(4, 3, 15);
            if (!a) return false;
            const int b = pickRank(2, 3, 15, {a});
            if (!b) return false;
            const int c = pickRank(2, 3, 15, {a, b});
            if (!c) return false;
            take(play, a, 4);
            take(play, b, 2);
            take(play, c, 2);
            return true;
        }
        case kPlane:
            return buildPlane(play);
        default:
            return false;
        }
    }

    bool buildPlane(Cards& play) {
        // At most 20 cards.
        const int shape = int(m_rng.below(3));
        const int maxTriples = shape == 0 ? 6 : shape == 1 ? 5 : 4;
        const int triples = 2 + int(m_rng.below(unsigned(maxTriples - 1)));
        return buildPlane(triples, shape, play);
    }

    bool buildPlane(int triples, int shape, Cards& play) {
        const int top = pickRunTop(triples, 3);
        if (!top) return false;
        std::vector<int> run;
        for (int r = top - triples + 1; r <= top; ++r) {
            run.push_back(r);
            take(play, r, 3);
        }
        if (shape == 1) {
            // Wing cards of ranks outside the run, at most two of one rank.
            Cards wings;
            for (int r = 3; r <= 17; ++r) {
                if (std::find(run.begin(), run.end(), r) != run.end()) continue;
                for (size_t i = 0; i < std::min<size_t>(2, held(r)); ++i) wings.push_back(m_byRank[r][i]);
            }
            if (wings.size() < size_t(triples)) return false;
            shuffle(wings, m_rng);
            play.insert(play.end(), wings.begin(), wings.begin() + triples);
        } else if (shape == 2) {
            std::vector<int> used = run;
            for (int i = 0; i < triples; ++i) {
                const int r = pickRank(2, 3, 15, used);
                if (!r) return false;
                used.push_back(r);
                take(play, r, 2);
            }
        }
        return true;
    }

    Cards& m_pool;
    Rng& m_rng;
    std::vector<uint8_t> m_byRank[18];
};

}  // namespace ll_test
