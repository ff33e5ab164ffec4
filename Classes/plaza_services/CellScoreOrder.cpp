#include "plaza_services/CellScoreOrder.h"

#include <algorithm>
#include <deque>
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

// How many marked positions lie in [from, to): a Fenwick tree over the positions.
class MarkedPositions {
public:
    explicit MarkedPositions(size_t size) : m_tree(size + 1, 0) {}

    void mark(size_t position) {
        for (size_t i = position + 1; i < m_tree.size(); i += i & (~i + 1)) ++m_tree[i];
    }

    uint32_t count(size_t from, size_t to) const { return to > from ? before(to) - before(from) : 0; }

private:
    uint32_t before(size_t position) const {
        uint32_t sum = 0;
        for (size_t i = position; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
        return sum;
    }

    std::vector<uint32_t> m_tree;
};

void turn(std::deque<uint32_t>& queue, uint32_t steps) {
    for (size_t r = steps % queue.size(); r > 0; --r) {
        queue.push_back(queue.front());
        queue.pop_front();
    }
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
    MarkedPositions smaller(n);  // the positions of every group already placed
    std::deque<uint32_t> run;
    for (size_t first = 0; first < n;) {
        size_t last = first;
        while (last + 1 < n && cellScores[byScore[last + 1]] == cellScores[byScore[first]]) ++last;
        run.clear();
        run.push_back(byScore[first]);
        for (size_t t = first + 1; t <= last; ++t) {
            turn(run, smaller.count(byScore[t - 1] + 1, byScore[t]));
            run.push_back(byScore[t]);
        }
        turn(run, smaller.count(byScore[last] + 1, n));
        order.insert(order.end(), run.begin(), run.end());
        for (size_t t = first; t <= last; ++t) smaller.mark(byScore[t]);
        first = last + 1;
    }
    return order;
}
