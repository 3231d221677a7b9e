#pragma once

#include <iconv.h>

#include <cstddef>

// Owns one iconv descriptor: closed once, by whichever owner holds it last.
class IconvHandle {
public:
    IconvHandle() = default;
    // Opens a conversion; Valid() is false when iconv has none between the two.
    IconvHandle(const char* to, const char* from);
    ~IconvHandle();
    IconvHandle(IconvHandle&& other) noexcept;
    IconvHandle& operator=(IconvHandle&& other) noexcept;
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    bool Valid() const { return cd_ != kNone; }
    // iconv(3) on the descriptor; a conversion keeps its shift state between calls.
    size_t Convert(char** in, size_t* inLeft, char** out, size_t* outLeft) const;
    // Back to the initial shift state, after a conversion that stopped half-way.
    void Reset() const;

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
    iconv_t cd_ = kNone;
};
