/*
 * Drives opening, closing and moving through a dataset while the subclass supplies the records.
 * state_ and recNo_ are set before the data sources are notified, and the After events come last.
 * Fields read text only after BindFields has given them a column number.
 */
#include "TDataSet.h"

#include "Exceptions.h"
#include "TDataSource.h"
#include "TField.h"

#include <algorithm>

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet()
{
    // Sources and fields can outlive the dataset, and those it owns are deleted only later by the
    // base destructor, so their pointers back are cleared here.
    for (TDataSource* source : sources_)
        source->dataSet_ = nullptr;
    for (TField* field : fields_) {
        field->dataSet_ = nullptr;
        field->fieldNo_ = -1;
    }
}

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active) {
        if (BeforeOpen)
            BeforeOpen(this);
        // If this throws, state_ is still dsInactive: BeforeOpen has run, but no view is notified
        // and AfterOpen does not follow.
        InternalOpen();
        state_ = TDataSetState::dsBrowse;
        recNo_ = InternalRecordCount() > 0 ? 0 : -1;
        NotifyActiveChanged();
        if (AfterOpen)
            AfterOpen(this);
        if (recNo_ >= 0 && AfterScroll)
            AfterScroll(this);
        return;
    }
    // While an owner is being torn down the close still happens, but without calling the handlers.
    const bool events = !Destroying();
    if (events && BeforeClose)
        BeforeClose(this);
    CloseWithoutEvents();
    if (events && AfterClose)
        AfterClose(this);
}

void TDataSet::CloseWithoutEvents()
{
    if (!Active())
        return;
    // Inactive before views are told and storage is released, so a view reading now gets no
    // records and empty text.
    state_ = TDataSetState::dsInactive;
    recNo_ = -1;
    NotifyActiveChanged();
    InternalClose();
}

TField* TDataSet::FindField(const std::string& name) const
{
    for (TField* f : fields_)
        if (SameTextUtf8(f->FieldName(), name))
            return f;
    return nullptr;
}

void TDataSet::SetRecNo(int record)
{
    if (!Active())
        return;
    const int count = InternalRecordCount();
    if (count == 0)
        return;
    // With 5 records, MoveBy(10) from record 2 asks for 12 and lands on 4.
    record = std::clamp(record, 0, count - 1);
    if (record == recNo_)
        return;
    recNo_ = record;
    NotifyScrolled();
    if (AfterScroll)
        AfterScroll(this);
}

std::string TDataSet::FieldText(const TField& field, int record) const
{
    // The subclass is thus asked only for bound fields and existing records of an open dataset.
    if (!Active() || !field.Bound() || record < 0 || record >= InternalRecordCount())
        return {};
    return InternalFieldText(field.FieldNo(), record);
}

void TDataSet::BindFields()
{
    for (TField* field : fields_) {
        // The first field that fails ends the loop; those before it keep their numbers until
        // UnbindFields().
        const TFieldDef* def = fieldDefs_.Find(field->FieldName());
        if (!def)
            DatabaseError("Das Feld '" + field->DisplayName() + "' wurde nicht gefunden", this);
        if (!field->AcceptsType(def->DataType))
            DatabaseError("Unterschiedliche Typen f\u00fcr Feld '" + field->DisplayName() + "'; erwartet: " +
                              FieldTypeName(field->DataType()) + ", gefunden: " + FieldTypeName(def->DataType),
                          this);
        field->fieldNo_ = def->FieldNo;
    }
}

void TDataSet::UnbindFields()
{
    for (TField* field : fields_)
        field->fieldNo_ = -1;
}

void TDataSet::AddField(TField* field)
{
    fields_.push_back(field);
}

void TDataSet::RemoveField(TField* field)
{
    fields_.erase(std::remove(fields_.begin(), fields_.end(), field), fields_.end());
}

void TDataSet::NotifyActiveChanged()
{
    for (TDataSource* source : sources_)
        source->ActiveChanged();
}

void TDataSet::NotifyScrolled()
{
    for (TDataSource* source : sources_)
        source->DataSetScrolled();
}
