#pragma once
// A table view: a scroll view whose content is a row (horizontal) or column (vertical) of cells
// made on demand by a data source. Main loop thread only.
//
// Only the cells that the view shows are alive in the container: a cell scrolled out is taken
// off the container and kept as free; dataSource->cellAtIndex asks dequeueCell() for a free
// cell before it makes a new one, so a list of any length keeps about one view of cells. A
// reused cell keeps its children (the data source decides what to remove). A cell without a
// content size of its own takes the size of its slot.
//
// Cell order: horizontally, cell 0 is at the left and the indices grow to the right. Vertically,
// the default fill order is top-down: cell 0 at the top, indices growing downwards (lists read
// from their first entry, and a list whose cell 0 shows the newest entry shows it on top); the
// bottom-up order puts cell 0 at the bottom.
//
// reloadData() asks the data source again: every cell is freed, the content size follows the
// cell count and sizes, the offset keeps its distance from the list's start (clamped to the new
// limits; the start itself on the first load and after a change of direction or fill order)
// and the delegate hears didScroll. A touch released on the cell it began on, having moved less
// than kTouchSlop, reports cellTouched (before the buttons in the cell, which sit at a
// higher priority number, see their touch-up); the delegate also hears the cell highlighted
// while the finger rests on it.
#include <map>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace plat {

class TableView;

class TableViewCell : public Node {
public:
    static TableViewCell* create();
    const char* className() const override { return "TableViewCell"; }
    static constexpr unsigned kInvalidIndex = ~0u;
    unsigned idx() const { return m_idx; }
    unsigned getIdx() const { return m_idx; }
    void setIdx(unsigned idx) { m_idx = idx; }
    // Forgets its index (a free cell).
    void reset() { m_idx = kInvalidIndex; }

private:
    unsigned m_idx = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell, unless cellSizeAtIndex says otherwise.
    virtual Size cellSize(TableView* table) { (void)table; return Size(); }
    virtual Size cellSizeAtIndex(TableView* table, unsigned idx) { (void)idx; return cellSize(table); }
    // A cell for the index (dequeued or new, autoreleased).
    virtual TableViewCell* cellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCells(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void cellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void cellHighlighted(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void cellUnhighlighted(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
    virtual void cellWillRecycle(TableView* table, TableViewCell* cell) { (void)table, (void)cell; }
};

enum class TableViewVerticalFillOrder { TopDown = 0, BottomUp = 1 };

class TableView : public ScrollView {
public:
    static constexpr float kTouchSlop = 8;

    // Vertical by default; reloadData() loads the cells.
    static TableView* create(TableViewDataSource* dataSource, const Size& viewSize);

    ~TableView() override;
    const char* className() const override { return "TableView"; }

    // Neither is retained.
    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    void setTableDelegate(TableViewDelegate* delegate);
    void setDelegate(TableViewDelegate* delegate) { setTableDelegate(delegate); }
    TableViewDelegate* getTableDelegate() const { return m_tableDelegate; }
    void setDirection(ScrollViewDirection direction);
    void setVerticalFillOrder(TableViewVerticalFillOrder order);
    TableViewVerticalFillOrder verticalFillOrder() const { return m_fillOrder; }

    void reloadData();
    // A free cell (autoreleased), or null when none is free.
    TableViewCell* dequeueCell();
    // The live cell of the index, or null when it is not shown.
    TableViewCell* cellAtIndex(unsigned idx) const;
    // Cells alive in the container / kept free (tests).
    size_t liveCellCount() const { return m_cellsUsed.size(); }
    size_t freeCellCount() const { return m_cellsFree.size(); }
    // Where the cell of the index sits in the container (its bottom-left corner).
    Vec2 offsetFromIndex(unsigned idx) const;
    // The cell index at a point of the container, or -1.
    int indexFromOffset(const Vec2& point) const;

    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;
    void onExit() override;

protected:
    void notifyScrolled() override;

private:
    using ScrollView::setDelegate;
    bool isVertical() const { return m_direction != ScrollViewDirection::Horizontal; }
    void updateCellPositions();
    // Distance along the list from its start edge for a container point.
    float distanceFromStart(const Vec2& point) const;
    void updateVisibleCells();
    void recycle(TableViewCell* cell);
    void showCell(unsigned idx);
    void releaseTouchedCell();
    Vec2 startOffset() const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableViewVerticalFillOrder m_fillOrder = TableViewVerticalFillOrder::TopDown;
    std::vector<float> m_starts;                   // m_starts[i]: distance of cell i from the start; n + 1 entries
    std::map<unsigned, TableViewCell*> m_cellsUsed;  // children of the container
    std::vector<TableViewCell*> m_cellsFree;         // retained
    TableViewCell* m_touchedCell = nullptr;          // retained while touched
    bool m_loaded = false;
    bool m_updating = false;
};

}  // namespace plat
