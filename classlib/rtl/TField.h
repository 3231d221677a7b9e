#pragma once

#include "TComponent.h"
#include "TFieldDefs.h"

#include <string>

class TDataSet;

// A field of a dataset: a named view of one column, bound to it while the dataset is open.
class TField : public TComponent {
public:
    explicit TField(TComponent* owner);
    // Destroying a field of an open dataset closes the dataset first.
    ~TField() override;

    const char* ClassName() const override { return "TField"; }

    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name) { fieldName_ = name; }
    // The title and the name in messages: the field name (no display label is kept).
    const std::string& DisplayName() const { return fieldName_; }

    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    // Width in characters that the grid gives the field's column.
    virtual int DisplayWidth() const { return size_; }

    virtual TFieldType DataType() const { return TFieldType::ftUnknown; }
    // Whether a column of this type may be bound to the field.
    virtual bool AcceptsType(TFieldType type) const { return type == DataType(); }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

    // Column the field is bound to, or -1 while unbound.
    int FieldNo() const { return fieldNo_; }
    bool Bound() const { return fieldNo_ >= 0; }

    // The value of the current record, as UTF-8 text; empty while unbound or without a record.
    std::string AsString() const;
    // The value of any record, for views that show many at once.
    std::string TextAt(int record) const;

private:
    friend class TDataSet;
    std::string fieldName_;
    int size_ = 0;
    TDataSet* dataSet_ = nullptr;
    int fieldNo_ = -1;
};
