// The port conversion against an independent parser of the same rules.
#include "StrToIntDef.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// nullopt when the text is not accepted. The prefix rules pick the base; std::from_chars reads
// the digits (into an unsigned type, so it takes no sign of its own), and the range is checked on
// the 64-bit value.
std::optional<int32_t> Reference(std::string_view s)
{
    const size_t start = s.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return std::nullopt;
    s.remove_prefix(start);
    int base = 10;
    bool negative = false;
    if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    } else if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) {
        base = 16;
        s.remove_prefix(1);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
        base = 16;
        s.remove_prefix(2);
    }
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    if (base == 16)
        return value <= UINT32_MAX ? std::optional<int32_t>(static_cast<int32_t>(static_cast<uint32_t>(value)))
                                   : std::nullopt;
    if (negative)
        return value <= 2147483648u ? std::optional<int32_t>(static_cast<int32_t>(-static_cast<int64_t>(value)))
                                    : std::nullopt;
    return value <= INT32_MAX ? std::optional<int32_t>(static_cast<int32_t>(value)) : std::nullopt;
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
