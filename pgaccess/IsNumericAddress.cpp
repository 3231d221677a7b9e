/*
 * Decides from the text alone, without any name lookup, whether it is a numeric address. IPv4 is
 * tried first, then IPv6, whose form is chosen by whether it has a "::" and, if so, a dot.
 */
#include "IsNumericAddress.h"

#include "StrToIntDef.h"
#include "TextUtils.h"

#include <algorithm>
#include <vector>

namespace {

// The first `count` pieces of `text` cut at `separator`, or false when there are fewer.
bool Cut(const std::string& text, char separator, size_t count, std::vector<std::string>& pieces)
{
    pieces.clear();
    size_t start = 0;
    while (pieces.size() < count) {
        const size_t end = text.find(separator, start);
        if (end == std::string::npos)
            return false;
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return true;
}

bool IsIPv4(const std::string& text)
{
    std::vector<std::string> pieces;
    if (!Cut(text + ".", '.', 4, pieces))
        return false;
    for (const std::string& piece : pieces) {
        const std::optional<uint32_t> v = StrToUInt32(piece);
        if (!v || *v > 255)
            return false;
    }
    return true;
}

bool IsHexGroup(const std::string& piece)
{
    if (piece.empty())
        return false;
    unsigned long v = 0;
    for (char c : piece) {
        const int d = HexDigit(c);
        if (d < 0)
            return false;
        v = v * 16 + static_cast<unsigned long>(d);
        // Tested after each digit, so v never grows past 0xFFFFF and can't overflow however long
        // the piece is.
        if (v > 0xFFFF)
            return false;
    }
    return true;
}

// Every piece of a "::" half, cut at each ":"; an empty half has none.
bool HexGroups(const std::string& half, size_t& count)
{
    count = 0;
    if (half.empty())
        return true;
    size_t start = 0;
    for (;;) {
        const size_t end = half.find(':', start);
        if (!IsHexGroup(half.substr(start, end == std::string::npos ? std::string::npos : end - start)))
            return false;
        ++count;
        if (end == std::string::npos)
            return true;
        // After a trailing colon start equals the size, so the next piece is empty and IsHexGroup
        // refuses it.
        start = end + 1;
    }
}

bool IsIPv6(const std::string& text)
{
    const size_t gap = text.find("::");
    if (gap == std::string::npos) {
        std::vector<std::string> pieces;
        if (!Cut(text + ":", ':', 8, pieces))
            return false;
        return std::all_of(pieces.begin(), pieces.end(), IsHexGroup);
    }
    if (text.find('.') == std::string::npos) {
        size_t before = 0, after = 0;
        if (!HexGroups(text.substr(0, gap), before) || !HexGroups(text.substr(gap + 2), after))
            return false;
        // For "fe80::1" both counts are 1, and the gap stands for the other six groups.
        return before <= 7 && before + after <= 8;
    }
    const std::string rest = text.substr(gap + 2);
    if (rest.size() < 4 || AsciiUpper(rest.substr(0, 4)) != "FFFF")
        return false;
    // The size test keeps substr from throwing when rest is only the four characters "FFFF";
    // IsIPv4 refuses the empty string.
    return IsIPv4(rest.size() > 5 ? rest.substr(5) : std::string());
}

} // namespace

bool IsNumericAddress(const std::string& text)
{
    return IsIPv4(text) || IsIPv6(text);
}
