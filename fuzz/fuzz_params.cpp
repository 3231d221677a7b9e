// The connection parameter list under random sequences of operations, against a plain model of
// its rules: lines name=value, names compared without regard to ASCII letter case, replacement in
// place, new lines at the end, an empty value removes; a refused announcement changes nothing.
#include "TConnectionParams.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Thrown by the announcement callback alone, so catching it cannot hide another exception, which
// would end the run as a crash.
struct Refused {};

// The unannounced operations are the owner's; the target reaches them as a subclass would.
struct ListUnderTest : TConnectionParams {
    using TConnectionParams::TConnectionParams;
    using TConnectionParams::DeleteUnguarded;
    using TConnectionParams::SetValueUnguarded;
};

// Keeps the lines in a plain vector and searches from the front, so that each rule can be read off
// directly and compared with the real list.
struct Model {
    std::vector<std::string> lines;

    static bool NameIs(const std::string& line, const std::string& name)
    {
        // The first = ends the name, so the lengths must agree before any letter is compared. The
        // line a=b=v has the name a, and asking for a=b does not match it. An empty name matches a
        // line that starts with =.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq != name.size())
            return false;
        for (size_t i = 0; i < eq; ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    }
    int IndexOfName(const std::string& name) const
    {
        // The first match wins. Several lines can share a name after Assign, and the later ones
        // stay hidden until the first is removed.
        for (size_t i = 0; i < lines.size(); ++i)
            if (NameIs(lines[i], name))
                return static_cast<int>(i);
        return -1;
    }
    std::string Value(const std::string& name) const
    {
        const int i = IndexOfName(name);
        // Skips the name and its =, so for host in host=a the value starts at position 5. A
        // missing name and an empty value both give an empty string.
        return i < 0 ? std::string() : lines[static_cast<size_t>(i)].substr(name.size() + 1);
    }
    void SetValue(const std::string& name, const std::string& value)
    {
        const int i = IndexOfName(name);
        if (value.empty()) {
            if (i >= 0)
                lines.erase(lines.begin() + i);
        } else if (i >= 0) {
            // The whole line is rewritten, so it takes the new spelling of the name: setting HOST
            // to b turns host=a into HOST=b at the same position.
            lines[static_cast<size_t>(i)] = name + "=" + value;
        } else {
            lines.push_back(name + "=" + value);
        }
    }
};

// Names from a small alphabet so that operations meet the same lines often; "=" inside a name
// makes a line that no name can find again.
std::string Name(FuzzedDataProvider& in)
{
    static const char alphabet[] = "aAbBhHoOsStT_0-=";
    std::string name;
    const size_t length = in.ConsumeIntegralInRange<size_t>(0, 4);
    // The upper bound is the last index before the terminating zero: sizeof is 17 for 16
    // characters, which leaves 0 to 15.
    for (size_t i = 0; i < length; ++i)
        name += alphabet[in.ConsumeIntegralInRange<size_t>(0, sizeof alphabet - 2)];
    return name;
}

// Prints both lists and aborts, which libFuzzer reports as a crash and keeps the input for.
[[noreturn]] void Fail(const char* what, const std::vector<std::string>& got, const Model& model)
{
    std::fprintf(stderr, "TConnectionParams: %s\n  list:  ", what);
    for (const auto& l : got)
        std::fprintf(stderr, "[%s] ", l.c_str());
    std::fprintf(stderr, "\n  model: ");
    for (const auto& l : model.lines)
        std::fprintf(stderr, "[%s] ", l.c_str());
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    bool refuse = false;
    int announced = 0;
    // Counts before it may throw, so refused announcements are counted too. The two variables are
    // declared ahead of the list because the callback refers to them.
    ListUnderTest params([&] {
        ++announced;
        if (refuse)
            throw Refused{};
    });
    Model model;

    // Choosing an operation uses up at least one byte, so the loop ends with the input. The change
    // is worked out on a copy of the model, which is adopted only if the real operation goes
    // through.
    while (in.remaining_bytes() > 0) {
        const std::vector<std::string> before = params.Lines();
        const int announcedBefore = announced;
        Model expected = model;
        bool guarded = true;
        bool threw = false;
        try {
            switch (in.ConsumeIntegralInRange<int>(0, 7)) {
            case 0:
                // The switch stays as set for the following rounds, until this operation is drawn
                // again.
                refuse = !refuse;
                break;
            case 1: {
                const std::string name = Name(in);
                const std::string value = in.ConsumeRandomLengthString(16);
                expected.SetValue(name, value);
                params.SetValue(name, value);
                break;
            }
            case 2: {
                const std::string name = Name(in);
                const std::string value = in.ConsumeRandomLengthString(16);
                guarded = false;
                expected.SetValue(name, value);
                params.SetValueUnguarded(name, value);
                break;
            }
            case 3: {
                const std::string name = Name(in);
                if (params.Value(name) != model.Value(name))
                    Fail("Value differs", params.Lines(), model);
                if (params.IndexOfName(name) != model.IndexOfName(name))
                    Fail("IndexOfName differs", params.Lines(), model);
                break;
            }
            case 4:
            case 5: {
                // With no lines there is no valid index to draw, so the round passes without a
                // change.
                if (model.lines.empty())
                    break;
                const int index = in.ConsumeIntegralInRange<int>(0, static_cast<int>(model.lines.size()) - 1);
                expected.lines.erase(expected.lines.begin() + index);
                guarded = in.ConsumeBool();
                if (guarded)
                    params.Delete(index);
                else
                    params.DeleteUnguarded(index);
                break;
            }
            case 6: {
                std::vector<std::string> lines;
                const size_t count = in.ConsumeIntegralInRange<size_t>(0, 6);
                for (size_t i = 0; i < count; ++i) {
                    std::string value = in.ConsumeRandomLengthString(8);
                    // An empty value stands for removal in these rules, so assigned lines are
                    // always given one.
                    if (value.empty())
                        value = "v";
                    lines.push_back(Name(in) + "=" + value);
                }
                expected.lines = lines;
                params.Assign(lines);
                break;
            }
            case 7: {
                // Names differing only in letter case find the same line.
                const std::string name = Name(in);
                std::string other = name;
                for (char& c : other)
                    c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
                // Swapping the case of each letter, as in aB to Ab, must leave the index the same,
                // including -1 for a name that is absent.
                if (params.IndexOfName(name) != params.IndexOfName(other))
                    Fail("letter case changed which line a name finds", params.Lines(), model);
                break;
            }
            }
        } catch (const Refused&) {
            threw = true;
        }

        // False for an operation without effect, such as removing an absent name; such a round
        // need not be announced.
        const bool changes = expected.lines != model.lines;
        if (threw) {
            // A refusal is legitimate only for a guarded operation while refusing is switched on.
            if (!guarded || !refuse)
                Fail("an unguarded operation announced a change", params.Lines(), model);
            if (params.Lines() != before)
                Fail("a refused change still changed the list", params.Lines(), model);
            // Skips the assignment at the end of the loop, so the model keeps the state from
            // before the refused change.
            continue;
        }
        if (params.Lines() != expected.lines)
            Fail("list differs from the model", params.Lines(), expected);
        // Getting here means that nothing was thrown, so with refusing on, a guarded change must
        // have gone ahead without asking or ignored the answer.
        if (changes && guarded && refuse)
            Fail("a change was made although its announcement would have been refused", params.Lines(), expected);
        if (changes && guarded && announced == announcedBefore)
            Fail("a change was made without announcing it", params.Lines(), expected);
        if (!guarded && announced != announcedBefore)
            Fail("an unguarded operation announced a change", params.Lines(), expected);
        model = expected;
    }
    return 0;
}
