/*
 * Decodes, encodes, cuts and counts UTF-8 text. Utf8Sequence is the strict decoder with which
 * CutUtf8 and MapUtf8 step through a text; when it returns 0 they advance by one byte, so
 * malformed input still ends the loop. CountCharacters and CutToCharacters do not decode and go by
 * continuation bytes alone.
 */
#include "TextUtils.h"

// p[0] is read before left is looked at, so left must be at least 1. cp may hold a partial value
// when the result is 0.
size_t Utf8Sequence(const unsigned char* p, size_t left, char32_t& cp)
{
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t n;
    char32_t min;
    // 0xC0 and 0xC1 could only begin overlong forms of values below 0x80, so they are left out.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
        min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
        min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (left < n)
        return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A4 starts with 3 and gives 3 * 64 + 0x24 =
        // 0xE4.
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string CutUtf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t end = 0;
    while (end < limit) {
        char32_t cp = 0;
        const size_t n = Utf8Sequence(p + end, text.size() - end, cp);
        const size_t step = n == 0 ? 1 : n;
        // With limit 4, "abc" followed by a two-byte character stops at 3, since 3 + 2 exceeds 4.
        if (end + step > limit)
            break;
        end += step;
    }
    return text.substr(0, end);
}

std::string MapUtf8(const std::string& text, char32_t (*map)(char32_t))
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = Utf8Sequence(p + i, text.size() - i, cp);
        if (n == 0) {
            out += text[i++];
            continue;
        }
        AppendUtf8(out, map(cp));
        i += n;
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string AsciiUpper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Counting and cutting by characters.

namespace {

bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

size_t CountCharacters(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        if (!IsContinuation(c))
            ++n;
    return n;
}

void CutToCharacters(std::string& text, size_t maxChars)
{
    // A text has no more characters than bytes, so a short one needs no scan.
    if (text.size() <= maxChars)
        return;
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(text[i]))
            continue;
        // Cutting only at the start of the next character keeps the continuation bytes of the last
        // one kept.
        if (seen == maxChars) {
            text.resize(i);
            return;
        }
        ++seen;
    }
}
