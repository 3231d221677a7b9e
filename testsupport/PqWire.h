#pragma once

// The framing between the tests and pq_client: counted byte strings over a pipe, so that texts
// travel whole, line breaks and odd bytes included.
#include <cstdint>
#include <string>
#include <unistd.h>

namespace pqwire {

inline bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool ReadAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

inline bool PutNumber(int fd, uint32_t n)
{
    return WriteAll(fd, &n, sizeof n);
}

inline bool GetNumber(int fd, uint32_t& n)
{
    return ReadAll(fd, &n, sizeof n);
}

inline bool PutText(int fd, const std::string& text)
{
    return PutNumber(fd, static_cast<uint32_t>(text.size())) && WriteAll(fd, text.data(), text.size());
}

inline bool GetText(int fd, std::string& text)
{
    uint32_t size = 0;
    if (!GetNumber(fd, size))
        return false;
    text.assign(size, '\0');
    return ReadAll(fd, text.data(), size);
}

} // namespace pqwire
