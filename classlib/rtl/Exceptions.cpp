#include "Exceptions.h"

#include "TComponent.h"

// noinline so the return address is the code that built the exception.
[[gnu::noinline]] Exception::Exception(std::string message)
    : message_(std::move(message)), raiseAddress_(__builtin_return_address(0))
{
}

EWin32Error::EWin32Error(std::string message, int errorCode)
    : Exception(std::move(message)), errorCode_(errorCode)
{
}

void DatabaseError(const std::string& message, const TComponent* component)
{
    if (component && !component->Name().empty())
        throw EDatabaseError(component->Name() + ": " + message);
    throw EDatabaseError(message);
}
