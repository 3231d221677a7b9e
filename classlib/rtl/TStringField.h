/*
 * A text field with a default size of 20 that accepts a column when IsStringType holds for its
 * type.
 */
#pragma once

#include "TField.h"

class TStringField : public TField {
public:
    explicit TStringField(TComponent* owner) : TField(owner) { SetSize(20); }

    const char* ClassName() const override { return "TStringField"; }
    TFieldType DataType() const override { return TFieldType::ftString; }
    bool AcceptsType(TFieldType type) const override { return IsStringType(type); }
};
