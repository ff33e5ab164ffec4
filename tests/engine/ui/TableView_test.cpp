/*
 * Checks that a table view shows a long list with a handful of reused cells, places them in the
 * right order and reports taps on them. Rows is both data source and delegate: when the table
 * needs a cell it asks Rows, which tries dequeueCell() first and makes a new cell when nothing is
 * free. Tests change the row count or size in the shared data object and then call reloadData() so
 * that the table takes it up. The view covers world 100 to 400 on both axes, which is where the
 * expected positions and touch points come from.
 */
#include "engine/ui/TableView.h"

#include "WidgetStage.h"
#include "engine/ui/ControlButton.h"
#include "engine/ui/LabelTTF.h"

namespace plat::uitest {
namespace {

// A list of `rows` cells of one size; each new cell gets a label, a reused one keeps it and
// gets the new text.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    Size cellSize(TableView*) override { return rowSize; }
    TableViewCell* cellAtIndex(TableView* table, unsigned idx) override {
        // Null means that no cell is free for reuse, which is the normal case while the table
        // fills for the first time.
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            ++made;
            cell = TableViewCell::create();
            cell->addChild(LabelTTF::create("", "Arial", 12), 0, 1);
        } else {
            ++reused;
        }
        // Done for new and reused cells alike, because a reused one still carries the text of the
        // row it showed before.
        static_cast<LabelTTF*>(cell->getChildByTag(1))->setString("row " + std::to_string(idx));
        // Runs for reused cells too, so a hook that adds children has to check whether the cell
        // already has them.
        if (onCell) onCell(cell);
        return cell;
    }
    unsigned numberOfCells(TableView*) override { return rows; }
    void cellTouched(TableView*, TableViewCell* cell) override { heard.push_back("touched " + std::to_string(cell->idx())); }
    void didScroll(ScrollView*) override { ++scrolls; }

    unsigned rows = 0;
    Size rowSize{300, 50};
    int made = 0, reused = 0, scrolls = 0;
    std::vector<std::string> heard;
    std::function<void(TableViewCell*)> onCell;
};

class TableViewTest : public WidgetStage {
protected:
    // A 300 x 300 view at (100, 100): six rows of 50 show at a time.
    TableView* addTable(unsigned rows, ScrollViewDirection direction = ScrollViewDirection::Vertical) {
        data.rows = rows;
        TableView* table = TableView::create(&data, Size(300, 300));
        table->setDirection(direction);
        table->setDelegate(&data);
        table->setPosition(100, 100);
        scene()->addChild(table);
        // Comes last, so the first layout already uses the direction and the delegate set above.
        table->reloadData();
        return table;
    }
    // World y of the cell's bottom edge, so a cell right under the view's top gives 400 - 50 =
    // 350.
    static float worldY(const TableViewCell* cell) { return cell->convertToWorldSpace(Vec2()).y; }
    Rows data;
};

TEST_F(TableViewTest, AThousandRowsKeepOnlyTheVisibleCellsAlive) {
    TableView* table = addTable(1000);
    EXPECT_EQ(table->contentSize(), Size(300, 50000));
    // A 300 high view over rows of 50 shows exactly six while the offset lies on a row boundary.
    EXPECT_EQ(table->liveCellCount(), 6u);
    EXPECT_EQ(table->container()->getChildrenCount(), 6u);
    for (unsigned i = 0; i < 6; ++i) ASSERT_NE(table->cellAtIndex(i), nullptr) << i;
    // The table's cellAtIndex() finds live cells and does not create one, so null means that the
    // row is out of view.
    EXPECT_EQ(table->cellAtIndex(6), nullptr);

    // Scroll through the whole list, 37 points per step.
    for (int step = 0; step < 2000 && table->cellAtIndex(999) == nullptr; ++step)
        table->setContentOffset(table->contentOffset() + Vec2(0, 37));
    // The way is 50000 - 300 = 49700 points, or about 1343 steps of 37. The loop's limit of 2000
    // therefore matters just when the last row never appears.
    ASSERT_NE(table->cellAtIndex(999), nullptr);
    // Steps of 37 seldom end on a row boundary, and the view then cuts a row at each end, which
    // makes seven.
    EXPECT_LE(table->liveCellCount(), 7u);
    EXPECT_LE(data.made, 8);  // every other cell was a reused one
    EXPECT_GT(data.reused, 900);
    // Bounds the free cells as well, so the pool cannot grow while the list scrolls.
    EXPECT_LE(table->liveCellCount() + table->freeCellCount(), 8u);
    EXPECT_EQ(static_cast<LabelTTF*>(table->cellAtIndex(999)->getChildByTag(1))->getString(), "row 999");
}

TEST_F(TableViewTest, RowOrderTopDownBottomUpAndLeftToRight) {
    TableView* table = addTable(10);
    // Top-down (the default): cell 0 under the view's top edge (world y 400).
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(0)), 350);
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(1)), 300);
    // The point is in content space, measured from the bottom: with ten rows the content is 500
    // high, so y 499 lies in the topmost row, which is row 0.
    EXPECT_EQ(table->indexFromOffset(Vec2(10, 499)), 0);
    EXPECT_EQ(table->cellAtIndex(1)->getContentSize(), Size(300, 50));
    // The centre of row 1: x 100 + 150 = 250 and y 300 + 25 = 325.
    EXPECT_EQ(stage().tapNode(table->cellAtIndex(1)), Vec2(250, 325));
    EXPECT_EQ(data.heard, std::vector<std::string>{"touched 1"});

    table->setVerticalFillOrder(TableViewVerticalFillOrder::BottomUp);
    table->reloadData();
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(0)), 100);
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(1)), 150);

    // Cells now run sideways at 60 wide: ten make 600 points of content and 300 / 60 = 5 show at
    // once, with cell 4 at 100 + 4 * 60 = 340.
    data.rowSize = Size(60, 300);
    table->setDirection(ScrollViewDirection::Horizontal);
    table->reloadData();
    EXPECT_EQ(table->contentSize(), Size(600, 300));
    EXPECT_EQ(table->liveCellCount(), 5u);
    EXPECT_FLOAT_EQ(table->cellAtIndex(0)->convertToWorldSpace(Vec2()).x, 100);
    EXPECT_FLOAT_EQ(table->cellAtIndex(4)->convertToWorldSpace(Vec2()).x, 340);
    stage().drag(Vec2(300, 250), Vec2(180, 250), 4);  // drag left by 120: cells 2..6 show
    EXPECT_EQ(table->contentOffset(), Vec2(-120, 0));
    // Cell 1 covers content x 60 to 120 and so ends exactly on the view's left edge; touching the
    // edge is not enough to stay alive.
    EXPECT_EQ(table->cellAtIndex(1), nullptr);
    EXPECT_NE(table->cellAtIndex(6), nullptr);
}

TEST_F(TableViewTest, ReloadFollowsTheCountKeepsThePlaceAndTellsTheDelegate) {
    TableView* table = addTable(3);
    EXPECT_EQ(table->contentSize(), Size(300, 150));
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(0)), 350);  // a short list rests at the top
    data.rows = 20;
    const int scrollsBefore = data.scrolls;
    table->reloadData();
    // A reload reports exactly one scroll to the delegate, even though the test did not set an
    // offset.
    EXPECT_EQ(data.scrolls, scrollsBefore + 1);
    EXPECT_EQ(table->contentSize(), Size(300, 1000));
    EXPECT_EQ(table->liveCellCount(), 6u);
    // Two rows down, then the list grows: the same rows stay in view.
    table->setContentOffset(table->contentOffset() + Vec2(0, 100));
    ASSERT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(2)), 350);
    data.rows = 40;
    // The rows are counted from the top while the offset is measured from the bottom. The content
    // grows from 1000 to 2000, so the offset has to go from -600 to -1600 to keep row 2 in place.
    table->reloadData();
    ASSERT_NE(table->cellAtIndex(2), nullptr);
    EXPECT_FLOAT_EQ(worldY(table->cellAtIndex(2)), 350);
    data.rows = 0;
    table->reloadData();
    EXPECT_EQ(table->liveCellCount(), 0u);
    // Cells waiting for reuse must not stay in the container either.
    EXPECT_EQ(table->container()->getChildrenCount(), 0u);
}

TEST_F(TableViewTest, ACellIsTouchedOnlyByATapThatStaysOnIt) {
    addTable(10);
    struct Case {
        const char* name;
        Vec2 down, up;
        const char* heard;  // "" for nothing
    };
    // Row 1 covers y 300 to 350. The wobble of (5, 4) is about 6.4 points and still counts as a
    // tap. The drag ends at 345, still inside that range, so it is the 20 points of travel that
    // rule it out.
    const Case cases[] = {
        {"tap on row 1", Vec2(200, 325), Vec2(200, 325), "touched 1"},
        {"small wobble", Vec2(200, 325), Vec2(205, 329), "touched 1"},
        {"drag beyond the slop", Vec2(200, 325), Vec2(200, 345), ""},
        {"outside the view", Vec2(50, 325), Vec2(50, 325), ""},
    };
    // One table serves all cases, so the drag leaves it scrolled by 20. The case after it touches
    // outside the view and does not depend on that; a new one on a row would.
    for (const Case& c : cases) {
        data.heard.clear();
        stage().drag(c.down, c.up, 2);
        EXPECT_EQ(data.heard, c.heard[0] ? std::vector<std::string>{c.heard} : std::vector<std::string>{}) << c.name;
    }
}

TEST_F(TableViewTest, CellTouchedComesBeforeTheTouchUpOfAButtonInTheCell) {
    addFrame("enter_room_bg.png", 200, 40);
    std::vector<std::string> order;
    int buttonsMade = 0;
    // Has to be set before addTable(), whose reload already asks for the first cells.
    data.onCell = [&](TableViewCell* cell) {
        if (cell->getChildByTag(2)) return;  // reused cells keep their children
        ++buttonsMade;
        ControlButton* button = ControlButton::create(Scale9Sprite::createWithSpriteFrameName("enter_room_bg.png"));
        button->setPosition(150, 25);
        button->addHandler([&order](Ref*, unsigned) { order.push_back("button"); }, kControlEventTouchUpInside);
        cell->addChild(button, 0, 2);
    };
    struct Recorder : TableViewDelegate {
        std::vector<std::string>* order = nullptr;
        void cellTouched(TableView*, TableViewCell* cell) override {
            order->push_back("touched " + std::to_string(cell->idx()));
        }
    } recorder;
    recorder.order = &order;
    TableView* table = addTable(10);
    // Replaces the delegate that addTable() set; data remains the source of the cells. Both
    // handlers now write to one list, which is what makes their order visible.
    table->setDelegate(&recorder);

    // The table view (priority 0, not swallowing) hears the release first, then the button
    // (priority 1) sends touch-up-inside.
    stage().tap(Vec2(250, 375));
    // The outer parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(order, (std::vector<std::string>{"touched 0", "button"}));
    // A drag that ends on a button touches no cell; the button still fires.
    order.clear();
    // The button moves up with the content by the same 15 points as the finger, from y 355..395 to
    // 370..410, so the release at 385 is still inside it.
    stage().drag(Vec2(250, 370), Vec2(250, 385), 3);
    EXPECT_EQ(order, std::vector<std::string>{"button"});
    // Scrolling down and back reuses cells with their buttons.
    table->setContentOffset(table->contentOffset() + Vec2(0, 200));
    table->setContentOffset(table->contentOffset() - Vec2(0, 200));
    // At most one button per cell made: a count that grew with scrolling would mean that buttons
    // pile up or that cells are not reused.
    EXPECT_LE(buttonsMade, 8);
}

}  // namespace
}  // namespace plat::uitest
