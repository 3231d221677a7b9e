#include "StrToIntDef.h"
#include "TextUtils.h"

int32_t StrToIntDef(const std::string& text, int32_t def)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return def;

    bool hex = false;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    } else if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == n)
        return def;

    uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigit(text[i]);
            if (d < 0)
                return def;
            value = value * 16 + static_cast<uint64_t>(d);
            if (value > 0xFFFFFFFFu)
                return def;
        }
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }

    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return def;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit)
            return def;
    }
    if (negative)
        return static_cast<int32_t>(-static_cast<int64_t>(value));
    return static_cast<int32_t>(value);
}
