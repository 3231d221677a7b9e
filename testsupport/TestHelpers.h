#pragma once

#include <chrono>
#include <functional>
#include <cstddef>
#include <string>

// Checks a condition every few milliseconds until it holds or the time is up; the last answer.
// The server's side of a client's step (a session's end, its log lines) follows a moment later.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// C++20 has starts_with and ends_with; contains is C++23.
inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A file's bytes from an offset on; empty when it cannot be read. Reads to the end rather than
// to the size the file reports, which is 0 for /proc files.
std::string ReadFileFrom(const std::string& path, size_t offset = 0);
