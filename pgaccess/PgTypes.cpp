#include "PgTypes.h"

#include <algorithm>
#include <cctype>

namespace {

PgColumnType Fixed(TFieldType type)
{
    return {type, 0, kMaxStringChars};
}

// Declared lengths bound what the server can deliver, so cutting at them loses nothing; a string
// field still holds no more than its limit.
PgColumnType Declared(TFieldType type, int length)
{
    return {type, length, std::min(length, kMaxStringChars)};
}

// The nominal width of a type whose text can still run longer (a timestamptz with a +05:30 offset and
// microseconds has 32 characters): its values are kept whole.
PgColumnType Nominal(int width)
{
    return {TFieldType::ftString, width, kMaxStringChars};
}

// Sized from the first read's value; later rows may be longer and are kept whole.
PgColumnType FromValues(int longestValue, TFieldType type = TFieldType::ftString)
{
    return {type, longestValue > 0 ? longestValue : kMaxStringChars, kMaxStringChars};
}

} // namespace

PgColumnType ClassifyColumn(unsigned typeOid, int typeMod, bool isEnum, const std::string& defaultExpr,
                            int longestValue)
{
    using namespace pgoid;
    if (typeOid == Varchar && (typeMod < 0 || typeMod > kMaxStringChars))
        typeOid = Text;
    if (typeOid == Xml)
        typeOid = Text;

    switch (typeOid) {
    case Varchar: return Declared(TFieldType::ftString, typeMod - 4);
    case Bpchar:
        return typeMod >= 4 ? Declared(TFieldType::ftFixedChar, typeMod - 4)
                            : FromValues(longestValue, TFieldType::ftFixedChar);
    case Name: return Declared(TFieldType::ftString, 64);
    case Uuid: return Declared(TFieldType::ftGuid, 38);
    case Money: return Nominal(31);
    case Inet: return Nominal(43);
    case Cidr: return Nominal(43);
    case Macaddr: return Nominal(17);
    case Timestamptz: return Nominal(29);
    case Timetz: return Nominal(25);
    case Bit:
    case Varbit: return typeMod > 0 ? Declared(TFieldType::ftString, typeMod) : FromValues(longestValue);
    case Text: return Fixed(TFieldType::ftMemo);
    case Bytea:
    case Oid: return Fixed(TFieldType::ftBlob);
    case Bool: return Fixed(TFieldType::ftBoolean);
    case Int2: return Fixed(TFieldType::ftSmallint);
    case Int4:
        return Fixed(defaultExpr.find("nextval(") != std::string::npos ? TFieldType::ftAutoInc
                                                                        : TFieldType::ftInteger);
    case Tid:
    case Xid:
    case Cid: return Fixed(TFieldType::ftInteger);
    case Int8: return Fixed(TFieldType::ftLargeint);
    case Float4:
    case Float8:
    case Numeric: return Fixed(TFieldType::ftFloat);
    case Date: return Fixed(TFieldType::ftDate);
    case Time: return Fixed(TFieldType::ftTime);
    case Timestamp: return Fixed(TFieldType::ftDateTime);
    case Point:
    case Lseg:
    case Box:
    case Circle: return Fixed(TFieldType::ftUnknown);
    default: break;
    }
    if (isEnum)
        return Declared(TFieldType::ftString, 64);
    return FromValues(longestValue);
}

std::string FormatGuid(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (digits.size() != 32)
        return text;
    return "{" + digits.substr(0, 8) + "-" + digits.substr(8, 4) + "-" + digits.substr(12, 4) + "-" +
           digits.substr(16, 4) + "-" + digits.substr(20) + "}";
}
