#pragma once

#include <cstdint>
#include <string>

// Text to a signed 32-bit integer, or `def` when the text is not one. Accepted: leading spaces
// (spaces only), then decimal digits with an optional "+" or "-", or hexadecimal digits after
// "$", "x", "X", "0x" or "0X" (up to FFFFFFFF, taken as 32 bits); nothing may follow the digits.
int32_t StrToIntDef(const std::string& text, int32_t def);
