// Table-name quoting: the result has one part per "."-separated part of the text, each a
// well-formed quoted identifier that names exactly what the user typed for that part.
#include "QuoteTableName.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

[[noreturn]] void Fail(const std::string& text, const std::string& quoted, const char* why)
{
    std::fprintf(stderr, "QuoteTableName: %s\n  text:  ", why);
    for (unsigned char c : text)
        std::fprintf(stderr, "%02x ", c);
    std::fprintf(stderr, "\n  quoted:");
    for (unsigned char c : quoted)
        std::fprintf(stderr, " %02x", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// The identifier a quoted part names: quotes removed, doubled quotes undoubled.
// Empty optional-like flag through `ok` when the part is not well formed.
std::string Unquote(const std::string& part, bool& ok)
{
    ok = part.size() >= 2 && part.front() == '"' && part.back() == '"';
    std::string name;
    for (size_t i = 1; ok && i + 1 < part.size(); ++i) {
        if (part[i] == '"') {
            if (i + 2 >= part.size() || part[i + 1] != '"')
                ok = false;
            ++i;
        }
        name += part[i];
    }
    return name;
}

// What the user means by one typed part: one quote at each end is taken as quoting.
std::string Meant(std::string part)
{
    if (!part.empty() && part.front() == '"')
        part.erase(0, 1);
    if (!part.empty() && part.back() == '"')
        part.pop_back();
    return part;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string quoted = QuoteTableName(text);
    if (text.empty()) {
        if (!quoted.empty())
            Fail(text, quoted, "an empty name must stay empty");
        return 0;
    }
    const auto typed = Split(text);
    const auto parts = Split(quoted);
    if (parts.size() != typed.size())
        Fail(text, quoted, "number of parts changed");
    for (size_t i = 0; i < parts.size(); ++i) {
        bool ok = false;
        const std::string name = Unquote(parts[i], ok);
        if (!ok)
            Fail(text, quoted, "a part is not a well-formed quoted identifier");
        if (name != Meant(typed[i]))
            Fail(text, quoted, "a part names something else than was typed");
    }
    return 0;
}
