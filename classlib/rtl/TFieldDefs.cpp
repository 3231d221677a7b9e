/*
 * Names the field types, compares UTF-8 names without regard to letter case, and keeps a list of
 * column definitions with unique names. Add relies on Find, and Find on SameTextUtf8, so
 * uniqueness follows the same case rule as lookup.
 */
#include "TFieldDefs.h"
#include "TextUtils.h"

#include <cwctype>

const char* FieldTypeName(TFieldType type)
{
    switch (type) {
    case TFieldType::ftUnknown: return "Unknown";
    case TFieldType::ftString: return "String";
    case TFieldType::ftFixedChar: return "FixedChar";
    case TFieldType::ftGuid: return "Guid";
    case TFieldType::ftMemo: return "Memo";
    case TFieldType::ftBlob: return "Blob";
    case TFieldType::ftBoolean: return "Boolean";
    case TFieldType::ftSmallint: return "SmallInt";
    case TFieldType::ftInteger: return "Integer";
    case TFieldType::ftAutoInc: return "AutoInc";
    case TFieldType::ftLargeint: return "LargeInt";
    case TFieldType::ftFloat: return "Float";
    case TFieldType::ftDate: return "Date";
    case TFieldType::ftTime: return "Time";
    case TFieldType::ftDateTime: return "DateTime";
    }
    return "Unknown";
}

bool IsStringType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftFixedChar || type == TFieldType::ftGuid;
}

namespace {

// Next code point of a UTF-8 text; a byte that starts no well-formed sequence stands for itself.
char32_t NextCodePoint(const std::string& s, size_t& i)
{
    char32_t cp = 0;
    const size_t n = Utf8Sequence(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i, cp);
    if (n == 0)
        return static_cast<unsigned char>(s[i++]);
    i += n;
    return cp;
}

} // namespace

bool SameTextUtf8(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        auto ca = static_cast<wint_t>(NextCodePoint(a, i));
        auto cb = static_cast<wint_t>(NextCodePoint(b, j));
        // towlower depends on the current C locale, so which non-ASCII letters match can vary with
        // it.
        if (ca != cb && std::towlower(ca) != std::towlower(cb))
            return false;
    }
    // Both texts must end together: "Id" against "Id2" leaves j at 2 of 3 and gives false.
    return i == a.size() && j == b.size();
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType type, int size, int fieldNo)
{
    std::string unique = name;
    // With "id" and "ID_1" present, adding "ID" tries "ID", then "ID_1", and stores "ID_2".
    for (int n = 1; Find(unique); ++n)
        unique = name + "_" + std::to_string(n);
    defs_.push_back(TFieldDef{unique, type, size, fieldNo});
    // The reference points into the vector, so a later Add may invalidate it.
    return defs_.back();
}

const TFieldDef* TFieldDefs::Find(const std::string& name) const
{
    for (const TFieldDef& d : defs_)
        if (SameTextUtf8(d.Name, name))
            return &d;
    return nullptr;
}
