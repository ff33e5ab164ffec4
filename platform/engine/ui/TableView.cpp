/*
 * Keeps cells only for the slots that the scrolled view overlaps. reloadData asks the data source
 * for the sizes, turns them into running distances in m_starts and moves the container; each
 * scroll notification then recycles cells that left the view and shows those that entered. Layout,
 * hit tests and visibility all work with distances from the list's start, which distanceFromStart
 * derives from container points for each direction and fill order. Touches keep one retained cell
 * highlighted until it is released, dragged too far or recycled.
 */
#include "engine/ui/TableView.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace plat {

TableViewCell* TableViewCell::create() { return createNode<TableViewCell>(); }

TableView* TableView::create(TableViewDataSource* dataSource, const Size& viewSize) {
    TableView* table = createNode<TableView>();
    if (!table || !table->initWithViewSize(viewSize, nullptr)) return nullptr;
    table->m_direction = ScrollViewDirection::Vertical;
    table->m_dataSource = dataSource;
    return table;
}

TableView::~TableView() {
    // The free list and the touched cell hold references of their own. The cells in m_cellsUsed do
    // not: they belong to the container as its children.
    if (m_touchedCell) m_touchedCell->release();
    for (TableViewCell* cell : m_cellsFree) cell->release();
}

void TableView::setTableDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setDirection(ScrollViewDirection direction) {
    if (direction == m_direction) return;
    ScrollView::setDirection(direction);
    // Until that reload updateVisibleCells does nothing, because m_starts still holds distances
    // measured along the old direction.
    m_loaded = false;  // the next reload starts at the list's start
}

void TableView::setVerticalFillOrder(TableViewVerticalFillOrder order) {
    if (order == m_fillOrder) return;
    m_fillOrder = order;
    m_loaded = false;
}

// Container y grows upwards, so a top-down list measures from the top edge: with a content height
// of 200, y = 150 lies at distance 50.
float TableView::distanceFromStart(const Vec2& point) const {
    if (!isVertical()) return point.x;
    if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) return point.y;
    return contentSize().height - point.y;
}

Vec2 TableView::offsetFromIndex(unsigned idx) const {
    if (idx + 1 >= m_starts.size()) return Vec2();
    if (!isVertical()) return Vec2(m_starts[idx], 0);
    if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) return Vec2(0, m_starts[idx]);
    // The bottom edge of a top-down cell is its end distance, hence idx + 1. Heights 50, 70 and 80
    // give starts 0, 50, 120, 200, so cell 1 sits at y = 200 - 120 = 80 and reaches up to 150.
    return Vec2(0, contentSize().height - m_starts[idx + 1]);
}

int TableView::indexFromOffset(const Vec2& point) const {
    if (m_starts.size() < 2) return -1;
    const float d = distanceFromStart(point);
    if (d < 0 || d >= m_starts.back()) return -1;
    // A cell owns its start but not its end. With starts 0, 50, 120, 200, distance 49 gives cell 0
    // and 50 gives cell 1. A cell of zero length is never hit, since upper_bound passes over equal
    // starts.
    return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), d) - m_starts.begin()) - 1;
}

void TableView::updateCellPositions() {
    const unsigned count = m_dataSource ? m_dataSource->numberOfCells(this) : 0;
    m_starts.assign(1, 0.0f);
    m_starts.reserve(count + 1);
    for (unsigned i = 0; i < count; ++i) {
        const Size size = m_dataSource->cellSizeAtIndex(this, i);
        // Negative sizes count as zero so that m_starts never decreases, which the binary searches
        // over it rely on.
        m_starts.push_back(m_starts.back() + std::max(0.0f, isVertical() ? size.height : size.width));
    }
    const float total = m_starts.back();
    m_container->setContentSize(isVertical() ? Size(m_viewSize.width, total) : Size(total, m_viewSize.height));
}

Vec2 TableView::startOffset() const {
    if (!isVertical()) return Vec2();
    if (m_fillOrder == TableViewVerticalFillOrder::BottomUp) return Vec2();
    return Vec2(0, m_viewSize.height - contentSize().height);
}

void TableView::reloadData() {
    releaseTouchedCell();
    std::vector<TableViewCell*> shown;
    for (auto& entry : m_cellsUsed) shown.push_back(entry.second);
    // Goes through a copy because recycle erases from m_cellsUsed.
    for (TableViewCell* cell : shown) recycle(cell);

    // The view's start edge as a distance from the list's start, kept across the reload.
    const Vec2 before = contentOffset();
    // Read before updateCellPositions replaces the content size. Top-down with view height 100,
    // content 300 and offset -150, kept is 300 - (100 + 150) = 50; if the content grows to 500,
    // the new offset is (100 - 500) + 50 = -350, again 50 from the top.
    float kept = 0;
    if (m_loaded && !isVertical())
        kept = -before.x;
    else if (m_loaded && m_fillOrder == TableViewVerticalFillOrder::BottomUp)
        kept = -before.y;
    else if (m_loaded)
        kept = contentSize().height - (m_viewSize.height - before.y);
    updateCellPositions();
    Vec2 offset = startOffset();
    if (!isVertical())
        offset.x = -kept;
    else if (m_fillOrder == TableViewVerticalFillOrder::BottomUp)
        offset.y = -kept;
    else
        offset.y += kept;
    // Set before the move, because updateVisibleCells returns early while it is false.
    m_loaded = true;
    moveContainerTo(clampedOffset(offset));
}

TableViewCell* TableView::dequeueCell() {
    if (m_cellsFree.empty()) return nullptr;
    TableViewCell* cell = m_cellsFree.front();
    m_cellsFree.erase(m_cellsFree.begin());
    cell->autorelease();  // the free list's reference, handed to the caller
    return cell;
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    auto it = m_cellsUsed.find(idx);
    return it == m_cellsUsed.end() ? nullptr : it->second;
}

// The order matters. The delegate is told while the cell still has its index and parent, the map
// entry is erased by that index, so reset comes last, and the free list's reference is taken
// before removeChild drops the container's.
void TableView::recycle(TableViewCell* cell) {
    if (m_tableDelegate) m_tableDelegate->cellWillRecycle(this, cell);
    if (cell == m_touchedCell) releaseTouchedCell();
    m_cellsUsed.erase(cell->idx());
    cell->retain();
    m_cellsFree.push_back(cell);
    m_container->removeChild(cell, true);
    cell->reset();
}

void TableView::showCell(unsigned idx) {
    TableViewCell* cell = m_dataSource->cellAtIndex(this, idx);
    // The slot stays empty and is asked for again on the next update that finds it in view.
    if (!cell) {
        log("TableView: the data source gave no cell for index %u", idx);
        return;
    }
    cell->setIdx(idx);
    cell->setPosition(offsetFromIndex(idx));
    // A cell without a size of its own takes its slot's (taps and dumps find it by its box).
    if (cell->getContentSize() == Size()) {
        const float length = m_starts[idx + 1] - m_starts[idx];
        cell->setContentSize(isVertical() ? Size(m_viewSize.width, length) : Size(length, m_viewSize.height));
    }
    if (cell->getParent() != m_container) {
        if (cell->getParent()) cell->removeFromParent(false);
        m_container->addChild(cell);
    }
    m_cellsUsed[idx] = cell;
}

void TableView::updateVisibleCells() {
    if (!m_loaded || !m_dataSource || m_updating) return;
    // Guards against re-entry: a data source or delegate that scrolls the table from a callback
    // would otherwise change m_cellsUsed in the middle of this pass.
    m_updating = true;
    const unsigned count = static_cast<unsigned>(m_starts.size() - 1);
    // The view rectangle in container space, as distances along the list.
    const Vec2 offset = contentOffset();
    const Vec2 low(-offset.x, -offset.y);
    const Vec2 high(low.x + m_viewSize.width, low.y + m_viewSize.height);
    float from = distanceFromStart(low), to = distanceFromStart(high);
    if (from > to) std::swap(from, to);
    // This empty range stays when nothing is in view, so all used cells leave and the show loop
    // does not run.
    int first = 0, last = -1;
    if (count > 0 && to > 0 && from < m_starts.back()) {
        first = static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), std::max(from, 0.0f)) - m_starts.begin()) - 1;
        // lower_bound leaves out a cell that only touches the far edge. With starts 0, 50, 100,
        // 150, 200 and a view from 60 to 130, cells 1 and 2 are shown; with the view ending at
        // 100, only cell 1. A view reaching past the end, say to 250, gives 4, which the clamp
        // below brings back to 3.
        last = static_cast<int>(std::lower_bound(m_starts.begin(), m_starts.end(), to) - m_starts.begin()) - 1;
        first = std::clamp(first, 0, static_cast<int>(count) - 1);
        last = std::clamp(last, first, static_cast<int>(count) - 1);
    }
    std::vector<TableViewCell*> leaving;
    for (auto& entry : m_cellsUsed)
        if (static_cast<int>(entry.first) < first || static_cast<int>(entry.first) > last) leaving.push_back(entry.second);
    // Recycled before new cells are shown, so that dequeueCell can hand these same cells to the
    // data source.
    for (TableViewCell* cell : leaving) recycle(cell);
    for (int i = first; i <= last; ++i)
        if (!cellAtIndex(static_cast<unsigned>(i))) showCell(static_cast<unsigned>(i));
    m_updating = false;
}

void TableView::notifyScrolled() {
    updateVisibleCells();
    ScrollView::notifyScrolled();
}

void TableView::releaseTouchedCell() {
    if (!m_touchedCell) return;
    TableViewCell* cell = m_touchedCell;
    // Cleared before the delegate is called, so a nested call returns at once and does not release
    // twice. The reference held until the end keeps the cell alive during the callback.
    m_touchedCell = nullptr;
    if (m_tableDelegate) m_tableDelegate->cellUnhighlighted(this, cell);
    cell->release();
}

bool TableView::onTouchBegan(Touch* touch) {
    if (!ScrollView::onTouchBegan(touch)) return false;
    releaseTouchedCell();
    const int idx = indexFromOffset(m_container->convertToNodeSpace(touch->location()));
    if (TableViewCell* cell = idx < 0 ? nullptr : cellAtIndex(static_cast<unsigned>(idx))) {
        cell->retain();
        m_touchedCell = cell;
        if (m_tableDelegate) m_tableDelegate->cellHighlighted(this, cell);
    }
    return true;
}

void TableView::onTouchMoved(Touch* touch) {
    ScrollView::onTouchMoved(touch);
    // Ends the tap for good: with m_touchedCell null, onTouchEnded reports nothing even if the
    // finger comes back to the cell.
    if (m_touchedCell && touchTravel() >= kTouchSlop) releaseTouchedCell();
}

void TableView::onTouchEnded(Touch* touch) {
    if (m_touchedCell && isDragging()) {
        TableViewCell* cell = m_touchedCell;
        // releaseTouchedCell gives up the table's reference, and the cell is still needed for the
        // check and for cellTouched, whose handler may reload the table.
        cell->retain();
        releaseTouchedCell();
        const int idx = indexFromOffset(m_container->convertToNodeSpace(touch->location()));
        // The unhighlight callback may have recycled the cell, so its parent and index are checked
        // afresh.
        const bool onCell = cell->getParent() == m_container && idx >= 0 && static_cast<unsigned>(idx) == cell->idx();
        if (onCell && touchTravel() < kTouchSlop && m_tableDelegate) m_tableDelegate->cellTouched(this, cell);
        cell->release();
    }
    // Called last, after isDragging and touchTravel have been read for this touch.
    ScrollView::onTouchEnded(touch);
}

void TableView::onExit() {
    releaseTouchedCell();
    ScrollView::onExit();
}

void TableView::onTouchCancelled(Touch* touch) {
    releaseTouchedCell();
    ScrollView::onTouchCancelled(touch);
}

}  // namespace plat
