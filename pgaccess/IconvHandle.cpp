/*
 * Wraps iconv's open, convert and close calls so that a descriptor has a single owner.
 */
#include "IconvHandle.h"

#include <utility>

IconvHandle::IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}

IconvHandle::~IconvHandle()
{
    if (Valid())
        iconv_close(cd_);
}

IconvHandle::IconvHandle(IconvHandle&& other) noexcept : cd_(std::exchange(other.cd_, kNone)) {}

IconvHandle& IconvHandle::operator=(IconvHandle&& other) noexcept
{
    // Without this test a self-move would close the descriptor and then keep the closed value,
    // which the destructor would close again.
    if (this != &other) {
        if (Valid())
            iconv_close(cd_);
        cd_ = std::exchange(other.cd_, kNone);
    }
    return *this;
}

size_t IconvHandle::Convert(char** in, size_t* inLeft, char** out, size_t* outLeft) const
{
    return iconv(cd_, in, inLeft, out, outLeft);
}

void IconvHandle::Reset() const
{
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
}
