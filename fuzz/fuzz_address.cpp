// The numeric address test: never crashes, and agrees with inet_pton on the plain forms where the
// two rules coincide (dotted quads of decimal numbers without leading zeros or blanks, and IPv6
// texts of hexadecimal groups of one to four digits).
#include "IsNumericAddress.h"

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

bool AllOf(const std::string& s, bool (*pred)(char))
{
    for (char c : s)
        if (!pred(c))
            return false;
    return true;
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Four pieces of one to three decimal digits, no leading zero, nothing else.
bool PlainDottedQuad(const std::string& text)
{
    const auto parts = Split(text, '.');
    if (parts.size() != 4)
        return false;
    for (const auto& p : parts)
        if (p.empty() || p.size() > 3 || !AllOf(p, IsDecimal) || (p.size() > 1 && p[0] == '0'))
            return false;
    return true;
}

bool PlainGroup(const std::string& g) { return !g.empty() && g.size() <= 4 && AllOf(g, IsHex); }

// Eight groups without "::", or at most seven groups around one "::" (which then stands for at
// least one group), no ".", no single ":" at either end.
bool PlainIpv6(const std::string& text)
{
    if (text.find('.') != std::string::npos)
        return false;
    const size_t gap = text.find("::");
    if (gap == std::string::npos) {
        const auto groups = Split(text, ':');
        if (groups.size() != 8)
            return false;
        for (const auto& g : groups)
            if (!PlainGroup(g))
                return false;
        return true;
    }
    if (text.find("::", gap + 1) != std::string::npos)
        return false;
    size_t count = 0;
    for (const std::string& side : {text.substr(0, gap), text.substr(gap + 2)}) {
        if (side.empty())
            continue;
        for (const auto& g : Split(side, ':')) {
            if (!PlainGroup(g))
                return false;
            ++count;
        }
    }
    return count <= 7;
}

void Fail(const std::string& text, bool got, bool expected)
{
    std::fprintf(stderr, "IsNumericAddress(\"%s\") gave %d, inet_pton says %d\n", text.c_str(), got, expected);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool got = IsNumericAddress(text);
    unsigned char buffer[16];
    if (PlainDottedQuad(text)) {
        const bool expected = inet_pton(AF_INET, text.c_str(), buffer) == 1;
        if (got != expected)
            Fail(text, got, expected);
    } else if (PlainIpv6(text)) {
        const bool expected = inet_pton(AF_INET6, text.c_str(), buffer) == 1;
        if (got != expected)
            Fail(text, got, expected);
    }
    return 0;
}
