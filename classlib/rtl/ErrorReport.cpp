/*
 * Builds the texts shown when an exception or a runtime error ends up unhandled. Both text
 * functions pass the raise address through LocateAddress, which turns it into a module name and an
 * offset. The offset stays the same from run to run even when the module is loaded at another
 * address.
 */
#include "ErrorReport.h"

#include "Exceptions.h"
#include "TextUtils.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <memory>
#include <typeinfo>
#include <unistd.h>

namespace {

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Hex8(std::uintptr_t value)
{
    // Pads to at least eight digits: 0x1A2B gives 00001A2B, and a larger value simply prints
    // longer.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%08lX", static_cast<unsigned long>(value));
    return buffer;
}

// The module an address lies in and the address counted from the module's start.
void LocateAddress(const void* address, std::string& module, std::uintptr_t& offset)
{
    // These defaults stand when the address is null or dladdr cannot place it: the program's own
    // name and offset 0.
    module = BaseName(ProgramPath());
    offset = 0;
    Dl_info info{};
    if (address && dladdr(address, &info) != 0 && info.dli_fbase) {
        if (info.dli_fname && *info.dli_fname)
            module = BaseName(info.dli_fname);
        offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
    }
}

// Demangled type of the exception being handled; "Exception" when it cannot be told.
std::string CurrentExceptionTypeName()
{
    // Gives a type only while an exception is being handled, so the call belongs inside a catch
    // block.
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type)
        return "Exception";
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

} // namespace

std::string ProgramPath()
{
    char buffer[4096];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string path = n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("quarnel");
    // The kernel marks a program file replaced while it runs.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string ApplicationErrorText(std::exception_ptr exception)
{
    std::string className = "Exception";
    std::string message;
    const void* address = nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
        address = e.RaiseAddress();
    } catch (...) {
        // A foreign exception leaves message empty and address null, so its text ends after the
        // line feed and shows offset 00000000.
        className = CurrentExceptionTypeName();
    }
    std::string module;
    std::uintptr_t offset = 0;
    LocateAddress(address, module, offset);
    std::string text = "Exception " + className + " in Modul " + module + " bei " + Hex8(offset) + ".\n" + message;
    if (!message.empty() && message.back() != '.')
        text += '.';
    // Cut last, so the added full stop counts towards the limit.
    return CutUtf8(text, 1023);
}

std::string RuntimeErrorText(const void* address)
{
    std::string module;
    std::uintptr_t offset = 0;
    LocateAddress(address, module, offset);
    return "Runtime error 217 at " + Hex8(offset);
}

const void* ExceptionAddress(std::exception_ptr exception) noexcept
{
    if (!exception)
        return nullptr;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& e) {
        return e.RaiseAddress();
    } catch (...) {
    }
    return nullptr;
}
