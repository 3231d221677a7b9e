/*
 * Drives a TDBGrid on a real form over made-up records and checks what it shows, which record is
 * current and how keys, clicks and scrolling move it. The Grid fixture builds the form and its
 * parts but leaves the data set closed. A test opens it, shows the form and focuses the grid
 * before sending keys, because keys go to the widget that has the focus. GridRows does those steps
 * in its set-up and counts the whole rows that fit, from which its tests compute what they expect.
 */
#include "FormsTestSupport.h"

#include "MemoryDataSet.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <functional>
#include <memory>

namespace {

class Grid : public FormsTest {
protected:
    // May run again inside a test to get another record count: the old form is dropped and the raw
    // pointers are set anew, so nothing taken from the grid before the call may be used after it.
    void Build(int records)
    {
        form = std::make_unique<TForm>(Application);
        TFont font;
        form->SetFont(font);
        form->SetBounds(0, 0, 990, 415);
        edit = new TEdit(form.get());
        // The edit gives Tab somewhere else to go, so a grid that let the key out would lose the
        // focus.
        edit->SetTabOrder(0);
        grid = new TDBGrid(form.get());
        grid->SetBounds(248, 8, 577, 177);
        grid->SetTabOrder(1);
        grid->SetReadOnly(true);
        grid->SetTitleFont(font);
        dataSet = new MemoryDataSet(form.get(), {"username", "nst"}, records);
        dataSet->AddFields({50, 100});
        source = new TDataSource(form.get());
        source->SetDataSet(dataSet);
        grid->SetDataSource(source);
    }
    void SetUp() override
    {
        FormsTest::SetUp();
        Build(5);
    }

    QModelIndex Current() const { return grid->View()->currentIndex(); }
    // Sends the key to whichever widget has the focus, so once a cell box is open the same call
    // reaches the box. The focus must have been set first.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), mods);
    }

    std::unique_ptr<TForm> form;
    TEdit* edit = nullptr;
    TDBGrid* grid = nullptr;
    MemoryDataSet* dataSet = nullptr;
    TDataSource* source = nullptr;
};

TEST_F(Grid, ClosedShowsTheEmptyPicture)
{
    // The first pass sees a data set not opened yet, the second one closed after use; both must
    // give the same picture.
    for (bool reopened : {false, true}) {
        if (reopened) {
            dataSet->Open();
            dataSet->Close();
        }
        EXPECT_EQ(grid->ColCount(), 2);
        // Grid column 0 is the indicator column, which the view's model does not have: grid column
        // 1 is model column 0.
        EXPECT_EQ(grid->ColWidth(0), 11);
        EXPECT_EQ(grid->ColWidth(1), 64);
        EXPECT_EQ(grid->Title(1), "");
        EXPECT_EQ(grid->View()->model()->rowCount(), 1);
        EXPECT_EQ(grid->View()->model()->data(grid->View()->model()->index(0, 0)).toString(), "");
        EXPECT_EQ(grid->CurrentRow(), -1);
    }
}

TEST_F(Grid, OpenShowsOneColumnPerFieldSizedByDisplayWidth)
{
    dataSet->Open();
    const QFontMetrics metrics(grid->View()->font());
    const QFontMetrics titleMetrics(grid->View()->horizontalHeader()->font());
    const int digit = metrics.horizontalAdvance('0');
    ASSERT_EQ(grid->ColCount(), 3);
    EXPECT_EQ(grid->ColWidth(0), 11);
    EXPECT_EQ(grid->ColWidth(1), 50 * digit + 4);
    EXPECT_EQ(grid->ColWidth(2), 100 * digit + 4);
    EXPECT_EQ(grid->Title(1), "username");
    EXPECT_EQ(grid->Title(2), "nst");
    EXPECT_EQ(grid->DefaultRowHeight(), metrics.height() + 3 + 1);
    EXPECT_EQ(grid->TitleHeight(), titleMetrics.height() + 4);
    EXPECT_EQ(grid->View()->model()->data(grid->View()->model()->index(3, 1)).toString(), "r3c1");
    EXPECT_EQ(grid->CurrentRow(), 0);

    ASSERT_TRUE(ShowActive(*form));
    // The columns need 150 digits plus 8 pixels; at 4 pixels a digit that is already 608, wider
    // than the 577 pixel grid, so the bar must show.
    EXPECT_TRUE(grid->View()->horizontalScrollBar()->isVisible());
}

// With a size of 1 the field needs the width of one digit, less than its title, so the title
// decides the column width.
TEST_F(Grid, NarrowFieldGetsItsTitleWidth)
{
    dataSet->Close();
    for (TField* f : dataSet->Fields())
        f->SetSize(1);
    dataSet->Open();
    const QFontMetrics titleMetrics(grid->View()->horizontalHeader()->font());
    EXPECT_EQ(grid->ColWidth(1), titleMetrics.horizontalAdvance("username") + 4);
}

TEST_F(Grid, EmptyTableShowsTitlesAndOneBlankRow)
{
    Build(0);
    dataSet->Open();
    EXPECT_EQ(grid->Title(1), "username");
    EXPECT_EQ(grid->View()->model()->rowCount(), 1);
    EXPECT_EQ(grid->CurrentRow(), -1);
    ASSERT_TRUE(ShowActive(*form));
    grid->SetFocus();
    for (int key : {Qt::Key_Down, Qt::Key_F2, Qt::Key_Tab})
        Key(key);
    EXPECT_EQ(grid->CellBox(), nullptr);
    EXPECT_TRUE(grid->Focused());
}

TEST_F(Grid, CurrentRowFollowsTheDataSetAndNavigationMovesIt)
{
    dataSet->Open();
    dataSet->SetRecNo(3);
    EXPECT_EQ(grid->CurrentRow(), 3);

    ASSERT_TRUE(ShowActive(*form));
    grid->SetFocus();
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int recNo;
        int column;
    };
    // The steps build on one another from record 3, column 0. Ctrl+Home and Ctrl+End change the
    // record and keep the column, while Home and End alone do the reverse. With five records PgUp
    // and PgDn stop at 0 and 4.
    const Step steps[] = {
        {Qt::Key_Up, Qt::NoModifier, 2, 0},          {Qt::Key_Right, Qt::NoModifier, 2, 1},
        {Qt::Key_Down, Qt::NoModifier, 3, 1},        {Qt::Key_Home, Qt::ControlModifier, 0, 1},
        {Qt::Key_End, Qt::ControlModifier, 4, 1},    {Qt::Key_Home, Qt::NoModifier, 4, 0},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0},      {Qt::Key_End, Qt::NoModifier, 0, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 4, 1},
    };
    for (const Step& s : steps) {
        Key(s.key, s.mods);
        EXPECT_EQ(dataSet->RecNo(), s.recNo) << "key " << s.key;
        EXPECT_EQ(grid->CurrentRow(), s.recNo);
        EXPECT_EQ(grid->CurrentColumn(), s.column);
    }

    // The current cell is row 4, column 1 here, so the click lands on another cell: it moves there
    // and opens no cell box.
    const QRect cell = grid->View()->visualRect(grid->View()->model()->index(1, 0));
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dataSet->RecNo(), 1);
    EXPECT_EQ(grid->CellBox(), nullptr);
}

TEST_F(Grid, ScrollBarMovesTheCurrentRecordAlong)
{
    Build(1000);
    dataSet->Open();
    ASSERT_TRUE(ShowActive(*form));
    QScrollBar* bar = grid->View()->verticalScrollBar();
    // Record 500 becomes the top row. The current record was 0, above the rows now shown, so it is
    // pulled down to the nearest one, the top.
    bar->setValue(500);
    const int shown = grid->View()->viewport()->height() / grid->DefaultRowHeight();
    EXPECT_EQ(dataSet->RecNo(), 500);
    bar->setValue(100);
    // Record 500 now lies below the rows shown and is pulled up to the last whole row: with 8
    // rows, 100 + 8 - 1 = 107.
    EXPECT_EQ(dataSet->RecNo(), 100 + shown - 1);
    EXPECT_EQ(grid->CurrentRow(), dataSet->RecNo());
}

TEST_F(Grid, TabStaysInTheGrid)
{
    ASSERT_TRUE(ShowActive(*form));
    grid->SetFocus();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Backtab);
    EXPECT_TRUE(grid->Focused());

    dataSet->Open();
    Key(Qt::Key_Right);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    // Right went to column 1, and Tab moves one record down in the same column, so two of them
    // lead from record 0 to 2.
    EXPECT_EQ(dataSet->RecNo(), 2);
    EXPECT_EQ(grid->CurrentColumn(), 1);
    Key(Qt::Key_Backtab);
    EXPECT_EQ(dataSet->RecNo(), 1);
    EXPECT_TRUE(grid->Focused());
}

TEST_F(Grid, RefusedKeysChangeNothing)
{
    dataSet->Open();
    ASSERT_TRUE(ShowActive(*form));
    grid->SetFocus();
    // Record 4 is the last of five, so Down has no record to go to; Insert and Ctrl+Delete must
    // not change a read-only grid either.
    Key(Qt::Key_End, Qt::ControlModifier);
    for (auto [key, mods] : {std::pair{Qt::Key_Down, Qt::NoModifier}, std::pair{Qt::Key_Insert, Qt::NoModifier},
                             std::pair{Qt::Key_Delete, Qt::ControlModifier}}) {
        Key(key, mods);
        EXPECT_EQ(dataSet->RecNo(), 4);
        EXPECT_EQ(dataSet->RecordCount(), 5);
        EXPECT_EQ(grid->View()->model()->rowCount(), 5);
        EXPECT_EQ(grid->CellBox(), nullptr);
    }
    EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(Grid, CellBoxShowsTheTextReadOnly)
{
    dataSet->Open();
    ASSERT_TRUE(ShowActive(*form));
    grid->SetFocus();
    Key(Qt::Key_Down);

    struct Opener {
        int key;
        int closer;
    };
    // Each opener comes with the key that closes the box again. X opens the box as F2 does, but
    // the letter does not get into the text.
    for (Opener o : {Opener{Qt::Key_F2, Qt::Key_Escape}, Opener{Qt::Key_Return, Qt::Key_Return},
                     Opener{Qt::Key_X, Qt::Key_Escape}}) {
        Key(o.key);
        auto* box = qobject_cast<QLineEdit*>(grid->CellBox());
        ASSERT_NE(box, nullptr) << "key " << o.key;
        EXPECT_EQ(box->text(), "r1c0");
        EXPECT_TRUE(box->isReadOnly());
        QTest::keyClicks(box, "typed");
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "r1c0");
        Key(o.closer);
        QApplication::processEvents();
        EXPECT_EQ(grid->CellBox(), nullptr);
        EXPECT_TRUE(grid->Focused());
    }
    EXPECT_EQ(dataSet->FieldText(*dataSet->Fields()[0], 1), "r1c0");

    // A further click on the current cell opens it too; Tab in the box moves one record on.
    const QRect cell = grid->View()->visualRect(Current());
    QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_NE(grid->CellBox(), nullptr);
    QTest::keyClick(grid->CellBox(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid->CellBox(), nullptr);
    EXPECT_EQ(dataSet->RecNo(), 2);
    EXPECT_EQ(grid->CurrentColumn(), 0);
}

TEST_F(Grid, UserColumnChangesLastUntilTheNextOpen)
{
    dataSet->Open();
    const int computed = grid->ColWidth(1);
    QHeaderView* titles = grid->View()->horizontalHeader();
    // Header sections leave out the indicator column, so section 0 is grid column 1. Moving it
    // changes its place on screen but not its grid number, so ColWidth(1) still finds the 30
    // pixels.
    titles->resizeSection(0, 30);
    titles->moveSection(0, 1);
    EXPECT_EQ(grid->ColWidth(1), 30);
    EXPECT_EQ(titles->logicalIndex(0), 1);
    dataSet->Close();
    dataSet->Open();
    EXPECT_EQ(grid->ColWidth(1), computed);
    EXPECT_EQ(titles->logicalIndex(0), 0);
}

TEST_F(Grid, AMillionRecordsAreReadOnlyWhereShown)
{
    Build(1000000);
    dataSet->Open();
    ASSERT_TRUE(ShowActive(*form));
    grid->View()->grab();
    QApplication::processEvents();
    // 177 is the grid's height from Build. At a row height of 17 this gives (10 + 1) * 2 = 22
    // cells and a limit of 88 reads, against two million for the whole table.
    const int visibleCells = (177 / grid->DefaultRowHeight() + 1) * 2;
    EXPECT_GT(dataSet->reads, 0);
    EXPECT_LT(dataSet->reads, 4 * visibleCells);

    // The counter restarts so that the jump to the last record is measured alone: the records
    // passed over must not be read.
    dataSet->reads = 0;
    grid->SetFocus();
    Key(Qt::Key_End, Qt::ControlModifier);
    grid->View()->grab();
    QApplication::processEvents();
    EXPECT_EQ(dataSet->RecNo(), 999999);
    EXPECT_GT(dataSet->reads, 0);
    EXPECT_LT(dataSet->reads, 4 * visibleCells);
}

// A 40-record table in the window's grid: a few whole rows, and part of one more below them.
class GridRows : public Grid {
protected:
    static constexpr int kRecords = 40;
    // Record 20 under top row 17 is the fourth row shown, hence the four whole rows SetUp asks
    // for. The paging cases also need 20 - rows and 20 + rows to be valid records, which holds up
    // to 19 rows.
    static constexpr int kMiddleTop = 17;
    static constexpr int kMiddleRecord = 20;

    enum class Place { Start, Middle, End };

    // Calls FormsTest::SetUp and not Grid::SetUp, which would build the five-record form first.
    // Rows are counted after the form is shown, when the horizontal scroll bar has taken its share
    // of the height. A failed assertion here skips the test body.
    void SetUp() override
    {
        FormsTest::SetUp();
        Build(kRecords);
        dataSet->Open();
        ASSERT_TRUE(ShowActive(*form));
        grid->SetFocus();
        rows = grid->View()->viewport()->height() / grid->DefaultRowHeight();
        // The middle place needs its record well inside the rows shown, and the fault needs a part row.
        ASSERT_GE(rows, 4);
        ASSERT_GT(grid->View()->viewport()->height() % grid->DefaultRowHeight(), 0);
    }

    // Closing and opening brings back record 0, column 0 and top row 0, so a case does not depend
    // on the one before it.
    void GoTo(Place place)
    {
        dataSet->Close();
        dataSet->Open();
        // As for a user: the window lays itself out again before the next key.
        QApplication::processEvents();
        switch (place) {
        case Place::Start: break;
        case Place::Middle:
            // The bar pulls the current record from 0 to 17; record 20 is then already in view, so
            // setting it leaves the top row alone. Column 1 lets the cases tell a kept column from
            // a reset one.
            grid->View()->verticalScrollBar()->setValue(kMiddleTop);
            dataSet->SetRecNo(kMiddleRecord);
            Key(Qt::Key_Right);
            break;
        case Place::End: Key(Qt::Key_End, Qt::ControlModifier); break;
        }
    }

    // The bar counts in records, not pixels, so its value is the record in the top row.
    int Top() const { return grid->View()->verticalScrollBar()->value(); }

    // The record at the top is the first row shown and is shown whole, in the cells and the indicator column.
    void ExpectWholeTopRow(const char* name) const
    {
        const QTableView* view = grid->View();
        EXPECT_EQ(view->rowAt(0), Top()) << name;
        EXPECT_EQ(view->visualRect(view->model()->index(Top(), 0)).top(), 0) << name;
        EXPECT_EQ(view->verticalHeader()->sectionViewportPosition(Top()), 0) << name;
    }

    // Pixels of the cell area between two heights that are not the cells' background.
    int Inked(int fromY, int toY) const
    {
        QWidget* area = grid->View()->viewport();
        const QImage image = area->grab().toImage();
        const QRgb blank = area->palette().color(QPalette::Base).rgb();
        int inked = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != blank;
        return inked;
    }

    int rows = 0;
};

TEST_F(GridRows, KeysMoveTheCurrentRecordAndKeepTheTopRowWhole)
{
    const int last = kRecords - 1;
    // The top row when the last record sits in the last whole row: with 8 rows, 40 - 8 = 32,
    // showing records 32 to 39.
    const int endTop = kRecords - rows;
    struct Case {
        const char* name;
        Place from;
        int key;
        Qt::KeyboardModifiers mods;
        int record;
        int top;
        int column;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // Worked for 8 rows: PgDn from record 0 goes to 8 and scrolls just far enough to make it the
    // last whole row, top 8 - 8 + 1 = 1. PgUp from 20 goes to 12, which becomes the top. With
    // Ctrl, PgUp and PgDn stay within the rows shown, here 17 and 24, while Ctrl+Home and Ctrl+End
    // go to the ends of the table and keep the column.
    const Case cases[] = {
        {"Up at the start", Place::Start, Qt::Key_Up, none, 0, 0, 0},
        {"Down at the start", Place::Start, Qt::Key_Down, none, 1, 0, 0},
        {"Right at the start", Place::Start, Qt::Key_Right, none, 0, 0, 1},
        {"End at the start", Place::Start, Qt::Key_End, none, 0, 0, 1},
        {"PgUp at the start", Place::Start, Qt::Key_PageUp, none, 0, 0, 0},
        {"PgDn at the start", Place::Start, Qt::Key_PageDown, none, rows, 1, 0},
        {"Ctrl+Up at the start", Place::Start, Qt::Key_Up, ctrl, 0, 0, 0},
        {"Ctrl+Down at the start", Place::Start, Qt::Key_Down, ctrl, rows - 1, 0, 0},
        {"Ctrl+PgDn at the start", Place::Start, Qt::Key_PageDown, ctrl, rows - 1, 0, 0},
        {"Ctrl+Right at the start", Place::Start, Qt::Key_Right, ctrl, 0, 0, 1},
        {"Ctrl+End at the start", Place::Start, Qt::Key_End, ctrl, last, endTop, 0},

        {"Up in the middle", Place::Middle, Qt::Key_Up, none, kMiddleRecord - 1, kMiddleTop, 1},
        {"Down in the middle", Place::Middle, Qt::Key_Down, none, kMiddleRecord + 1, kMiddleTop, 1},
        {"Left in the middle", Place::Middle, Qt::Key_Left, none, kMiddleRecord, kMiddleTop, 0},
        {"Home in the middle", Place::Middle, Qt::Key_Home, none, kMiddleRecord, kMiddleTop, 0},
        {"PgUp in the middle", Place::Middle, Qt::Key_PageUp, none, kMiddleRecord - rows, kMiddleRecord - rows, 1},
        {"PgDn in the middle", Place::Middle, Qt::Key_PageDown, none, kMiddleRecord + rows, kMiddleRecord + 1, 1},
        {"Ctrl+Up in the middle", Place::Middle, Qt::Key_Up, ctrl, kMiddleTop, kMiddleTop, 1},
        {"Ctrl+PgUp in the middle", Place::Middle, Qt::Key_PageUp, ctrl, kMiddleTop, kMiddleTop, 1},
        {"Ctrl+Down in the middle", Place::Middle, Qt::Key_Down, ctrl, kMiddleTop + rows - 1, kMiddleTop, 1},
        {"Ctrl+PgDn in the middle", Place::Middle, Qt::Key_PageDown, ctrl, kMiddleTop + rows - 1, kMiddleTop, 1},
        {"Ctrl+Left in the middle", Place::Middle, Qt::Key_Left, ctrl, kMiddleRecord, kMiddleTop, 0},
        {"Ctrl+Home in the middle", Place::Middle, Qt::Key_Home, ctrl, 0, 0, 1},
        {"Ctrl+End in the middle", Place::Middle, Qt::Key_End, ctrl, last, endTop, 1},

        {"Up at the end", Place::End, Qt::Key_Up, none, last - 1, endTop, 0},
        {"Down at the end", Place::End, Qt::Key_Down, none, last, endTop, 0},
        {"PgUp at the end", Place::End, Qt::Key_PageUp, none, last - rows, last - rows, 0},
        {"PgDn at the end", Place::End, Qt::Key_PageDown, none, last, endTop, 0},
        {"Ctrl+Up at the end", Place::End, Qt::Key_Up, ctrl, endTop, endTop, 0},
        {"Ctrl+PgUp at the end", Place::End, Qt::Key_PageUp, ctrl, endTop, endTop, 0},
        {"Ctrl+Down at the end", Place::End, Qt::Key_Down, ctrl, last, endTop, 0},
        {"Ctrl+PgDn at the end", Place::End, Qt::Key_PageDown, ctrl, last, endTop, 0},
        {"Ctrl+Home at the end", Place::End, Qt::Key_Home, ctrl, 0, 0, 0},
        {"Ctrl+End at the end", Place::End, Qt::Key_End, ctrl, last, endTop, 0},
    };
    for (const Case& c : cases) {
        GoTo(c.from);
        Key(c.key, c.mods);
        EXPECT_EQ(dataSet->RecNo(), c.record) << c.name;
        EXPECT_EQ(grid->CurrentRow(), c.record) << c.name;
        EXPECT_EQ(grid->CurrentColumn(), c.column) << c.name;
        EXPECT_EQ(Top(), c.top) << c.name;
        ExpectWholeTopRow(c.name);
    }
}

TEST_F(GridRows, PartRowBelowTheWholeRowsShowsNoRecord)
{
    const int rowHeight = grid->DefaultRowHeight();
    const int height = grid->View()->viewport()->height();
    for (Place place : {Place::Start, Place::Middle, Place::End}) {
        GoTo(place);
        const int top = Top();
        // The last whole row is drawn, so an empty part row is not just an empty picture.
        EXPECT_GT(Inked((rows - 1) * rowHeight, rows * rowHeight), 0);
        EXPECT_EQ(Inked(rows * rowHeight, height), 0) << "top " << top;

        // A click there reaches no record.
        QTest::mouseClick(grid->View()->viewport(), Qt::LeftButton, {}, QPoint(20, height - 1));
        EXPECT_EQ(Top(), top);
        // The part row is the place of record top + rows: from the start with 8 rows that is
        // record 8, so the current record must stay below 8.
        EXPECT_LT(dataSet->RecNo(), top + rows);
        EXPECT_EQ(grid->CellBox(), nullptr);
    }
}

TEST_F(GridRows, ScrollBarAndDataSetReachTheEndWithTheTopRowWhole)
{
    const int endTop = kRecords - rows;
    QScrollBar* bar = grid->View()->verticalScrollBar();
    struct Case {
        const char* name;
        // Runs after GoTo has reopened the data set, so the bar's maximum is read at that moment.
        std::function<void()> move;
        int record;
    };
    const Case cases[] = {
        {"scroll bar at its end", [&] { bar->setValue(bar->maximum()); }, endTop},
        {"scroll bar one short of its end", [&] { bar->setValue(bar->maximum() - 1); }, endTop - 1},
        {"data set at its last record", [&] { dataSet->Last(); }, kRecords - 1},
    };
    for (const Case& c : cases) {
        GoTo(Place::Start);
        c.move();
        EXPECT_EQ(dataSet->RecNo(), c.record) << c.name;
        EXPECT_EQ(grid->CurrentRow(), c.record) << c.name;
        ExpectWholeTopRow(c.name);
    }
    // A larger maximum would let the last record rise above the last whole row and leave blank
    // rows under it.
    EXPECT_EQ(bar->maximum(), endTop);
}

TEST_F(GridRows, CurrentRecordStaysWholeWhenTheRowsShrink)
{
    // Narrow columns drop the horizontal scroll bar and make room for more whole rows.
    QHeaderView* titles = grid->View()->horizontalHeader();
    const QScrollBar* bar = grid->View()->horizontalScrollBar();
    const int wide[] = {titles->sectionSize(0), titles->sectionSize(1)};
    titles->resizeSection(0, 100);
    titles->resizeSection(1, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }));
    const int more = grid->View()->viewport()->height() / grid->DefaultRowHeight();
    ASSERT_GT(more, rows);
    // Ctrl+Down takes the last whole row without scrolling: with 9 rows now, record 8 under top
    // row 0.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(dataSet->RecNo(), more - 1);

    titles->resizeSection(0, wide[0]);
    titles->resizeSection(1, wide[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    EXPECT_EQ(dataSet->RecNo(), more - 1);
    // The bar is back and costs a row: with 8 rows left, record 8 would fall into the part row, so
    // the top moves down by the rows lost, 9 - 8 = 1.
    EXPECT_EQ(Top(), more - rows);
    ExpectWholeTopRow("after widening");
}

// The source goes while the grid still uses it, so the grid has to drop its pointer and show the
// closed picture. The fixture's source member dangles from the delete on and must not be used.
TEST_F(Grid, SourceDestroyedFirstLeavesTheEmptyPicture)
{
    dataSet->Open();
    delete source;
    EXPECT_EQ(grid->DataSource(), nullptr);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(grid->ColWidth(1), 64);
}

} // namespace
