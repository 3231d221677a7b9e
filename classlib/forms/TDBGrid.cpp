/*
 * Shows the records of an open dataset in a read-only Qt table view and keeps the view's current
 * row in step with the dataset's record number. Link callbacks bring changes in: ActiveChanged
 * rebuilds the model and the column widths, DataSetScrolled moves the view's current index. Keys,
 * clicks and the scroll bar work the other way: they change the current index, and currentChanged
 * hands the new row to the dataset through MoveCurrentRecordTo. The syncing_ flag is up while the
 * dataset drives the view, so the move isn't sent back. Cell text is read when the delegate paints
 * or a text box opens.
 */
#include "TDBGrid.h"

#include "TApplication.h"
#include "TDataSet.h"
#include "TDataSource.h"
#include "TField.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

constexpr int kIndicatorWidth = 11;
constexpr int kEmptyColumnWidth = 64;

} // namespace

// Passes the data source's notifications on to the grid. The grid owns it through link_ and must
// take it off the source with RemoveLink before freeing it.
class TDBGrid::Link : public TDataLink {
public:
    explicit Link(TDBGrid* grid) : grid_(grid) {}
    void ActiveChanged() override { grid_->ActiveChanged(); }
    void DataSetScrolled() override { grid_->DataSetScrolled(); }
    void SourceDestroyed() override
    {
        // Cleared first, so that ActiveChanged finds no dataset and the grid's destructor doesn't
        // call RemoveLink on a source that is gone.
        grid_->dataSource_ = nullptr;
        grid_->ActiveChanged();
    }

private:
    TDBGrid* grid_;
};

// Rows and columns as laid out at the last open or close; cells read from the dataset on request only.
class TDBGrid::Model : public QAbstractTableModel {
public:
    // Copies the field pointers and the record count, which then stay fixed until the next Reset
    // or Detach. The begin and end calls make the view drop its old indexes. A null or closed
    // dataset gives no fields and 0 records.
    void Reset(TDataSet* dataSet)
    {
        beginResetModel();
        dataSet_ = dataSet && dataSet->Active() ? dataSet : nullptr;
        fields_ = dataSet_ ? dataSet_->Fields() : std::vector<TField*>();
        records_ = dataSet_ ? dataSet_->RecordCount() : 0;
        endResetModel();
    }
    // Leaves the same empty state as Reset(nullptr), for a view that outlives its grid: later
    // paints then no longer reach the dataset or its fields.
    void Detach()
    {
        beginResetModel();
        dataSet_ = nullptr;
        fields_.clear();
        records_ = 0;
        endResetModel();
    }

    bool Open() const { return dataSet_ != nullptr; }
    bool HasRecords() const { return records_ > 0; }
    int Records() const { return records_; }
    int Fields() const { return static_cast<int>(fields_.size()); }
    // Null for a column out of range, which includes column 0 of a grid without fields. The other
    // methods use that to tell the blank column from a real one.
    TField* Field(int column) const
    {
        return column >= 0 && column < Fields() ? fields_[static_cast<size_t>(column)] : nullptr;
    }

    // An empty grid still shows one blank row and, closed, one blank column.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : std::max(records_, 1); }
    int columnCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : std::max(Fields(), 1);
    }

    // The row test also covers the blank row: with 0 records, row 0 is not below records_, so the
    // cell is empty and the dataset isn't asked.
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        const TField* field = Field(index.column());
        if (!dataSet_ || !field || index.row() >= records_)
            return {};
        // Called while painting: a failing read shows an empty cell rather than a box per repaint.
        try {
            return QString::fromStdString(dataSet_->FieldText(*field, index.row()));
        } catch (...) {
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        const TField* field = Field(section);
        return field ? QString::fromStdString(field->DisplayName()) : QString();
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The blank row and column stay enabled and selectable but lack the editable flag, so Qt
        // refuses to open a text box on them.
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Editable only in the sense that the cell's text box can be opened; nothing is ever written.
        if (dataSet_ && index.row() < records_ && Field(index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex&, const QVariant&, int) override { return false; }

private:
    TDataSet* dataSet_ = nullptr;
    std::vector<TField*> fields_;
    int records_ = 0;
};

// Title row and indicator column: the style's header face, the title 2 pixels in, and the arrow.
class TDBGrid::Header : public QHeaderView {
public:
    Header(Qt::Orientation orientation, TDBGrid::GridView* view) : QHeaderView(orientation), view_(view) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TDBGrid::GridView* view_;
};

// The view with the grid's own rules for keys, clicks and scrolling. Its grid_ is null until the
// TDBGrid constructor sets it and again from the destructor on, so code that reaches the grid from
// an event tests it first.
class TDBGrid::GridView : public QTableView {
public:
    explicit GridView(TDBGrid::Model* model)
    {
        model_ = model;
        // The view owns the model from here on; TDBGrid keeps only a plain pointer to it.
        model_->setParent(this);
        setModel(model_);
        // Both headers are replaced before the settings below, which apply to the header object in
        // place at that moment.
        setHorizontalHeader(new Header(Qt::Horizontal, this));
        setVerticalHeader(new Header(Qt::Vertical, this));
        setSelectionMode(QAbstractItemView::NoSelection);
        // Qt opens no editor by itself; OpenCellBox is the way in, through edit().
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setTabKeyNavigation(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Scrolling per item makes the bar's value a row number, which TopRow and everything
        // computed from it depend on.
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);

        QHeaderView* titles = horizontalHeader();
        titles->setSectionsClickable(false);
        // Once a column has been dragged, its logical index (the field) and its visual place
        // differ. Model indexes use the logical one.
        titles->setSectionsMovable(true);
        titles->setHighlightSections(false);
        titles->setMinimumSectionSize(1);
        titles->setSectionResizeMode(QHeaderView::Interactive);
        titles->setStretchLastSection(false);
        QHeaderView* rows = verticalHeader();
        rows->setSectionsClickable(false);
        rows->setHighlightSections(false);
        rows->setMinimumSectionSize(1);
        rows->setSectionResizeMode(QHeaderView::Fixed);
        rows->setFixedWidth(kIndicatorWidth);

        // Catches wheel turns and drags of the bar, which change its value without a key press.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { KeepCurrentInView(); });
    }

    TDBGrid* grid_ = nullptr;
    TDBGrid::Model* model_;
    // Set by the delegate's createEditor. It turns null by itself when Qt deletes the box.
    QPointer<QLineEdit> box_;

    bool Editing() const { return state() == EditingState && box_; }

    // At least 1, because VisibleRows divides by it.
    int RowHeight() const { return std::max(1, verticalHeader()->defaultSectionSize()); }

    // The records held: one per whole row; a part row below them shows none.
    int VisibleRows() const { return std::max(1, viewport()->height() / RowHeight()); }

    // The scroll bar counts records, and the record at the top is always shown whole.
    int TopRow() const { return verticalScrollBar()->value(); }
    // With row 3 at the top, 5 whole rows and 6 records this is min(8, 6) - 1 = 5. Without records
    // it is -1, so even the blank row lies beyond it.
    int LastVisibleRow() const { return std::min(TopRow() + VisibleRows(), model_->Records()) - 1; }

    // Takes any row and a logical column and clamps both, so callers can pass Row() - 1 or a whole
    // page without checking the ends. The change of index runs currentChanged, which moves the
    // dataset along.
    void MoveTo(int row, int column)
    {
        if (!model_->HasRecords())
            return;
        row = std::clamp(row, 0, model_->Records() - 1);
        column = std::clamp(column, 0, model_->columnCount({}) - 1);
        setCurrentIndex(model_->index(row, column));
    }

    // Falls back to 0 with no current index, so 0 alone doesn't prove that a record is current;
    // callers check HasRecords as well.
    int Row() const { return currentIndex().isValid() ? currentIndex().row() : 0; }
    int Column() const { return currentIndex().isValid() ? currentIndex().column() : 0; }

    void OpenCellBox()
    {
        // A key the open box leaves unused comes back here: the box is open already.
        if (state() == EditingState)
            return;
        // The blank row isn't editable, so edit() would fail on it.
        if (model_->HasRecords() && currentIndex().isValid())
            edit(currentIndex());
    }

protected:
    // Returning true tells Qt that the key has been dealt with, so the focus stays here even in an
    // empty grid. At the first or last record MoveTo clamps and the row stays the same.
    bool focusNextPrevChild(bool next) override
    {
        // Tab and Shift+Tab stay in the grid and move one record in the same column.
        if (model_->HasRecords())
            MoveTo(Row() + (next ? 1 : -1), Column());
        return true;
    }

    // Accepts the event up front and returns from each branch that uses the key. Whatever falls
    // through to the end is ignored again, so that the parent gets it. A closed grid passes on
    // every key that arrives here.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!model_->Open()) {
            event->ignore();
            return;
        }
        // Qt marks keys of the numeric pad with a modifier of their own; without it, Enter and the
        // arrows there count as plain keys.
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        const bool ctrl = mods == Qt::ControlModifier;
        const bool plain = mods == Qt::NoModifier;
        const int key = event->key();
        const int lastColumn = model_->columnCount({}) - 1;
        // Home and End go by what is on the screen. If field 2 was dragged to the front,
        // logicalIndex(0) is 2, the logical column that MoveTo expects.
        auto visualFirstColumn = [this] { return horizontalHeader()->logicalIndex(0); };
        auto visualLastColumn = [this, lastColumn] { return horizontalHeader()->logicalIndex(lastColumn); };

        event->accept();
        if (plain && (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter)) {
            OpenCellBox();
            return;
        }
        if (key == Qt::Key_Insert || key == Qt::Key_Delete)
            return; // the grid never adds or removes a record
        // A Ctrl combination not listed here leaves the switch, fails the plain and text tests
        // below and ends at ignore().
        if (ctrl) {
            switch (key) {
            case Qt::Key_Home: MoveTo(0, Column()); return;
            case Qt::Key_End: MoveTo(model_->Records() - 1, Column()); return;
            case Qt::Key_Up:
            case Qt::Key_PageUp: MoveTo(TopRow(), Column()); return;
            case Qt::Key_Down:
            case Qt::Key_PageDown: MoveTo(LastVisibleRow(), Column()); return;
            case Qt::Key_Left: MoveTo(Row(), visualFirstColumn()); return;
            case Qt::Key_Right: MoveTo(Row(), visualLastColumn()); return;
            default: break;
            }
        }
        if (plain) {
            switch (key) {
            case Qt::Key_Home: MoveTo(Row(), visualFirstColumn()); return;
            case Qt::Key_End: MoveTo(Row(), visualLastColumn()); return;
            // Moves by the number of whole rows. From row 2 with 5 rows showing, Page Up asks for
            // -3 and MoveTo makes it 0.
            case Qt::Key_PageUp: MoveTo(Row() - VisibleRows(), Column()); return;
            case Qt::Key_PageDown: MoveTo(Row() + VisibleRows(), Column()); return;
            default: break;
            }
        }
        // A typed character opens the cell's text box; the character itself goes nowhere.
        const QString text = event->text();
        // Only Shift may be held, so that combinations with Ctrl or Alt go on to the parent as
        // possible shortcuts.
        if ((plain || mods == Qt::ShiftModifier) && !text.isEmpty() && text.at(0).isPrint()) {
            OpenCellBox();
            return;
        }
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (plain) {
                // Qt moves plain arrows by visual position, so Left and Right are right for
                // dragged columns too.
                QTableView::keyPressEvent(event);
                return;
            }
            break;
        default: break;
        }
        event->ignore();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && index.row() > LastVisibleRow()) {
            // The part row holds no record: the click only gives the grid the focus.
            setFocus(Qt::MouseFocusReason);
            event->accept();
            return;
        }
        // Read before the base class handles the press, because that makes the clicked cell
        // current. Tested afterwards, the first click on a cell would already count as the second
        // one and open the box.
        const bool again = event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() && hasFocus();
        QTableView::mousePressEvent(event);
        if (again)
            OpenCellBox();
    }

    // Qt sends the second press of a fast pair here and not to mousePressEvent. Accepting it
    // without further action means that a double click on another cell just makes that cell
    // current.
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }

    // Repaints the row header because the arrow has moved. Only a change of row goes to the
    // dataset; a move within the row concerns the view alone.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        verticalHeader()->viewport()->update();
        if (grid_ && current.isValid() && current.row() != previous.row())
            grid_->MoveCurrentRecordTo(current.row());
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // NoHint keeps Qt from opening an editor in the neighbouring cell. Tab in the open box
        // therefore closes it and moves one record in the same column, as Tab does in the grid
        // itself.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (hint == QAbstractItemDelegate::EditNextItem)
            MoveTo(Row() + 1, Column());
        else if (hint == QAbstractItemDelegate::EditPreviousItem)
            MoveTo(Row() - 1, Column());
    }

    void changeEvent(QEvent* event) override
    {
        QTableView::changeEvent(event);
        // Row height and column widths are computed from the font, so both must be redone.
        if (grid_ && event->type() == QEvent::FontChange)
            grid_->Layout();
    }

    // Only the whole rows are drawn; the part row below them keeps the empty background.
    void paintEvent(QPaintEvent* event) override
    {
        QPaintEvent whole(event->region() & QRect(0, 0, viewport()->width(), VisibleRows() * RowHeight()));
        QTableView::paintEvent(&whole);
    }

    // At the end of its range Qt lines the last row up with the bottom edge, which cuts the top row;
    // the rows are kept on whole-row steps from the scroll bar's value instead.
    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        AlignTopRow();
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        // Must follow the base class, which sets the row header's offset by its own rule.
        AlignTopRow();
        // Fewer whole rows (the horizontal scroll bar came back): the current record stays among them.
        if (model_->HasRecords() && currentIndex().isValid() && Row() > LastVisibleRow())
            scrollTo(currentIndex());
    }

    void focusInEvent(QFocusEvent* event) override
    {
        QTableView::focusInEvent(event);
        // The delegate picks the current cell's colours by hasFocus(), so a change of focus needs
        // a repaint.
        viewport()->update();
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        QTableView::focusOutEvent(event);
        viewport()->update();
    }

private:
    // Sets the row header's offset to the start of the top row: with row 3 on top and rows of 17
    // pixels, 51. An offset that already fits returns early and saves the repaint.
    void AlignTopRow()
    {
        QHeaderView* rows = verticalHeader();
        const int top = TopRow();
        if (top >= rows->count())
            return;
        const int offset = rows->sectionPosition(rows->logicalIndex(top));
        if (rows->offset() == offset)
            return;
        rows->setOffset(offset);
        viewport()->update();
        // An open text box has to follow the rows that were just shifted.
        updateEditorGeometries();
    }

    // The scroll bar moves the current record along, so it stays among the rows shown.
    void KeepCurrentInView()
    {
        // While syncing_ is set the dataset is choosing the row, and while a box is open its cell
        // must remain current. In both cases the scroll bar may not pull the current record along.
        if (!grid_ || grid_->syncing_ || !model_->HasRecords() || state() == EditingState)
            return;
        const int row = Row();
        if (row < TopRow())
            MoveTo(TopRow(), Column());
        else if (row > LastVisibleRow())
            MoveTo(LastVisibleRow(), Column());
    }
};

// Stands after GridView because it needs that class complete. For rows, HasRecords must be tested
// too: Row() is 0 with nothing current, which would put the arrow on the blank row.
void TDBGrid::Header::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // With no text in the option the style draws only the face; the title follows by hand at its
    // own offset.
    option.text.clear();
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // Cuts a title longer than its column at the section's edge.
    painter->setClipRect(rect);
    if (orientation() == Qt::Horizontal) {
        const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->setFont(font());
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title);
    } else if (view_->model_->HasRecords() && logicalIndex == view_->Row()) {
        const QPoint c = rect.center();
        // A triangle pointing right: around a centre of (5, 8) its corners are (3, 4), (7, 8) and
        // (3, 12).
        const QPolygon arrow({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)});
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::ButtonText));
        painter->drawPolygon(arrow);
    }
    painter->restore();
}

// White cells, the text 2 pixels in; the current cell in selection colours while the grid has the focus.
class TDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGrid::GridView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The records test is needed because the blank row can be the current index as well.
        const bool current = view_->model_->HasRecords() && index == view_->currentIndex() && view_->hasFocus();
        const QPalette& p = option.palette;
        painter->save();
        painter->setClipRect(option.rect);
        painter->fillRect(option.rect, current ? p.color(QPalette::Active, QPalette::Highlight) : p.color(QPalette::Base));
        painter->setPen(current ? p.color(QPalette::Active, QPalette::HighlightedText) : p.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

    // Makes the read-only box and notes it in the view, where CellBox() looks it up. Its parent is
    // the widget Qt passes in, and Qt deletes it when editing ends.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QLineEdit(parent);
        box->setReadOnly(true);
        box->setFrame(false);
        view_->box_ = box;
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QLineEdit*>(editor);
        box->setText(index.data(Qt::DisplayRole).toString());
        box->selectAll();
    }

    // Qt calls this when an editor commits its text; the empty body means nothing reaches the
    // model.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

private:
    TDBGrid::GridView* view_;
};

// The view and its model are made in the base class call, before the grid's own members exist.
// That is why model_ is fetched from the view here, and why grid_ is set only after it: from then
// on events may call Layout, which uses model_.
TDBGrid::TDBGrid(TComponent* owner, TControl* parent)
    : TControl(owner, parent, new GridView(new Model)), link_(std::make_unique<Link>(this))
{
    auto* view = static_cast<GridView*>(TControl::Widget());
    model_ = view->model_;
    view->grid_ = this;
    view->setItemDelegate(new Delegate(view));
    SetBounds(Left(), Top(), 320, 120);
    Layout();
}

TDBGrid::~TDBGrid()
{
    // A source that is still set still holds the link, which is freed along with this object.
    if (dataSource_)
        dataSource_->RemoveLink(link_.get());
    if (auto* view = static_cast<GridView*>(TControl::Widget())) {
        // The widget can live on after this body. The pointer is cleared before Detach, so that
        // signals from the model reset no longer call into the grid.
        view->grid_ = nullptr;
        model_->Detach();
    }
}

QTableView* TDBGrid::View() const
{
    return static_cast<QTableView*>(TControl::Widget());
}

// Takes the link off the old source before adding it to the new one, then rebuilds the grid.
// Setting the same source again does nothing, so the link isn't added twice. Null is allowed and
// leaves an empty grid.
void TDBGrid::SetDataSource(TDataSource* source)
{
    if (source == dataSource_)
        return;
    if (dataSource_)
        dataSource_->RemoveLink(link_.get());
    dataSource_ = source;
    if (dataSource_)
        dataSource_->AddLink(link_.get());
    ActiveChanged();
}

TDataSet* TDBGrid::DataSet() const
{
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

void TDBGrid::SetTitleFont(const TFont& font)
{
    titleFont_ = font;
    titleFontSet_ = true;
    if (View())
        View()->horizontalHeader()->setFont(font.ToQFont());
    // The title height and the least width of each column come from this font.
    Layout();
}

void TDBGrid::ActiveChanged()
{
    auto* view = static_cast<GridView*>(TControl::Widget());
    if (!view || Destroying())
        return;
    // Resetting, scrolling and setting the index all reach handlers that would otherwise write a
    // row back to the dataset.
    syncing_ = true;
    // Comes before Layout, which sizes the columns from the new field list.
    model_->Reset(DataSet());
    Layout();
    view->scrollToTop();
    view->horizontalScrollBar()->setValue(0);
    if (model_->HasRecords()) {
        // A record number below 0 selects the first row.
        const int record = std::max(0, DataSet()->RecNo());
        view->setCurrentIndex(model_->index(record, 0));
    }
    syncing_ = false;
}

// Follows a move made in the dataset and keeps the column. The record number is clamped to the
// count taken at the last reset: 12 with 10 records gives row 9.
void TDBGrid::DataSetScrolled()
{
    auto* view = static_cast<GridView*>(TControl::Widget());
    if (!view || !model_->HasRecords() || !DataSet())
        return;
    syncing_ = true;
    const int record = std::clamp(DataSet()->RecNo(), 0, model_->Records() - 1);
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : 0;
    if (record != view->Row() || !view->currentIndex().isValid())
        view->setCurrentIndex(model_->index(record, column));
    view->scrollTo(view->currentIndex());
    syncing_ = false;
}

void TDBGrid::MoveCurrentRecordTo(int row)
{
    if (syncing_ || !model_->HasRecords())
        return;
    TDataSet* dataSet = DataSet();
    // An equal row means the dataset is there already, which ends the round trip between view and
    // dataset.
    if (!dataSet || row == dataSet->RecNo())
        return;
    SafeCall([&] { dataSet->SetRecNo(row); });
}

// Sets every size from the two fonts, so widths the user dragged are lost whenever it runs. A font
// 13 pixels high gives rows of 13 + 3 + 1 = 17.
void TDBGrid::Layout()
{
    QTableView* view = View();
    if (!view)
        return;
    const QFontMetrics metrics(view->font());
    const QFontMetrics titleMetrics(view->horizontalHeader()->font());
    view->verticalHeader()->setDefaultSectionSize(metrics.height() + 3 + 1);
    view->horizontalHeader()->setFixedHeight(titleMetrics.height() + 4);
    if (!model_->Open() || model_->Fields() == 0) {
        // Without fields only the one blank column exists, and there is no title to measure.
        view->horizontalHeader()->resizeSection(0, kEmptyColumnWidth);
        return;
    }
    // No overhang with Qt's text rendering.
    const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
    for (int i = 0; i < model_->Fields(); ++i) {
        const TField* field = model_->Field(i);
        const int title = titleMetrics.horizontalAdvance(QString::fromStdString(field->DisplayName())) + 4;
        // The wider of contents and title wins. With 10 characters, digits of 7 pixels and a title
        // of 90, that is max(74, 94) = 94.
        view->horizontalHeader()->resizeSection(i, std::max(field->DisplayWidth() * digit + 4, title));
    }
}

int TDBGrid::ColCount() const
{
    // The indicator column adds 1. A closed grid counts 2, since the model reports one blank
    // column.
    return 1 + model_->columnCount({});
}

int TDBGrid::ColWidth(int column) const
{
    if (column == 0)
        return View() ? View()->verticalHeader()->width() : 0;
    // Header sections don't include the indicator: grid column 3 is section 2.
    return View() ? View()->horizontalHeader()->sectionSize(column - 1) : 0;
}

std::string TDBGrid::Title(int column) const
{
    if (column <= 0)
        return {};
    return model_->headerData(column - 1, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
}

int TDBGrid::DefaultRowHeight() const
{
    return View() ? View()->verticalHeader()->defaultSectionSize() : 0;
}

int TDBGrid::TitleHeight() const
{
    return View() ? View()->horizontalHeader()->height() : 0;
}

int TDBGrid::CurrentRow() const
{
    auto* view = static_cast<GridView*>(TControl::Widget());
    // The blank row can hold the current index, so without records the answer must be -1
    // regardless.
    return view && model_->HasRecords() && view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

int TDBGrid::CurrentColumn() const
{
    const QTableView* view = View();
    return view && view->currentIndex().isValid() ? view->currentIndex().column() : -1;
}

QWidget* TDBGrid::CellBox() const
{
    auto* view = static_cast<GridView*>(TControl::Widget());
    return view && view->Editing() ? view->box_.data() : nullptr;
}
