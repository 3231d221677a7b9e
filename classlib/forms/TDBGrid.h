#pragma once

#include "TControl.h"
#include "TFont.h"

#include <memory>
#include <string>

class QTableView;
class TDataSet;
class TDataSource;

// Read-only grid over the dataset of a data source. It shows an indicator column and one column per
// field while the dataset is open, and asks the dataset only for the records it shows.
class TDBGrid : public TControl {
public:
    explicit TDBGrid(TComponent* owner, TControl* parent = nullptr);
    ~TDBGrid() override;

    const char* ClassName() const override { return "TDBGrid"; }

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    // The grid never changes the dataset; stored for the description.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Unset: the titles use the grid's own font.
    const TFont& TitleFont() const { return titleFont_; }
    void SetTitleFont(const TFont& font);

    // Column 0 is the indicator column; data columns follow in field order (as laid out at open).
    int ColCount() const;
    int ColWidth(int column) const;
    std::string Title(int column) const;
    int DefaultRowHeight() const;
    int TitleHeight() const;
    // Grid row of the current record (0-based among the data rows); -1 with nothing current.
    int CurrentRow() const;
    int CurrentColumn() const;
    // The cell text box shown over the current cell; nullptr when none is open.
    QWidget* CellBox() const;

    QTableView* View() const;

private:
    class Link;
    class Model;
    class GridView;
    class Delegate;
    class Header;

    void ActiveChanged();
    void DataSetScrolled();
    void Layout();
    void MoveCurrentRecordTo(int row);

    TDataSource* dataSource_ = nullptr;
    std::unique_ptr<Link> link_;
    Model* model_;
    bool readOnly_ = false;
    bool titleFontSet_ = false;
    bool syncing_ = false;
    TFont titleFont_;
};
