/*
 * Loads libpq at run time and hands out its entry points through one process-wide State. Load()
 * fills the table of function pointers, and the connection and result wrappers count each handle
 * they receive. The deleters free the handle through the same table and lower the count again.
 * Unload() relies on that count, so a handle created or freed by another route would break it.
 */
#include "LibPq.h"

#include "EPSQLDatabaseError.h"
#include "Exceptions.h"
#include "PgResult.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct State {
    std::string fileName = "libpq.so.5";
    std::string loadedName; // what was loaded, for messages about its entry points
    void* handle = nullptr;
    int loadCount = 0;
    int liveHandles = 0; // connection objects and results not yet freed
    std::unique_ptr<LibPq> table;
};

State& Lib()
{
    static State state;
    return state;
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first because the subtraction would wrap around for a tail longer than
    // the text.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The system's codes for a failed library load.
enum class LoadFailure : int {
    Unknown = 0,
    AccessDenied = 5,
    NotFound = 126,      // the file or one it needs
    MissingSymbol = 127,
    BadImage = 193,      // not a loadable library for this machine
};

// dlopen leaves errno alone, so the cause is read from its text (strerror's wording, in any locale).
LoadFailure LoadErrorCode(const std::string& text)
{
    // "libpq.so.5: cannot open shared object file: No such file or directory" ends in ENOENT's
    // wording and gives 126. Text that matches none of the tests counts as a bad image, 193.
    if (text.empty())
        return LoadFailure::Unknown;
    if (EndsWith(text, std::string(": ") + std::strerror(ENOENT)))
        return LoadFailure::NotFound;
    if (EndsWith(text, std::string(": ") + std::strerror(EACCES)))
        return LoadFailure::AccessDenied;
    if (text.find("undefined symbol") != std::string::npos)
        return LoadFailure::MissingSymbol;
    return LoadFailure::BadImage;
}

std::string TrimDescription(std::string text)
{
    while (!text.empty()) {
        // Unsigned, so that the bytes of a non-ASCII character at the end, 0x80 and above, aren't
        // taken for control characters and cut off.
        const auto c = static_cast<unsigned char>(text.back());
        if (c > ' ' && c != '.' && c != 0x7F)
            break;
        text.pop_back();
    }
    return text;
}

[[noreturn]] void RaiseLoadError(const char* dlText)
{
    const std::string description = TrimDescription(dlText ? dlText : "");
    const int code = static_cast<int>(LoadErrorCode(description));
    if (code == 0)
        throw EWin32Error("Eine Win32-API-Funktion ist fehlgeschlagen", 0);
    throw EWin32Error("Win32-Fehler. Code: " + std::to_string(code) + ".\n" + description, code);
}

} // namespace

const LibPq& LibPq::Load()
{
    State& s = Lib();
    if (s.table)
        return *s.table;
    // Clears any older error, so that the text read after a failed dlopen belongs to this call.
    dlerror();
    void* handle = dlopen(s.fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        RaiseLoadError(dlerror());

    auto table = std::make_unique<LibPq>();
// A failed lookup just leaves a null pointer; Need() reports it when that entry point is called.
// The dlerror() below discards the message of such a lookup.
#define QUARNEL_FIND(name) table->p_##name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
    QUARNEL_LIBPQ_CALLS(QUARNEL_FIND)
    QUARNEL_LIBPQ_HANDLE_CALLS(QUARNEL_FIND)
#undef QUARNEL_FIND
    dlerror();

    // State changes only from here on, after dlopen has succeeded, so a failed load leaves nothing
    // behind and can be retried.
    s.handle = handle;
    s.loadedName = s.fileName;
    s.table = std::move(table);
    ++s.loadCount;
    return *s.table;
}

bool LibPq::IsLoaded()
{
    return Lib().table != nullptr;
}

void LibPq::SetFileName(const std::string& fileName)
{
    // Takes effect at the next actual load; a library already loaded stays in use.
    Lib().fileName = fileName;
}

const std::string& LibPq::FileName()
{
    return Lib().fileName;
}

int LibPq::LoadCount()
{
    return Lib().loadCount;
}

int LibPq::LiveHandles()
{
    return Lib().liveHandles;
}

bool LibPq::Unload()
{
    State& s = Lib();
    if (s.liveHandles > 0)
        return false;
    if (!s.handle)
        return true;
    // The table goes first because its pointers lead into the library being closed. IsLoaded() is
    // then false, and a later Load() opens the library afresh.
    s.table.reset();
    dlclose(s.handle);
    s.handle = nullptr;
    return true;
}

PgConn LibPq::ConnectdbParams(const char* const* keywords, const char* const* values, int expandDbname) const
{
    PgConn conn(Need(p_PQconnectdbParams, "PQconnectdbParams")(keywords, values, expandDbname));
    // Counted only when there is an object, matching the deleter, which returns early on null. An
    // object doesn't mean a working connection: libpq also returns one for a failed login, and
    // PQstatus tells them apart.
    if (conn)
        Adopted();
    return conn;
}

PgResult LibPq::Exec(pg_conn* conn, const char* sql) const
{
    PgResult result(Need(p_PQexec, "PQexec")(conn, sql));
    if (result)
        Adopted();
    return result;
}

void LibPq::MissingEntryPoint(const char* name)
{
    const State& s = Lib();
    // While a library is loaded its own name is used, as SetFileName() may have changed fileName
    // since.
    throw EPSQLDatabaseError((s.table ? s.loadedName : s.fileName) + " has no entry point " + name, 0, DbiResult::NotSupported);
}

const LibPq& LibPq::Holding()
{
    const State& s = Lib();
    // Unload() refuses while a handle lives, so this is a broken count, not a shutdown order.
    if (!s.table) {
        // Aborts rather than throws, since the deleters that call this are noexcept. Calling
        // Load() instead could free the handle with a different library than the one that made it.
        std::fputs("libpq handle outlived the library\n", stderr);
        std::abort();
    }
    return *s.table;
}

void LibPq::Adopted()
{
    ++Lib().liveHandles;
}

void LibPq::Released() noexcept
{
    --Lib().liveHandles;
}

void PgConnDeleter::operator()(pg_conn* conn) const noexcept
{
    if (!conn)
        return;
    // A library without PQfinish cannot end the session; the handle is still no longer ours.
    if (const auto finish = LibPq::Holding().p_PQfinish)
        finish(conn);
    LibPq::Released();
}

void PgResultDeleter::operator()(pg_result* result) const noexcept
{
    if (!result)
        return;
    if (const auto clear = LibPq::Holding().p_PQclear)
        clear(result);
    // Lowered after the library call, so Unload() keeps refusing until the result is freed.
    LibPq::Released();
}
