// The port conversion against an independent parser of the same rules.
#include "StrToIntDef.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// nullopt when the text is not accepted.
std::optional<int32_t> Reference(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i == s.size())
        return std::nullopt;
    bool negative = false;
    bool hex = false;
    if (s[i] == '-' || s[i] == '+') {
        negative = s[i] == '-';
        ++i;
    } else if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    const uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 2147483648u : 2147483647u;
    const uint64_t base = hex ? 16 : 10;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        const int digit = DigitValue(s[i], hex);
        if (digit < 0)
            return std::nullopt;
        value = value * base + static_cast<uint64_t>(digit);
        if (value > limit)
            return std::nullopt;
    }
    if (hex)
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    return negative ? static_cast<int32_t>(-static_cast<int64_t>(value)) : static_cast<int32_t>(value);
}

void Fail(const std::string& text, int32_t def, int32_t got, std::optional<int32_t> expected)
{
    std::fprintf(stderr, "StrToIntDef mismatch for text of %zu bytes:", text.size());
    for (unsigned char c : text)
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n  default %d, got %d, expected %s%d\n", def, got,
                 expected ? "" : "default ", expected ? *expected : def);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<int32_t> expected = Reference(text);
    // Two defaults, so that an accepted 5432 cannot hide behind the default.
    for (int32_t def : {5432, -7}) {
        const int32_t got = StrToIntDef(text, def);
        if (got != (expected ? *expected : def))
            Fail(text, def, got, expected);
    }
    return 0;
}
