#pragma once

#include <exception>
#include <string>

// The program file's full path (/proc/self/exe), without the kernel's mark for a replaced file.
std::string ProgramPath();

// The application-error text: "Exception %s in Modul %s bei %p." and a line feed, then the message
// with a "." unless it already ends in one; at most 1023 bytes.
std::string ApplicationErrorText(std::exception_ptr exception);
// "Runtime error 217 at XXXXXXXX", the address counted from the start of its module.
std::string RuntimeErrorText(const void* address);

// Where an Exception was raised; nullptr for other objects.
const void* ExceptionAddress(std::exception_ptr exception) noexcept;
