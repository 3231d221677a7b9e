/*
 * Serves as a table without storage: cell text is computed from the record and field number, so a
 * million records cost no memory. AddFields creates the fields and needs a width for each column.
 * Opening rebuilds the field definitions from the column names and then binds the fields to them;
 * closing unbinds them.
 */
#pragma once

#include "TDataSet.h"
#include "TStringField.h"

#include <string>
#include <vector>

// Records made up on request ("r<record>c<column>"), counting every cell read.
class MemoryDataSet : public TDataSet {
public:
    MemoryDataSet(TComponent* owner, std::vector<std::string> columns, int records)
        : TDataSet(owner), columns_(std::move(columns)), records_(records)
    {
    }
    // Closes here because InternalClose is virtual: once the base destructor runs, this class's
    // override can no longer be reached.
    ~MemoryDataSet() override { Close(); }

    // One string field per column, with the given display widths.
    void AddFields(const std::vector<int>& widths)
    {
        for (size_t i = 0; i < columns_.size(); ++i) {
            auto* field = new TStringField(Owner());
            field->SetFieldName(columns_[i]);
            field->SetSize(widths[i]);
            field->SetDataSet(this);
        }
    }

    mutable long reads = 0;

protected:
    void InternalOpen() override
    {
        MutableFieldDefs().Clear();
        for (size_t i = 0; i < columns_.size(); ++i)
            MutableFieldDefs().Add(columns_[i], TFieldType::ftString, 100, static_cast<int>(i));
        BindFields();
    }
    void InternalClose() override { UnbindFields(); }
    int InternalRecordCount() const override { return records_; }
    std::string InternalFieldText(int fieldNo, int record) const override
    {
        ++reads;
        return "r" + std::to_string(record) + "c" + std::to_string(fieldNo);
    }

private:
    std::vector<std::string> columns_;
    int records_;
};
