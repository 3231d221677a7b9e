/*
 * Keeps connection settings as ordered name=value lines and edits them in place. SetValue and
 * Delete first drop requests that have nothing to remove, then call beforeChange_, and only then
 * let the unguarded methods do the work. A throw from beforeChange_ therefore leaves the list as
 * it was.
 */
#include "TConnectionParams.h"

namespace {

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(const std::string& line, size_t nameLength, const std::string& name)
{
    // nameLength is the position of '=' in the line, so only the text before it is compared. Equal
    // lengths also keep name[i] in range.
    if (nameLength != name.size())
        return false;
    for (size_t i = 0; i < nameLength; ++i)
        if (AsciiLower(line[i]) != AsciiLower(name[i]))
            return false;
    return true;
}

} // namespace

void TConnectionParams::Assign(std::vector<std::string> lines)
{
    if (beforeChange_)
        beforeChange_();
    lines_ = std::move(lines);
}

int TConnectionParams::IndexOfName(const std::string& name) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t eq = lines_[i].find('=');
        if (eq != std::string::npos && SameName(lines_[i], eq, name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string TConnectionParams::Value(const std::string& name) const
{
    const int index = IndexOfName(name);
    if (index < 0)
        return {};
    const std::string& line = lines_[static_cast<size_t>(index)];
    // Cuts at the first '=' only, so "options=a=b" yields "a=b".
    return line.substr(line.find('=') + 1);
}

void TConnectionParams::SetValue(const std::string& name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty() && index < 0)
        return;
    if (beforeChange_)
        beforeChange_();
    SetValueUnguarded(name, value);
}

void TConnectionParams::Delete(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= lines_.size())
        return;
    if (beforeChange_)
        beforeChange_();
    DeleteUnguarded(index);
}

void TConnectionParams::SetValueUnguarded(const std::string& name, const std::string& value)
{
    const int index = IndexOfName(name);
    if (value.empty()) {
        // The index may be -1 here; DeleteUnguarded ignores it.
        DeleteUnguarded(index);
        return;
    }
    std::string line = name + "=" + value;
    if (index < 0)
        lines_.push_back(std::move(line));
    else
        lines_[static_cast<size_t>(index)] = std::move(line);
}

void TConnectionParams::DeleteUnguarded(int index)
{
    if (index >= 0 && static_cast<size_t>(index) < lines_.size())
        lines_.erase(lines_.begin() + index);
}
