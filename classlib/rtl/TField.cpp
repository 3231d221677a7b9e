/*
 * Ties a field to at most one dataset, entering and leaving that dataset's field list, and reads
 * text through it for a given record.
 */
#include "TField.h"

#include "TDataSet.h"

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::~TField()
{
    SetDataSet(nullptr);
}

void TField::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_) {
        // The old dataset is closed before it loses the field.
        dataSet_->Close();
        dataSet_->RemoveField(this);
    }
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddField(this);
}

std::string TField::AsString() const
{
    if (!dataSet_)
        return {};
    return TextAt(dataSet_->RecNo());
}

std::string TField::TextAt(int record) const
{
    if (!dataSet_ || !Bound() || record < 0 || record >= dataSet_->RecordCount())
        return {};
    return dataSet_->FieldText(*this, record);
}
