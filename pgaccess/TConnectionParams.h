#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TPSQLDatabase;

// The ordered name=value list handed to libpq. Names compare without regard to case.
// Every change is announced to the owner first, which may refuse it by throwing.
class TConnectionParams {
public:
    explicit TConnectionParams(std::function<void()> beforeChange) : beforeChange_(std::move(beforeChange)) {}

    const std::vector<std::string>& Lines() const { return lines_; }
    // Replaces the whole list (announced once).
    void Assign(std::vector<std::string> lines);
    // Writes a value under a name: replace in place, append at the end, an empty value removes.
    void SetValue(const std::string& name, const std::string& value);
    // The value for a name; empty text when there is no line.
    std::string Value(const std::string& name) const;
    // Index of the line for a name, or -1.
    int IndexOfName(const std::string& name) const;
    void Delete(int index);

protected:
    // Same operations without the announcement: only the owner's construction and load step
    // may bypass its guard.
    friend class TPSQLDatabase;
    void SetValueUnguarded(const std::string& name, const std::string& value);
    void DeleteUnguarded(int index);

private:
    std::function<void()> beforeChange_;
    std::vector<std::string> lines_;
};
