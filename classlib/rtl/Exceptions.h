#pragma once

#include <string>

// The exception family every failure travels in. Messages are UTF-8 text.
class Exception {
public:
    explicit Exception(std::string message);
    virtual ~Exception() = default;

    const std::string& Message() const { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }

    // Name of the concrete class, as shown in the application-error box.
    virtual const char* ClassName() const { return "Exception"; }
    // Where the exception object was made, for the application-error box.
    const void* RaiseAddress() const { return raiseAddress_; }

private:
    std::string message_;
    const void* raiseAddress_;
};

// Silent exception: the default handling shows nothing for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EAbort"; }
};

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EDatabaseError"; }
};

// A failed system call; carries the system's error code.
class EWin32Error : public Exception {
public:
    EWin32Error(std::string message, int errorCode);
    const char* ClassName() const override { return "EWin32Error"; }
    int ErrorCode() const { return errorCode_; }

private:
    int errorCode_;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const override { return "EConvertError"; }
};

class TComponent;

// "%s: %s" from the component's name and the text; the text alone for an unnamed component.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
