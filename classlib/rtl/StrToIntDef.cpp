/*
 * Reads integer texts in one parser and lets two converters apply their own ranges to its sign,
 * base and magnitude.
 */
#include "StrToIntDef.h"
#include "TextUtils.h"

std::optional<IntegerText> ParseIntegerText(const std::string& text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return std::nullopt;

    IntegerText parsed;
    // Sign and hexadecimal prefix exclude each other: in "-$10" the "$" is then met as a decimal
    // digit and refused.
    if (text[i] == '-' || text[i] == '+') {
        parsed.negative = text[i] == '-';
        ++i;
    } else if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        parsed.hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        parsed.hex = true;
        i += 2;
    }
    // A sign or prefix without digits is no number.
    if (i == n)
        return std::nullopt;

    const int base = parsed.hex ? 16 : 10;
    uint64_t value = 0;
    for (; i < n; ++i) {
        const int d = parsed.hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        // Checked after each digit, so value is at most FFFFFFFF before the next multiplication
        // and cannot overflow 64 bits.
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    parsed.magnitude = static_cast<uint32_t>(value);
    return parsed;
}

int32_t StrToIntDef(const std::string& text, int32_t def)
{
    const std::optional<IntegerText> parsed = ParseIntegerText(text);
    if (!parsed)
        return def;
    // The 32 bits are taken as they are: "$FFFFFFFF" gives -1.
    if (parsed->hex)
        return static_cast<int32_t>(parsed->magnitude);
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" gives
    // def.
    const uint32_t limit = parsed->negative ? 2147483648u : 2147483647u;
    if (parsed->magnitude > limit)
        return def;
    // Widened first, because 2147483648 cannot be negated within int32_t.
    const auto value = static_cast<int64_t>(parsed->magnitude);
    return static_cast<int32_t>(parsed->negative ? -value : value);
}

std::optional<uint32_t> StrToUInt32(const std::string& text)
{
    const std::optional<IntegerText> parsed = ParseIntegerText(text);
    if (!parsed || (parsed->negative && parsed->magnitude > 0))
        return std::nullopt;
    return parsed->magnitude;
}
