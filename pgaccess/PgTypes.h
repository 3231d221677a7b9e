#pragma once

#include "TFieldDefs.h"

#include <cstddef>
#include <string>

// Most characters a string field's value holds.
constexpr int kMaxStringChars = 8192;

// Built-in type OIDs the table reading tells apart.
namespace pgoid {
constexpr unsigned Bool = 16, Bytea = 17, Char = 18, Name = 19, Int8 = 20, Int2 = 21, Int2Vector = 22, Int4 = 23,
                   Text = 25, Oid = 26, Tid = 27, Xid = 28, Cid = 29, OidVector = 30, Xml = 142, Point = 600,
                   Lseg = 601, Box = 603, Cidr = 650, Float4 = 700, Float8 = 701, Circle = 718, Money = 790,
                   Macaddr = 829, Inet = 869, Bpchar = 1042, Varchar = 1043, Date = 1082, Time = 1083,
                   Timestamp = 1114, Timestamptz = 1184, Timetz = 1266, Bit = 1560, Varbit = 1562,
                   Numeric = 1700, Uuid = 2950;
// Types above this one may be user types; their kind is asked of pg_type.
constexpr unsigned LastFixedBuiltin = 3927;
} // namespace pgoid

// What a result column becomes as a field.
struct PgColumnType {
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;      // field definition size, characters (string types only)
    int readLimit = 0; // characters a read value keeps
};

// Field type and sizes of a column. longestValue is the character length of the column's value in
// the first read (0 for no row, a null or an empty text), used by columns sized from their values.
PgColumnType ClassifyColumn(unsigned typeOid, int typeMod, bool isEnum, const std::string& defaultExpr,
                            int longestValue);

// A uuid's text as 32 upper-case hex digits with four dashes, in braces.
std::string FormatGuid(const std::string& text);
