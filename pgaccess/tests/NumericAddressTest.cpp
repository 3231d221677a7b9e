#include "IsNumericAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    bool numeric;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class NumericAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(NumericAddress, Decides)
{
    EXPECT_EQ(IsNumericAddress(GetParam().text), GetParam().numeric) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(IPv4, NumericAddress, testing::Values(
    AddressCase{"192.168.1.255", true},
    AddressCase{"0.0.0.0", true},
    AddressCase{" 1.2.3.4", true},          // leading spaces are part of an integer text
    AddressCase{"1.2.3.4.5", true},         // what follows the fourth "." is not examined
    AddressCase{"1.2.3.4.", true},
    AddressCase{"$FF.x1.0X0A.0xff", true},  // hexadecimal pieces
    AddressCase{"+1.-0.2.3", true},         // signed decimal pieces
    AddressCase{"192.168.1", false},
    AddressCase{"1.2.3.256", false},
    AddressCase{"1.2.3.-1", false},
    AddressCase{"1.2.3.4 ", false},         // nothing may follow the digits
    AddressCase{"1..2.3", false},
    AddressCase{"0x.1.2.3", false},
    AddressCase{"-$1.2.3.4", false},
    AddressCase{"a.b.c.d", false},
    AddressCase{"", false},
    AddressCase{"localhost", false},
    AddressCase{"db.example.com", false}));

INSTANTIATE_TEST_SUITE_P(IPv6, NumericAddress, testing::Values(
    AddressCase{"::1", true},
    AddressCase{"fe80::1", true},
    AddressCase{"::", true},
    AddressCase{"1::", true},
    AddressCase{"1:2:3:4:5:6:7::8", true},
    AddressCase{"1:2:3:4:5:6:7:8", true},
    AddressCase{"0001:2:3:4:5:6:7:FFFF", true},
    AddressCase{"1:2:3:4:5:6:7:8:zz", true},  // only the first eight pieces count
    AddressCase{"::ffff:10.0.0.1", true},
    AddressCase{"::FFFF:1.2.3.4", true},
    AddressCase{"zz::ffff:1.2.3.4", true},    // before the "::" is not examined
    AddressCase{"1::2::3", false},
    AddressCase{"1:2:3:4:5:6:7", false},
    AddressCase{"10000::1", false},
    AddressCase{":1::2", false},
    AddressCase{"1::2:", false},
    AddressCase{"1:2:3:4:5:6:7:8::", false},  // eight pieces before "::"
    AddressCase{"1:2:3:4::5:6:7:8", true},    // eight in all
    AddressCase{"1:2:3:4::5:6:7:8:9", false}, // nine
    AddressCase{"::g", false},
    AddressCase{"::ffff:1.2.3", false},
    AddressCase{"::abcd:1.2.3.4", false},
    AddressCase{"::1.2.3.4", false}));

} // namespace
