#pragma once

#include <cstddef>
#include <string>

// Length of the well-formed UTF-8 sequence at `p` (at most `left` bytes), or 0 for none; its code
// point in `cp`. Overlong forms, surrogates and values above U+10FFFF are not well-formed.
size_t Utf8Sequence(const unsigned char* p, size_t left, char32_t& cp);
void AppendUtf8(std::string& out, char32_t cp);
// The longest prefix of at most `limit` bytes that does not split a well-formed sequence.
std::string CutUtf8(const std::string& text, size_t limit);
// Every well-formed sequence replaced by the UTF-8 of `map` applied to its code point; a byte outside
// any sequence is kept as it is.
std::string MapUtf8(const std::string& text, char32_t (*map)(char32_t));

// 0..15 for a hexadecimal digit of either case, -1 otherwise.
int HexDigit(char c);
std::string AsciiUpper(std::string text);

// Counting and cutting UTF-8 texts by characters, for values held to a field's size.
// Number of UTF-8 code points; a stray byte counts as one.
size_t CountCharacters(const std::string& text);
// Keeps at most maxChars code points.
void CutToCharacters(std::string& text, size_t maxChars);
