/*
 * Checks StrToIntDef against a table of texts, each with the integer it must give or the default
 * 5432 when the text is refused. Each row also states the same 32 bits read as an unsigned number,
 * so the test shows what a negative result turns into when it is used as a port.
 */
#include "StrToIntDef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

struct PortText {
    // Used as the test name's suffix, so it has to be unique and free of blanks and punctuation.
    const char* name;
    std::string text;
    int32_t value; // 5432 where the text is refused
    uint32_t port; // the integer's 32 bits as an unsigned port
};

class StrToIntDefTest : public ::testing::TestWithParam<PortText> {};

TEST_P(StrToIntDefTest, GivesTheIntegerOrTheDefault)
{
    // The default equals the value in the Plain row, so that row alone cannot tell an accepted
    // text from a refused one.
    const int32_t value = StrToIntDef(GetParam().text, 5432);
    EXPECT_EQ(value, GetParam().value);
    // The conversion works modulo 2^32: -80 becomes 4294967296 - 80 = 4294967216.
    EXPECT_EQ(static_cast<uint32_t>(value), GetParam().port);
}

// Decimal texts must fit the signed range, while hexadecimal ones may fill all 32 bits, so
// $FFFFFFFF gives -1. Leading zeros do not count against that limit. Leading blanks are skipped,
// but a tab or a trailing blank is refused, and so is a sign before a hexadecimal prefix.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntDefTest,
    ::testing::Values(
        PortText{"Plain", "5432", 5432, 5432},
        PortText{"Eighty", "80", 80, 80},
        PortText{"LeadingBlanks", "   80", 80, 80},
        PortText{"TrailingBlank", "80 ", 5432, 5432},
        PortText{"LeadingTab", "\t80", 5432, 5432},
        PortText{"Empty", "", 5432, 5432},
        PortText{"BlanksOnly", "   ", 5432, 5432},
        PortText{"Plus", "+80", 80, 80},
        PortText{"LeadingZeros", "0080", 80, 80},
        PortText{"Zero", "0", 0, 0},
        PortText{"MinusZero", "-0", 0, 0},
        PortText{"MinusOne", "-1", -1, 4294967295u},
        PortText{"MinusEighty", "-80", -80, 4294967216u},
        PortText{"DollarUpper", "$1F", 31, 31},
        PortText{"DollarLower", "$1f", 31, 31},
        PortText{"LowerX", "x1F", 31, 31},
        PortText{"UpperX", "X1F", 31, 31},
        PortText{"ZeroLowerX", "0x1F", 31, 31},
        PortText{"ZeroUpperXMixedDigits", "0X1f", 31, 31},
        PortText{"HexLeadingZeros", "$000000001F", 31, 31},
        PortText{"DollarAlone", "$", 5432, 5432},
        PortText{"XAlone", "x", 5432, 5432},
        PortText{"ZeroXAlone", "0x", 5432, 5432},
        PortText{"MinusDollar", "-$10", 5432, 5432},
        PortText{"PlusZeroX", "+0x10", 5432, 5432},
        PortText{"DoubleZeroX", "00x1", 5432, 5432},
        PortText{"SignThenBlank", "- 80", 5432, 5432},
        PortText{"DollarAllBits", "$FFFFFFFF", -1, 4294967295u},
        PortText{"ZeroXAllBits", "0xFFFFFFFF", -1, 4294967295u},
        PortText{"HexTooLarge", "$100000000", 5432, 5432},
        PortText{"Largest", "2147483647", 2147483647, 2147483647u},
        PortText{"LargestPlusOne", "2147483648", 5432, 5432},
        PortText{"Smallest", "-2147483648", INT32_MIN, 2147483648u},
        PortText{"SmallestMinusOne", "-2147483649", 5432, 5432},
        PortText{"AboveSixteenBits", "65536", 65536, 65536},
        PortText{"Decimals", "5432.0", 5432, 5432},
        PortText{"Exponent", "1e3", 5432, 5432},
        PortText{"Thousands", "1,000", 5432, 5432},
        PortText{"BinaryPrefix", "0b101", 5432, 5432},
        PortText{"BadHexDigit", "$G", 5432, 5432},
        PortText{"FarTooManyDigits", "99999999999999999999999", 5432, 5432}),
    [](const ::testing::TestParamInfo<PortText>& row) { return std::string(row.param.name); });

} // namespace
