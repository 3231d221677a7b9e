#pragma once

#include <string>
#include <vector>

enum class TFieldType {
    ftUnknown, ftString, ftFixedChar, ftGuid, ftMemo, ftBlob, ftBoolean, ftSmallint,
    ftInteger, ftAutoInc, ftLargeint, ftFloat, ftDate, ftTime, ftDateTime
};

// The name a message uses for a field type ("String", "Memo", "Integer", ...).
const char* FieldTypeName(TFieldType type);
// "String", "FixedChar" and "Guid" all read as text into a string field.
bool IsStringType(TFieldType type);

struct TFieldDef {
    std::string Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // characters, for string types
    int FieldNo = 0;   // column of the source result, 0-based
};

class TFieldDefs {
public:
    void Clear() { defs_.clear(); }
    // Adds a definition; a name already used (letter case ignored) becomes "%s_%d" with the first free counter.
    TFieldDef& Add(const std::string& name, TFieldType type, int size, int fieldNo);
    // First definition whose name matches, letter case ignored; nullptr when none.
    const TFieldDef* Find(const std::string& name) const;

    int Count() const { return static_cast<int>(defs_.size()); }
    const TFieldDef& operator[](int i) const { return defs_.at(static_cast<size_t>(i)); }

private:
    std::vector<TFieldDef> defs_;
};

// Case-insensitive comparison of UTF-8 texts, letter by letter.
bool SameTextUtf8(const std::string& a, const std::string& b);
