/*
 * Checks how a column's type data becomes a field type, size and read limit, and how value text is
 * reformatted and cut. Each row of the case table goes through ClassifyColumn, and the three
 * results are compared with the row's last three members. The two plain tests call the text
 * helpers directly and share nothing with the table.
 */
#include "PgTypes.h"
#include "TextUtils.h"

#include <gtest/gtest.h>

namespace {

struct TypeCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* label;
    unsigned oid;
    // For varchar and char this is the declared length plus 4, so 24 means varchar(20). For bit it
    // is the length itself, and -1 means that none was declared.
    int mod;
    bool isEnum;
    const char* defaultExpr;
    // Gives the size where the type has neither a declared nor a fixed length: 12 makes a varbit
    // of size 12. With 0 there is no value to go by, and json then takes Max.
    int longestValue;
    TFieldType type;
    int size;
    int readLimit;
    // GoogleTest finds this through argument-dependent lookup and prints the label in failure
    // messages instead of the object's bytes.
    friend void PrintTo(const TypeCase& row, std::ostream* os) { *os << row.label; }
};

class ClassifyColumnTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ClassifyColumnTest, GivesTypeSizeAndReadLimit)
{
    const TypeCase& c = GetParam();
    const PgColumnType t = ClassifyColumn(c.oid, c.mod, c.isEnum, c.defaultExpr, c.longestValue);
    EXPECT_EQ(FieldTypeName(t.type), std::string(FieldTypeName(c.type)));
    EXPECT_EQ(t.size, c.size);
    EXPECT_EQ(t.readLimit, c.readLimit);
}

using F = TFieldType;
constexpr int Max = kMaxStringChars;

// The varchar rows pin the limit between string and memo: 8192 - 4 = 8188 is still a string, 8193
// - 4 = 8189 is a memo of size 0. Name and inet keep their fixed sizes of 64 and 43 although the
// longest values are 3 and 9. A nextval default turns int4 into ftAutoInc, but int8 stays
// ftLargeint.
INSTANTIATE_TEST_SUITE_P(
    Types, ClassifyColumnTest,
    ::testing::Values(
        TypeCase{"Varchar20", pgoid::Varchar, 24, false, "", 0, F::ftString, 20, 20},
        TypeCase{"Varchar8188", pgoid::Varchar, 8192, false, "", 0, F::ftString, 8188, 8188},
        TypeCase{"Varchar8189IsMemo", pgoid::Varchar, 8193, false, "", 0, F::ftMemo, 0, Max},
        TypeCase{"VarcharWithoutLengthIsMemo", pgoid::Varchar, -1, false, "", 5, F::ftMemo, 0, Max},
        TypeCase{"Char5", pgoid::Bpchar, 9, false, "", 0, F::ftFixedChar, 5, 5},
        TypeCase{"Name", pgoid::Name, -1, false, "", 3, F::ftString, 64, 64},
        TypeCase{"Uuid", pgoid::Uuid, -1, false, "", 36, F::ftGuid, 38, 38},
        TypeCase{"Money", pgoid::Money, -1, false, "", 5, F::ftString, 31, Max},
        TypeCase{"Inet", pgoid::Inet, -1, false, "", 9, F::ftString, 43, Max},
        TypeCase{"Cidr", pgoid::Cidr, -1, false, "", 9, F::ftString, 43, Max},
        TypeCase{"Macaddr", pgoid::Macaddr, -1, false, "", 17, F::ftString, 17, Max},
        TypeCase{"Timestamptz", pgoid::Timestamptz, -1, false, "", 22, F::ftString, 29, Max},
        TypeCase{"Timetz", pgoid::Timetz, -1, false, "", 11, F::ftString, 25, Max},
        TypeCase{"Bit8", pgoid::Bit, 8, false, "", 8, F::ftString, 8, 8},
        TypeCase{"VarbitWithoutLength", pgoid::Varbit, -1, false, "", 12, F::ftString, 12, Max},
        TypeCase{"JsonFromItsValue", 114, -1, false, "", 7, F::ftString, 7, Max},
        TypeCase{"JsonWithoutValue", 114, -1, false, "", 0, F::ftString, Max, Max},
        TypeCase{"Interval", 1186, -1, false, "", 8, F::ftString, 8, Max},
        TypeCase{"QuotedChar", pgoid::Char, -1, false, "", 1, F::ftString, 1, Max},
        TypeCase{"Enum", 16390, -1, true, "", 3, F::ftString, 64, 64},
        TypeCase{"UserTypeNotEnum", 16390, -1, false, "", 4, F::ftString, 4, Max},
        TypeCase{"Text", pgoid::Text, -1, false, "", 4, F::ftMemo, 0, Max},
        TypeCase{"XmlIsMemo", pgoid::Xml, -1, false, "", 4, F::ftMemo, 0, Max},
        TypeCase{"Bytea", pgoid::Bytea, -1, false, "", 0, F::ftBlob, 0, Max},
        TypeCase{"Oid", pgoid::Oid, -1, false, "", 0, F::ftBlob, 0, Max},
        TypeCase{"Bool", pgoid::Bool, -1, false, "", 0, F::ftBoolean, 0, Max},
        TypeCase{"Int2", pgoid::Int2, -1, false, "", 0, F::ftSmallint, 0, Max},
        TypeCase{"Int4", pgoid::Int4, -1, false, "", 0, F::ftInteger, 0, Max},
        TypeCase{"Int4Serial", pgoid::Int4, -1, false, "nextval('users_id_seq'::regclass)", 0, F::ftAutoInc, 0, Max},
        TypeCase{"Int8Serial", pgoid::Int8, -1, false, "nextval('users_id_seq'::regclass)", 0, F::ftLargeint, 0, Max},
        TypeCase{"Xid", pgoid::Xid, -1, false, "", 0, F::ftInteger, 0, Max},
        TypeCase{"Numeric", pgoid::Numeric, -1, false, "", 0, F::ftFloat, 0, Max},
        TypeCase{"Date", pgoid::Date, -1, false, "", 0, F::ftDate, 0, Max},
        TypeCase{"Time", pgoid::Time, -1, false, "", 0, F::ftTime, 0, Max},
        TypeCase{"Timestamp", pgoid::Timestamp, -1, false, "", 0, F::ftDateTime, 0, Max},
        TypeCase{"Point", pgoid::Point, -1, false, "", 0, F::ftUnknown, 0, Max}),
    [](const auto& row) { return std::string(row.param.label); });

// Both spellings must end in one form of 38 characters, which is the size the Uuid row expects: 32
// digits, 4 hyphens and 2 braces.
TEST(ValueTextTest, GuidForm)
{
    EXPECT_EQ(FormatGuid("a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"), "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}");
    EXPECT_EQ(FormatGuid("{A0EEBC999C0B4EF8BB6D6BB9BD380A11}"), "{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}");
}

// A euro sign takes three bytes in UTF-8, so five make 15 bytes. A cut to 3 must leave three whole
// signs, where counting bytes would leave one.
TEST(ValueTextTest, CutCountsCodePointsNotBytes)
{
    std::string euros;
    for (int i = 0; i < 5; ++i)
        euros += "\u20ac";
    EXPECT_EQ(CountCharacters(euros), 5u);
    std::string cut = euros;
    CutToCharacters(cut, 3);
    EXPECT_EQ(cut, "\u20ac\u20ac\u20ac");
    // A limit equal to the length must not remove the last character.
    cut = euros;
    CutToCharacters(cut, 5);
    EXPECT_EQ(cut, euros);
    std::string ascii = "abcdef";
    CutToCharacters(ascii, 4);
    EXPECT_EQ(ascii, "abcd");
}

} // namespace
