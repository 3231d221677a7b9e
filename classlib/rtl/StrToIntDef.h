#pragma once

#include <cstdint>
#include <optional>
#include <string>

// An integer text as written: its sign, the value of its digits, and whether they are hexadecimal.
struct IntegerText {
    bool negative = false; // a "-" before decimal digits ("-0" included)
    bool hex = false;
    uint32_t magnitude = 0;
};

// The one reading of integer texts. Accepted: leading spaces (spaces only), then decimal digits
// with an optional "+" or "-", or hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may
// follow the digits, and their value is at most FFFFFFFF. nullopt for anything else.
std::optional<IntegerText> ParseIntegerText(const std::string& text);

// Text to a signed 32-bit integer, or `def` when the text is not one: decimal within the 32-bit
// range, hexadecimal up to FFFFFFFF taken as 32 bits.
int32_t StrToIntDef(const std::string& text, int32_t def);

// Text to an unsigned 32-bit integer (0 to 4294967295, "-0" as 0), or nullopt.
std::optional<uint32_t> StrToUInt32(const std::string& text);
