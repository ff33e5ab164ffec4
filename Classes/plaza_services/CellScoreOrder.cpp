#include "plaza_services/CellScoreOrder.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

// Why the counts suffice. Take the group of score v. Larger scores never decide whether an
// entry of score <= v is swapped, so restricted to the entries <= v the exchange sort runs
// as on that subsequence alone. There, a pass that starts with a smaller entry leaves the
// v entries in place; a pass that starts with a run of v entries swaps the first of them
// past the rest of the run into the slot of the first smaller entry after it, which the
// pass then removes. So the run turns like a queue by one for every smaller entry it
// meets, and takes in the next run of v entries when the smaller entries between them are
// used up.

namespace {

// Counts over positions 0..size-1: a Fenwick tree.
class PositionCounts {
public:
    explicit PositionCounts(size_t size) : m_tree(size + 1, 0) {}

    // Every position counted once.
    static PositionCounts Ones(size_t size) {
        PositionCounts counts(size);
        for (size_t i = 1; i <= size; ++i) counts.m_tree[i] = static_cast<int32_t>(i & (~i + 1));
        return counts;
    }

    void add(size_t position, int32_t delta) {
        for (size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1)) m_tree[i] += delta;
    }

    // The sum over [from, to).
    uint32_t count(size_t from, size_t to) const {
        return to > from ? static_cast<uint32_t>(before(to) - before(from)) : 0;
    }

    // The position holding the k-th count (from 0), all counts being 0 or 1.
    size_t findCounted(uint32_t k) const {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size()) step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < m_tree.size() && static_cast<uint32_t>(m_tree[position + step]) <= k) {
                position += step;
                k -= static_cast<uint32_t>(m_tree[position]);
            }
        }
        return position;
    }

private:
    int32_t before(size_t position) const {
        int32_t sum = 0;
        for (size_t i = position; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
        return sum;
    }

    std::vector<int32_t> m_tree;
};

// Appends the members of one group (positions, ascending) in the order the turning leaves
// them: turns[t] smaller scores lie before member t (after member t - 1; turns[0] unused),
// turns[g] after the last. The queue is kept as a circle in an array whose front is at
// index `front`; pushing to its back is an insertion at index `front`. The insertion
// indices follow from the turns alone, and are placed afterwards from the last insertion
// to the first, each in the free slot of its index.
void appendTurnedGroup(const uint32_t* members, const std::vector<uint32_t>& turns, std::vector<uint32_t>& order) {
    const size_t g = turns.size() - 1;
    // No smaller score among or after the members (a lone member above all): nothing turns.
    if (std::all_of(turns.begin() + 1, turns.end(), [](uint32_t t) { return t == 0; }) || g == 1) {
        order.insert(order.end(), members, members + g);
        return;
    }
    std::vector<uint32_t> insertedAt(g, 0);
    size_t front = 0;
    for (size_t t = 1; t < g; ++t) {
        front = (front + turns[t]) % t;
        insertedAt[t] = static_cast<uint32_t>(front);
        ++front;
    }
    front = (front + turns[g]) % g;

    std::vector<uint32_t> circle(g);
    PositionCounts free = PositionCounts::Ones(g);
    for (size_t t = g; t-- > 0;) {
        const size_t slot = free.findCounted(insertedAt[t]);
        circle[slot] = members[t];
        free.add(slot, -1);
    }
    order.insert(order.end(), circle.begin() + static_cast<std::ptrdiff_t>(front), circle.end());
    order.insert(order.end(), circle.begin(), circle.begin() + static_cast<std::ptrdiff_t>(front));
}

}  // namespace

std::vector<uint32_t> CellScoreOrder(const std::vector<int32_t>& cellScores) {
    const size_t n = cellScores.size();
    std::vector<uint32_t> byScore(n);
    std::iota(byScore.begin(), byScore.end(), 0u);
    std::stable_sort(byScore.begin(), byScore.end(),
                     [&](uint32_t a, uint32_t b) { return cellScores[a] < cellScores[b]; });

    std::vector<uint32_t> order;
    order.reserve(n);
    PositionCounts smaller(n);  // the positions of every group already placed
    std::vector<uint32_t> turns;
    for (size_t first = 0; first < n;) {
        size_t last = first;
        while (last + 1 < n && cellScores[byScore[last + 1]] == cellScores[byScore[first]]) ++last;
        turns.assign(1, 0);
        for (size_t t = first + 1; t <= last; ++t) turns.push_back(smaller.count(byScore[t - 1] + 1, byScore[t]));
        turns.push_back(smaller.count(byScore[last] + 1, n));
        appendTurnedGroup(&byScore[first], turns, order);
        for (size_t t = first; t <= last; ++t) smaller.add(byScore[t], 1);
        first = last + 1;
    }
    return order;
}
