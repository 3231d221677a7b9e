/*
 * Turns plain names into double-quoted SQL identifiers, which keeps their letter case;
 * QuoteTableName cuts a dotted name into parts and passes each one to QuoteIdentifier.
 */
#include "QuoteTableName.h"

std::string QuoteIdentifier(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

std::string QuoteTableName(const std::string& name)
{
    // An empty name stays empty, because a quoted empty identifier is an error in PostgreSQL.
    if (name.empty())
        return name;
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        std::string part = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!part.empty() && part.front() == '"')
            part.erase(0, 1);
        if (!part.empty() && part.back() == '"')
            part.pop_back();
        out += QuoteIdentifier(part);
        if (dot == std::string::npos)
            return out;
        out += '.';
        start = dot + 1;
    }
}
