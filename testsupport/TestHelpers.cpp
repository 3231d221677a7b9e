/*
 * Polls a condition against the steady clock and reads a file's tail as raw bytes.
 */
#include "TestHelpers.h"

#include <fstream>
#include <iterator>
#include <thread>

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One last check after the deadline, so a zero timeout still tests once and a change during
    // the final sleep counts.
    return condition();
}

std::string ReadFileFrom(const std::string& path, size_t offset)
{
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.seekg(static_cast<std::streamoff>(offset)))
        return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
