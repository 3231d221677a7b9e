#pragma once

#include "TComponent.h"
#include "TFieldDefs.h"

#include <functional>
#include <string>
#include <vector>

class TField;
class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse };

// A dataset whose records stay in the subclass's own storage; views read only the records they show.
// Subclasses must call Close() in their own destructor, while their overrides still exist.
class TDataSet : public TComponent {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    const char* ClassName() const override { return "TDataSet"; }

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    const std::vector<TField*>& Fields() const { return fields_; }
    TField* FindField(const std::string& name) const;
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }

    // 0 while closed.
    int RecordCount() const { return Active() ? InternalRecordCount() : 0; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // Current record, 0-based; -1 while closed or empty.
    int RecNo() const { return recNo_; }
    // Moves the current record (clamped to the records there are); views follow.
    void SetRecNo(int record);
    void First() { SetRecNo(0); }
    void Last() { SetRecNo(RecordCount() - 1); }
    void MoveBy(int distance) { SetRecNo(recNo_ + distance); }

    // UTF-8 text of a bound field in a record.
    std::string FieldText(const TField& field, int record) const;

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, AfterScroll;

protected:
    // Prepares the records, builds the field definitions and binds the fields (BindFields).
    // On failure it undoes what it did and throws; the dataset then stays closed.
    virtual void InternalOpen() = 0;
    // Releases records and storage; never throws.
    virtual void InternalClose() = 0;
    virtual int InternalRecordCount() const = 0;
    virtual std::string InternalFieldText(int fieldNo, int record) const = 0;

    TFieldDefs& MutableFieldDefs() { return fieldDefs_; }
    // Binds the fields to the definitions in field order; throws EDatabaseError for a
    // missing column or a type the field cannot take.
    void BindFields();
    void UnbindFields();
    // Closes without BeforeClose/AfterClose, as a dataset being destroyed does.
    void CloseWithoutEvents();

private:
    friend class TField;
    friend class TDataSource;
    void AddField(TField* field);
    void RemoveField(TField* field);
    void NotifyActiveChanged();
    void NotifyScrolled();

    TDataSetState state_ = TDataSetState::dsInactive;
    int recNo_ = -1;
    std::vector<TField*> fields_;
    TFieldDefs fieldDefs_;
    std::vector<TDataSource*> sources_;
};
